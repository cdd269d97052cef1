#pragma once

#include <QElapsedTimer>
#include <QMap>
#include <QString>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineUrlSchemeHandler>

class QWebEngineProfile;

// The web plug-ins' pages are served to our own views from "orvel://<plug-in>/<file>", one
// host per plug-in, so that their sockets carry an origin no other page can take; file:// and
// setHtml pages would send "file://" or "null", which any local page shares.
namespace WebPluginScheme {
constexpr char kScheme[] = "orvel";

// Declares the scheme to the web engine (and shares GL contexts, which the web engine asks
// for); must run before the application object is made.
void registerScheme();
// The host name a plug-in's pages are served under ("" when the category makes none).
QString hostFor(const QString &category);
// Host name -> plug-in folder: the folders served, replacing those served so far.
void setPluginRoots(const QMap<QString, QString> &hostRoots);
// The address our views load for a file inside a registered plug-in folder; empty for anything else.
QUrl pageUrl(const QString &absolutePath);
// The origin a page of that host sends ("orvel://<host>").
QString originOf(const QString &host);
// The off-the-record profile every web-app view uses, with the scheme's handler installed.
QWebEngineProfile *profile();
// The script our views run after each load: connectOrvelSocket(port, id, method, token) with
// every argument a JSON literal, so nothing read from a profile can end the string early.
QString pageCall(quint16 port, const QString &instanceId, const QString &method, const QString &token);
} // namespace WebPluginScheme

// Answers "orvel://<host>/<path>" with the file at <path> inside the host's plug-in folder:
// regular files only, never outside the folder (no "..", no links leading out).
class WebPluginSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    explicit WebPluginSchemeHandler(QObject *parent = nullptr);
    void requestStarted(QWebEngineUrlRequestJob *job) override;
    // The file a request names, or empty when it must not be served.
    static QString resolve(const QUrl &url);
};

// The page of a web-app view: stays on its own plug-in's origin and opens no windows.
class WebPluginPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit WebPluginPage(QObject *parent = nullptr);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(
        JavaScriptConsoleMessageLevel level, const QString &message, int line, const QString &source) override;

private:
    static constexpr int kConsoleExcerpt = 300; // characters of a console line that are logged
    static constexpr int kErrorBurst = 10; // error lines logged at once ...
    static constexpr qint64 kErrorRefillMs = 6000; // ... and one more each this long

    QString m_home; // the host of the first load
    QElapsedTimer m_errorBudget;
    int m_errorLines = 0;
    int m_errorsDropped = 0;
};
