#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVector>

namespace KdSdk {

// The computer's audio device registry, stream formats, property listeners and
// I/O units, at the granularity the mixer needs. Every operation returns 0 on
// success and a non-zero status on failure. The default backend is
// NullAudioSystem (no sound server): it reports itself unavailable, so opening a
// console never waits on audio. Tests and machines without the real virtual driver
// install the fake registry from the emulator instead.
using AudioObjectID = quint32;
using AudioUnitID = quint32;
constexpr AudioObjectID kAudioObjectUnknown = 0;

enum AudioScope : quint32 { kScopeGlobal = 0, kScopeInput = 1, kScopeOutput = 2 };

// Property selectors (string properties, listeners).
enum AudioSelector : quint32 {
    kSelectorName = 1,
    kSelectorDeviceUID = 2,
    kSelectorModelUID = 3,
    kSelectorIsAlive = 4,
    kSelectorPhysicalFormat = 5,
    kSelectorBufferFrameSize = 6,
};

enum AudioFormatFlag : quint32 { kFormatIsFloat = 0x1, kFormatIsNonInterleaved = 0x20 };

struct AudioStreamBasicDescription {
    double mSampleRate = 0;
    quint32 mFormatFlags = 0;
    quint32 mBytesPerFrame = 0; // of one buffer: one channel when non-interleaved
    quint32 mChannelsPerFrame = 0;
    quint32 mBitsPerChannel = 0;
};

struct AudioStreamRangedDescription {
    AudioStreamBasicDescription mFormat;
    double mMinimum = 0;
    double mMaximum = 0;
};

struct AudioPropertyAddress {
    quint32 mSelector = 0;
    quint32 mScope = kScopeGlobal;
    quint32 mElement = 0;
};

struct AudioTimeStamp {
    double mSampleTime = 0;
    qint64 mHostTimeNs = 0;
};

struct AudioBuffer {
    quint32 mNumberChannels = 0;
    quint32 mDataByteSize = 0;
    void *mData = nullptr;
};

// Buffers of one I/O cycle; `storage` owns the memory when the list was allocated
// by its user (render buffers), otherwise the buffers point into the backend.
struct AudioBufferList {
    QVector<AudioBuffer> mBuffers;
    QVector<QByteArray> storage;
};

// Called on the backend's notification thread.
using AudioPropertyListener
    = int (*)(AudioObjectID object, quint32 count, const AudioPropertyAddress *addresses, void *data);
// Input and render callbacks of an I/O unit, called on the device's I/O thread.
using AudioRenderCallback = int (*)(
    void *context, quint32 *flags, const AudioTimeStamp *timeStamp, quint32 bus, quint32 frames, AudioBufferList *data);

class AudioSystem {
public:
    virtual ~AudioSystem() = default;

    virtual bool isAvailable() const { return true; }

    // registry
    virtual int deviceList(QVector<AudioObjectID> &devices) = 0;
    virtual int streamList(AudioObjectID device, AudioScope scope, QVector<AudioObjectID> &streams) = 0;
    virtual int stringProperty(AudioObjectID device, quint32 selector, QString &value) = 0;
    virtual int isAlive(AudioObjectID device, AudioScope scope, int &alive) = 0;
    virtual int bufferFrameSizeRange(AudioObjectID device, quint32 &minimum, quint32 &maximum) = 0;
    virtual int bufferFrameSize(AudioObjectID device, quint32 &frames) = 0;
    virtual int setBufferFrameSize(AudioObjectID device, quint32 frames) = 0;
    virtual int mute(AudioObjectID device, AudioScope scope, bool &mute) = 0;
    virtual int setMute(AudioObjectID device, AudioScope scope, bool mute) = 0;
    virtual int physicalFormat(AudioObjectID stream, AudioStreamBasicDescription &format) = 0;
    virtual int setPhysicalFormat(AudioObjectID stream, const AudioStreamBasicDescription &format) = 0;
    virtual int availablePhysicalFormats(AudioObjectID stream, QVector<AudioStreamRangedDescription> &formats) = 0;

    // Listeners run on the backend's own thread once this is set.
    virtual int setListenerRunLoopNone() = 0;
    virtual int addPropertyListener(
        AudioObjectID object, const AudioPropertyAddress &address, AudioPropertyListener listener, void *data)
        = 0;
    // Returns once no call of that listener is running any more (unless called from
    // within a listener), so its data may be freed right after.
    virtual int removePropertyListener(
        AudioObjectID object, const AudioPropertyAddress &address, AudioPropertyListener listener, void *data)
        = 0;

    // I/O units of the output-unit kind that can drive one device. Element 1 is the
    // input (capture) bus, element 0 the output (playback) bus.
    virtual int newUnit(AudioUnitID &unit) = 0;
    virtual int disposeUnit(AudioUnitID unit) = 0;
    virtual int setUnitEnableIO(AudioUnitID unit, AudioScope scope, quint32 element, bool enable) = 0;
    virtual int setUnitDevice(AudioUnitID unit, AudioObjectID device) = 0;
    virtual int initializeUnit(AudioUnitID unit) = 0;
    virtual int uninitializeUnit(AudioUnitID unit) = 0;
    virtual int unitFormat(AudioUnitID unit, AudioScope scope, quint32 element, AudioStreamBasicDescription &format)
        = 0;
    virtual int setUnitFormat(
        AudioUnitID unit, AudioScope scope, quint32 element, const AudioStreamBasicDescription &format)
        = 0;
    virtual int unitFrameSizeRange(AudioUnitID unit, quint32 &minimum, quint32 &maximum) = 0;
    virtual int unitFrameSize(AudioUnitID unit, quint32 &frames) = 0;
    virtual int setUnitFrameSize(AudioUnitID unit, quint32 frames) = 0;
    virtual int setUnitInputCallback(AudioUnitID unit, AudioRenderCallback callback, void *context) = 0;
    virtual int setUnitRenderCallback(AudioUnitID unit, AudioRenderCallback callback, void *context) = 0;
    virtual int startUnit(AudioUnitID unit) = 0;
    // Returns once no callback of the unit is running any more.
    virtual int stopUnit(AudioUnitID unit) = 0;
    // From within the input callback: fetches the captured block.
    virtual int renderUnit(AudioUnitID unit, quint32 *flags, const AudioTimeStamp *timeStamp, quint32 bus,
        quint32 frames, AudioBufferList *data)
        = 0;

    static AudioSystem *instance();
    static void setInstance(AudioSystem *system); // not owned; nullptr restores the null backend
};

} // namespace KdSdk
