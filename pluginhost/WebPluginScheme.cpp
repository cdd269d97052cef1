#include "pluginhost/WebPluginScheme.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMap>
#include <QMimeDatabase>
#include <QPointer>
#include <QRegularExpression>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include <unistd.h>

namespace {
Q_LOGGING_CATEGORY(lcWebScheme, "orvel.plugins.webscheme")

// Host name -> canonical plug-in folder (no trailing slash).
QMap<QString, QString> &roots()
{
    static QMap<QString, QString> map;
    return map;
}

QString canonicalFolder(const QString &root)
{
    QString path = QFileInfo(root).canonicalFilePath();
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString jsonLiteral(const QString &text)
{
    // An array of one string, without its brackets: a correctly escaped JavaScript string.
    const QByteArray array = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}
} // namespace

namespace WebPluginScheme {

void registerScheme()
{
    // The engine's sandbox refuses to start for root and takes the program down with it; root
    // (containers, CI) runs the pages without it.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (!QCoreApplication::instance())
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (QWebEngineUrlScheme::schemeByName(kScheme).name() == kScheme)
        return;
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QString hostFor(const QString &category)
{
    QString host = category.toLower();
    host.replace(QRegularExpression(QStringLiteral("[^a-z0-9.-]")), QStringLiteral("-"));
    while (host.startsWith(QLatin1Char('.')) || host.startsWith(QLatin1Char('-')))
        host.remove(0, 1);
    return host;
}

void setPluginRoots(const QMap<QString, QString> &hostRoots)
{
    roots().clear();
    for (auto it = hostRoots.cbegin(); it != hostRoots.cend(); ++it) {
        const QString folder = canonicalFolder(it.value());
        if (!it.key().isEmpty() && !folder.isEmpty())
            roots().insert(it.key(), folder);
    }
}

QUrl pageUrl(const QString &absolutePath)
{
    const QString file = QFileInfo(absolutePath).canonicalFilePath();
    if (file.isEmpty())
        return QUrl();
    for (auto it = roots().cbegin(); it != roots().cend(); ++it) {
        const QString prefix = it.value() + QLatin1Char('/');
        if (file.startsWith(prefix)) {
            QUrl url;
            url.setScheme(QLatin1String(kScheme));
            url.setHost(it.key());
            url.setPath(QLatin1Char('/') + file.mid(prefix.size()));
            return url;
        }
    }
    return QUrl();
}

QString originOf(const QString &host)
{
    return QLatin1String(kScheme) + QStringLiteral("://") + host;
}

QWebEngineProfile *profile()
{
    static QWebEngineProfile *shared = nullptr;
    if (!shared) {
        // No storage name: off the record, nothing written to disk and no lock shared between runs.
        // It lives to the end of the process: views deleted later than the application object
        // must not find their profile gone.
        shared = new QWebEngineProfile();
        shared->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        shared->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        shared->installUrlSchemeHandler(kScheme, new WebPluginSchemeHandler(shared));
    }
    return shared;
}

QString pageCall(quint16 port, const QString &instanceId, const QString &method, const QString &token)
{
    return QStringLiteral("connectOrvelSocket(%1, %2, %3, %4)")
        .arg(port)
        .arg(jsonLiteral(instanceId), jsonLiteral(method), jsonLiteral(token));
}

} // namespace WebPluginScheme

WebPluginSchemeHandler::WebPluginSchemeHandler(QObject *parent)
    : QWebEngineUrlSchemeHandler(parent)
{
}

QString WebPluginSchemeHandler::resolve(const QUrl &url)
{
    if (url.scheme() != QLatin1String(WebPluginScheme::kScheme))
        return QString();
    const QString root = roots().value(url.host());
    if (root.isEmpty())
        return QString();
    const QString path = url.path(QUrl::FullyDecoded);
    if (path.isEmpty() || path.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return QString();
    const QFileInfo info(root + QLatin1Char('/') + path);
    const QString file = info.canonicalFilePath();
    if (file.isEmpty() || !file.startsWith(root + QLatin1Char('/')) || !QFileInfo(file).isFile())
        return QString();
    return file;
}

void WebPluginSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    if (job->requestMethod() != QByteArrayLiteral("GET")) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QString path = resolve(job->requestUrl());
    if (path.isEmpty()) {
        qCWarning(lcWebScheme) << "[WebPluginScheme] not served:" << job->requestUrl().toString(QUrl::RemoveQuery);
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto *file = new QFile(path, job);
    if (!file->open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
        return;
    }
    static const QMimeDatabase mimeTypes;
    job->reply(mimeTypes.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toUtf8(), file);
}

WebPluginPage::WebPluginPage(QObject *parent)
    : QWebEnginePage(WebPluginScheme::profile(), parent)
{
}

bool WebPluginPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    Q_UNUSED(type)
    // The first load decides the page's own origin; nothing leads anywhere else afterwards.
    const QString &home = m_home;
    const bool ownScheme = url.scheme() == QLatin1String(WebPluginScheme::kScheme) && !url.host().isEmpty();
    if (ownScheme && (home.isEmpty() || url.host() == home)) {
        if (home.isEmpty() && isMainFrame)
            m_home = url.host();
        return true;
    }
    qCWarning(lcWebScheme) << "[WebPluginPage] navigation refused:" << url.toString(QUrl::RemoveQuery);
    return false;
}

QWebEnginePage *WebPluginPage::createWindow(WebWindowType type)
{
    Q_UNUSED(type)
    return nullptr;
}

void WebPluginPage::javaScriptConsoleMessage(
    JavaScriptConsoleMessageLevel level, const QString &message, int line, const QString &source)
{
    const QString file = source.section(QLatin1Char('/'), -1).left(kConsoleExcerpt);
    if (level != ErrorMessageLevel) {
        qCDebug(lcWebScheme).noquote() << "[WebPluginPage]" << file << line << message.left(kConsoleExcerpt);
        return;
    }
    // A page's errors (a request the streaming application refused, say) are what a user
    // needs to see why a key did nothing: they reach the log's default filter. A page is not
    // ours to trust, so each line is an excerpt on one line, and a page that keeps erring is
    // heard a few times a minute at most.
    if (!m_errorBudget.isValid()) {
        m_errorBudget.start();
    } else if (m_errorBudget.elapsed() >= kErrorRefillMs) {
        m_errorLines = qMax(0, m_errorLines - int(m_errorBudget.elapsed() / kErrorRefillMs));
        m_errorBudget.restart();
    }
    if (m_errorLines >= kErrorBurst) {
        ++m_errorsDropped;
        return;
    }
    ++m_errorLines;
    QString text = message.left(kConsoleExcerpt);
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    const QString dropped = m_errorsDropped > 0
        ? QStringLiteral(" (%1 earlier errors of the page not logged)").arg(m_errorsDropped)
        : QString();
    m_errorsDropped = 0;
    qCInfo(lcWebScheme).noquote() << "[WebPluginPage]" << m_home << file << line << text + dropped;
}
