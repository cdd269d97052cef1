#pragma once

#include "pluginhost/KDPlugin.h"
#include "plugins/streaming/StreamButtonRecord.h"
#include "plugins/streaming/StreamButtonView.h"

#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <functional>

class DelegateGoogleAnalytics;
struct StreamFamilyPolicy;

// What one streaming button class is: its category, types, defaults, stored keys and the
// way it applies each settings change.
struct StreamButtonKind {
    enum Then { FaceUpdate, StoreOnly, PageRename };
    struct Apply {
        int code;
        QStringList fields; // record fields written, in order
        Then then;
        // Debug texts written before the field of the same place is applied ("" for none).
        QStringList debugTexts = {};
    };

    QString category;
    int faceType = 0;
    QString defaultTitle;
    QString defaultTitleOff;
    QString onImage;
    QString offImage;
    QString usageLabel;
    // Stored keys in their order.
    QStringList storedKeys;
    QVector<Apply> applies;
    QString didReceiveSuccess;
    QString inspectorAppearSuccess;
    QString inspectorDisappearSuccess;
    // The Scene class also follows the plug-in's own appear and disappear events.
    bool followsPluginVisibility = false;
    // The Record class asks for its stored settings at the end of init.
    bool getSettingsAtInit = false;
    // Complete stored settings lock the face (Scene, Source, Audio).
    bool lockFaceOnComplete = false;
    // Whether the two records' LedUsing follows the Record or Stream switch.
    bool recordSwitch = false;
    bool streamSwitch = false;
    // The records' "AppName" (0: none).
    int appName = 0;
    // Whether the property-inspector appear and disappear events lock and unlock the page.
    bool inspectorEvents = true;
    // Debug lines on every plug-in event (Record and Stream of some families).
    bool logsEvents = false;
    // Tells the face's controller it is going before the views are scheduled for deletion.
    bool markFaceDeleted = false;

    const Apply *apply(int code) const
    {
        for (const Apply &a : applies)
            if (a.code == code)
                return &a;
        return nullptr;
    }
};

// A streaming button plug-in: it keeps the face and page records, turns the host's plug-in
// events into calls on its two views, stores and fetches the button's settings and applies
// the settings changes its views send. It holds no logic of the application behind it.
class StreamButtonPlugin : public KDPlugin {
    Q_OBJECT
public:
    using ViewFactory = std::function<StreamButtonView *()>;

    StreamButtonPlugin(const StreamButtonKind &kind, const StreamFamilyPolicy &family, const ViewFactory &makeView,
        QObject *parent = nullptr);
    ~StreamButtonPlugin() override;

    bool init(const QString &id) override;
    void eventReceived(const QJsonObject &event, QJsonObject &reply) override;
    QWidget *pluginWidget() override;
    QWidget *propertyWidget() override;

    static void BtnData2Jobj(StreamButtonRecord record, QJsonObject &info);

    StreamButtonView *faceView() const { return m_faceView; }
    StreamButtonView *pageView() const { return m_pageView; }
    const StreamButtonRecord &faceRecord() const { return m_faceRecord; }
    const StreamButtonRecord &pageRecord() const { return m_pageRecord; }
    const StreamButtonKind &kind() const { return m_kind; }

    // The stored settings of the face record, the kind's keys in their order.
    QJsonObject storedSettings() const;
    void callBackToSaveButtonSettings();
    void callBackToGetButtonSettings();

public slots:
    void GetPluginObsSetupData(const QJsonObject &change);
    void GA_WriteCreateWidget();

private:
    void handleEvent(const QJsonObject &event, QJsonObject &reply);
    void applyStoredSettings(const QJsonObject &event, QJsonObject &reply, const QString &type);
    static QString recordField(const QString &storedKey);

    const StreamButtonKind &m_kind;
    const StreamFamilyPolicy &m_family;
    ViewFactory m_makeView;
    QPointer<QWidget> m_faceWidget;
    QPointer<QWidget> m_pageWidget;
    QPointer<StreamButtonView> m_faceView;
    QPointer<StreamButtonView> m_pageView;
    StreamButtonRecord m_faceRecord;
    StreamButtonRecord m_pageRecord;
    DelegateGoogleAnalytics *m_analytics = nullptr;
    bool m_createReport = true;
    QTimer m_createReportTimer;
};
