#pragma once

// What the Spotify button tests share: the real command hub on a loopback port with its
// token, pushes published as the hub publishes them, the light and colour requests and the
// Spotify tasks the faces send, and the stored account in a temporary settings folder.

#include "hub/RemoteCommandController.h"
#include "plugins/Spotify/SpotifyKeyFace.h"
#include "scripts/GifWriter.h"
#include "settings/CommonSettingController.h"
#include "settings/InMemorySecretStore.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>

struct SpotifyHarness {
    QTemporaryDir dir;
    std::unique_ptr<RemoteCommandController> hub;
    QList<QJsonObject> forwarded; // light, colour and settings-window requests
    QList<QJsonObject> tasks; // Spotify tasks

    SpotifyHarness()
    {
        SettingsPathProvider::setCurrent(SettingsPathProvider(dir.filePath("settings"), dir.filePath("data")));
        SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());
        // The service's addresses point at a closed loopback port: nothing leaves the machine.
        CommonSettingController::getInstance()->setSpotifyAccountsUrl(QStringLiteral("http://127.0.0.1:9"));
        CommonSettingController::getInstance()->setSpotifyApiUrl(QStringLiteral("http://127.0.0.1:9"));
        storeAccount(QStringLiteral("premium"));
        hub = std::make_unique<RemoteCommandController>();
        hub->init();
        QObject::connect(hub.get(), &RemoteCommandController::eventDidDispatch,
            [this](QWebSocket *, const QJsonObject &request) { forwarded << request; });
        QObject::connect(hub.get(), &RemoteCommandController::spotifyTaskDidArrive,
            [this](const QJsonObject &request) { tasks << request; });
    }
    ~SpotifyHarness()
    {
        hub.reset();
        g_nDeviceCount = 0;
    }

    static void storeAccount(const QString &product, const QString &userId = QStringLiteral("listener"))
    {
        QJsonObject record { { "user id", userId } };
        if (!product.isNull())
            record.insert("product", product);
        CommonSettingController::getInstance()->setSpotifyInfo(record);
    }
    static void signOut() { CommonSettingController::getInstance()->setSpotifyInfo(QJsonObject()); }

    void push(const QString &task, const QJsonValue &params)
    {
        QJsonObject frame { { "task", task } };
        if (!params.isUndefined())
            frame.insert("params", params);
        hub->sendSubjectMessage(QStringLiteral("remote.subject.spotify"), frame);
    }
    void authorise(bool on = true) { push("SpotifyQueryAuthorizationState", on); }
    void devices(int count)
    {
        QJsonArray list;
        for (int i = 0; i < count; ++i)
            list.append(QJsonObject { { "id", QString("dev%1").arg(i) }, { "name", QString("Device %1").arg(i) } });
        push("SpotifyQueryDevices", list);
    }
    void playing(const QJsonObject &params) { push("NotificationSpotifyCurrentlyPlaying", params); }
    void playingOn(const QString &deviceId = QStringLiteral("dev0"), bool isPlaying = true)
    {
        playing(QJsonObject { { "is_playing", isPlaying }, { "device", QJsonObject { { "id", deviceId } } } });
    }

    // Waits until the face has greeted both clients and heard the hub's own first
    // authorisation push (false: the test hub holds no tokens).
    static bool ready(SpotifyKeyFace *face)
    {
        return QTest::qWaitFor([face] { return face->state() == STATE_SPOTIFY_WO_LOGIN; }, 5000);
    }
    // Brings a face to a usable key: premium authorisation, a device, an active player.
    bool makeUsable(SpotifyKeyFace *face, int devicesListed = 1)
    {
        if (!ready(face))
            return false;
        authorise();
        if (!QTest::qWaitFor([face] { return face->state() == STATE_SPOTIFY_NORMAL; }, 5000))
            return false;
        devices(devicesListed);
        playingOn();
        return QTest::qWaitFor([face] { return face->isKeyUsable(); }, 5000);
    }

    QStringList taskNames() const
    {
        QStringList names;
        for (const QJsonObject &t : tasks)
            names << t.value("task").toString();
        return names;
    }
    // The light levels sent for sender, in order.
    QList<int> lights(const QString &sender) const
    {
        QList<int> levels;
        for (const QJsonObject &f : forwarded)
            if (f.value("task").toString() == "remote.command.update.function.key.led.level"
                && f.value("sender").toString() == sender)
                levels << f.value("level").toInt();
        return levels;
    }

    // A GIF of frames of the given size, written under the harness folder.
    QString gif(const QString &name, const QSize &size, int frames = 2)
    {
        QList<QImage> images;
        for (int i = 0; i < frames; ++i) {
            QImage frame(size, QImage::Format_ARGB32);
            frame.fill(i % 2 ? Qt::red : Qt::blue);
            images << frame;
        }
        const QString path = dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(GifWriter::encode(images, 50));
        return path;
    }
};
