/*
 * Runs one worker thread that merges console settings and sends them to the core away from the
 * callers' threads. taskReceived stores each task under the mutex into a slot of m_pending,
 * replacing any unsent value of the same kind, and then wakes the worker. run copies the pending
 * set, clears its flags and calls apply without the lock. apply sends the slots in a fixed order
 * and, in the last pass, stops once the console reports closed. A single instance sits behind a
 * mutex, and takeInstance hands it to a caller after dropping pending lights and asking it to
 * finish.
 */
#include "device/DeviceTaskThread.h"

#include "device/KdEffectMetaTypes.h"
#include "device/LedSetting.h"

#include <QMutexLocker>

#include <utility>

using KdSdk::KdCore;

namespace {
// Guards only the instance pointer, while each worker's own state is guarded by its m_mutex.
QMutex instanceMutex;
DeviceTaskThread *instance = nullptr;

// A compressor stage that does not convert counts as all zero.
KdEffect::DynamicRangeCompression compressorStage(const QVariant &value)
{
    // A missing list entry is an invalid QVariant, which does not convert, so it also becomes the
    // zero stage.
    if (value.canConvert<KdEffect::DynamicRangeCompression>())
        return value.value<KdEffect::DynamicRangeCompression>();
    return KdEffect::DynamicRangeCompression { 0.0, 0.0, 0, 0 };
}

// Its group matches none of the groups that taskReceived routes to a light slot.
KdSdk::LedControl unsetLight()
{
    KdSdk::LedControl control;
    control.group = 7;
    return control;
}
} // namespace

bool DeviceTaskThread::Pending::any() const
{
    // Every slot flag is checked, and the equaliser bands carry their own changed flags.
    if (ledKeys.pending || ledRings.pending || ledSurround.pending || speakerSource.pending || lineOutSource.pending
        || speakerVolume.pending || lineOutVolume.pending || backLight.pending || micGain.pending || echoEnable.pending
        || echo.pending || reverbEnable.pending || reverb.pending || noiseGateEnable.pending || noiseGate.pending
        || drcEnable.pending || drc.pending || eqEnable.pending || voiceChanger.pending || systemSound.pending)
        return true;
    for (const EqItem &item : eq) {
        if (item.isChanged())
            return true;
    }
    return false;
}

// Only the flags are cleared and the values stay, so a later pass still reads, for example, the
// last line-out source when only a speaker volume is new.
void DeviceTaskThread::Pending::clearFlags()
{
    for (bool *flag :
        { &ledKeys.pending, &ledRings.pending, &ledSurround.pending, &speakerSource.pending, &lineOutSource.pending,
            &speakerVolume.pending, &lineOutVolume.pending, &backLight.pending, &micGain.pending, &echoEnable.pending,
            &echo.pending, &reverbEnable.pending, &reverb.pending, &noiseGateEnable.pending, &noiseGate.pending,
            &drcEnable.pending, &drc.pending, &eqEnable.pending, &voiceChanger.pending, &systemSound.pending })
        *flag = false;
    for (EqItem &item : eq)
        item.setChanged(false);
}

DeviceTaskThread *DeviceTaskThread::getInstance(KdSdk::KdCore *core)
{
    QMutexLocker lock(&instanceMutex);
    // The first caller's core is used; later calls return the same worker and ignore their
    // argument.
    if (!instance) {
        instance = new DeviceTaskThread(core);
        instance->start(QThread::InheritPriority);
    }
    return instance;
}

void DeviceTaskThread::deleteInstance()
{
    DeviceTaskThread *worker = nullptr;
    {
        QMutexLocker lock(&instanceMutex);
        // The pointer is cleared under the lock, but the worker is deleted outside it, so a slow
        // join does not hold instanceMutex.
        worker = instance;
        instance = nullptr;
    }
    delete worker; // the destructor stops and joins the thread
}

DeviceTaskThread *DeviceTaskThread::takeInstance()
{
    DeviceTaskThread *worker = nullptr;
    {
        QMutexLocker lock(&instanceMutex);
        // After this, getInstance would build a fresh worker, and the taken one belongs to the
        // caller until deleteTaken.
        worker = std::exchange(instance, nullptr);
    }
    if (worker) {
        QMutexLocker lock(&worker->m_mutex);
        // The closing light pattern replaces whatever lights were still to be sent: the last pass
        // keeps to the settings (volumes, gain, effects, back-light) the flash save then keeps.
        for (Slot<KdSdk::LedControl> *light :
            { &worker->m_pending.ledKeys, &worker->m_pending.ledRings, &worker->m_pending.ledSurround })
            light->pending = false;
        // The worker is told to finish but is not joined here: run sees the flag, makes one last
        // pass with what remains and returns.
        worker->m_running = false;
        worker->m_condition.wakeAll();
    }
    return worker;
}

void DeviceTaskThread::deleteTaken(DeviceTaskThread *worker)
{
    delete worker; // the destructor stops and joins the thread
}

DeviceTaskThread::DeviceTaskThread(KdSdk::KdCore *core)
    : m_core(core)
{
    // The light slots start from a control that taskReceived never routes, rather than from a
    // default one.
    m_pending.ledKeys.value = unsetLight();
    m_pending.ledRings.value = unsetLight();
    m_pending.ledSurround.value = unsetLight();
}

DeviceTaskThread::~DeviceTaskThread()
{
    // The stop must come before the wait, or run would stay blocked on the condition.
    stop();
    wait();
}

bool DeviceTaskThread::hasPendingTasks() const
{
    QMutexLocker lock(&m_mutex);
    return m_pending.any();
}

bool DeviceTaskThread::isStopping() const
{
    QMutexLocker lock(&m_mutex);
    return !m_running;
}

void DeviceTaskThread::stop()
{
    // Under the mutex, so the worker cannot miss the wake-up between its check and its wait.
    QMutexLocker lock(&m_mutex);
    m_running = false;
    m_condition.wakeAll();
}

void DeviceTaskThread::taskReceived(QObject *, int id, const QVariant &value)
{
    // Checked before locking: a worker built without a core drops every task without waking.
    if (!m_core)
        return;
    QMutexLocker lock(&m_mutex);
    Pending &p = m_pending;
    switch (id) {
    case TASK_LED_CONTROL: {
        if (!value.canConvert<KdSdk::LedControl>())
            return;
        const KdSdk::LedControl control = value.value<KdSdk::LedControl>();
        // Group 1 goes to the keys, 0 to the rings and 6 to the surround; any other group returns
        // without waking the worker.
        Slot<KdSdk::LedControl> *slot = control.group == 1 ? &p.ledKeys
            : control.group == 0                           ? &p.ledRings
            : control.group == 6                           ? &p.ledSurround
                                                           : nullptr;
        if (!slot)
            return;
        slot->value = control;
        slot->pending = true;
        break;
    }
    case TASK_BACK_LIGHT:
        // Each assignment overwrites its slot, so only the newest value of a kind reaches the
        // console; for example, three volume tasks before the worker wakes send one volume.
        p.backLight = { value.toInt(), true };
        break;
    case TASK_SPEAKER_SOURCE:
        p.speakerSource = { value.toInt(), true };
        break;
    case TASK_LINE_OUT_SOURCE:
        p.lineOutSource = { value.toInt(), true };
        break;
    case TASK_SPEAKER_VOLUME:
        p.speakerVolume = { value.toInt(), true };
        break;
    case TASK_LINE_OUT_VOLUME:
        p.lineOutVolume = { value.toInt(), true };
        break;
    case TASK_MIC_GAIN:
        p.micGain = { value.toInt(), true };
        break;
    case TASK_ECHO_ENABLE:
        p.echoEnable = { value.toBool(), true };
        break;
    case TASK_ECHO:
        // A value that does not convert gives a default-constructed record, which is still marked
        // pending.
        p.echo = { value.value<KdEffect::Echo>(), true };
        break;
    case TASK_REVERB_ENABLE:
        p.reverbEnable = { value.toBool(), true };
        break;
    case TASK_REVERB:
        p.reverb = { value.value<KdEffect::Reverb>(), true };
        break;
    case TASK_NOISE_GATE_ENABLE:
        p.noiseGateEnable = { value.toBool(), true };
        break;
    case TASK_NOISE_GATE:
        p.noiseGate = { value.value<KdEffect::NoiseGate>(), true };
        break;
    case TASK_DRC_ENABLE:
        p.drcEnable = { value.toBool(), true };
        break;
    case TASK_DRC: {
        // The expected list is [first stage, second stage, output gain], and missing entries
        // become zero stages and gain 0.
        const QVariantList list = value.toList();
        Compressor drc;
        drc.first = compressorStage(list.value(0));
        drc.second = compressorStage(list.value(1));
        drc.gain = list.value(2).toInt();
        p.drc = { drc, true };
        break;
    }
    case TASK_EQ_ENABLE:
        p.eqEnable = { value.toBool(), true };
        break;
    case TASK_EQ: {
        const QVariantList list = value.toList();
        // The list holds the band index first, then its Equalizer record.
        const int band = list.value(0).toInt();
        // Eight band slots exist; anything else would write outside them.
        if (band < 0 || band >= kBandCount)
            return;
        // Each band has its own slot and changed flag, so updates to different bands add up within
        // one batch.
        p.eq[band].setItem(KdEffect::Equalizer::BAND(band), list.value(1).value<KdEffect::Equalizer>());
        break;
    }
    case TASK_VOICE_CHANGER:
        p.voiceChanger = { value.toInt(), true };
        break;
    case TASK_SYSTEM_SOUND:
        // quint8 keeps the low eight bits, so for example 300 becomes 44.
        p.systemSound = { quint8(value.toInt()), true };
        break;
    default:
        // An unknown id returns without waking the worker.
        return;
    }
    // The wake-up comes while the lock is held, so the worker cannot check, miss this store and
    // then sleep.
    m_condition.wakeAll();
}

void DeviceTaskThread::run()
{
    for (;;) {
        Pending batch;
        bool last = false;
        {
            QMutexLocker lock(&m_mutex);
            // The loop re-checks after every wake-up, so a spurious wake-up returns to waiting.
            while (m_running && !m_pending.any())
                m_condition.wait(&m_mutex);
            // Stopped with nothing pending: the worker ends without a pass.
            if (!m_running && !m_pending.any())
                return;
            last = !m_running;
            // The copy carries values as well as flags, which apply's line-out rule relies on.
            batch = m_pending;
            m_pending.clearFlags();
        }
        // The console is slow: talk to it with the lock released so senders never wait.
        // Settings still pending when the worker is stopped get one last pass.
        apply(batch, last);
        if (last)
            return;
    }
}

void DeviceTaskThread::apply(const Pending &b, bool last)
{
    KdCore *core = m_core;
    // Results are ignored, except in the last pass: a console that is already closed
    // (-8) takes nothing more, and what was left is dropped with one line.
    bool closed = false;
    // The flag is recomputed on every call, and when no name is given, a refusal passes silently.
    const auto sent = [&](int rc, const char *what = nullptr) {
        closed = last && rc == kConsoleClosed;
        if (closed)
            qInfo("[DeviceTaskThread] console closed: pending console settings dropped");
        else if (rc == kRefused && what)
            // The console keeps what it had: say so, or the store and the console part silently.
            qWarning("[DeviceTaskThread] the console library refused the %s settings (%d); the console keeps "
                     "its previous ones",
                what, rc);
        return !closed;
    };
    // The lights go out first, in the order keys, rings, surround.
    for (const Slot<KdSdk::LedControl> *light : { &b.ledKeys, &b.ledRings, &b.ledSurround }) {
        if (light->pending && !sent(core->setLedControl(light->value)))
            return;
    }
    if (b.speakerSource.pending && !sent(core->setSpeakerSource(KdCore::MIXER(b.speakerSource.value))))
        return;
    if (b.lineOutSource.pending && !sent(core->setLineOutSource(KdCore::MIXER(b.lineOutSource.value))))
        return;

    // The line-out follows the speaker volume while it carries mix 0.
    const int lineOutSource = b.lineOutSource.value;
    // With mix 0 on the line-out, the speaker volume is also sent as the line-out volume, and a
    // pending line-out volume is dropped; for example speaker 60, line-out 30 and source 0 send 60
    // to both.
    if (b.speakerVolume.pending) {
        if (!sent(core->setSpeakerVolume(uchar(b.speakerVolume.value))))
            return;
        if (lineOutSource == 0 && !sent(core->setLineOutVolume(uchar(b.speakerVolume.value))))
            return;
        if (lineOutSource != 0 && b.lineOutVolume.pending
            && !sent(core->setLineOutVolume(uchar(b.lineOutVolume.value))))
            return;
    } else if (b.lineOutVolume.pending && lineOutSource != 0) {
        // A line-out volume alone is sent only when the line-out carries the other mix; with
        // source 0 it is dropped.
        if (!sent(core->setLineOutVolume(uchar(b.lineOutVolume.value))))
            return;
    }

    if (b.backLight.pending && !sent(core->setBackLight(uchar(b.backLight.value))))
        return;
    if (b.micGain.pending && !sent(core->setPGAGain(b.micGain.value)))
        return;

    if (b.echoEnable.pending && !sent(core->setEchoEnable(b.echoEnable.value)))
        return;
    if (b.echo.pending && !sent(core->setEcho(b.echo.value), "echo"))
        return;
    if (b.reverbEnable.pending && !sent(core->setReverbEnable(b.reverbEnable.value)))
        return;
    if (b.reverb.pending) {
        KdEffect::Reverb reverb = b.reverb.value;
        // Diffusion is sent inverted, so a stored 0.3 reaches the console as 0.7.
        reverb.diffusion = 1.0 - reverb.diffusion;
        if (!sent(core->setReverb(reverb), "reverb"))
            return;
    }
    if (b.noiseGateEnable.pending && !sent(core->setNoiseGateEnable(b.noiseGateEnable.value)))
        return;
    if (b.noiseGate.pending && !sent(core->setNoiseGate(b.noiseGate.value), "noise gate"))
        return;
    if (b.drcEnable.pending && !sent(core->setDRCEnable(b.drcEnable.value)))
        return;
    if (b.drc.pending && !sent(core->setDRC(b.drc.value.first, b.drc.value.second, b.drc.value.gain), "compressor"))
        return;
    if (b.eqEnable.pending && !sent(core->setEQEnable(b.eqEnable.value)))
        return;
    // Bands go out in index order, each only if its changed flag was set in this batch.
    for (const EqItem &item : b.eq) {
        if (item.isChanged() && !sent(core->setEQ(item.getBand(), item.getEq()), "equaliser band"))
            return;
    }
    if (b.voiceChanger.pending && !sent(core->setVoiceChanger(KdCore::VOICE_CHANGER(b.voiceChanger.value))))
        return;
    // The system sound is the last setting of the pass, sent only if no earlier closed console
    // ended the pass.
    if (b.systemSound.pending && !sent(core->setSystemSoundPlay(b.systemSound.value)))
        return;
}
