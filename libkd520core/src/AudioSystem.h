#pragma once

#include <QtCore/QString>

namespace KdSdk {

// The computer's audio device registry and streams, behind one interface so the
// library runs without a sound server. The null backend answers as an idle system
// where creating the console's virtual devices succeeds.
class AudioSystem {
public:
    virtual ~AudioSystem() = default;
    virtual int createConsoleDevices(quint16 vendorId, quint16 productId, const QString &nameFilter) = 0;
    virtual void removeConsoleDevices() = 0;

    static AudioSystem *instance();
    static void setInstance(AudioSystem *system); // not owned; nullptr restores the null backend
};

class NullAudioSystem : public AudioSystem {
public:
    int createConsoleDevices(quint16, quint16, const QString &) override { return 0; }
    void removeConsoleDevices() override {}
};

} // namespace KdSdk
