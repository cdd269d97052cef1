/*
 * Builds locked-down web pages and views for reading streaming-platform pages. A FeedWebPage
 * checks every navigation against a per-view origin list. It refuses windows, permissions,
 * certificate exceptions, authentication, full screen and protocol handlers, and counts the
 * navigations and windows it refused. FeedWebView wraps one such page on a single shared
 * off-the-record profile, registers each loaded page's origin with the chat-box session server,
 * and reloads a crashed renderer after a doubling delay. Scripts reach the page only in the
 * application world, with arguments turned into JSON literals by jsonLiteral and callText.
 */
#include "plugins/feeds/FeedWebView.h"

#include "plugins/feeds/ChatboxSessionManager.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QWebEngineCertificateError>
#include <QWebEngineDownloadItem>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include <unistd.h>

namespace {
Q_LOGGING_CATEGORY(lcFeedView, "orvel.feeds.view")
bool g_enabled = true;

// Applied both to each page's settings and to the shared profile's settings. It turns off file and
// remote access from local content, plugins, script-opened windows, clipboard, insecure content,
// full screen, PDF, WebGL and accelerated canvas, and requires a user gesture before media plays.
void lockSettings(QWebEngineSettings *s)
{
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    s->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
    s->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    s->setAttribute(QWebEngineSettings::WebGLEnabled, false);
    s->setAttribute(QWebEngineSettings::Accelerated2dCanvasEnabled, false);
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, true);
}
} // namespace

FeedWebPage::FeedWebPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    // Settings are locked and audio muted before any load, so the first page already runs under
    // them.
    lockSettings(settings());
    setAudioMuted(true);
    // Every feature request is answered with a denial, never left pending.
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
        [this](const QUrl &origin, Feature feature) { setFeaturePermission(origin, feature, PermissionDeniedByUser); });
    // Server and proxy prompts are both answered this way, so no credentials are ever offered.
    connect(this, &QWebEnginePage::authenticationRequired, this, [](const QUrl &, QAuthenticator *authenticator) {
        *authenticator = QAuthenticator(); // a null authenticator cancels the prompt
    });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
        [](const QUrl &, QAuthenticator *authenticator, const QString &) { *authenticator = QAuthenticator(); });
    // Pages may neither go full screen nor register themselves as handlers for a URL scheme.
    connect(this, &QWebEnginePage::fullScreenRequested, this,
        [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
        [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
}

bool FeedWebPage::isAllowedMainFrame(const QUrl &url) const
{
    // The blank page a stopped face shows: no content, an opaque origin the session server refuses.
    if (url == QUrl(QStringLiteral("about:blank")))
        return true;
    return url.isValid() && m_allowed.contains(FeedWebView::originOf(url));
}

bool FeedWebPage::isAllowedSubFrame(const QUrl &url) const
{
    // Sub-frames pass, in order, if the main frame may show them, if they are any about: page, or
    // if they are any https address with a host. Other schemes such as http, data and file are
    // refused.
    if (isAllowedMainFrame(url))
        return true;
    // Pages build frames from about:blank before they fill them.
    if (url.scheme() == QLatin1String("about"))
        return true;
    return url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

bool FeedWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    // The navigation type plays no part: links, reloads, redirects and form posts are judged by
    // URL alone.
    Q_UNUSED(type)
    const bool allowed = isMainFrame ? isAllowedMainFrame(url) : isAllowedSubFrame(url);
    if (!allowed) {
        // Each refusal is counted for refusedCount and logged with scheme and host only, so paths
        // and query strings stay out of the log.
        ++m_refused;
        qCWarning(lcFeedView).noquote() << "[FeedView] refused a navigation" << (isMainFrame ? "main" : "sub")
                                        << url.scheme() + "://" + url.host();
    }
    return allowed;
}

QWebEnginePage *FeedWebPage::createWindow(WebWindowType)
{
    // Returning no page refuses every popup or new window, and the attempt is counted with refused
    // navigations.
    ++m_refused;
    return nullptr;
}

bool FeedWebPage::certificateError(const QWebEngineCertificateError &error)
{
    qCWarning(lcFeedView).noquote() << "[FeedView] certificate refused" << error.url().host()
                                    << error.errorDescription();
    // Returning false rejects the certificate, so the load fails instead of going past the error.
    return false;
}

void FeedWebPage::javaScriptConsoleMessage(
    JavaScriptConsoleMessageLevel level, const QString &message, int line, const QString &source)
{
    // Console output is logged at debug level only, cut to 512 characters, with its source and
    // level left out.
    Q_UNUSED(level)
    Q_UNUSED(source)
    qCDebug(lcFeedView).noquote() << "[FeedView][console]" << line << message.left(512);
}

bool FeedWebView::isEnabled()
{
    // g_enabled, cleared by setEnabledForTests, is checked before the root test below.
    if (!g_enabled)
        return false;
    // The engine's helper refuses to start as root with its sandbox on, and takes the whole
    // application down with it: as root the feeds show no page unless the sandbox was
    // switched off on purpose.
    static const bool rootWithSandbox = ::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")
        && !QCoreApplication::arguments().contains(QStringLiteral("--no-sandbox"));
    // The root test is computed on the first call and kept for the rest of the process.
    if (rootWithSandbox) {
        // The warning is written once per process, however many callers ask.
        static bool logged = false;
        if (!logged) {
            logged = true;
            qCWarning(lcFeedView) << "[FeedView] running as root with the web engine's sandbox on: feed pages are not"
                                     " loaded (QTWEBENGINE_DISABLE_SANDBOX=1 allows them)";
        }
        return false;
    }
    return true;
}

void FeedWebView::setEnabledForTests(bool enabled)
{
    g_enabled = enabled;
}

QWebEngineProfile *FeedWebView::feedProfile()
{
    // A guarded pointer: if the profile is destroyed, the next call builds a new one instead of
    // returning a dangling pointer. It is parented to the application object.
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        // No storage name: off the record, nothing written to disk, shared with no other view.
        profile = new QWebEngineProfile(QCoreApplication::instance());
        // The profile keeps its cache in memory, stores no persistent cookies and has spell
        // checking off. It gets the same lockdown as each page, and every download is cancelled as
        // soon as it is requested.
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        profile->setSpellCheckEnabled(false);
        lockSettings(profile->settings());
        QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
            [](QWebEngineDownloadItem *download) { download->cancel(); });
    }
    return profile;
}

FeedWebView *FeedWebView::createFor(QWidget *parent, const QSize &size)
{
    // Callers must handle nullptr: while feeds are disabled no view is made.
    if (!isEnabled())
        return nullptr;
    auto *view = new FeedWebView(parent);
    view->resize(size);
    view->show();
    return view;
}

void FeedWebView::discard(FeedWebView *view)
{
    if (!view)
        return;
    // The load is stopped before the view is hidden and destroyed. The page, a child of the view,
    // is destroyed with it.
    view->stop();
    view->hide();
    delete view;
}

QString FeedWebView::readResource(const QString &path)
{
    QFile file(path);
    // A missing or unreadable path gives an empty string, not an error; the contents are decoded
    // as UTF-8.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

FeedWebView::FeedWebView(QWidget *parent)
    : QWebEngineView(parent)
{
    // The page is a child of the view. Every view shares feedProfile but holds its own allowed
    // origins on its page.
    m_page = new FeedWebPage(feedProfile(), this);
    setPage(m_page);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    // Single-shot, so each crash schedules one reload; a crash before the timer fires restarts it
    // with the newer delay.
    m_reloadTimer.setSingleShot(true);
    connect(&m_reloadTimer, &QTimer::timeout, this, [this] {
        reload();
        emit rendererRestarted();
    });
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, &FeedWebView::onRendererTerminated);
    // A successful load resets the backoff, so the next crash waits kFirstReloadDelayMs again.
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (ok)
            m_reloadDelay = kFirstReloadDelayMs;
    });
}

FeedWebView::~FeedWebView()
{
    m_reloadTimer.stop();
}

void FeedWebView::setAllowedOrigins(const QStringList &origins)
{
    m_page->setAllowedOrigins(origins);
}

bool FeedWebView::loadPage(const QUrl &url)
{
    // Uses the same origin test as main-frame navigation, so nothing is loaded that
    // acceptNavigationRequest would refuse.
    if (!m_page->isAllowedMainFrame(url)) {
        qCWarning(lcFeedView).noquote() << "[FeedView] not a page of this feed:" << url.scheme() + "://" + url.host();
        return false;
    }
    // The origin is registered with the session server, when one exists, before the load starts.
    if (ChatboxSessionManager *sessions = ChatboxSessionManager::getInstance())
        sessions->registerPageOrigin(originOf(url));
    load(url);
    return true;
}

QString FeedWebView::jsonLiteral(const QVariant &value)
{
    // The value is wrapped in a one-element array so scalars serialize too, then the brackets are
    // stripped. For example, the string a"b becomes ["a\"b"], then "a\"b". An invalid variant
    // comes out as null.
    const QByteArray array
        = QJsonDocument(QJsonArray { QJsonValue::fromVariant(value) }).toJson(QJsonDocument::Compact);
    QString text = QString::fromUtf8(array.mid(1, array.size() - 2));
    // Line and paragraph separators end a statement in older script engines.
    text.replace(QChar(0x2028), QLatin1String("\\u2028")).replace(QChar(0x2029), QLatin1String("\\u2029"));
    return text;
}

QString FeedWebView::callText(const QString &function, const QVariantList &arguments)
{
    // Example: callText("show", {"hi", 3}) gives show("hi", 3); with each argument escaped by
    // jsonLiteral.
    QStringList literals;
    for (const QVariant &argument : arguments)
        literals << jsonLiteral(argument);
    return function + QLatin1Char('(') + literals.join(QLatin1String(", ")) + QLatin1String(");");
}

QString FeedWebView::originOf(const QUrl &url)
{
    QString origin = url.scheme() + QLatin1String("://") + url.host();
    if (url.port() != -1)
        origin += QLatin1Char(':') + QString::number(url.port());
    return origin;
}

void FeedWebView::runInWorld(const QString &source, const QString &function, const QVariantList &arguments)
{
    QString script = source;
    // With no function name only the source runs. Otherwise the call is appended on its own line
    // after the source, so the function it calls is defined first.
    if (!function.isEmpty())
        script += QLatin1Char('\n') + callText(function, arguments);
    m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld);
}

void FeedWebView::injectStyle(const QString &name, const QString &css)
{
    QString collapsed = css;
    // Runs of whitespace, newlines included, become single spaces so the sheet sits on one line of
    // the script.
    collapsed.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    // Name and sheet go in as JSON literals, so quotes or backslashes in either stay inside their
    // strings. The name becomes the style element's id.
    const QString source = QStringLiteral("(function() {    var css = document.createElement('style');    css.type = "
                                          "'text/css';    css.id = %1;    document.head.appendChild(css);    "
                                          "css.innerText = %2;})()")
                               .arg(jsonLiteral(name), jsonLiteral(collapsed));
    // Runs once now for the page already loaded, then is registered under the same name to run at
    // document ready on each later load and in sub-frames.
    m_page->runJavaScript(source, QWebEngineScript::ApplicationWorld);
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setRunsOnSubFrames(true);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    m_page->scripts().insert(script);
}

void FeedWebView::onRendererTerminated(QWebEnginePage::RenderProcessTerminationStatus status, int code)
{
    // A normal end is not treated as a crash and schedules nothing.
    if (status == QWebEnginePage::NormalTerminationStatus)
        return;
    qCWarning(lcFeedView) << "[FeedView] renderer ended" << status << code << "- reloading in" << m_reloadDelay << "ms";
    // The current delay is used, then doubled up to the cap: 1000, 2000, 4000 ms and so on, with
    // 64000 cut to 60000. When the timer fires it reloads and emits rendererRestarted.
    m_reloadTimer.start(m_reloadDelay);
    m_reloadDelay = qMin(m_reloadDelay * 2, int(kLongestReloadDelayMs));
}
