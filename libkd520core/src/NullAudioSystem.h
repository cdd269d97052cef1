/*
 * Stands in for a sound server when none is present: AudioSystem::instance() returns a static one
 * until setInstance installs a real system. It reports itself unavailable, lists no devices, and
 * answers -1 to every property, listener and unit call, leaving their output arguments unwritten.
 * Only deviceList and setListenerRunLoopNone succeed, both without doing anything.
 */
#pragma once

#include "AudioSystem.h"

namespace KdSdk {

// No sound server: an empty registry that refuses every unit operation.
class NullAudioSystem : public AudioSystem {
public:
    // The only signal that tells this fallback apart from a real system with no devices, since
    // deviceList succeeds here with an empty list.
    bool isAvailable() const override { return false; }
    int deviceList(QVector<AudioObjectID> &devices) override;
    // Clears the output before failing, so a caller reusing a vector never sees stale stream IDs.
    int streamList(AudioObjectID, AudioScope, QVector<AudioObjectID> &streams) override;
    int stringProperty(AudioObjectID, quint32, QString &) override { return -1; }
    int isAlive(AudioObjectID, AudioScope, int &) override { return -1; }
    int bufferFrameSizeRange(AudioObjectID, quint32 &, quint32 &) override { return -1; }
    int bufferFrameSize(AudioObjectID, quint32 &) override { return -1; }
    int setBufferFrameSize(AudioObjectID, quint32) override { return -1; }
    int mute(AudioObjectID, AudioScope, bool &) override { return -1; }
    int setMute(AudioObjectID, AudioScope, bool) override { return -1; }
    int physicalFormat(AudioObjectID, AudioStreamBasicDescription &) override { return -1; }
    int setPhysicalFormat(AudioObjectID, const AudioStreamBasicDescription &) override { return -1; }
    int availablePhysicalFormats(AudioObjectID, QVector<AudioStreamRangedDescription> &) override { return -1; }
    // Succeeds because there is no listener thread to configure, while addPropertyListener below
    // still fails.
    int setListenerRunLoopNone() override { return 0; }
    int addPropertyListener(AudioObjectID, const AudioPropertyAddress &, AudioPropertyListener, void *) override
    {
        return -1;
    }
    int removePropertyListener(AudioObjectID, const AudioPropertyAddress &, AudioPropertyListener, void *) override
    {
        return -1;
    }
    // Leaves the AudioUnitID unset; a caller must check for -1 before passing it to any other unit
    // call.
    int newUnit(AudioUnitID &) override { return -1; }
    int disposeUnit(AudioUnitID) override { return -1; }
    int setUnitEnableIO(AudioUnitID, AudioScope, quint32, bool) override { return -1; }
    int setUnitDevice(AudioUnitID, AudioObjectID) override { return -1; }
    int initializeUnit(AudioUnitID) override { return -1; }
    int uninitializeUnit(AudioUnitID) override { return -1; }
    int unitFormat(AudioUnitID, AudioScope, quint32, AudioStreamBasicDescription &) override { return -1; }
    int setUnitFormat(AudioUnitID, AudioScope, quint32, const AudioStreamBasicDescription &) override { return -1; }
    int unitFrameSizeRange(AudioUnitID, quint32 &, quint32 &) override { return -1; }
    int unitFrameSize(AudioUnitID, quint32 &) override { return -1; }
    int setUnitFrameSize(AudioUnitID, quint32) override { return -1; }
    int setUnitInputCallback(AudioUnitID, AudioRenderCallback, void *) override { return -1; }
    int setUnitRenderCallback(AudioUnitID, AudioRenderCallback, void *) override { return -1; }
    int startUnit(AudioUnitID) override { return -1; }
    int stopUnit(AudioUnitID) override { return -1; }
    int renderUnit(AudioUnitID, quint32 *, const AudioTimeStamp *, quint32, quint32, AudioBufferList *) override
    {
        return -1;
    }
};

} // namespace KdSdk
