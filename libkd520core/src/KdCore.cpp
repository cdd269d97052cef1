/*
 * Public face of the console library. Each call forwards to the private object d and returns its
 * result unchanged, so the error codes are those of KdCorePrivate, such as -9 for bad arguments
 * and -8 for a failed transfer. The constructor relays the private object's signals by signature,
 * so events emitted on library threads reach receivers through this object. The destructor deletes
 * d, which stops and joins the render, event and upgrade threads. The SDK version and panel size
 * are constants that need no device.
 */
#include <kd520core/KdCore.h>

#include "KdCorePrivate.h"

namespace KdSdk {

// d is built in the initializer list, so the metatype registration in its constructor has run
// before the connections below need MixerLevel and AudioFormat for queued delivery.
KdCore::KdCore() : d(new KdCorePrivate)
{
    d->setParent(this); // reachable with findChild; still deleted explicitly below
    // Relay by signature with automatic connections: the private object emits on
    // library threads, receivers run on their own.
    static const char *const relays[] = {
        SIGNAL(functionKey(quint8)),
        SIGNAL(gestureEvent(quint8)),
        SIGNAL(touchEvent(quint16, quint16)),
        SIGNAL(knobKey(quint8)),
        SIGNAL(knobValue(quint8, quint8)),
        SIGNAL(upgradeProgress(quint64, quint64)),
        SIGNAL(upgradeStatus(int)),
        SIGNAL(mixerLevel(int, const KdSdk::MixerLevel &, const KdSdk::MixerLevel &, const quint16, const quint16)),
        SIGNAL(audioFormatChanged(const KdSdk::AudioFormat &)),
        SIGNAL(renderStatus(int, qint64)),
    };
    // These are signal-to-signal connections. Each string must match a signal with the same
    // signature on both classes. A mismatch makes connect fail at run time with a warning, not at
    // compile time.
    for (const char *signal : relays)
        connect(d, signal, this, signal);
}

KdCore::~KdCore()
{
    // Deleting the child also removes it from this object's children, so QObject's own cleanup
    // does not delete it a second time. This blocks until the private object's threads are joined.
    delete d;
}

int KdCore::init(KdDeviceManagerPrivate *manager, const QString &deviceId, void *usbHandle, bool flag)
{
    // The opaque handle is taken to be a libusb_device_handle pointer, and flag reaches
    // AudioMixer::create. Each mixer attempt is preceded by a one-second sleep, so init blocks for
    // at least one second and can make up to three attempts. It returns -10, -3 or the mixer's
    // code on failure.
    return d->init(manager, deviceId, static_cast<libusb_device_handle *>(usbHandle), flag);
}

void KdCore::getSdkVersion(QString &version)
{
    // Fixed string, independent of any device or of init.
    version = QStringLiteral("v2.1.3");
}

QSize KdCore::getPanelSize() const
{
    // Fixed size, not read from the console.
    return QSize(800, 480);
}

int KdCore::getDriverVersion(QString &version) const
{
    // Answered by the audio mixer, not over the HID link.
    return d->getDriverVersion(version);
}

int KdCore::showDeviceOpening() const
{
    return d->showDeviceOpening();
}

int KdCore::setFeature(uchar *data, ulong length)
{
    // Raw HID transfer that skips the frame hold-off and the flag-driven waits of the command
    // path. Returns -9 for a null buffer and -8 when the transfer fails.
    return d->setFeature(data, length);
}

int KdCore::getFeature(uchar *data, ulong length)
{
    // Same as setFeature in the other direction; the buffer is overwritten with the report read.
    return d->getFeature(data, length);
}

void KdCore::setTransferDelay(qint64 nanoseconds)
{
    d->setTransferDelay(nanoseconds);
}

int KdCore::getAudioFormats(QList<KdSdk::AudioFormat> &formats) const
{
    // Const only in a shallow sense: d is a pointer member, so const methods like this one can
    // still call non-const members of the private object. Format changes the mixer reports arrive
    // through the relayed audioFormatChanged signal.
    return d->getAudioFormats(formats);
}

int KdCore::getAudioFormat(KdSdk::AudioFormat &format) const
{
    return d->getAudioFormat(format);
}

int KdCore::setAudioFormat(const KdSdk::AudioFormat &format)
{
    return d->setAudioFormat(format);
}

int KdCore::setLineOutSource(const MIXER &mixer)
{
    return d->setLineOutSource(mixer);
}

int KdCore::getLineOutSource(MIXER &mixer) const
{
    return d->getLineOutSource(mixer);
}

int KdCore::setLineOutVolume(uchar volume)
{
    return d->setLineOutVolume(volume);
}

int KdCore::getLineOutVolume(uchar &volume) const
{
    return d->getLineOutVolume(volume);
}

int KdCore::setSpeakerSource(const MIXER &mixer)
{
    return d->setSpeakerSource(mixer);
}

int KdCore::getSpeakerSource(MIXER &mixer) const
{
    return d->getSpeakerSource(mixer);
}

int KdCore::setSpeakerVolume(uchar volume)
{
    return d->setSpeakerVolume(volume);
}

int KdCore::getSpeakerVolume(uchar &volume) const
{
    return d->getSpeakerVolume(volume);
}

int KdCore::setKnobControl(const MIXER_MIC &mic, const MIC_MODE &mode)
{
    // The three knob-control pairs differ only by argument types: MIC_MODE, MIXER_MIC_SYNC, or a
    // MIXER with a link flag.
    return d->setKnobControl(mic, mode);
}

int KdCore::getKnobControl(const MIXER_MIC &mic, MIC_MODE &mode) const
{
    return d->getKnobControl(mic, mode);
}

int KdCore::setKnobControl(const MIXER_MIC &mic, const MIXER_MIC_SYNC &sync)
{
    return d->setKnobControl(mic, sync);
}

int KdCore::getKnobControl(MIXER_MIC &mic, MIXER_MIC_SYNC &sync) const
{
    // Unlike the MIC_MODE getter, this one takes mic by non-const reference, so the private object
    // may fill it in.
    return d->getKnobControl(mic, sync);
}

int KdCore::setKnobControl(const MIXER &mixer, const bool &link)
{
    return d->setKnobControl(mixer, link);
}

int KdCore::getKnobControl(MIXER &mixer, bool &link) const
{
    return d->getKnobControl(mixer, link);
}

int KdCore::setMixerVolume(const MIXER &mixer, const MIXER_CHANNEL &channel, const uchar &volume, const bool &write)
{
    return d->setMixerVolume(mixer, channel, volume, write);
}

int KdCore::updateMixerVolume(const MIXER &mixer)
{
    return d->updateMixerVolume(mixer);
}

int KdCore::getMixerVolume(const MIXER &mixer, KdSdk::MixerVolume &volume) const
{
    return d->getMixerVolume(mixer, volume);
}

int KdCore::getMixerVolumeMax(KdSdk::MixerVolume &volume) const
{
    return d->getMixerVolumeMax(volume);
}

int KdCore::getMixerVolumeMin(KdSdk::MixerVolume &volume) const
{
    return d->getMixerVolumeMin(volume);
}

int KdCore::setMixerMute(const MIXER &mixer, const MIXER_CHANNEL &channel, const bool &mute, const bool &write)
{
    return d->setMixerMute(mixer, channel, mute, write);
}

int KdCore::updateMixerMute(const MIXER &mixer)
{
    return d->updateMixerMute(mixer);
}

int KdCore::getMixerMute(const MIXER &mixer, KdSdk::MixerMute &mute) const
{
    return d->getMixerMute(mixer, mute);
}

int KdCore::getMixerLevel(KdSdk::MixerLevel &level) const
{
    return d->getMixerLevel(level);
}

int KdCore::getMixerLevelMax(KdSdk::MixerLevel &level) const
{
    return d->getMixerLevelMax(level);
}

int KdCore::getMixerLevelMin(KdSdk::MixerLevel &level) const
{
    return d->getMixerLevelMin(level);
}

int KdCore::setMixerLevelEnable(bool enable)
{
    return d->setMixerLevelEnable(enable);
}

int KdCore::set48V(const bool &enable)
{
    return d->set48V(enable);
}

int KdCore::get48V(bool &enable) const
{
    return d->get48V(enable);
}

int KdCore::setPGAGain(const int &gain)
{
    return d->setPGAGain(gain);
}

int KdCore::getPGAGain(int &gain, int &min, int &max) const
{
    // Returns the current gain together with its allowed range in one call.
    return d->getPGAGain(gain, min, max);
}

int KdCore::setEchoEnable(const bool &enable)
{
    return d->setEchoEnable(enable);
}

int KdCore::getEchoEnable(bool &enable) const
{
    return d->getEchoEnable(enable);
}

int KdCore::setReverbEnable(const bool &enable)
{
    return d->setReverbEnable(enable);
}

int KdCore::getReverbEnable(bool &enable) const
{
    return d->getReverbEnable(enable);
}

int KdCore::setNoiseGateEnable(const bool &enable)
{
    return d->setNoiseGateEnable(enable);
}

int KdCore::getNoiseGateEnable(bool &enable) const
{
    return d->getNoiseGateEnable(enable);
}

int KdCore::setDRCEnable(const bool &enable)
{
    return d->setDRCEnable(enable);
}

int KdCore::getDRCEnable(bool &enable) const
{
    return d->getDRCEnable(enable);
}

int KdCore::setEQEnable(const bool &enable)
{
    return d->setEQEnable(enable);
}

int KdCore::getEQEnable(bool &enable) const
{
    return d->getEQEnable(enable);
}

int KdCore::setEcho(const KdEffect::Echo &echo)
{
    return d->setEcho(echo);
}

int KdCore::getEcho(KdEffect::Echo &echo) const
{
    return d->getEcho(echo);
}

int KdCore::getEchoMax(KdEffect::Echo &echo) const
{
    return d->getEchoMax(echo);
}

int KdCore::getEchoMin(KdEffect::Echo &echo) const
{
    return d->getEchoMin(echo);
}

int KdCore::setReverb(const KdEffect::Reverb &reverb)
{
    return d->setReverb(reverb);
}

int KdCore::getReverb(KdEffect::Reverb &reverb) const
{
    return d->getReverb(reverb);
}

int KdCore::getReverbMax(KdEffect::Reverb &reverb) const
{
    return d->getReverbMax(reverb);
}

int KdCore::getReverbMin(KdEffect::Reverb &reverb) const
{
    return d->getReverbMin(reverb);
}

int KdCore::setNoiseGate(const KdEffect::NoiseGate &gate)
{
    return d->setNoiseGate(gate);
}

int KdCore::getNoiseGate(KdEffect::NoiseGate &gate) const
{
    return d->getNoiseGate(gate);
}

int KdCore::getNoiseGateMax(KdEffect::NoiseGate &gate) const
{
    return d->getNoiseGateMax(gate);
}

int KdCore::getNoiseGateMin(KdEffect::NoiseGate &gate) const
{
    return d->getNoiseGateMin(gate);
}

int KdCore::setDRC(const KdEffect::DynamicRangeCompression &first, const KdEffect::DynamicRangeCompression &second, const int &gain)
{
    return d->setDRC(first, second, gain);
}

int KdCore::getDRC(KdEffect::DynamicRangeCompression &first, KdEffect::DynamicRangeCompression &second, int &gain) const
{
    return d->getDRC(first, second, gain);
}

int KdCore::getDRCMax(KdEffect::DynamicRangeCompression &first, KdEffect::DynamicRangeCompression &second, int &gain) const
{
    return d->getDRCMax(first, second, gain);
}

int KdCore::getDRCMin(KdEffect::DynamicRangeCompression &first, KdEffect::DynamicRangeCompression &second, int &gain) const
{
    return d->getDRCMin(first, second, gain);
}

int KdCore::setEQ(const KdEffect::Equalizer::BAND &band, const KdEffect::Equalizer &eq)
{
    // band picks which equaliser band eq is written to or read from. The Max and Min queries below
    // take no band.
    return d->setEQ(band, eq);
}

int KdCore::getEQ(const KdEffect::Equalizer::BAND &band, KdEffect::Equalizer &eq) const
{
    return d->getEQ(band, eq);
}

int KdCore::getEQMax(KdEffect::Equalizer &eq) const
{
    return d->getEQMax(eq);
}

int KdCore::getEQMin(KdEffect::Equalizer &eq) const
{
    return d->getEQMin(eq);
}

int KdCore::setVoiceChanger(const VOICE_CHANGER &preset)
{
    return d->setVoiceChanger(preset);
}

int KdCore::setSystemSoundPlay(const uchar &sound)
{
    return d->setSystemSoundPlay(sound);
}

int KdCore::setLedControl(const KdSdk::LedControl &control)
{
    return d->setLedControl(control);
}

int KdCore::setBackLight(uchar level)
{
    return d->setBackLight(level);
}

int KdCore::getBackLight(uchar &level, uchar &min, uchar &max) const
{
    // Returns the level together with its bounds in one call.
    return d->getBackLight(level, min, max);
}

int KdCore::setPowerSaving(const bool &enable, const uchar &delay)
{
    return d->setPowerSaving(enable, delay);
}

int KdCore::getPowerSaving(bool &enable, uchar &delay) const
{
    return d->getPowerSaving(enable, delay);
}

int KdCore::startPowerSaving() const
{
    return d->startPowerSaving();
}

int KdCore::stopPowerSaving() const
{
    return d->stopPowerSaving();
}

int KdCore::saveToFlash() const
{
    return d->saveToFlash();
}

int KdCore::getFirmwareVersion(KdSdk::FirmwareVersion &version) const
{
    return d->getFirmwareVersion(version);
}

int KdCore::setProjectVersion(const KdSdk::FirmwareVersion &version)
{
    return d->setProjectVersion(version);
}

int KdCore::setN9h26SerialNumber(const QString &serial)
{
    return d->setN9h26SerialNumber(serial);
}

int KdCore::getN9h26SerialNumber(QString &serial) const
{
    return d->getN9h26SerialNumber(serial);
}

int KdCore::setXmosSerialNumber(const QString &serial)
{
    return d->setXmosSerialNumber(serial);
}

int KdCore::getXmosSerialNumber(QString &serial) const
{
    return d->getXmosSerialNumber(serial);
}

int KdCore::setCheckXmosEnable(const bool &enable)
{
    return d->setCheckXmosEnable(enable);
}

int KdCore::getCheckXmosEnable(bool &enable) const
{
    return d->getCheckXmosEnable(enable);
}

int KdCore::setN9h26UpgradeFile(const QString &path, bool enable)
{
    return d->setN9h26UpgradeFile(path, enable);
}

int KdCore::setNuc100UpgradeFile(const QString &path, bool enable)
{
    return d->setNuc100UpgradeFile(path, enable);
}

int KdCore::setXmosUpgradeFile(const QString &path, bool enable)
{
    return d->setXmosUpgradeFile(path, enable);
}

int KdCore::setTouchUpgradeFile(const QString &path, bool enable)
{
    return d->setTouchUpgradeFile(path, enable);
}

int KdCore::upgradeFirmware(const KdSdk::FirmwareVersion &version)
{
    // A running upgrade stops the render and event threads itself. Destroying this object while an
    // upgrade runs first stops and joins the upgrade thread.
    return d->upgradeFirmware(version);
}

int KdCore::setMCoreIspEnable(const bool &enable)
{
    return d->setMCoreIspEnable(enable);
}

int KdCore::getMCoreIspEnable(bool &enable) const
{
    return d->getMCoreIspEnable(enable);
}

int KdCore::pushFrame(KdSdk::Frame *frame)
{
    // Takes a pointer, unlike render's reference. Frames still in the private frame queue at
    // destruction are deleted by KdCorePrivate's destructor.
    return d->pushFrame(frame);
}

int KdCore::render(const KdSdk::Frame &frame)
{
    return d->render(frame);
}

void KdCore::setFrameBufferSize(quint16 size)
{
    d->setFrameBufferSize(size);
}
} // namespace KdSdk
