/*
 * Shows a YouTube subscriber count on a key face. The constructor builds the shared web form, a
 * title label, a count label, a 1 x 1 web view and a hidden status banner. loadUrl and
 * parseSubscribeContent both load the page into the web view. Each finished load with a known
 * session id runs a bundled script's connectOrvel with the session port and id, and counts come
 * back through updateSubscribeContent. stop blanks the view and the count, and setState maps the
 * plugin state onto the banner.
 */
#include "plugins/Youtube/WidgetSubscribeIcon.h"

#include "plugins/Youtube/WidgetSubscribeStatus.h"
#include "plugins/feeds/FeedWebView.h"
#include "plugins/feeds/ViewerCounterFace.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcSubscribeFace, "orvel.feeds.youtube.subscribe")

const QString kNoCount = QStringLiteral("--");
} // namespace

WidgetSubscribeIcon::WidgetSubscribeIcon(QWidget *parent)
    : QWidget(parent)
{
    // The shared web form gives the image bar, the image and the font that both labels use.
    const ViewerCounterFace::WebForm form = ViewerCounterFace::buildWebForm(this, QStringLiteral("WidgetSubscribeIcon"),
        QStringLiteral(":/images/mainpage_widget_yt_follower_bg.png"), QStringLiteral("background-color:#00000000;"));
    widgetPluginImageBar = form.imageBar;
    imgPluginImage = form.image;
    const QFont &font = form.font;
    lblPluginImageText = new QLabel(widgetPluginImageBar);
    lblPluginImageText->setObjectName(QStringLiteral("lblPluginImageText"));
    lblPluginImageText->setGeometry(40, 8, 252, 26);
    lblPluginImageText->setMinimumSize(126, 12);
    lblPluginImageText->setFont(font);
    lblPluginImageText->setStyleSheet(QStringLiteral(
        "QLabel{\t\n\tcolor: rgb(255,255,255);\n\tfont-size:22px;\n\tborder:1px;\n    font-weight:Bold "
        "Italic;\n\tbackground-color:#00000000;\n   alignment-vertical:center;\n   horizontal:left;\n}"));
    lblPluginImageText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblPluginImageText->setWordWrap(true);
    lblPluginImageText->setText(QCoreApplication::translate("WidgetSubscribeIcon", "Subscribe"));

    lblPluginSubscribeCount = new QLabel(widgetPluginImageBar);
    lblPluginSubscribeCount->setObjectName(QStringLiteral("lblPluginSubscribeCount"));
    lblPluginSubscribeCount->setGeometry(16, 44, 276, 156);
    lblPluginSubscribeCount->setMinimumSize(50, 60);
    lblPluginSubscribeCount->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    lblPluginSubscribeCount->setFont(font);
    lblPluginSubscribeCount->setStyleSheet(QStringLiteral("QLabel{\t\n\tcolor: rgb(255,255,255);\n\tfont-size: "
                                                          "42px;\n    font-weight:Bold Italic;\n\tbackground-color:#"
                                                          "00000000;\n\n\n}"));
    lblPluginSubscribeCount->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    lblPluginSubscribeCount->setWordWrap(true);
    lblPluginSubscribeCount->setMargin(0);
    lblPluginSubscribeCount->setIndent(-1);
    // Starts as "--", the same text resetCounter uses for no count.
    lblPluginSubscribeCount->setText(QCoreApplication::translate("WidgetSubscribeIcon", "--"));

    // At 1 x 1 the page loads and runs without taking room on the face; createFor may give null,
    // so each use checks m_webView.
    m_webView = FeedWebView::createFor(widgetPluginImageBar, QSize(1, 1));
    if (m_webView)
        connect(m_webView, &QWebEngineView::loadFinished, this, &WidgetSubscribeIcon::onLoadFinished);
    // Kept at 0 x 0 and never raised: the counter is never covered.
    m_banner = new WidgetSubscribeStatus(widgetPluginImageBar);
    m_banner->hide();
    m_banner->resize(0, 0);
    m_banner->setState(WidgetSubscribeStatus::Connecting);
}

WidgetSubscribeIcon::~WidgetSubscribeIcon()
{
    FeedWebView::discard(m_webView);
}

QString WidgetSubscribeIcon::counterText() const
{
    return lblPluginSubscribeCount->text();
}

QString WidgetSubscribeIcon::titleText() const
{
    return lblPluginImageText->text();
}

FeedWebView *WidgetSubscribeIcon::webView() const
{
    return m_webView.data();
}

void WidgetSubscribeIcon::setAllowedOrigins(const QStringList &origins)
{
    if (m_webView)
        m_webView->setAllowedOrigins(origins);
}

void WidgetSubscribeIcon::resetCounter()
{
    // "--" stands for no count: before a load, after stop and when the page reports 0.
    lblPluginSubscribeCount->setText(kNoCount);
}

void WidgetSubscribeIcon::loadUrl(const QUrl &url)
{
    // The old count goes before the new page loads; m_url is kept so a later session can load it
    // again.
    resetCounter();
    m_url = url;
    qCDebug(lcSubscribeFace).noquote() << "[Plugin][Youtube Subscribe][Load Url]" << url.toString();
    if (m_webView)
        m_webView->loadPage(url);
}

void WidgetSubscribeIcon::stop()
{
    qCDebug(lcSubscribeFace) << "[Plugin][YouTube Subscribe][Stop]";
    // With m_url cleared, a later parseSubscribeContent loads nothing.
    m_url.clear();
    if (m_webView)
        m_webView->load(QUrl(QStringLiteral("about:blank")));
    resetCounter();
}

void WidgetSubscribeIcon::parseSubscribeContent(const QString &sessionId, int port)
{
    // The id is the session's token: it stays out of the log.
    m_sessionId = sessionId;
    m_sessionPort = port;
    // A known page is loaded again so that its finished load injects the script with this session.
    if (!m_url.isEmpty() && m_webView)
        m_webView->loadPage(m_url);
}

void WidgetSubscribeIcon::onLoadFinished()
{
    qCDebug(lcSubscribeFace) << "[Plugin][Youtube Subscribe][Web view load did finish]" << m_sessionPort;
    // Without a session id nothing is injected; parseSubscribeContent sets the id and reloads.
    if (m_sessionId.isEmpty() || !m_webView)
        return;
    QFile file(QStringLiteral(":/Resources/subscribe_youtube.js"));
    // A missing script resource means no injection and no count.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString script = QString::fromUtf8(file.readAll());
    qCDebug(lcSubscribeFace) << "[Plugin][Youtube Subscribe][Prepare to exec connectOrvel]" << m_sessionPort;
    // Counts every injection, one per finished load that gets this far.
    ++m_injections;
    // In the script world of our own, like the other page scripts: the page never sees the token.
    m_webView->runInWorld(script, QStringLiteral("connectOrvel"), { m_sessionPort, m_sessionId });
}

void WidgetSubscribeIcon::updateSubscribeContent(const QString &count)
{
    qCDebug(lcSubscribeFace).noquote() << "[Plugin][Youtube Subscribe][Update the subscribe count from JS]" << count;
    // "0" shows as "--"; any other text, e.g. "1.2K", is shown as it is.
    lblPluginSubscribeCount->setText(count == QLatin1String("0") ? kNoCount : count);
}

void WidgetSubscribeIcon::setState(State state)
{
    m_state = state;
    // Reset and query show Connecting, account choice shows SelectAccount, and no-stream and
    // online both show HelloChat.
    switch (state) {
    case STATE_RESET:
    case STATE_QUERY:
        m_banner->setState(WidgetSubscribeStatus::Connecting);
        break;
    case STATE_SELECT_ACCOUNT:
        m_banner->setState(WidgetSubscribeStatus::SelectAccount);
        break;
    case STATE_NO_STREAM:
    case STATE_ONLINE:
        m_banner->setState(WidgetSubscribeStatus::HelloChat);
        break;
    }
    // Shown, but at 0 x 0 and below the counter: the face looks the same in every state.
    m_banner->show();
}
