// orvel-fake-spotify [port]: the fake Spotify on 127.0.0.1 for trying OrvelHub's Spotify
// buttons by hand, with two devices and a short queue of a track and an episode.
#include "FakeSpotify.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const quint16 port = argc > 1 ? quint16(QString::fromLocal8Bit(argv[1]).toUInt()) : 0;
    FakeSpotify fake;
    fake.setDevices({ { "fake-device-desk", "Desk speakers", "Computer", 40 },
        { "fake-device-phone", "Phone", "Smartphone", 70 } });
    fake.setActiveDevice("fake-device-desk");
    fake.setQueue(
        { { false, "First Light", 215000, "Morning Album", "The Fake Band", "https://example.test/cover1.jpg" },
            { true, "Episode 12", 1800000, "A Fake Show", "Fake Publisher", "https://example.test/show.jpg" } });
    if (!fake.listen(port)) {
        QTextStream(stderr) << "cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    QTextStream(stdout) << "fake Spotify at " << fake.baseUrl().toString() << " (client id " << fake.clientId()
                        << ")\nput both in SpotifyConfiguration.plist, group SPOTIFY_SERVICE: AccountsUrl, ApiUrl, "
                           "ClientId\n"
                        << Qt::flush;
    return app.exec();
}
