// orvel-fake-cloud [--port N] [--storage DIR] [--viewers N] [--channel-url URL]
// [--twitch-chat-url URL] [--twitch-follower-url URL]: serves the fake cloud account service, the
// software-information query and the download storage on 127.0.0.1, and prints every setting that
// points a hand-run OrvelHub at them.

#include "FakeCloudService.h"
#include "FakeFeedSite.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonObject>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption portOption("port", "TCP port on 127.0.0.1 (0: any free one).", "port", "0");
    parser.addOption(portOption);
    QCommandLineOption storageOption("storage", "Folder served as the download storage (/web_release_www/...).", "dir");
    parser.addOption(storageOption);
    QCommandLineOption viewersOption("viewers", "Live viewers of every linked account's stream.", "count", "-1");
    parser.addOption(viewersOption);
    QCommandLineOption channelOption("channel-url",
        "Channel page of the linked YouTube account (default: the fake feed site's; a hand-run OrvelHub loads "
        "only https://www.youtube.com pages).",
        "url");
    parser.addOption(channelOption);
    QCommandLineOption twitchChatOption("twitch-chat-url",
        "Chat page of every Twitch account linked on the authorize page (default: the fake feed site's; a hand-run "
        "OrvelHub loads only https://www.twitch.tv pages).",
        "url");
    parser.addOption(twitchChatOption);
    QCommandLineOption twitchFollowerOption("twitch-follower-url",
        "Follower page of every Twitch account linked on the authorize page (default: the fake feed site's, which "
        "reads 1,234; a hand-run OrvelHub loads only https://www.twitch.tv pages).",
        "url");
    parser.addOption(twitchFollowerOption);
    parser.process(app);

    FakeCloudService service;
    if (parser.isSet(storageOption))
        service.setStorageFolder(parser.value(storageOption));
    service.defaultViewers = parser.value(viewersOption).toInt();
    // A non-numeric --viewers value turns into 0 through toInt, so every account without its own
    // view counts then reports one live stream with zero viewers. The default of -1 makes the
    // streams route report no streams for such accounts.
    if (!service.listen(quint16(parser.value(portOption).toUInt()))) {
        QTextStream(stderr) << "cannot listen on 127.0.0.1:" << parser.value(portOption) << "\n";
        return 1;
    }
    // Each request is echoed as its method, its path and the name of the route that took it, or
    // "404" when no route name is set.
    QObject::connect(&service.http(), &FakeHttpServer::requestReceived, [](const FakeHttpRequest &r) {
        QTextStream(stdout) << r.method << ' ' << r.path << " -> " << (r.route.isEmpty() ? "404" : r.route) << Qt::endl;
    });
    // The linked YouTube account streams live: its chat page is the fake feed site's.
    FakeFeedSite site;
    // The live stream of yt-1 is set only when the feed site manages to listen. The default
    // channel and Twitch pages are read from the site either way.
    if (site.listen())
        service.setStreams(QStringLiteral("yt-1"), { FakeCloudService::stream("active", site.youtubeChatUrl().toString()) });
    const QString channel
        = parser.isSet(channelOption) ? parser.value(channelOption) : site.youtubeChannelUrl().toString();
    // The channel route returns this object as it stands when asked about yt-1.
    service.channels.insert(QStringLiteral("yt-1"), QJsonObject { { "channel_url", channel } });
    // A Twitch account linked on the authorize page streams live with these pages.
    const QString twitchChat
        = parser.isSet(twitchChatOption) ? parser.value(twitchChatOption) : site.twitchChatUrl().toString();
    const QString twitchFollower
        = parser.isSet(twitchFollowerOption) ? parser.value(twitchFollowerOption) : site.twitchFollowerUrl().toString();
    // These pages are only remembered here; confirm() attaches them to each Twitch account linked
    // afterwards on the consent page.
    service.setLinkedTwitchPages(QUrl(twitchChat), QUrl(twitchFollower));
    QTextStream out(stdout);
    // Both settings print the same base because one HTTP server answers the account routes, the
    // software-information query and the storage downloads.
    const QString base = service.baseUrl().toString();
    out << "cloud account service, software information and downloads: " << base << "\n"
        << "Set these keys of group \"ORVEL Configuration\" in ORVEL_Configuration.plist (OrvelHub not running):\n"
        << "  CloudAccountUrl = " << base << "\n"
        << "  SoftwareInfoUrl = " << base << "\n"
        << "feed site: " << site.baseUrl().toString() << " (live chat of yt-1: " << site.youtubeChatUrl().toString()
        << ", channel of yt-1: " << channel << ")\n"
        << "a Twitch account linked on the authorize page streams live: chat " << twitchChat << ", followers "
        << twitchFollower << "\n"
        << "member: " << FakeCloudService::kEmail << " / " << FakeCloudService::kPassword << Qt::endl;
    // From here on the event loop serves requests until the process is ended. The service and the
    // feed site live on this stack frame for as long as it runs.
    return app.exec();
}
