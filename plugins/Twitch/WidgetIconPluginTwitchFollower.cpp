/*
 * Shows a channel's follower figure on a 2 x 2 face. The follower page loads in a 1 x 1 feed view
 * and is reloaded on a repeating timer. Every finished load injects the page script, with the
 * session port and id, once the plug-in has passed a session. The plug-in sends the reported
 * figure back through updateChatboxContent. A status banner sits over the face: setState picks its
 * text, and for the online state a single-shot timer hides it shortly after.
 */
#include "plugins/Twitch/WidgetIconPluginTwitchFollower.h"

#include "plugins/feeds/FeedWebView.h"
#include "plugins/feeds/ViewerCounterFace.h"
#include "plugins/feeds/WidgetChatboxStatus.h"

#include <QLabel>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcFollowerFace, "orvel.feeds.twitch.follower")
} // namespace

WidgetIconPluginTwitchFollower::WidgetIconPluginTwitchFollower(QWidget *parent)
    : QWidget(parent)
{
    // The shared builder gives the image bar, the background image label and the font that both
    // labels below use.
    const ViewerCounterFace::WebForm form
        = ViewerCounterFace::buildWebForm(this, QStringLiteral("WidgetIconPluginTwitchFollower"),
            QStringLiteral(":/images/mainpage_widget_tw_follower_bg.png"));
    widgetPluginImageBar = form.imageBar;
    imgPluginImage = form.image;
    const QFont &font = form.font;
    lblTitle = new QLabel(widgetPluginImageBar);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setGeometry(40, 8, 252, 26);
    lblTitle->setMinimumSize(126, 12);
    lblTitle->setFont(font);
    lblTitle->setStyleSheet(
        QStringLiteral("QLabel{\t\n\tcolor: rgb(255,255,255);\n\tfont-size:22px;\n\tborder:1px;\n    "
                       "font-weight:Bold Italic;\n\tbackground-color:#00000000;\n   "
                       "alignment-vertical:center;\n   horizontal:left;\n}"));
    lblTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblTitle->setWordWrap(true);
    lblTitle->setText(QStringLiteral("lblPluginImageText"));

    lblCounter = new QLabel(widgetPluginImageBar);
    lblCounter->setObjectName(QStringLiteral("lblCounter"));
    lblCounter->setGeometry(16, 44, 276, 156);
    lblCounter->setMinimumSize(50, 60);
    lblCounter->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    lblCounter->setFont(font);
    lblCounter->setLayoutDirection(Qt::LeftToRight);
    lblCounter->setStyleSheet(QStringLiteral("QLabel{\t\n\tcolor: rgb(255,255,255);\n\tfont-size: 42px;\n    "
                                             "font-weight:Bold;\n\tbackground-color:#00000000;\n\n\n}"));
    lblCounter->setScaledContents(true);
    lblCounter->setAlignment(Qt::AlignCenter);
    lblCounter->setWordWrap(true);
    lblCounter->setMargin(0);
    lblCounter->setIndent(-1);
    lblCounter->setText(QStringLiteral("--"));

    // createFor may give no view, so every later use of m_webView checks it first.
    m_webView = FeedWebView::createFor(this, QSize(1, 1));
    if (m_webView) {
        connect(m_webView, &QWebEngineView::loadFinished, this, &WidgetIconPluginTwitchFollower::onLoadFinished);
        const QString css = FeedWebView::readResource(QStringLiteral(":/Resources/twitch.css"));
        // An empty read of the style sheet is skipped, and the page loads without it.
        if (!css.isEmpty())
            m_webView->injectStyle(QStringLiteral("twitch_chat"), css);
    }

    // The banner covers the face while it has nothing to show, as on the chat faces.
    m_banner = new WidgetChatboxStatus(this);
    // Sized to the face's rect at construction and raised above the labels and the view, so it
    // covers them until setState lets it hide.
    m_banner->setGeometry(rect());
    m_banner->raise();
    m_banner->setState(WidgetChatboxStatus::Connecting);

    // Single-shot, so the banner hides once per online state rather than on every tick.
    m_bannerTimer.setSingleShot(true);
    connect(&m_bannerTimer, &QTimer::timeout, this, [this] {
        m_banner->hide();
        m_bannerTimer.stop();
    });
    // Repeats every kReloadMs (60000 ms) from construction on; reloadPage does nothing until a
    // page URL is known.
    connect(&m_reloadTimer, &QTimer::timeout, this, &WidgetIconPluginTwitchFollower::reloadPage);
    m_reloadTimer.start(kReloadMs);
}

WidgetIconPluginTwitchFollower::~WidgetIconPluginTwitchFollower()
{
    // The timers are stopped before the view is discarded, so no reload can reach a view that is
    // going away.
    m_bannerTimer.stop();
    m_reloadTimer.stop();
    FeedWebView::discard(m_webView);
}

void WidgetIconPluginTwitchFollower::setPluginTitle(const QString &title)
{
    lblTitle->setText(title);
}

QString WidgetIconPluginTwitchFollower::pluginTitle() const
{
    return lblTitle->text();
}

QString WidgetIconPluginTwitchFollower::counterText() const
{
    return lblCounter->text();
}

FeedWebView *WidgetIconPluginTwitchFollower::webView() const
{
    return m_webView.data();
}

void WidgetIconPluginTwitchFollower::setAllowedOrigins(const QStringList &origins)
{
    if (m_webView)
        m_webView->setAllowedOrigins(origins);
}

// An empty URL is still stored, which clears m_url, so later reloads and session starts stop until
// a real URL arrives.
void WidgetIconPluginTwitchFollower::loadUrl(const QUrl &url)
{
    qCDebug(lcFollowerFace).noquote() << "[Widget Twitch Follower][Load Url]" << url.toString();
    m_url = url;
    if (m_webView && !url.isEmpty())
        m_webView->loadPage(url);
}

// The page is loaded again so that its loadFinished injects the script with this session's port
// and id. If the URL is not yet known, the values are kept and used once loadUrl and the load that
// follows run.
void WidgetIconPluginTwitchFollower::parseChatboxContent(const QString &sessionId, int port)
{
    // The id is the session's token: it stays out of the log.
    m_sessionId = sessionId;
    m_sessionPort = port;
    if (m_url.isEmpty())
        return;
    qCDebug(lcFollowerFace) << "[Twitch Follower][start to parse chatbox content]";
    if (m_webView)
        m_webView->loadPage(m_url);
}

void WidgetIconPluginTwitchFollower::onLoadFinished()
{
    // Without a session the script would report to whatever the port holds: not injected.
    if (m_sessionId.isEmpty() || !m_webView)
        return;
    const QString script = FeedWebView::readResource(QStringLiteral(":/Resources/follower_twitch.js"));
    if (script.isEmpty())
        return;
    qCDebug(lcFollowerFace) << "[Twitch Follower][Connect Chatbox]" << m_sessionPort;
    // Incremented before each injection, so for example three finished loads with a session give a
    // count of 3.
    ++m_injections;
    m_webView->runInWorld(script, QStringLiteral("connectChatBox"), { m_sessionPort, m_sessionId });
}

void WidgetIconPluginTwitchFollower::reloadPage()
{
    if (m_url.isEmpty() || !m_webView)
        return;
    // A reload emits loadFinished again, so the script is injected anew each minute with the
    // stored session.
    m_webView->reload();
}

void WidgetIconPluginTwitchFollower::updateChatboxContent(const QString &text)
{
    qCDebug(lcFollowerFace).noquote() << "[Twitch Follower][Widget Got Content from Plugin]" << text;
    // The text is shown exactly as passed, with no number formatting.
    lblCounter->setText(text);
}

void WidgetIconPluginTwitchFollower::setState(State state)
{
    // Both reset and query show Connecting. Any value outside the four states returns early, so
    // neither m_state nor the banner changes.
    switch (state) {
    case STATE_RESET:
    case STATE_QUERY:
        m_banner->setState(WidgetChatboxStatus::Connecting);
        m_bannerTimer.stop();
        break;
    case STATE_SELECT_ACCOUNT:
        m_banner->setState(WidgetChatboxStatus::SelectAccount);
        m_bannerTimer.stop();
        break;
    case STATE_ONLINE:
        m_banner->setState(WidgetChatboxStatus::HelloChat);
        m_bannerTimer.stop();
        // The timer is stopped before the restart, so repeated online states push the hide back to
        // kBannerHideMs (1000 ms) after the last one.
        m_bannerTimer.start(kBannerHideMs);
        break;
    default:
        return;
    }
    m_state = state;
    // The banner is raised and shown on every accepted state, so it covers the face again even
    // after the online timer hid it.
    m_banner->raise();
    m_banner->show();
}
