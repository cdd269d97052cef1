#pragma once

#include "hub/KdMixerPluginDelegate.h"
#include "pluginhost/KDPlugin.h"

#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class ButtonKeyFace;
class ButtonSettingsPage;
class DelegateGoogleAnalytics;

// What a button family fills in for the shared pattern.
struct ButtonPluginInfo {
    QString offTitle;
    QString onTitle;
    QString offImage;
    QString onImage;
    // The hub subject the face follows and the query whose answer gives the state; empty
    // for buttons without a hub cycle.
    QString subject;
    QString queryCommand;
    // The analytics action and label of "CreateWidget" and "ExecuteWidget"; an empty action
    // switches usage reports off.
    QString analyticsAction;
    QString analyticsLabel;
    // Whether the hub connection opens in the constructor (else the member opens it).
    bool connectInConstructor = true;
    // Whether stored settings redraw the face at once (the mute button waits for the hub).
    bool refreshFaceOnSettings = true;
    // Whether the plug-in files its pictures for the store's clean-up when it goes (families
    // whose page files what it built turn this off).
    bool recordImages = true;
};

// The pattern every console button follows: a key face, a settings page and its own
// command-hub client. Key down/up show and clear the pressed overlay, "app.triggered" runs
// the member's action, page edits are saved at once through the settings envelope, stored
// settings arrive right after init, and the face follows the application's state through
// the hub cycle (greeting -> subscribe -> query; push -> query; answer -> face).
class ButtonPlugin : public KDPlugin {
    Q_OBJECT
public:
    static constexpr int kCreateReportDelayMs = 2000;
    static constexpr int kImageColorDelayMs = 100;

    // Takes ownership of face and page (both without a parent).
    ButtonPlugin(ButtonKeyFace *face, ButtonSettingsPage *page, const ButtonPluginInfo &info);
    ~ButtonPlugin() override;

    bool init(const QString &id) override;
    void eventReceived(const QJsonObject &event, QJsonObject &reply) override;
    QWidget *pluginWidget() override;
    QWidget *propertyWidget() override;

    bool state() const { return m_state; }
    QString offTitle() const { return m_offTitle; }
    QString onTitle() const { return m_onTitle; }
    QString offImagePath() const { return m_offImagePath; }
    QString onImagePath() const { return m_onImagePath; }
    KdMixerPluginDelegate &hubClient() { return m_delegate; }
    // The single-shot timers ("createReportTimer", "imageColorTimer"), for tests to fast-forward.
    QTimer *createReportTimer() { return &m_createReportTimer; }
    QTimer *imageColorTimer() { return &m_imageColorTimer; }
    // Tests shorten the creation report's delay for the buttons made after the call.
    static void setCreateReportDelayForTests(int ms);
    // The creation report's delay every button family uses.
    static int createReportDelayMs();
    // The keys of a key's UI payload every family shows: the heading (under headingKey) and
    // size, the title label, the title and the picture. context: the translation context.
    static QJsonObject keyUi(
        const char *context, const QString &headingKey, const QString &title, const QString &imagePath);

public slots:
    void offTitleDidChange(const QString &title);
    void onTitleDidChange(const QString &title);
    void offImageDidChange(const QString &path);
    void onImageDidChange(const QString &path);
    virtual void settingDidChange();
    void response(const QJsonObject &frame);
    void GA_WriteCreateWidget();
    void updateImageColor();

protected:
    // The member's action on "app.triggered".
    virtual void triggered() = 0;
    // The state from the answer to the query; false leaves the face as it is.
    virtual bool stateFromAnswer(const QJsonObject &answer, bool &state) = 0;
    // Sends the member's query command.
    virtual void sendQuery() = 0;
    // The member's own settings keys, read from a stored payload and written to a saved one.
    virtual void readSettings(const QJsonObject &payload) { Q_UNUSED(payload) }
    virtual void writeSettings(QJsonObject &payload) const { Q_UNUSED(payload) }
    // Fills the member's own page controls from its settings.
    virtual void fillPage() { }

    void saveProfile();
    void saveProfile(const QJsonObject &payload);
    void callBackToRequestInfo();
    void showState(bool state);
    // Takes a state without redrawing (a press that waits for the application's answer).
    void setState(bool state) { m_state = state; }
    void report(const QString &category, uint value = 0);
    // A button made from stored settings (restored or copied) is not new: no creation report.
    void clearCreateReport() { m_createReport = false; }
    // A family that reads its own stored settings says here whether the button is new.
    void setCreateReport(bool report) { m_createReport = report; }

    // Guarded: the host reparents both into windows that may be destroyed first at shutdown.
    QPointer<ButtonKeyFace> m_face;
    QPointer<ButtonSettingsPage> m_page;
    KdMixerPluginDelegate m_delegate;
    DelegateGoogleAnalytics *m_analytics = nullptr;
    const ButtonPluginInfo m_info;

private:
    void applyStoredSettings(const QJsonObject &event);
    void replaceImage(QString &stored, const QString &path);

    QString m_offTitle;
    QString m_onTitle;
    QString m_offImagePath;
    QString m_onImagePath;
    bool m_state = false;
    bool m_createReport = true;
    // Pictures this button showed before; the store's clean-up decides whether they go.
    QStringList m_replacedImages;
    QTimer m_createReportTimer;
    QTimer m_imageColorTimer;
};
