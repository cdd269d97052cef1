#pragma once

#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

class FeedWebView;
class QLabel;
class WidgetChatboxStatus;

// The Twitch follower counter's face (2 x 2): the title and the follower figure as the
// channel's follower page shows it. The page loads in a hidden feed view, reloaded every
// minute; the page script reports the figure through the session server and the plug-in
// hands it back here. The banner covers the face until the page is known.
class WidgetIconPluginTwitchFollower : public QWidget {
    Q_OBJECT
public:
    enum State { STATE_RESET = 0, STATE_QUERY = 1, STATE_SELECT_ACCOUNT = 2, STATE_ONLINE = 3 };
    Q_ENUM(State)
    static constexpr int kReloadMs = 60000;
    static constexpr int kBannerHideMs = 1000;

    explicit WidgetIconPluginTwitchFollower(QWidget *parent = nullptr);
    ~WidgetIconPluginTwitchFollower() override;

    void setPluginTitle(const QString &title);
    QString pluginTitle() const;
    void loadUrl(const QUrl &url);
    void parseChatboxContent(const QString &sessionId, int port);
    void updateChatboxContent(const QString &text);
    QString counterText() const;
    void setState(State state);
    State currentState() const { return m_state; }

    // The hosts the view may show (the plug-in's allow-list).
    void setAllowedOrigins(const QStringList &origins);
    FeedWebView *webView() const;
    WidgetChatboxStatus *statusBanner() const { return m_banner; }
    QTimer *bannerTimer() { return &m_bannerTimer; }
    QTimer *reloadTimer() { return &m_reloadTimer; }
    QUrl pageUrl() const { return m_url; }
    int sessionPort() const { return m_sessionPort; }
    // How often the page script was injected (a test's window into the reload cycle).
    int injectionCount() const { return m_injections; }

private:
    void onLoadFinished();
    void reloadPage();

    QWidget *widgetPluginImageBar = nullptr;
    QLabel *imgPluginImage = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblCounter = nullptr;
    QPointer<FeedWebView> m_webView;
    WidgetChatboxStatus *m_banner = nullptr;
    QTimer m_bannerTimer;
    QTimer m_reloadTimer;
    QUrl m_url;
    QString m_sessionId;
    // No port until the plug-in has joined the session server.
    int m_sessionPort = 0;
    State m_state = STATE_RESET;
    int m_injections = 0;
};
