#pragma once

#include "hub/KdMixerPluginDelegate.h"
#include "pluginhost/KDPlugin.h"

#include <QJsonObject>
#include <QPointer>
#include <QTimer>

class DelegateGoogleAnalytics;
class QNetworkAccessManager;
class QNetworkReply;
class ViewerCounterFace;
class ViewerCounterPage;

// A viewer counter: asks the hub whether the member is signed in to the cloud account and
// with which token, lists the member's linked accounts of one platform and polls the
// account service for the viewers of the chosen one. It loads no page and has no state
// machine. The Twitch and YouTube twins are this class with their own table of differences.
//
// A tick never sends a second viewer request while one is in flight, every request ends
// after a time-out, and a failure pauses polling on a timer, never by blocking the thread.
class ViewerCounterPlugin : public KDPlugin {
    Q_OBJECT
public:
    static constexpr int kRetryDelayMs = 500;
    static constexpr int kRequestTimeoutMs = 10000;

    enum class Platform { Twitch, Youtube };

    struct Twin {
        Platform platform;
        QString logName; // "PluginTwitchViewer"; empty: no debug lines of its own
        QString caption; // on the face
        QString defaultTitle;
        int pollIntervalMs;
        QString provider; // the accounts counted
        QString createAction; // usage action of a new widget
        QString executeAction; // usage action of a delivery with a payload and of a choice
    };

    ~ViewerCounterPlugin() override;

    bool init(const QString &id) override;
    bool init(const QString &id, const QJsonObject &initData) override;
    void eventReceived(const QJsonObject &event, QJsonObject &reply) override;
    QWidget *pluginWidget() override;
    QWidget *propertyWidget() override;

    void saveProfile();
    void getAccountList();

    QString title() const { return m_title; }
    QString accessToken() const { return m_accessToken; }
    QString currentAccountId() const { return m_currentAccountId; }
    bool isSignedIn() const { return m_signedIn; }
    ViewerCounterFace *face() const;
    ViewerCounterPage *page() const;
    QTimer *pollTimer() { return &m_pollTimer; }
    // The pause after a failed request, before polling starts again.
    QTimer *retryTimer() { return &m_retryTimer; }
    void setRequestTimeout(int ms) { m_requestTimeoutMs = ms; }
    bool isViewerRequestRunning() const;

public slots:
    void titleDidChange(const QString &title);
    void settingDidChange();
    void response(const QJsonObject &frame);
    void replyFinished(QNetworkReply *reply);
    void getViewrCount();
    void settingOpenSettingPage();

protected:
    ViewerCounterPlugin(ViewerCounterFace *face, ViewerCounterPage *page, const Twin &twin);

    bool isTwitch() const { return m_twin.platform == Platform::Twitch; }
    // Twitch: stores the id, selects it in the page and saves. YouTube has no such step and
    // assigns the id directly.
    void setCurrentAccountId(const QString &id);
    // The YouTube twin's explicit settings request; never sent by itself.
    void requestStoredSettings() { requestSettings(); }

private:
    void applyStoredSettings(const QJsonObject &event);
    void loginStatusAnswer(const QJsonObject &frame);
    void signedOut();
    // The account is known (signed in with a token, an account chosen): its count is read
    // now, then on the poll timer.
    void countNow();
    void failed(QNetworkReply *reply);
    void readBody(const QJsonObject &body);
    QNetworkReply *get(const QString &url);
    void report(const QString &category, const QString &action, const QString &label);

    const Twin m_twin;
    QPointer<ViewerCounterFace> m_face;
    QPointer<ViewerCounterPage> m_page;
    KdMixerPluginDelegate m_delegate;
    QString m_title;
    QString m_accessToken;
    QString m_currentAccountId;
    bool m_signedIn = false;
    QNetworkAccessManager *m_network = nullptr; // child
    QTimer m_pollTimer;
    QTimer m_retryTimer;
    QPointer<QNetworkReply> m_viewerReply;
    int m_requestTimeoutMs = kRequestTimeoutMs;
    DelegateGoogleAnalytics *m_analytics = nullptr;
};
