#pragma once

#include <QMap>
#include <QObject>
#include <QString>

// A player of one sound at a time on a chosen output device, for the sound-board
// buttons. Devices are keyed by a stable identifier and named for display; the
// identifier belongs to the player and survives every setFile.
class SoundPlayer : public QObject {
    Q_OBJECT
public:
    explicit SoundPlayer(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
    ~SoundPlayer() override = default;

    // Adds identifier -> display name for every output device; the map is not emptied.
    virtual void getDeviceList(QMap<QString, QString> &devices) = 0;
    // Transport and volume act on a loaded sound only.
    virtual void setVolume(int volume) = 0; // percent: 100 is full volume
    virtual void pause() = 0;
    virtual void play() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    // Stops and replaces the loaded sound.
    virtual void setFile(const QString &path) = 0;
    virtual void setOutputDevice(const QString &deviceId) = 0;

signals:
    // The loaded sound played to its end; never after stop().
    void finished();
    // The sound could not be loaded or decoded: it will not play, and no finished() follows.
    void failed();
};
