#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>

class FeedWebView;
class QLabel;
class WidgetSubscribeStatus;

// The YouTube subscriber counter's face (2 x 2): "Subscribe" and the count as the channel
// page shows it ("1.2K subscribers"), "--" while there is none. The page loads in a hidden
// feed view; its script reports the count through the session server. The face looks the
// same in every state: its banner is kept at 0 x 0.
class WidgetSubscribeIcon : public QWidget {
    Q_OBJECT
public:
    enum State { STATE_RESET = 0, STATE_QUERY = 1, STATE_SELECT_ACCOUNT = 2, STATE_NO_STREAM = 3, STATE_ONLINE = 4 };
    Q_ENUM(State)

    explicit WidgetSubscribeIcon(QWidget *parent = nullptr);
    ~WidgetSubscribeIcon() override;

    void loadUrl(const QUrl &url);
    void stop();
    void resetCounter();
    void parseSubscribeContent(const QString &sessionId, int port);
    void updateSubscribeContent(const QString &count);
    void setState(State state);
    State currentState() const { return m_state; }

    QString counterText() const;
    QString titleText() const;
    QUrl channelUrl() const { return m_url; }
    void setAllowedOrigins(const QStringList &origins);
    FeedWebView *webView() const;
    WidgetSubscribeStatus *statusBanner() const { return m_banner; }
    int injectionCount() const { return m_injections; }

private:
    void onLoadFinished();

    QWidget *widgetPluginImageBar = nullptr;
    QLabel *imgPluginImage = nullptr;
    QLabel *lblPluginImageText = nullptr;
    QLabel *lblPluginSubscribeCount = nullptr;
    QPointer<FeedWebView> m_webView;
    WidgetSubscribeStatus *m_banner = nullptr;
    QUrl m_url;
    QString m_sessionId;
    int m_sessionPort = 0;
    State m_state = STATE_RESET;
    int m_injections = 0;
};
