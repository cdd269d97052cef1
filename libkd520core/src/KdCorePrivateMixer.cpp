/*
 * Reads and writes console registers through register-command reports, and keeps a cache of mixer
 * volumes, mutes, microphone configuration, knob settings and output volumes that several getters
 * answer from. readInitialState fills the cache from the device. Setters that write update the
 * cache only after the register write succeeds, and volume and mute changes spread to other mixes
 * through linkedMixesLocked, following the knob-link and microphone-sync settings. Locks are taken
 * as m_outerLock, then m_innerLock, then m_mixerCacheLock, the last only around cache access.
 * consoleRegisterRead, consoleRegisterWrite, writeMuteMask, setConfigure1, getConfigure1 and
 * setMixerMicVolumeInternal lock nothing themselves.
 */
#include "KdCorePrivate.h"

#include "KdClock.h"
#include "MixerChannels.h"

#include <cstring>

namespace KdSdk {

namespace {
constexpr uchar kFlagWrite = 0x01;
constexpr uchar kFlagRead = 0x81;
constexpr uchar kRegisterCommand = 0x10;
constexpr uchar kLevelReportCommand = 0x03;

constexpr uchar kRegMuteMask = 0x11; // + mix
constexpr uchar kRegLineOutSource = 0x14;
constexpr uchar kRegSpeakerSource = 0x15;
constexpr uchar kRegConfigure1 = 0x1E;
constexpr uchar kRegPgaGain = 0x1F;
constexpr uchar kRegMicConfig = 0x20;
constexpr uchar kRegKnobMix = 0x21;
constexpr uchar kRegMicKnob = 0x22;
constexpr uchar kRegVolumeBlock = 0x27; // + 7 x mix + channel
constexpr uchar kRegSpeakerVolume = 0x3C;
constexpr uchar kRegLineOutVolume = 0x3D;
constexpr uchar kRegLevelSnapshot = 0x3F;
constexpr uchar kRegLevelMeters = 0x94;

constexpr int kChannels = 6;
constexpr int kVolumeBlockSize = 7;
constexpr uchar kVolumeMax = 20;
constexpr int kPgaGainMax = 119;
// 100 ms in nanoseconds: the smallest gap writeMuteMask keeps between mute-mask writes.
constexpr qint64 kMuteSpacingNs = 100LL * 1000000;

uchar volumeRegister(int mix, int channel)
{
    // Each mix owns seven registers from 0x27: mix 1, channel 2 is 0x27 + 7 + 2 = 0x30.
    return uchar(kRegVolumeBlock + kVolumeBlockSize * mix + channel);
}

quint16 bigEndian16(const uchar *data)
{
    // Big-endian: bytes 0x01, 0x80 give 0x0180 = 384.
    return quint16((data[0] << 8) | data[1]);
}

bool validMix(int mix)
{
    return mix >= 0 && mix <= 2;
}
} // namespace

// ---- register access (no locking: callers hold both command locks) ----

int KdCorePrivate::consoleRegisterRead(uchar first, uchar count, uchar *values) const
{
    // Four header bytes come before the data, so at most kReportSize - 4 registers fit in one
    // report; a null buffer or zero count returns -9 before any transfer.
    if (!values || count == 0 || count > kReportSize - 4)
        return -9;
    uchar report[kReportSize] = { kFlagRead, kRegisterCommand, first, count };
    const int rc = commandTransaction(report, kReportSize);
    if (rc == 0)
        std::memcpy(values, report + 4, count);
    return rc;
}

int KdCorePrivate::consoleRegisterWrite(uchar first, const uchar *values, uchar count) const
{
    if (!values || count == 0 || count > kReportSize - 4)
        return -9;
    uchar report[kReportSize] = { kFlagWrite, kRegisterCommand, first, count };
    std::memcpy(report + 4, values, count);
    return commandTransaction(report, kReportSize);
}

// ---- caches ----

QList<int> KdCorePrivate::linkedMixesLocked(int mix, int channel) const
{
    // The caller holds m_mixerCacheLock. Out-of-range input gives an empty list, so cacheVolume
    // and cacheMute change nothing instead of indexing past the arrays.
    if (!validMix(mix) || channel < 0 || channel >= kChannels)
        return {};
    if (channel != 0) {
        // With the knob link on, mixes 0 and 1 move together on every non-microphone channel; mix
        // 2 is never linked.
        if (m_cachedKnobLink && mix != 2)
            return { 0, 1 };
        return { mix };
    }
    // The microphone channel follows the microphone sync mode: mixes that follow
    // mix 2 take only what is given for mix 2.
    switch (m_cachedMicSync) {
    // Sync 0: each mix stands alone.
    case 0:
        return { mix };
    // Sync 1: mix 2 leads both others, and updates aimed at mix 0 or 1 are dropped.
    case 1:
        return mix == 2 ? QList<int> { 0, 1, 2 } : QList<int> {};
    // Sync 2: mix 0 follows mix 2 and mix 1 stays independent, as setKnobControl copies the leader
    // only into mix 0.
    case 2:
        return mix == 0 ? QList<int> {} : mix == 1 ? QList<int> { 1 } : QList<int> { 0, 2 };
    // Sync 3: mix 1 follows mix 2 and mix 0 stays independent.
    case 3:
        return mix == 0 ? QList<int> { 0 } : mix == 1 ? QList<int> {} : QList<int> { 1, 2 };
    // Unknown sync values cache nothing.
    default:
        return {};
    }
}

void KdCorePrivate::cacheVolume(int mix, int channel, uchar volume)
{
    QMutexLocker lock(&m_mixerCacheLock);
    for (int target : linkedMixesLocked(mix, channel)) {
        volumeAt(m_cachedMixerVolume[target], channel) = volume;
        // Setting a volume also unmutes that channel in every target mix.
        muteAt(m_cachedMixerMute[target], channel) = false;
    }
}

void KdCorePrivate::cacheMute(int mix, int channel, bool mute) const
{
    QMutexLocker lock(&m_mixerCacheLock);
    for (int target : linkedMixesLocked(mix, channel))
        muteAt(m_cachedMixerMute[target], channel) = mute;
}

uchar KdCorePrivate::muteMaskLocked(int mix) const
{
    uchar mask = 0;
    for (int channel = 0; channel < kChannels; ++channel) {
        // Bit n stands for channel n: with channels 1 and 3 muted, the mask is 0x0A.
        if (muteAt(m_cachedMixerMute[mix], channel))
            mask |= uchar(1 << channel);
    }
    return mask;
}

int KdCorePrivate::writeMuteMask(int mix, uchar mask, bool stampOnFailure)
{
    KdClock *clock = KdClock::instance();
    // A negative stamp means no mute write has happened yet, so the first goes out at once.
    if (m_lastMuteWriteNs >= 0) {
        const qint64 since = clock->nowNs() - m_lastMuteWriteNs;
        // Sleeps out the rest of the 100 ms: a write 30 ms after the last one waits 70 ms.
        if (since < kMuteSpacingNs)
            clock->sleepNs(kMuteSpacingNs - since);
    }
    const int rc = consoleRegisterWrite(uchar(kRegMuteMask + mix), mask);
    // With stampOnFailure set, a failed write still restarts the interval; setMixerMute passes
    // true, updateMixerMute false.
    if (rc == 0 || stampOnFailure)
        m_lastMuteWriteNs = clock->nowNs();
    return rc;
}

void KdCorePrivate::readInitialState()
{
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);

    // Whole mixes as the console holds them; the linking rule does not apply here.
    for (int mix = 0; mix < kMixes; ++mix) {
        uchar block[kVolumeBlockSize] = {};
        // A failed read still resets the mix to a default MixerVolume, so stale values never
        // survive; the seventh register is read but not kept.
        const bool ok = consoleRegisterRead(volumeRegister(mix, 0), kVolumeBlockSize, block) == 0;
        QMutexLocker lock(&m_mixerCacheLock);
        m_cachedMixerVolume[mix] = MixerVolume();
        for (int channel = 0; ok && channel < kChannels; ++channel)
            volumeAt(m_cachedMixerVolume[mix], channel) = block[channel];
    }
    for (int mix = 0; mix < kMixes; ++mix) {
        uchar mask = 0;
        // Same rule for mutes; each mix's mask register is 0x11 + mix.
        const bool ok = consoleRegisterRead(uchar(kRegMuteMask + mix), 1, &mask) == 0;
        QMutexLocker lock(&m_mixerCacheLock);
        m_cachedMixerMute[mix] = MixerMute();
        for (int channel = 0; ok && channel < kChannels; ++channel)
            muteAt(m_cachedMixerMute[mix], channel) = mask & (1 << channel);
    }

    uchar value = 0;
    if (consoleRegisterRead(kRegMicConfig, 1, &value) == 0) {
        QMutexLocker lock(&m_mixerCacheLock);
        m_cachedMicConfig = value;
    }
    if (consoleRegisterRead(kRegMicKnob, 1, &value) == 0) {
        QMutexLocker lock(&m_mixerCacheLock);
        // The low nibble is the mix the microphone knob drives and the high nibble the sync mode,
        // as setKnobControl packs them.
        m_cachedMicKnobMix = value & 0x0F;
        m_cachedMicSync = value >> 4;
    }
    if (consoleRegisterRead(kRegKnobMix, 1, &value) == 0) {
        QMutexLocker lock(&m_mixerCacheLock);
        // Bit 7 is the knob-link flag and the low seven bits the knob mix.
        m_cachedKnobMix = value & 0x7F;
        m_cachedKnobLink = value & 0x80;
    }
    if (consoleRegisterRead(kRegLineOutVolume, 1, &value) == 0) {
        QMutexLocker lock(&m_mixerCacheLock);
        m_cachedLineOutVolume = value;
    }
    if (consoleRegisterRead(kRegSpeakerVolume, 1, &value) == 0) {
        QMutexLocker lock(&m_mixerCacheLock);
        m_cachedSpeakerVolume = value;
    }

    // Result ignored; on failure the firmware-version cache keeps its earlier contents.
    readFirmwareVersionUnlocked();
}

// ---- routing ----

int KdCorePrivate::writeRoutingRegister(uchar address, uchar value, quint8 *cache)
{
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    const int rc = consoleRegisterWrite(address, value);
    // Only the volume setters pass a cache pointer; the source getters read the device each time.
    if (rc == 0 && cache) {
        QMutexLocker lock(&m_mixerCacheLock);
        *cache = value;
    }
    return rc;
}

int KdCorePrivate::readRoutingSource(uchar address, MIXER &mixer) const
{
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    uchar value = 0;
    const int rc = consoleRegisterRead(address, 1, &value);
    if (rc == 0)
        mixer = MIXER(value);
    return rc;
}

int KdCorePrivate::setLineOutSource(const MIXER &mixer)
{
    return writeRoutingRegister(kRegLineOutSource, uchar(mixer));
}

int KdCorePrivate::getLineOutSource(MIXER &mixer) const
{
    return readRoutingSource(kRegLineOutSource, mixer);
}

int KdCorePrivate::setLineOutVolume(uchar volume)
{
    return writeRoutingRegister(kRegLineOutVolume, volume, &m_cachedLineOutVolume);
}

int KdCorePrivate::getLineOutVolume(uchar &volume) const
{
    QMutexLocker lock(&m_mixerCacheLock);
    volume = m_cachedLineOutVolume;
    return 0;
}

int KdCorePrivate::setSpeakerSource(const MIXER &mixer)
{
    return writeRoutingRegister(kRegSpeakerSource, uchar(mixer));
}

int KdCorePrivate::getSpeakerSource(MIXER &mixer) const
{
    return readRoutingSource(kRegSpeakerSource, mixer);
}

int KdCorePrivate::setSpeakerVolume(uchar volume)
{
    return writeRoutingRegister(kRegSpeakerVolume, volume, &m_cachedSpeakerVolume);
}

int KdCorePrivate::getSpeakerVolume(uchar &volume) const
{
    QMutexLocker lock(&m_mixerCacheLock);
    volume = m_cachedSpeakerVolume;
    return 0;
}

// ---- knob control ----

int KdCorePrivate::setKnobControl(const MIXER_MIC &mic, const MIC_MODE &mode)
{
    if (!validMix(mic) || (mode != 0 && mode != 1))
        return -9;
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    // Bit 0 is 48 V (see set48V), so mix m uses bit m + 1: mix 2 uses 0x08.
    const uchar bit = uchar(1 << (mic + 1));
    uchar config;
    {
        QMutexLocker lock(&m_mixerCacheLock);
        // Already in the requested mode: nothing is written and 0 is returned.
        if (bool(m_cachedMicConfig & bit) == bool(mode))
            return 0;
        // Built from the cache, so the 48 V bit and the other mixes' bits go back unchanged.
        config = mode ? uchar(m_cachedMicConfig | bit) : uchar(m_cachedMicConfig & ~bit);
    }
    const int rc = consoleRegisterWrite(kRegMicConfig, config);
    if (rc == 0) {
        QMutexLocker lock(&m_mixerCacheLock);
        m_cachedMicConfig = config;
    }
    return rc;
}

int KdCorePrivate::getKnobControl(const MIXER_MIC &mic, MIC_MODE &mode) const
{
    if (!validMix(mic))
        return -9;
    QMutexLocker lock(&m_mixerCacheLock);
    mode = MIC_MODE((m_cachedMicConfig >> (mic + 1)) & 1);
    return 0;
}

int KdCorePrivate::setKnobControl(const MIXER_MIC &mic, const MIXER_MIC_SYNC &sync)
{
    // Only the chat microphone mix can lead the others; out-of-range values would
    // leave the input thread with a knob set it cannot resolve.
    if (!validMix(mic) || sync < 0 || sync > 3 || (sync != 0 && mic != 2))
        return -9;
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    // Sync goes in the high nibble and the mix in the low: mix 2 with sync 3 gives 0x32.
    const int rc = consoleRegisterWrite(kRegMicKnob, uchar(sync * 16 + (mic & 0x0F)));
    if (rc != 0)
        return rc;
    QMutexLocker lock(&m_mixerCacheLock);
    m_cachedMicKnobMix = mic;
    m_cachedMicSync = sync;
    // Followers take the leader's cached microphone volume at once, matching what
    // linkedMixesLocked routes to them from now on.
    const quint8 leader = m_cachedMixerVolume[2].mic;
    if (sync == 1 || sync == 2)
        m_cachedMixerVolume[0].mic = leader;
    if (sync == 1 || sync == 3)
        m_cachedMixerVolume[1].mic = leader;
    return 0;
}

int KdCorePrivate::getKnobControl(MIXER_MIC &mic, MIXER_MIC_SYNC &sync) const
{
    QMutexLocker lock(&m_mixerCacheLock);
    mic = MIXER_MIC(m_cachedMicKnobMix);
    sync = MIXER_MIC_SYNC(m_cachedMicSync);
    return 0;
}

int KdCorePrivate::setKnobControl(const MIXER &mixer, const bool &link)
{
    if (!validMix(mixer))
        return -9;
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    // Link in bit 7: mix 1 linked gives 0x81.
    const int rc = consoleRegisterWrite(kRegKnobMix, uchar(mixer | (link ? 0x80 : 0)));
    if (rc == 0) {
        QMutexLocker lock(&m_mixerCacheLock);
        m_cachedKnobMix = mixer;
        m_cachedKnobLink = link;
    }
    return rc;
}

int KdCorePrivate::getKnobControl(MIXER &mixer, bool &link) const
{
    QMutexLocker lock(&m_mixerCacheLock);
    mixer = MIXER(m_cachedKnobMix);
    link = m_cachedKnobLink;
    return 0;
}

// ---- volumes and mutes ----

int KdCorePrivate::setMixerVolume(
    const MIXER &mixer, const MIXER_CHANNEL &channel, const uchar &volume, const bool &write)
{
    if (write) {
        // A channel beyond the six would address the next register block.
        if (!validMix(mixer) || channel < 0 || channel >= kChannels)
            return -9;
        QMutexLocker outer(&m_outerLock);
        QMutexLocker inner(&m_innerLock);
        const int rc = consoleRegisterWrite(volumeRegister(mixer, channel), volume);
        if (rc != 0)
            return rc;
        // The cache follows only a successful write and spreads to linked mixes.
        cacheVolume(mixer, channel, volume);
        return 0;
    }
    // Without write, only the cache changes; invalid mixes or channels give linkedMixesLocked no
    // targets, so nothing happens and 0 is returned.
    cacheVolume(mixer, channel, volume);
    return 0;
}

int KdCorePrivate::updateMixerVolume(const MIXER &mixer)
{
    if (!validMix(mixer))
        return -9;
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    uchar block[kVolumeBlockSize] = {};
    {
        QMutexLocker lock(&m_mixerCacheLock);
        for (int channel = 0; channel < kChannels; ++channel)
            block[channel] = volumeAt(m_cachedMixerVolume[mixer], channel);
    }
    return consoleRegisterWrite(volumeRegister(mixer, 0), block, kVolumeBlockSize);
}

int KdCorePrivate::getMixerVolume(const MIXER &mixer, KdSdk::MixerVolume &volume) const
{
    if (!validMix(mixer))
        return -9;
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    uchar block[kVolumeBlockSize] = {};
    // Answers from the device and leaves the cache as it is.
    const int rc = consoleRegisterRead(volumeRegister(mixer, 0), kVolumeBlockSize, block);
    if (rc != 0)
        return rc; // a failed read is reported, not hidden behind success
    for (int channel = 0; channel < kChannels; ++channel)
        volumeAt(volume, channel) = block[channel];
    return 0;
}

int KdCorePrivate::getMixerVolumeMax(KdSdk::MixerVolume &volume) const
{
    for (int channel = 0; channel < kChannels; ++channel)
        volumeAt(volume, channel) = kVolumeMax;
    return 0;
}

int KdCorePrivate::getMixerVolumeMin(KdSdk::MixerVolume &volume) const
{
    volume = MixerVolume();
    return 0;
}

int KdCorePrivate::setMixerMute(const MIXER &mixer, const MIXER_CHANNEL &channel, const bool &mute, const bool &write)
{
    if (write) {
        if (!validMix(mixer) || channel < 0 || channel >= kChannels)
            return -9;
        QMutexLocker outer(&m_outerLock);
        QMutexLocker inner(&m_innerLock);
        uchar mask;
        {
            QMutexLocker lock(&m_mixerCacheLock);
            mask = muteMaskLocked(mixer);
        }
        // Starts from this mix's cached mutes, so the other channels keep their cached state.
        mask = mute ? uchar(mask | (1 << channel)) : uchar(mask & ~(1 << channel));
        const int rc = writeMuteMask(mixer, mask, true);
        if (rc != 0)
            return rc;
        // Linked mixes get the mute in the cache only; their registers are not written here.
        cacheMute(mixer, channel, mute);
        return 0;
    }
    cacheMute(mixer, channel, mute);
    return 0;
}

int KdCorePrivate::updateMixerMute(const MIXER &mixer)
{
    if (!validMix(mixer))
        return -9;
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    uchar mask;
    {
        QMutexLocker lock(&m_mixerCacheLock);
        mask = muteMaskLocked(mixer);
    }
    // Pushes the cached mask as it stands; a failed write does not restart the spacing timer.
    return writeMuteMask(mixer, mask, false);
}

int KdCorePrivate::getMixerMute(const MIXER &mixer, KdSdk::MixerMute &mute) const
{
    if (!validMix(mixer))
        return -9;
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    uchar mask = 0;
    const int rc = consoleRegisterRead(uchar(kRegMuteMask + mixer), 1, &mask);
    if (rc != 0)
        return rc;
    for (int channel = 0; channel < kChannels; ++channel) {
        muteAt(mute, channel) = mask & (1 << channel);
        // Device values refresh the cache through linkedMixesLocked, so a linked mix can take this
        // mix's mute state.
        cacheMute(mixer, channel, mask & (1 << channel));
    }
    return 0;
}

// ---- level meters ----

int KdCorePrivate::getMixerLevel(KdSdk::MixerLevel &level) const
{
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    // The snapshot register is written first, and the meters are read only after that succeeds.
    int rc = consoleRegisterWrite(kRegLevelSnapshot, 0x40);
    if (rc != 0)
        return rc;
    uchar meters[4 * kChannels] = {};
    rc = consoleRegisterRead(kRegLevelMeters, sizeof(meters), meters);
    if (rc != 0)
        return rc;
    quint16 *fields[kChannels] = { &level.system, &level.game, &level.chat, &level.mic, &level.lineIn, &level.console };
    for (int i = 0; i < kChannels; ++i)
        *fields[i] = quint16((bigEndian16(meters + 4 * i) + bigEndian16(meters + 4 * i + 2)) / 2);
    return 0;
}

int KdCorePrivate::getMixerLevelMax(KdSdk::MixerLevel &level) const
{
    // Every field reports kVolumeMax, 20.
    level.system = level.game = level.chat = level.mic = level.lineIn = level.console = kVolumeMax;
    return 0;
}

int KdCorePrivate::getMixerLevelMin(KdSdk::MixerLevel &level) const
{
    level = MixerLevel();
    return 0;
}

int KdCorePrivate::setMixerLevelEnableInternal(bool enable) const
{
    uchar report[kReportSize] = { kFlagWrite, kLevelReportCommand, uchar(enable ? 1 : 0) };
    return commandTransaction(report, kReportSize);
}

int KdCorePrivate::setMixerLevelEnable(bool enable)
{
    // Stored before the locks and kept even if the transfer fails, so setPowerSaving still tries
    // to turn level reports back on.
    m_levelReportEnabled = enable;
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    return setMixerLevelEnableInternal(enable);
}

int KdCorePrivate::setMixerMicVolumeInternal(const MIXER &mixer, uchar volume) const
{
    if (!validMix(mixer))
        return -9;
    // Writes channel 0, the microphone channel, of the mix without taking any lock.
    return consoleRegisterWrite(volumeRegister(mixer, 0), volume);
}

// ---- microphone input ----

int KdCorePrivate::set48V(const bool &enable)
{
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    uchar config;
    {
        QMutexLocker lock(&m_mixerCacheLock);
        // Bit 0 of the microphone config; the knob-mode bits come from the cache.
        config = enable ? uchar(m_cachedMicConfig | 0x01) : uchar(m_cachedMicConfig & ~0x01);
    }
    const int rc = consoleRegisterWrite(kRegMicConfig, config);
    if (rc == 0) {
        QMutexLocker lock(&m_mixerCacheLock);
        m_cachedMicConfig = config;
    }
    return rc;
}

int KdCorePrivate::get48V(bool &enable) const
{
    QMutexLocker lock(&m_mixerCacheLock);
    enable = m_cachedMicConfig & 0x01;
    return 0;
}

int KdCorePrivate::setPGAGain(const int &gain)
{
    if (gain < 0 || gain > kPgaGainMax)
        return -9;
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    return consoleRegisterWrite(kRegPgaGain, uchar(gain));
}

int KdCorePrivate::getPGAGain(int &gain, int &min, int &max) const
{
    QMutexLocker outer(&m_outerLock);
    QMutexLocker inner(&m_innerLock);
    uchar value = 0;
    const int rc = consoleRegisterRead(kRegPgaGain, 1, &value);
    // min and max are set even on failure; gain is set only on success.
    if (rc == 0)
        gain = value;
    min = 0;
    max = kPgaGainMax;
    return rc;
}

// No locks; setLedControl calls this and getConfigure1 with both held.
int KdCorePrivate::setConfigure1(uchar value) const
{
    return consoleRegisterWrite(kRegConfigure1, value);
}

int KdCorePrivate::getConfigure1(uchar &value) const
{
    return consoleRegisterRead(kRegConfigure1, 1, &value);
}

} // namespace KdSdk
