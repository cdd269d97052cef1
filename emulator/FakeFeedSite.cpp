/*
 * Serves a feed site's fixture pages from one FakeHttpServer and answers every path on a second
 * one with "caught". The constructor registers a picture route and a catch-all page route. The
 * page route looks the request path up in m_pages when each request arrives, so a page set with
 * setPage, before or after listen, is served from the next request on. listen must run before the
 * default pages are built, because the chat pages embed absolute picture addresses whose port is
 * only known once m_site listens. Pictures are generated from their names, so any matching name
 * under /img/ is answered without being registered.
 */
#include "FakeFeedSite.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>

FakeFeedSite::FakeFeedSite(QObject *parent)
    : QObject(parent)
{
    // Must stay before the catch-all page route: routes are tried in the order they were added,
    // and the first whose pattern and method fit wins, so "/img/e3.png" reaches this handler with
    // capture "e3". A name with other characters, such as "/img/a.b.png", does not fit and falls
    // through to the page route, which answers 404 unless a page was set at that path.
    m_site.addRoute("picture", "GET", "/img/([A-Za-z0-9_-]+)\\.png", [](const FakeHttpRequest &r) {
        return FakeHttpResponse::text(picture(r.captures.value(0)), 200, "image/png");
    });
    // The capture is the whole path, percent-decoded by the server, so "/a%20b" looks up the key
    // "/a b". The query string is not part of the path and never affects the lookup.
    m_site.addRoute("page", "GET", "(/.*)", [this](const FakeHttpRequest &r) {
        const auto page = m_pages.constFind(r.captures.value(0));
        if (page == m_pages.constEnd())
            return FakeHttpResponse::text("not found", 404);
        return FakeHttpResponse::text(*page, 200, "text/html; charset=utf-8");
    });
    // The second server has a single catch-all GET route, so each visit is recorded and raises
    // evilHits.
    m_evil.addRoute("any", "GET", "(/.*)", [](const FakeHttpRequest &) { return FakeHttpResponse::text("caught"); });
}

bool FakeFeedSite::listen()
{
    // If either server fails to listen, false is returned before any default page is set.
    if (!m_site.listen() || !m_evil.listen())
        return false;
    // The pages are built here rather than in the constructor because youtubeChatPage and
    // twitchChatPage read m_site.baseUrl(), and its port exists only after listening. A test may
    // overwrite any of these pages afterwards through setPage.
    setPage(QStringLiteral("/live_chat"), youtubeChatPage());
    setPage(QStringLiteral("/popout/chat"), twitchChatPage());
    // Both channel variants get their own path. Only the follower page with its figure is
    // registered.
    setPage(youtubeChannelUrl().path(), youtubeChannelPage(true));
    setPage(youtubeChannelUrl(false).path(), youtubeChannelPage(false));
    setPage(twitchFollowerUrl().path(), twitchFollowerPage(true));
    return true;
}

QUrl FakeFeedSite::url(const QString &path) const
{
    QUrl url = m_site.baseUrl();
    url.setPath(path);
    return url;
}

void FakeFeedSite::setPage(const QString &path, const QByteArray &html)
{
    // QHash::insert replaces an existing entry, so the last html set for a path wins.
    m_pages.insert(path, html);
}

QByteArray FakeFeedSite::picture(const QString &name)
{
    // The first three bytes of the MD5 digest of the name's UTF-8 form become red, green and blue.
    // The same name therefore always yields the same colour.
    const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5);
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(QColor(quint8(hash[0]), quint8(hash[1]), quint8(hash[2])));
    QByteArray png;
    // QBuffer writes straight into png, so the encoded bytes are there once save returns.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QByteArray FakeFeedSite::youtubeChatPage() const
{
    const QString img = m_site.baseUrl().toString() + QStringLiteral("/img/");
    QString emotes;
    // For i = 3, the first arg fills both %1 places and the second fills %2, giving "w3<img
    // class="emoji" src=".../img/e3.png" alt=":e3:">". The word "tail" then ends the 32 runs.
    for (int i = 0; i < 32; ++i)
        emotes += QStringLiteral("w%1<img class=\"emoji\" src=\"%2e%1.png\" alt=\":e%1:\">").arg(i).arg(img);
    emotes += QStringLiteral("tail");
    // Placeholders are %1 element id, %2 picture prefix, %3 photo name, %4 author, %5 badge markup
    // and %6 message markup. Each use fills %1 with a number first, then %2 to %6 in one
    // multi-argument call.
    const QString message = QStringLiteral(R"(
<yt-live-chat-text-message-renderer class="yt-live-chat-item-list-renderer" id="m%1">
  <div id="author-photo"><img src="%2%3.png"></div>
  <div id="content">
    <span id="author-name">%4</span>
    <span id="chat-badges">%5</span>
    <span id="message">%6</span>
  </div>
</yt-live-chat-text-message-renderer>)");
    QString items;
    // Message 1 has a badge, an emoji with tooltip text and a nested paper-tooltip, and an escaped
    // ampersand.
    items += message.arg(1).arg(img, QStringLiteral("photo1"), QStringLiteral("Ann"),
        QStringLiteral("<img src=\"%1badge1.png\" class=\"badge\">").arg(img),
        QStringLiteral("hi <img class=\"emoji\" src=\"%1smile.png\" alt=\":)\" shared-tooltip-text=\":)\">"
                       "<paper-tooltip>a tip</paper-tooltip> there &amp; back")
            .arg(img));
    // A non-message element sits between the messages, inside the same items container.
    items += QStringLiteral("<yt-live-chat-viewer-engagement-message-renderer id=\"engagement\">Welcome to live chat!"
                            "</yt-live-chat-viewer-engagement-message-renderer>");
    // Message 2 carries the emote run and message 3 raw bold markup. Message 4 has an author name
    // written as escaped markup and reuses photo1, so its picture matches message 1's.
    items += message.arg(2).arg(img, QStringLiteral("photo2"), QStringLiteral("Bob"), QString(), emotes);
    items += message.arg(3).arg(
        img, QStringLiteral("photo3"), QStringLiteral("Mal"), QString(), QStringLiteral("bad <b>bold</b>"));
    items += message.arg(4).arg(
        img, QStringLiteral("photo1"), QStringLiteral("&lt;b&gt;x&lt;/b&gt;"), QString(), QStringLiteral("plain"));
    return QStringLiteral(R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>live chat</title></head>
<body>
<yt-live-chat-header-renderer>Top chat</yt-live-chat-header-renderer>
<div id="contents" class="yt-live-chat-item-list-renderer"><div id="item-scroller"><div id="items">%1</div></div></div>
</body></html>)")
        .arg(items)
        .toUtf8();
}

QByteArray FakeFeedSite::twitchChatPage() const
{
    const QString img = m_site.baseUrl().toString() + QStringLiteral("/img/");
    const QString name = QStringLiteral(
        "<span class=\"chat-line__username-container\"><span>%1</span><span class=\"chat-line__username\"><span>"
        "<span class=\"chat-author__display-name\">%2</span></span></span></span>");
    // img fills %1 now and leaves %2 for the badge name, so badge.arg("tbadge1") points at
    // ".../img/tbadge1.png".
    const QString badge = QStringLiteral("<img class=\"chat-badge\" src=\"%1%2.png\">").arg(img);
    QString lines;
    // Read before: marked, so everything collected before it is dropped.
    lines += QStringLiteral("<div class=\"chat-line__message\"><div class=\"chat-line__no-background\">"
                            "<span class=\"text-fragment\">old</span></div></div>");
    lines += QStringLiteral("<div class=\"chat-line__message quorvex-already-read\"><div "
                            "class=\"chat-line__no-background\"><span>seen</span></div></div>");
    // A plain line: time, badges, name, separator, text, emote, mention, link.
    lines += QStringLiteral("<div class=\"chat-line__message\"><div class=\"chat-line__no-background\">"
                            "<span class=\"chat-line__timestamp\">12:00</span>%1"
                            "<span aria-hidden=\"true\" data-test-selector=\"chat-message-separator\">: </span>"
                            "<span data-test-selector=\"chat-line-message-body\"><span class=\"text-fragment\">hello "
                            "</span><img class=\"chat-image chat-line__message--emote\" src=\"%2kappa.png\">"
                            "<span class=\"mention-fragment\">@Ann</span><a class=\"link-fragment\" "
                            "href=\"https://x.example/\">x.example</a></span></div></div>")
                 .arg(name.arg(badge.arg(QStringLiteral("tbadge1")) + badge.arg(QStringLiteral("tbadge2")),
                          QStringLiteral("Tim")),
                     img);
    // A reply: the quoted line, then the reply itself.
    lines += QStringLiteral("<div class=\"chat-line__message\"><div class=\"tw-c-text-alt-2 tw-flex\">"
                            "<figure class=\"tw-svg\"><svg width=\"8\" height=\"8\"></svg></figure>"
                            "<p class=\"tw-overflow-hidden\">Replying to <span class=\"reply-line--mentioned\">"
                            "@Ann</span>: earlier words</p></div><div class=\"chat-line__no-background\">%1"
                            "<span data-test-selector=\"chat-line-message-body\"><span class=\"text-fragment\">"
                            "agreed</span></span></div></div>")
                 .arg(name.arg(QString(), QStringLiteral("Bob")));
    // A highlighted message and a line with an element of its own kind.
    lines += QStringLiteral("<div class=\"chat-line__message\"><div class=\"chat-line__no-background\">%1"
                            "<div class=\"chat-line__message-body--highlighted\"><span class=\"text-fragment\">"
                            "look at me</span></div></div></div>")
                 .arg(name.arg(QString(), QStringLiteral("Hil")));
    // A notice line with an escaped script tag and raw bold markup, then a status line. Neither
    // uses the chat-line__message class.
    lines += QStringLiteral("<div class=\"user-notice-line\"><div class=\"chat-line__no-background\">"
                            "<span class=\"notice\">x &lt;script&gt; <b>y</b></span></div></div>");
    lines += QStringLiteral("<div class=\"chat-line__status\">Welcome to the chat room!</div>");
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>chat</title></head><body>"
                          "<div class=\"stream-chat-header tw-flex\">Stream chat</div><div class=\"chat-room\"><div "
                          "class=\"chat-scrollable-area__message-container\">%1</div></div></body></html>")
        .arg(lines)
        .toUtf8();
}

// Needs no base URL, so it is static and can be built before listen. The variant without a count
// leaves the element out entirely.
QByteArray FakeFeedSite::youtubeChannelPage(bool withCount)
{
    const QByteArray count = withCount ? "<yt-formatted-string id=\"subscriber-count\">1.2K subscribers"
                                         "</yt-formatted-string>"
                                       : "";
    return "<!doctype html><html><head><title>Channel</title></head><body><div id=\"channel-header\">"
           "<h1 id=\"channel-name\">Member Tube</h1>"
        + count + "</div><div id=\"contents\">Videos</div></body></html>";
}

// Both variants keep the trailing "17" span. Only the first has a tw-align-center element holding
// "1,234".
QByteArray FakeFeedSite::twitchFollowerPage(bool withFigure)
{
    const QByteArray figure = withFigure ? "<div class=\"tw-pd-1\"><div class=\"tw-align-center\">1,234</div></div>"
                                         : "<div class=\"tw-pd-1\"><p>No followers shown</p></div>";
    return "<!doctype html><html><head><title>Followers</title></head><body><div id=\"root\"><main>" + figure
        + "<div class=\"tw-flex\"><div><p><span>17</span></p></div></div></main></div></body></html>";
}
