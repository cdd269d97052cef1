/*
 * Shows a platform's live chat as a layered face: a background picture, a web view that loads the
 * chat page and runs the page script, a read-only text display drawn over the view, and the status
 * banner on top. The page script starts once a page has finished loading and a session id has been
 * given; it receives the session's port and id. Chat batches from updateChatboxContent wait in a
 * queue, and the head batch's unknown pictures are downloaded and registered with the session
 * manager before the batch becomes HTML lines. Those lines are capped at the look's maxLines and
 * joined into one document for the display. setState picks the banner's picture and hides the
 * banner a second after the chat goes online.
 */
#include "plugins/feeds/WidgetChatboxIcon.h"

#include "plugins/feeds/AssetDownloader.h"
#include "plugins/feeds/ChatboxSessionManager.h"
#include "plugins/feeds/FeedResources.h"
#include "plugins/feeds/FeedWebView.h"
#include "plugins/feeds/WidgetChatboxStatus.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLoggingCategory>
#include <QScrollBar>
#include <QTextEdit>

namespace {
// Every debug and critical line of the face goes through this category, so Qt's logging rules can
// switch them off together.
Q_LOGGING_CATEGORY(lcYtFace, "orvel.feeds.youtube.face")

const QString kOpening = QStringLiteral("<html><body style=\"background-color: #101010\">");
const QString kClosing = QStringLiteral("</body></html>");
} // namespace

// Defined after kOpening and kClosing in the same file, so both are already built when this one
// is. render wraps its lines in the same two pieces, so an empty line list gives exactly this
// document.
const QString WidgetChatboxIcon::kEmptyDocument = kOpening + kClosing;

namespace {
// The default look. Fields left unset keep the header's defaults: up to 100 lines, the same
// address reloaded, and the document shown inside the render call.
WidgetChatboxIcon::Look youtubeLook()
{
    WidgetChatboxIcon::Look look;
    look.objectName = QStringLiteral("WidgetChatboxIcon");
    look.viewSize = QSize(0, 0);
    look.styleName = QStringLiteral("youtube_chat");
    look.stylePath = QStringLiteral(":/Resources/youtube.css");
    look.scriptPath = QStringLiteral(":/Resources/chat_youtube.js");
    look.logName = QStringLiteral("[WidgetIcon][YouTube Chatbox]");
    return look;
}
} // namespace

WidgetChatboxIcon::WidgetChatboxIcon(QWidget *parent)
    : WidgetChatboxIcon(youtubeLook(), parent)
{
}

// Lets other platforms pass their own look. m_look is constant and set before build() reads it.
WidgetChatboxIcon::WidgetChatboxIcon(const Look &look, QWidget *parent)
    : QWidget(parent)
    , m_look(look)
{
    build();
}

// Order sets the stacking: the web view is created inside the container first, then the display
// and the banner are raised above it, so the loaded page stays covered by the rendered text and
// the banner covers both.
void WidgetChatboxIcon::build()
{
    initFeedResources();
    setObjectName(m_look.objectName);
    resize(308, 456);
    setMinimumSize(154, 112);
    setWindowTitle(QStringLiteral("Form"));

    lblBackground = new QLabel(this);
    lblBackground->setObjectName(QStringLiteral("lblBackground"));
    lblBackground->setGeometry(0, 0, 308, 456);
    lblBackground->setStyleSheet(QStringLiteral(
        "border: none; background-color: #00000000; background-image: url(:/images/mainpage_widget_chatbox_bg.png);"));
    widgetIcon = new QWidget(this);
    widgetIcon->setObjectName(QStringLiteral("widgetIcon"));
    widgetIcon->setGeometry(0, 0, 308, 456);
    widgetIcon->setMinimumSize(50, 50);
    widgetIcon->raise();

    // createFor may give no view; every later use of m_webView checks it first.
    m_webView = FeedWebView::createFor(widgetIcon, m_look.viewSize);
    if (m_webView)
        connect(m_webView, &QWebEngineView::loadFinished, this, &WidgetChatboxIcon::onLoadFinished);
    m_display = new QTextEdit(widgetIcon);
    m_display->setObjectName(QStringLiteral("textDisplay"));
    m_display->setReadOnly(true);
    m_display->setGeometry(widgetIcon->rect());
    m_display->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_display->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_display->setFrameShape(QFrame::NoFrame);
    m_display->setTextInteractionFlags(Qt::NoTextInteraction);
    m_display->setHtml(kEmptyDocument);
    m_display->raise();
    // m_document always holds what was last handed to the display, starting with the empty
    // document.
    m_document = kEmptyDocument;

    m_banner = new WidgetChatboxStatus(widgetIcon);
    m_banner->setGeometry(widgetIcon->rect());
    m_banner->raise();
    // Matches the banner that setState gives STATE_RESET, the state the face starts in.
    m_banner->setState(WidgetChatboxStatus::Connecting);

    // Single-shot, so an online banner is hidden once, kBannerHideMs after setState(STATE_ONLINE).
    m_bannerTimer.setSingleShot(true);
    connect(&m_bannerTimer, &QTimer::timeout, this, [this] {
        m_banner->hide();
        m_bannerTimer.stop();
    });
    // Queued, so when the look sets queuedDocument the display takes the new document only after
    // render has returned to the event loop.
    connect(this, &WidgetChatboxIcon::onContentDidUpdate, this, &WidgetChatboxIcon::showDocument, Qt::QueuedConnection);
    loadStyleSheet();
}

// Scrolling to the maximum keeps the newest line, which is appended last, in sight.
void WidgetChatboxIcon::showDocument(const QString &document)
{
    if (!m_display)
        return;
    m_display->setHtml(document);
    m_display->verticalScrollBar()->setValue(m_display->verticalScrollBar()->maximum());
    emit contentRendered();
}

// The view and the display are detached before deletion, so QWidget's own child cleanup skips them
// and they are deleted later from the event loop.
WidgetChatboxIcon::~WidgetChatboxIcon()
{
    m_bannerTimer.stop();
    if (m_webView) {
        m_webView->hide();
        m_webView->setParent(nullptr);
        m_webView->deleteLater();
    }
    if (m_display) {
        m_display->setParent(nullptr);
        m_display->deleteLater();
        m_display = nullptr;
    }
}

FeedWebView *WidgetChatboxIcon::webView() const
{
    return m_webView.data();
}

QTextEdit *WidgetChatboxIcon::textDisplay() const
{
    return m_display.data();
}

void WidgetChatboxIcon::setAllowedOrigins(const QStringList &origins)
{
    if (m_webView)
        m_webView->setAllowedOrigins(origins);
}

void WidgetChatboxIcon::loadStyleSheet()
{
    // Without the resource text or a view, no style is injected and nothing is reported.
    const QString css = FeedWebView::readResource(m_look.stylePath);
    if (css.isEmpty() || !m_webView)
        return;
    m_webView->injectStyle(m_look.styleName, css);
}

void WidgetChatboxIcon::loadUrl(const QUrl &url)
{
    qCDebug(lcYtFace).noquote() << m_look.logName + "[Load Url]" << url.toString();
    // With reloadSameUrl false, asking for the address already loaded keeps the page and the lines
    // as they are.
    if (!m_look.reloadSameUrl && url == m_chatUrl)
        return;
    m_chatUrl = url;
    // The lines and the display are cleared even for an empty address, which then loads nothing.
    // Batches still waiting in m_queue are kept and render onto the cleared document.
    m_document = kEmptyDocument;
    m_lines.clear();
    if (m_display)
        m_display->setHtml(m_document);
    if (m_webView && !url.isEmpty())
        m_webView->loadPage(url);
}

// The id and port are stored before any check, so onLoadFinished can use them even if this call
// returns early.
void WidgetChatboxIcon::parseChatboxContent(const QString &sessionId, int port)
{
    // The id is the session's token: it stays out of the log.
    qCDebug(lcYtFace).noquote() << m_look.logName + "[Prepare to parse chatbox content with]" << port;
    m_sessionId = sessionId;
    m_sessionPort = port;
    if (m_chatUrl.isEmpty()) {
        qCCritical(lcYtFace).noquote() << m_look.logName + "[Chat Url is EMPTY!!]";
        return;
    }
    qCDebug(lcYtFace).noquote() << m_look.logName + "[start to parse chatbox content with url]" << m_chatUrl.toString();
    if (m_webView)
        m_webView->loadPage(m_chatUrl);
}

// Runs after every finished load. Before parseChatboxContent has given a session id, a load starts
// no script.
void WidgetChatboxIcon::onLoadFinished()
{
    if (m_sessionId.isEmpty() || !m_webView)
        return;
    const QString script = FeedWebView::readResource(m_look.scriptPath);
    if (script.isEmpty())
        return;
    // Calls the script's connectChatBox with the port first and the id second.
    m_webView->runInWorld(script, QStringLiteral("connectChatBox"), { m_sessionPort, m_sessionId });
}

// Example: STATE_RESET and STATE_QUERY both show Connecting; STATE_ONLINE shows HelloChat and
// starts the one-second hide timer.
void WidgetChatboxIcon::setState(State state)
{
    m_state = state;
    switch (state) {
    case STATE_RESET:
    case STATE_QUERY:
        m_banner->setState(WidgetChatboxStatus::Connecting);
        break;
    case STATE_SELECT_ACCOUNT:
        m_banner->setState(WidgetChatboxStatus::SelectAccount);
        break;
    case STATE_NO_STREAM:
        qCDebug(lcYtFace) << "[WidgetIcon][YouTube Chatbox][NO STREAM NOW!!]";
        m_banner->setState(WidgetChatboxStatus::WaitingStream);
        break;
    case STATE_ONLINE:
        m_banner->setState(WidgetChatboxStatus::HelloChat);
        m_bannerTimer.stop();
        m_bannerTimer.start(kBannerHideMs);
        break;
    }
    // If STATE_NO_STREAM follows STATE_ONLINE within the second, the stopped timer leaves the
    // WaitingStream banner up.
    if (state != STATE_ONLINE)
        m_bannerTimer.stop(); // a later state keeps its banner up
    m_banner->show();
}

// Collects the payload addresses of img parts in each entry's id and message arrays that the
// session manager does not know yet. A picture used twice is listed twice. Without a manager the
// list is empty, so the batch renders at once.
QStringList WidgetChatboxIcon::unknownPictures(const QJsonArray &batch) const
{
    QStringList missing;
    const ChatboxSessionManager *sessions = ChatboxSessionManager::getInstance();
    if (!sessions)
        return missing;
    for (const QJsonValue &entry : batch)
        for (const char *key : { "id", "message" })
            for (const QJsonValue &part : entry.toObject().value(QLatin1String(key)).toArray()) {
                const QJsonObject object = part.toObject();
                if (object.value(QLatin1String("type")).toString() != QLatin1String("img"))
                    continue;
                const QString address = object.value(QLatin1String("payload")).toString();
                if (!sessions->isUrlExisted(QUrl(address)))
                    missing << address;
            }
    return missing;
}

// Only the first 2048 characters of the batch reach the log.
void WidgetChatboxIcon::updateChatboxContent(const QJsonArray &batch)
{
    if (!m_display)
        return;
    qCDebug(lcYtFace).noquote() << m_look.logName + "[Coming Content]"
                                << QString::fromUtf8(QJsonDocument(batch).toJson(QJsonDocument::Compact)).left(2048);
    // While a download runs, the batch only waits; the download's callback resumes the queue.
    m_queue.append(batch);
    if (!m_downloader)
        renderWaiting();
}

// Batches render in arrival order, each once its pictures are in; no loop runs inside this
// call, so a face deleted meanwhile simply takes its queue and downloader with it.
void WidgetChatboxIcon::renderWaiting()
{
    while (!m_queue.isEmpty() && m_display) {
        // m_headFetched marks a head whose pictures were already fetched. On the next pass it
        // renders even if some pictures are still unknown, so each batch triggers at most one
        // download.
        if (!m_headFetched) {
            const QStringList missing = unknownPictures(m_queue.first());
            if (!missing.isEmpty()) {
                m_headFetched = true;
                // The downloader is a child of this face, and the queued connection runs the
                // callback after the emitting call has returned.
                m_downloader = new AssetDownloader(this);
                connect(
                    m_downloader, &AssetDownloader::assetsDidDownload, this,
                    [this] {
                        // The callback registers each downloaded address with its file, drops and
                        // deletes the downloader, then continues with the queue.
                        AssetDownloader *downloader = m_downloader;
                        if (!downloader)
                            return;
                        QVector<ASSET_DOWNLOADER::Asset> assets;
                        downloader->getAssets(assets);
                        if (ChatboxSessionManager *sessions = ChatboxSessionManager::getInstance())
                            for (const ASSET_DOWNLOADER::Asset &asset : qAsConst(assets))
                                sessions->insertUrlAndFilename(QUrl(asset.url), asset.filePath);
                        m_downloader = nullptr;
                        downloader->deleteLater();
                        renderWaiting();
                    },
                    Qt::QueuedConnection);
                m_downloader->downloadAssets(missing);
                // Later batches stay queued behind the head until the callback runs.
                return;
            }
        }
        // Reset for the next head batch.
        m_headFetched = false;
        render(m_queue.takeFirst());
    }
}

// Text parts are escaped. Picture parts become an img tag pointing at the file the session manager
// holds for the address; without a manager the source is empty. Parts of any other type are
// dropped. where only labels the log lines.
QString WidgetChatboxIcon::partsHtml(const QJsonArray &parts, const char *where) const
{
    const ChatboxSessionManager *sessions = ChatboxSessionManager::getInstance();
    QString html;
    for (const QJsonValue &value : parts) {
        const QJsonObject part = value.toObject();
        const QString type = part.value(QLatin1String("type")).toString();
        const QString payload = part.value(QLatin1String("payload")).toString();
        if (type == QLatin1String("text")) {
            qCDebug(lcYtFace).noquote() << m_look.logName + QStringLiteral("[data/text<%1>]").arg(where) << payload;
            // Chat text is whatever people typed: shown as text, never as markup.
            html += payload.toHtmlEscaped();
        } else if (type == QLatin1String("img")) {
            qCDebug(lcYtFace).noquote() << m_look.logName + QStringLiteral("[data/img<%1>]").arg(where) << payload;
            // The file path is escaped as well, since it lands inside an attribute.
            const QString file = sessions ? sessions->urlToFilename(QUrl(payload)) : QString();
            html += QStringLiteral("<img src=\"%1\"></img>").arg(file.toHtmlEscaped());
        }
    }
    return html;
}

// Each entry becomes one div holding a name span and a message span.
void WidgetChatboxIcon::render(const QJsonArray &batch)
{
    for (const QJsonValue &value : batch) {
        const QJsonObject entry = value.toObject();
        QString line = QStringLiteral("<div style=\"text-align: left\">");
        // The name colour alternates per line and the toggle persists across batches. It starts
        // true, so entries 1, 2 and 3 are orange, yellow and orange.
        line += m_nameToggle ? QStringLiteral("<span style=\"font-size: 20px; color: #ff9900\">")
                             : QStringLiteral("<span style=\"font-size: 20px; color: #d8d828\">");
        line += partsHtml(entry.value(QLatin1String("id")).toArray(), "id");
        line += QStringLiteral("</span><span style=\"font-size: 20px; color: #ffffff\";>: ");
        line += partsHtml(entry.value(QLatin1String("message")).toArray(), "message");
        line += QStringLiteral("</span></div>");
        m_nameToggle = !m_nameToggle;
        // The oldest line makes room: the document never grows past the bound.
        while (m_lines.size() >= m_look.maxLines && !m_lines.isEmpty()) {
            qCDebug(lcYtFace).noquote() << m_look.logName + "[RemoveTailOfHistory1]" << m_lines.size();
            m_lines.removeFirst();
            qCDebug(lcYtFace).noquote() << m_look.logName + "[RemoveTailOfHistory2]" << m_lines.size();
        }
        m_lines.append(line);
    }
    // The whole document is rebuilt from the kept lines on every batch.
    m_document = kOpening + m_lines.join(QString()) + kClosing;
    qCDebug(lcYtFace).noquote() << m_look.logName + "[Document Content]" << m_document.left(4096);
    if (m_look.queuedDocument)
        emit onContentDidUpdate(m_document);
    else
        showDocument(m_document);
}
