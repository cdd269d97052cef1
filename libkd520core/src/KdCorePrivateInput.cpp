/*
 * Turns each interrupt-in report from the console into Qt signals and keeps a cache of mixer
 * volumes, mutes and knob routing that knob turns and presses update. eventLoop runs again and
 * again through eventCallback. Each pass reads one report, backs off on errors, decodes the report
 * and compares it with the last accepted state in m_inputReport, emitting only for changes and
 * writing the new bytes back. knobTarget routes knob presses and turns to mixes using the cached
 * routing, and level reports are scaled by the cached volumes and mutes before mixerLevel is
 * emitted. The cache is shared with the setters and getters, so every access holds
 * m_mixerCacheLock.
 */
#include "KdCorePrivate.h"

#include "InterruptIn.h"
#include "KdClock.h"
#include "MixerChannels.h"
#include "UsbHidDriver.h"

#include <QtCore/QDebug>
#include <QtCore/QTime>
#include <QtCore/QVarLengthArray>

#include <algorithm>
#include <cstring>

namespace KdSdk {

namespace {
// Once the console is marked closed, each pass only sleeps this long, so the loop does not spin.
constexpr qint64 kClosedSleepMs = 100;
// A run of I/O errors means the console is gone or its endpoint is broken: back
// off between reads, and give up like a lost console after this many.
constexpr int kInputErrorLimit = 8;
constexpr qint64 kInputBackoffMs = 10;
constexpr qint64 kInputBackoffMaxMs = 200;
// The raw level reading that maps to a channel's full volume.
constexpr quint32 kLevelFullScale = 32767;
// The output volume value that passes the loudest channel level through unchanged.
constexpr quint32 kVolumeMax = 20;

// The mixes one knob acts on, and whose previous mute flag a press inverts
// (primary -1: each mix its own).
struct KnobTarget {
    // Empty when the routing values are out of range, in which case the knob changes nothing.
    QVarLengthArray<int, 3> mixes;
    int primary = -1;
};

// For the mic knob, mic mix 0 or 1 targets only itself. Mix 2 always reads its own mute but writes
// mix 2 alone or together with 0 and/or 1, chosen by micSync; micSync 2 gives mixes 0 and 2. Any
// other knob goes to mixes 0 and 1 when linked, each toggling its own mute, and otherwise to the
// single knobMix from 0 to 2.
KnobTarget knobTarget(int knob, int micMix, int micSync, int knobMix, bool link)
{
    KnobTarget target;
    if (knob == KdCore::CHANNEL_MIC) {
        if (micMix == 0 || micMix == 1) {
            target.mixes = { micMix };
            target.primary = micMix;
        } else if (micMix == 2) {
            target.primary = 2;
            switch (micSync) {
            case 0:
                target.mixes = { 2 };
                break;
            case 1:
                target.mixes = { 0, 1, 2 };
                break;
            case 2:
                target.mixes = { 0, 2 };
                break;
            case 3:
                target.mixes = { 1, 2 };
                break;
            default:
                break;
            }
        }
        return target;
    }
    if (link) {
        target.mixes = { 0, 1 };
    } else if (knobMix >= 0 && knobMix <= 2) {
        target.mixes = { knobMix };
        target.primary = knobMix;
    }
    return target;
}

QString timeOfDay()
{
    return QTime::currentTime().toString(Qt::TextDate);
}
} // namespace

// Static entry point that takes the object as an untyped pointer; a null pointer is ignored.
void KdCorePrivate::eventCallback(void *object)
{
    auto *self = static_cast<KdCorePrivate *>(object);
    if (!self)
        return;
    self->eventLoop();
}

void KdCorePrivate::updateMixerVolume(quint8 turnMask, quint8 value, MixerVolume &volume, MixerMute &mute)
{
    for (int i = 0; i < InterruptIn::kKnobs; ++i) {
        if (turnMask & (1 << i)) {
            // A turn sets the new volume and also clears that channel's mute.
            volumeAt(volume, i) = value;
            muteAt(mute, i) = false;
        }
    }
}

// For each pressed channel, the mute in target becomes the inverse of that channel's mute in
// source.
void KdCorePrivate::updateMixerMute(quint8 pressByte, MixerMute &target, const MixerMute &source)
{
    MixerMute before = source; // target and source may be the same record
    for (int i = 0; i < InterruptIn::kKnobs; ++i) {
        if (pressByte & (1 << i))
            muteAt(target, i) = !muteAt(before, i);
    }
}

void KdCorePrivate::eventLoop()
{
    KdClock *clock = KdClock::instance();
    if (m_closed) {
        clock->sleepMs(kClosedSleepMs);
        return;
    }

    uchar bytes[kInputReportSize] = {}; // a short report reads as zeros past its end
    const int rc = m_hid->read(bytes, kInputReportSize);
    // A timeout only means no report arrived; it also ends any run of I/O errors.
    if (rc == LIBUSB_ERROR_TIMEOUT) {
        m_inputErrorRun = 0;
        return;
    }
    // I/O errors back off 10 ms, doubled per error up to 200 ms: runs 1 to 7 sleep 10, 20, 40, 80,
    // 160, 200 and 200 ms. The eighth error in a row falls through and closes the console like any
    // other error.
    if (rc == LIBUSB_ERROR_IO && ++m_inputErrorRun < kInputErrorLimit) {
        clock->sleepMs(std::min(kInputBackoffMs << (m_inputErrorRun - 1), kInputBackoffMaxMs));
        return;
    }
    // Any other failure marks the console closed, and later passes only sleep.
    if (rc != 0) {
        qDebug("failed to transfer %d", rc);
        m_closed = true;
        return;
    }
    m_inputErrorRun = 0;

    const InterruptIn report = InterruptIn::decode(bytes, kInputReportSize);
    // The last accepted state, decoded the same way, is the baseline that every field is compared
    // against.
    const InterruptIn stored = InterruptIn::decode(m_inputReport, kInputReportSize);

    const quint8 mask = report.functionKeyMask();
    if (mask != m_functionKeyMask) {
        qDebug("%s functionKey %x", qPrintable(timeOfDay()), unsigned(mask));
        dumpInterruptInData(bytes);
        emit functionKey(mask);
        m_functionKeyMask = mask;
    }

    // Coordinates are stored only when they change. A release emits 0, 0 once and zeroes the
    // stored bytes so that it is not repeated.
    if (report.touched()) {
        if (report.x != stored.x || report.y != stored.y) {
            emit touchEvent(report.x, report.y);
            std::memcpy(m_inputReport + 2, bytes + 2, 4);
        }
    } else if (stored.x != 0 || stored.y != 0) {
        emit touchEvent(0, 0);
        std::memset(m_inputReport + 2, 0, 4);
    }

    // A zero gesture clears the stored one, so the same gesture can fire again later.
    if (report.gesture == 0) {
        m_inputReport[1] = 0;
    } else if (report.gesture != stored.gesture) {
        qDebug("%s gesture %x", qPrintable(timeOfDay()), unsigned(report.gesture));
        quint8 gesture = 0;
        // Gesture codes not listed here are still emitted, as 0.
        switch (report.gesture) {
        case 0x10:
            gesture = 2;
            break;
        case 0x14:
            gesture = 4;
            break;
        case 0x18:
            gesture = 1;
            break;
        case 0x1C:
            gesture = 8;
            break;
        default:
            break;
        }
        emit gestureEvent(gesture);
        m_inputReport[1] = report.gesture;
    }

    if (report.knobPress != stored.knobPress) {
        qDebug("%s knobKey %x", qPrintable(timeOfDay()), unsigned(report.knobPress));
        emit knobKey(report.knobPress);
        // Only a knob going down toggles its mute; a knob still held is left alone.
        const quint8 pressed = report.knobPress & ~stored.knobPress;
        // For example, stored 0b01 and reported 0b11 give pressed 0b10, so only knob 1 toggles.
        QMutexLocker lock(&m_mixerCacheLock);
        for (int i = 0; i < InterruptIn::kKnobs; ++i) {
            if (!(pressed & (1 << i)))
                continue;
            const KnobTarget target
                = knobTarget(i, m_cachedMicKnobMix, m_cachedMicSync, m_cachedKnobMix, m_cachedKnobLink);
            MixerMute before[kMixes];
            // Snapshot of every mute taken before this knob's toggles, so each target reads the
            // primary mix's old flag. With primary 2 and mixes 0, 1 and 2, all three end with the
            // inverse of mix 2's previous mute.
            std::copy(m_cachedMixerMute, m_cachedMixerMute + kMixes, before);
            for (int mix : target.mixes)
                updateMixerMute(
                    quint8(1 << i), m_cachedMixerMute[mix], before[target.primary < 0 ? mix : target.primary]);
        }
        m_inputReport[6] = report.knobPress;
    }

    for (int i = 0; i < InterruptIn::kKnobs; ++i) {
        // Only knobs flagged as turned whose value differs from the stored one are processed.
        if (!(report.knobTurn & (1 << i)) || report.knobValue[i] == stored.knobValue[i])
            continue;
        emit knobValue(quint8(i), report.knobValue[i]);
        {
            QMutexLocker lock(&m_mixerCacheLock);
            const KnobTarget target
                = knobTarget(i, m_cachedMicKnobMix, m_cachedMicSync, m_cachedKnobMix, m_cachedKnobLink);
            for (int mix : target.mixes)
                updateMixerVolume(
                    quint8(1 << i), report.knobValue[i], m_cachedMixerVolume[mix], m_cachedMixerMute[mix]);
        }
        // The value is stored so that a repeated value is ignored on the next pass.
        m_inputReport[8 + i] = report.knobValue[i];
    }

    // Levels are emitted only for the creator and audience mixes.
    if (report.levelFlag) {
        levelScaleAndEmit(report, KdCore::CREATOR_MIX);
        levelScaleAndEmit(report, KdCore::AUDIENCE_MIX);
    }
}

void KdCorePrivate::levelScaleAndEmit(const InterruptIn &report, MIXER mix)
{
    if (int(mix) < 0 || int(mix) >= kMixes)
        return;
    MixerVolume volume;
    MixerMute mute;
    quint8 outVolume = 0;
    {
        QMutexLocker lock(&m_mixerCacheLock);
        volume = m_cachedMixerVolume[mix];
        mute = m_cachedMixerMute[mix];
        if (mix == KdCore::CREATOR_MIX) {
            // The creator mix hears the microphone as the chat/mic mix sets it.
            volume.mic = m_cachedMixerVolume[KdCore::CHAT_MIC].mic;
            mute.mic = m_cachedMixerMute[KdCore::CHAT_MIC].mic;
        }
        // Speaker volume scales the creator output and line-out volume scales the audience output.
        if (mix == KdCore::CREATOR_MIX)
            outVolume = m_cachedSpeakerVolume;
        else if (mix == KdCore::AUDIENCE_MIX)
            outVolume = m_cachedLineOutVolume;
    }

    MixerLevel levels[2];
    quint32 loudest[2] = { 0, 0 };
    for (int c = 0; c < InterruptIn::kChannels; ++c) {
        for (int s = 0; s < 2; ++s) {
            // A muted channel reads 0; otherwise the level is volume times raw level over 32767,
            // so volume 100 and raw 16384 give 50.
            const quint32 level
                = muteAt(mute, c) ? 0 : quint32(volumeAt(volume, c)) * report.level[c][s] / kLevelFullScale;
            levelAt(levels[s], c) = quint16(level);
            loudest[s] = std::max(loudest[s], level);
        }
    }
    // Each side's output is its loudest channel scaled by outVolume over 20, so loudest 50 with
    // outVolume 10 gives 25.
    const quint16 outFirst = quint16(loudest[0] * outVolume / kVolumeMax);
    const quint16 outSecond = quint16(loudest[1] * outVolume / kVolumeMax);
    emit mixerLevel(int(mix), levels[0], levels[1], outFirst, outSecond);
}

MixerVolume KdCorePrivate::cachedMixerVolume(int mix) const
{
    QMutexLocker lock(&m_mixerCacheLock);
    // An out-of-range mix reads as default-constructed values.
    return mix >= 0 && mix < kMixes ? m_cachedMixerVolume[mix] : MixerVolume();
}

MixerMute KdCorePrivate::cachedMixerMute(int mix) const
{
    QMutexLocker lock(&m_mixerCacheLock);
    return mix >= 0 && mix < kMixes ? m_cachedMixerMute[mix] : MixerMute();
}

void KdCorePrivate::setCachedMixer(int mix, const MixerVolume &volume, const MixerMute &mute)
{
    if (mix < 0 || mix >= kMixes)
        return;
    QMutexLocker lock(&m_mixerCacheLock);
    m_cachedMixerVolume[mix] = volume;
    m_cachedMixerMute[mix] = mute;
}

// These routing values are read by knobTarget on the next press or turn. They are stored without
// checks, and out-of-range values make the knobs do nothing.
void KdCorePrivate::setCachedKnobControl(int micMix, int micSync, int knobMix, bool knobLink)
{
    QMutexLocker lock(&m_mixerCacheLock);
    m_cachedMicKnobMix = micMix;
    m_cachedMicSync = micSync;
    m_cachedKnobMix = knobMix;
    m_cachedKnobLink = knobLink;
}

void KdCorePrivate::setCachedOutputVolumes(quint8 speakerVolume, quint8 lineOutVolume)
{
    QMutexLocker lock(&m_mixerCacheLock);
    m_cachedSpeakerVolume = speakerVolume;
    m_cachedLineOutVolume = lineOutVolume;
}

} // namespace KdSdk
