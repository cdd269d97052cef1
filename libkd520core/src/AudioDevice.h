/*
 * Declares the wrapper for one audio device: a direction, the system's numeric device id, and an
 * I/O unit that is zero until openDevice succeeds.
 */
#pragma once

#include "AudioSystem.h"

#include <QtCore/QString>

namespace KdSdk {

// One audio device of one direction and the I/O unit that drives it. A copy
// carries type and id only: the unit belongs to the object that opened it.
class AudioDevice {
public:
    // NONE marks a device that was not found; lookups return a default-constructed device, and
    // callers test getType() against NONE.
    enum DEVICE_TYPE { NONE = 0, INPUT = 1, OUTPUT = 2 };

    AudioDevice() = default;
    AudioDevice(DEVICE_TYPE type, quint32 id);
    AudioDevice(const AudioDevice &other);
    AudioDevice &operator=(const AudioDevice &other);
    ~AudioDevice();

    DEVICE_TYPE getType() const { return m_type; }
    quint32 getId() const { return m_id; }
    AudioUnitID getUnit() const { return m_unit; }
    // INPUT maps to the input scope; OUTPUT and NONE both map to output.
    AudioScope scope() const { return m_type == INPUT ? kScopeInput : kScopeOutput; }

    quint32 getStreamId() const;
    QString getDeviceName() const;
    QString getDeviceUID() const;
    QString getModelUID() const;
    QString getUID(quint32 selector) const;
    int setRunLoop();
    int addListener(AudioPropertyListener listener, void *data);
    int removeListener(AudioPropertyListener listener, void *data);
    int addStreamFormatListener(AudioPropertyListener listener, void *data);
    int removeStreamFormatListener(AudioPropertyListener listener, void *data);
    int isAlive(int &alive) const;

    int openDevice();
    int closeDevice();

    int getDeviceFrameSizeRange(quint32 *minimum, quint32 *maximum) const;
    quint32 getDeviceFrameSize() const;
    int setDeviceFrameSize(quint32 frames);
    int getFrameSizeRange(quint32 *minimum, quint32 *maximum) const;
    quint32 getFrameSize() const;
    int setFrameSize(quint32 frames);
    int getFormat(AudioStreamBasicDescription *format, AudioScope scope) const;
    int setFormat(AudioStreamBasicDescription *format, AudioScope scope);
    int getStreamFormat(AudioStreamBasicDescription *format) const;
    int setStreamFormat(AudioStreamBasicDescription *format);
    int getAvailableStreamFormat(QVector<AudioStreamRangedDescription> &formats) const;
    int setMute(bool mute);
    int getMute(bool &mute) const;
    int start();
    int stop();
    int setRenderCallback(AudioRenderCallback callback, void *data);

private:
    // Element 1 for input and 0 for output, matching the element openDevice enables on an input
    // unit.
    quint32 element() const { return m_type == INPUT ? 1 : 0; }

    DEVICE_TYPE m_type = NONE;
    quint32 m_id = 0;
    // Owned by this object alone: copies start with zero here, and only closeDevice or the
    // destructor release it.
    AudioUnitID m_unit = 0;
};

} // namespace KdSdk
