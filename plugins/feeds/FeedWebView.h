#pragma once

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

class QWebEngineProfile;

// The page of a feed view: platform pages anyone can write into, so it goes nowhere but
// the allowed origins, opens no windows, grants no permission, takes no certificate
// exception and answers no authentication prompt.
class FeedWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    FeedWebPage(QWebEngineProfile *profile, QObject *parent = nullptr);

    // Origins ("https://www.youtube.com") the main frame may show; sub-frames may show
    // these and any https address.
    void setAllowedOrigins(const QStringList &origins) { m_allowed = origins; }
    QStringList allowedOrigins() const { return m_allowed; }
    bool isAllowedMainFrame(const QUrl &url) const;
    bool isAllowedSubFrame(const QUrl &url) const;
    int refusedCount() const { return m_refused; }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    bool certificateError(const QWebEngineCertificateError &error) override;
    void javaScriptConsoleMessage(
        JavaScriptConsoleMessageLevel level, const QString &message, int line, const QString &source) override;

private:
    QStringList m_allowed;
    int m_refused = 0;
};

// The hidden web view a feed face reads a platform page in. Shared by every face that reads
// a page (chat boxes, subscriber and follower counters): one off-the-record profile of its
// own, the page lock-down above, audio muted, the page's origin registered with the chat-box
// session server, and a renderer that crashed reloaded after a growing pause.
class FeedWebView : public QWebEngineView {
    Q_OBJECT
public:
    static constexpr int kFirstReloadDelayMs = 1000;
    static constexpr int kLongestReloadDelayMs = 60000;

    explicit FeedWebView(QWidget *parent = nullptr);
    ~FeedWebView() override;

    FeedWebPage *feedPage() const { return m_page; }
    void setAllowedOrigins(const QStringList &origins);
    // Loads the address when the main frame may show it, registering its origin with the
    // session server; false (nothing loaded) otherwise.
    bool loadPage(const QUrl &url);
    // Runs source in script world 1; every argument reaches the page as a JSON literal, so
    // no text can end the call and start code of its own.
    void runInWorld(const QString &source, const QString &function = QString(), const QVariantList &arguments = {});
    // Adds a style sheet to every later load (document ready, sub-frames too, world 1) and
    // to the page now.
    void injectStyle(const QString &name, const QString &css);
    static QString callText(const QString &function, const QVariantList &arguments);
    static QString jsonLiteral(const QVariant &value);
    static QString originOf(const QUrl &url);

    int reloadDelayMs() const { return m_reloadDelay; }
    QTimer *reloadTimer() { return &m_reloadTimer; }
    // The one profile every feed view uses (not the web plug-ins' one).
    static QWebEngineProfile *feedProfile();
    // Faces make no view while this is false: tests of rendering run without a web engine.
    static bool isEnabled();
    static void setEnabledForTests(bool enabled);
    // A face's view under parent, at size and shown; none while views are off.
    static FeedWebView *createFor(QWidget *parent, const QSize &size);
    // Stops, hides and deletes a face's view (nothing when there is none).
    static void discard(FeedWebView *view);
    // A page script or style sheet from the resources (empty when it cannot be read).
    static QString readResource(const QString &path);

signals:
    void rendererRestarted();

private:
    void onRendererTerminated(QWebEnginePage::RenderProcessTerminationStatus status, int code);

    FeedWebPage *m_page = nullptr;
    QTimer m_reloadTimer;
    int m_reloadDelay = kFirstReloadDelayMs;
};
