/*
 * Wraps one device id of the platform audio system, with a direction and an optional I/O unit
 * opened on it. Every call goes through the AudioSystem singleton, and most map its result to 0 or
 * -1, while string and size queries return an empty or zero value on failure. Device-level calls
 * such as names, mute, buffer frame size and stream format use only the id and need no unit.
 * Unit-level calls need openDevice first; without a unit they return 0 and do nothing, except
 * setRenderCallback, which fails.
 */
#include "AudioDevice.h"

#include <QtCore/QDebug>

namespace KdSdk {

namespace {
// Every call in this file goes through this one shared object.
AudioSystem *sys()
{
    return AudioSystem::instance();
}
} // namespace

AudioDevice::AudioDevice(DEVICE_TYPE type, quint32 id)
    : m_type(type)
    , m_id(id)
{
}

// Copies type and id but leaves m_unit at zero, so the copy never owns or closes the original's
// unit.
AudioDevice::AudioDevice(const AudioDevice &other)
    : m_type(other.m_type)
    , m_id(other.m_id)
{
}

AudioDevice &AudioDevice::operator=(const AudioDevice &other)
{
    // Self-assignment is skipped so closeDevice does not release a unit still in use; otherwise
    // the old unit is released first, since it was opened on the old id.
    if (this != &other) {
        closeDevice();
        m_type = other.m_type;
        m_id = other.m_id;
    }
    return *this;
}

AudioDevice::~AudioDevice()
{
    // Tears down in the reverse order of openDevice: stop, uninitialize, dispose, ignoring each
    // result.
    if (m_unit) {
        sys()->stopUnit(m_unit);
        sys()->uninitializeUnit(m_unit);
        sys()->disposeUnit(m_unit);
    }
}

quint32 AudioDevice::getStreamId() const
{
    QVector<AudioObjectID> streams;
    // A failed query and a device with no stream in its direction both give 0, which callers treat
    // as no stream; with several streams the first is used.
    if (sys()->streamList(m_id, scope(), streams) != 0 || streams.isEmpty())
        return 0;
    return streams.first();
}

QString AudioDevice::getDeviceName() const
{
    return getUID(kSelectorName);
}

QString AudioDevice::getDeviceUID() const
{
    return getUID(kSelectorDeviceUID);
}

QString AudioDevice::getModelUID() const
{
    return getUID(kSelectorModelUID);
}

// Each name and UID getter goes through here; a failed lookup gives an empty string.
QString AudioDevice::getUID(quint32 selector) const
{
    QString value;
    if (sys()->stringProperty(m_id, selector, value) != 0)
        return QString();
    return value;
}

int AudioDevice::setRunLoop()
{
    return sys()->setListenerRunLoopNone() == 0 ? 0 : -1;
}

int AudioDevice::addListener(AudioPropertyListener listener, void *data)
{
    // Listens for the is-alive property on the device itself; removeListener undoes this with the
    // same listener and data pointer.
    return sys()->addPropertyListener(m_id, { kSelectorIsAlive, kScopeGlobal, 0 }, listener, data) == 0 ? 0 : -1;
}

int AudioDevice::removeListener(AudioPropertyListener listener, void *data)
{
    return sys()->removePropertyListener(m_id, { kSelectorIsAlive, kScopeGlobal, 0 }, listener, data) == 0 ? 0 : -1;
}

int AudioDevice::addStreamFormatListener(AudioPropertyListener listener, void *data)
{
    // Format listeners attach to the device's first stream, not to the device, so a device without
    // a stream in its direction cannot get one.
    const quint32 stream = getStreamId();
    if (!stream)
        return -1;
    return sys()->addPropertyListener(stream, { kSelectorPhysicalFormat, kScopeGlobal, 0 }, listener, data) == 0 ? 0
                                                                                                                 : -1;
}

int AudioDevice::removeStreamFormatListener(AudioPropertyListener listener, void *data)
{
    const quint32 stream = getStreamId();
    if (!stream)
        return -1;
    return sys()->removePropertyListener(stream, { kSelectorPhysicalFormat, kScopeGlobal, 0 }, listener, data) == 0
        ? 0
        : -1;
}

int AudioDevice::isAlive(int &alive) const
{
    return sys()->isAlive(m_id, scope(), alive) == 0 ? 0 : -1;
}

int AudioDevice::openDevice()
{
    // Opening twice keeps the existing unit and returns 0.
    if (m_unit)
        return 0;
    AudioSystem *s = sys();
    // Listeners then run on the audio system's own thread, not on a run loop of ours.
    if (s->setListenerRunLoopNone() != 0)
        return -1;
    AudioUnitID unit = 0;
    if (s->newUnit(unit) != 0 || !unit)
        return -1;
    bool ok = true;
    // An input unit enables element 1 on the input scope and turns off element 0 on the output
    // scope, so it only captures; an output unit keeps the default enable settings.
    if (m_type == INPUT)
        ok = s->setUnitEnableIO(unit, kScopeInput, 1, true) == 0
            && s->setUnitEnableIO(unit, kScopeOutput, 0, false) == 0;
    // ok short-circuits, so nothing runs after a failed step, and the half-built unit is disposed
    // while m_unit stays zero, out of the destructor's reach.
    ok = ok && s->setUnitDevice(unit, m_id) == 0 && s->initializeUnit(unit) == 0;
    if (!ok) {
        s->disposeUnit(unit);
        return -1;
    }
    m_unit = unit;
    return 0;
}

int AudioDevice::closeDevice()
{
    // Without a unit this returns -1, so a second closeDevice reports failure.
    if (!m_unit)
        return -1;
    AudioSystem *s = sys();
    s->stopUnit(m_unit);
    // If uninitialize fails, the unit is neither disposed nor cleared, so m_unit keeps it and the
    // destructor tries again.
    if (s->uninitializeUnit(m_unit) != 0)
        return -1;
    s->disposeUnit(m_unit);
    m_unit = 0;
    return 0;
}

int AudioDevice::getDeviceFrameSizeRange(quint32 *minimum, quint32 *maximum) const
{
    quint32 lo = 0, hi = 0;
    if (sys()->bufferFrameSizeRange(m_id, lo, hi) != 0)
        return -1;
    // Either pointer may be null to skip that bound.
    if (minimum)
        *minimum = lo;
    if (maximum)
        *maximum = hi;
    return 0;
}

quint32 AudioDevice::getDeviceFrameSize() const
{
    quint32 frames = 0;
    return sys()->bufferFrameSize(m_id, frames) == 0 ? frames : 0;
}

int AudioDevice::setDeviceFrameSize(quint32 frames)
{
    return sys()->setBufferFrameSize(m_id, frames) == 0 ? 0 : -1;
}

int AudioDevice::getFrameSizeRange(quint32 *minimum, quint32 *maximum) const
{
    // Without a unit this returns 0 and writes neither output, so the caller's values keep
    // whatever they held.
    if (!m_unit)
        return 0;
    quint32 lo = 0, hi = 0;
    if (sys()->unitFrameSizeRange(m_unit, lo, hi) != 0)
        return -1;
    if (minimum)
        *minimum = lo;
    if (maximum)
        *maximum = hi;
    return 0;
}

quint32 AudioDevice::getFrameSize() const
{
    quint32 frames = 0;
    if (!m_unit)
        return 0;
    return sys()->unitFrameSize(m_unit, frames) == 0 ? frames : 0;
}

int AudioDevice::setFrameSize(quint32 frames)
{
    if (!m_unit)
        return 0;
    return sys()->setUnitFrameSize(m_unit, frames) == 0 ? 0 : -1;
}

int AudioDevice::getFormat(AudioStreamBasicDescription *format, AudioScope scope) const
{
    if (!m_unit)
        return 0;
    if (!format)
        return -1;
    // The element follows the device direction while the scope comes from the caller, so one
    // device can read either side of its unit.
    return sys()->unitFormat(m_unit, scope, element(), *format) == 0 ? 0 : -1;
}

int AudioDevice::setFormat(AudioStreamBasicDescription *format, AudioScope scope)
{
    if (!m_unit)
        return 0;
    if (!format)
        return -1;
    return sys()->setUnitFormat(m_unit, scope, element(), *format) == 0 ? 0 : -1;
}

int AudioDevice::getStreamFormat(AudioStreamBasicDescription *format) const
{
    const quint32 stream = getStreamId();
    // Works on the stream's physical format, not the unit's, so it needs no open unit but fails
    // without a stream.
    if (!format || !stream)
        return -1;
    return sys()->physicalFormat(stream, *format) == 0 ? 0 : -1;
}

int AudioDevice::setStreamFormat(AudioStreamBasicDescription *format)
{
    const quint32 stream = getStreamId();
    if (!format || !stream)
        return -1;
    return sys()->setPhysicalFormat(stream, *format) == 0 ? 0 : -1;
}

int AudioDevice::getAvailableStreamFormat(QVector<AudioStreamRangedDescription> &formats) const
{
    const quint32 stream = getStreamId();
    // The list is emptied first, so a failure leaves it empty, never holding stale entries.
    formats.clear();
    if (!stream)
        return -1;
    return sys()->availablePhysicalFormats(stream, formats) == 0 ? 0 : -1;
}

int AudioDevice::setMute(bool mute)
{
    return sys()->setMute(m_id, scope(), mute) == 0 ? 0 : -1;
}

int AudioDevice::getMute(bool &mute) const
{
    return sys()->mute(m_id, scope(), mute) == 0 ? 0 : -1;
}

int AudioDevice::start()
{
    if (!m_unit)
        return 0;
    return sys()->startUnit(m_unit) == 0 ? 0 : -1;
}

int AudioDevice::stop()
{
    if (!m_unit)
        return 0;
    return sys()->stopUnit(m_unit) == 0 ? 0 : -1;
}

int AudioDevice::setRenderCallback(AudioRenderCallback callback, void *data)
{
    if (!m_unit)
        return -1;
    // Input units get an input callback and all others a render callback, NONE included.
    if (m_type == INPUT)
        return sys()->setUnitInputCallback(m_unit, callback, data) == 0 ? 0 : -1;
    return sys()->setUnitRenderCallback(m_unit, callback, data) == 0 ? 0 : -1;
}

} // namespace KdSdk
