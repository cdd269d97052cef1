/*
 * Drives the console's knobs and its mixer routing through KdCore. Knob presses and turns from the
 * library update the KdKnob objects and are re-emitted with the knob id. Setters check usable,
 * call the library and, only when it answers 0, cache the source, mode or monitor state. Later
 * calls read that state: m_mixerMode decides in mappedMixer which library mix a (mix, channel)
 * write reaches, and m_monitor makes the debounced volume write also set the creator-mix
 * microphone. Percentages become knob values through knobValue.
 */
#include "device/KdKnobInterface.h"

#include "device/IsFwUpdating.h"

#include <kd520core/KdCore.h>

using KdSdk::KdCore;

namespace {
// Accepts the mixer indices 0 to 2, the range the source and mic-mode setters allow.
bool validMixer(int mixer)
{
    return mixer >= 0 && mixer <= 2;
}

// Channel indices 0 to 5; mappedMixer does not check the channel, so writableMixer does it here.
bool validChannel(int channel)
{
    return channel >= 0 && channel <= 5;
}

// The first knob of category 0, which the rest of the file handles as the microphone. The pointer
// points into node and is null when no such knob exists.
const AudioMixer::PluginAudioMixerSub *microphoneSub(const AudioMixer::PluginAudioMixerNode &node)
{
    for (const AudioMixer::PluginAudioMixerSub &sub : node.knobs) {
        if (sub.category == 0)
            return &sub;
    }
    return nullptr;
}
} // namespace

KdKnobInterface::KdKnobInterface(KdSdk::KdCore *core, QObject *parent)
    : QObject(parent)
    , m_core(core)
{
    // Single-shot and restarted by each percent-volume call, so a burst of calls ends in one write
    // 100 ms after the last one.
    m_volumeTimer.setSingleShot(true);
    m_volumeTimer.setInterval(kVolumeDebounceMs);
    connect(&m_volumeTimer, &QTimer::timeout, this, &KdKnobInterface::onUpdateMixerVolume);
    // Without a core no library signals are connected, so the knobs never change from the device.
    if (m_core) {
        connect(m_core, &KdCore::knobKey, this, &KdKnobInterface::onKnobStatusChanged);
        connect(m_core, &KdCore::knobValue, this, &KdKnobInterface::onKnobValueChanged);
    }
}

KdKnobInterface::~KdKnobInterface()
{
    uninit();
}

bool KdKnobInterface::init(int count)
{
    // A count above six creates no knob and fails.
    if (count > kMaxKnobs) {
        qWarning("[%s] knob count is over limit.", Q_FUNC_INFO);
        return false;
    }
    for (int id = 0; id < count; ++id) {
        // Knobs have no Qt parent; m_knobs owns them and uninit deletes them.
        auto *knob = new KdKnob(id);
        connect(knob, &ClickableButton::clicked, this, &KdKnobInterface::onClicked);
        m_knobs.append(knob);
    }
    return true;
}

void KdKnobInterface::uninit()
{
    qDeleteAll(m_knobs);
    m_knobs.clear();
}

KdKnob *KdKnobInterface::findKnob(int id) const
{
    for (KdKnob *knob : m_knobs) {
        if (knob->getId() == id)
            return knob;
    }
    return nullptr;
}

KdKnob *KdKnobInterface::findKnob(KnobButton::TYPE type) const
{
    for (KdKnob *knob : m_knobs) {
        if (knob->getType() == type)
            return knob;
    }
    return nullptr;
}

bool KdKnobInterface::usable() const
{
    return m_core && !isFwUpdating;
}

quint8 KdKnobInterface::knobValue(int percent)
{
    const float span = float(KnobButton::maxValue() - KnobButton::minValue());
    // The percent is cast to quint8 and not clamped, so only 0 to 100 lands inside the knob range.
    // With a range of 0 to 20, 50 gives 10, and 33 gives 6.6, which truncates to 6.
    return quint8(KnobButton::minValue() + float(quint8(percent)) / 100.0f * span);
}

quint8 KdKnobInterface::getMappingResult(quint8 value, quint8 low, quint8 high) const
{
    // Equal bounds would divide by zero, so they give the minimum.
    if (high == low)
        return KnobButton::minValue();
    const float span = float(KnobButton::maxValue() - KnobButton::minValue());
    // Values outside [low, high] are not clamped. With a span of 20 and a minimum of 0, the value
    // 30 in 10..50 gives 20/40 × 20 = 10.
    return quint8(KnobButton::minValue() + (float(value) - float(low)) / (float(high) - float(low)) * span);
}

int KdKnobInterface::mappedMixer(int mix, int channel) const
{
    // Only mixes 0 and 1 are routed; any other mix gives -1.
    if (mix != 0 && mix != 1)
        return -1;
    switch (m_mixerMode) {
    case 0:
        // In mode 0 the mix is ignored: channel 0 goes to CHAT_MIC and every other channel goes to
        // AUDIENCE_MIX. For example, mix 0 channel 3 goes to AUDIENCE_MIX.
        return channel == 0 ? KdCore::CHAT_MIC : KdCore::AUDIENCE_MIX;
    case 1:
        // In mode 1 channel 0 follows the mix (0 goes to CHAT_MIC, 1 to AUDIENCE_MIX), and other
        // channels go to the mixer numbered like the mix.
        if (channel == 0)
            return mix == 0 ? KdCore::CHAT_MIC : KdCore::AUDIENCE_MIX;
        return mix;
    // Any other mode, including -1 before setMixerMode has succeeded, passes the mix through
    // unchanged.
    default:
        return mix;
    }
}

int KdKnobInterface::writableMixer(int mix, int channel) const
{
    const int mixer = mappedMixer(mix, channel);
    if (!usable() || mixer < 0 || !validChannel(channel))
        return -1;
    return mixer;
}

int KdKnobInterface::setLineOutSource(KnobButton::MIXER mixer)
{
    if (!usable() || !validMixer(mixer))
        return -1;
    const int rc = m_core->setLineOutSource(KdCore::MIXER(mixer));
    // The cache changes only when the library accepts the source, so the getter reports the last
    // accepted source, or -1 before any.
    if (rc == 0)
        m_lineOutSource = mixer;
    return rc;
}

int KdKnobInterface::setSpeakerSource(KnobButton::MIXER mixer)
{
    if (!usable() || !validMixer(mixer))
        return -1;
    const int rc = m_core->setSpeakerSource(KdCore::MIXER(mixer));
    if (rc == 0)
        m_speakerSource = mixer;
    return rc;
}

int KdKnobInterface::setMicSource(AudioMixer::MicSource source)
{
    // The source must be 0 or 1.
    if (!usable() || (source != 0 && source != 1))
        return -1;
    const int rc = m_core->setKnobControl(KdCore::MIC_CHAT_MIC, KdCore::MIC_MODE(source));
    if (rc == 0)
        m_micSource = source;
    return rc;
}

int KdKnobInterface::setMicMode(KnobButton::MIXER mix, AudioMixer::MicSource source)
{
    if (!usable() || !validMixer(mix) || (source != 0 && source != 1))
        return -1;
    const int rc = m_core->setKnobControl(KdCore::MIXER_MIC(mix), KdCore::MIC_MODE(source));
    // Only a change to the chat-mic mix updates the cached microphone source.
    if (rc == 0 && mix == KnobButton::CHAT_MIC)
        m_micSource = source;
    return rc;
}

int KdKnobInterface::setSpeakerVolume(int percent)
{
    if (!usable())
        return -1;
    // Written at once, not debounced.
    return m_core->setSpeakerVolume(knobValue(percent));
}

int KdKnobInterface::setLineOutVolume(int percent)
{
    if (!usable())
        return -1;
    return m_core->setLineOutVolume(knobValue(percent));
}

int KdKnobInterface::setMixerMode(int mode, int mix)
{
    if (!usable())
        return -1;
    // Mode 1 switches the knob control off for the audience mix when mix is 1, and for the creator
    // mix otherwise. Any other mode switches the creator-mix control on. The mode is stored only
    // on success, so a failure keeps the previous routing.
    const int rc = mode == 1 ? m_core->setKnobControl(mix == 1 ? KdCore::AUDIENCE_MIX : KdCore::CREATOR_MIX, false)
                             : m_core->setKnobControl(KdCore::CREATOR_MIX, true);
    if (rc == 0)
        m_mixerMode = mode;
    return rc;
}

int KdKnobInterface::enableMonitor(bool on, int mix)
{
    if (!usable())
        return -1;
    // These defaults serve mode 1 with a mix other than 0, and any other mode: the audience-mix
    // microphone with no sync.
    KdCore::MIXER_MIC mic = KdCore::MIC_AUDIENCE_MIX;
    KdCore::MIXER_MIC_SYNC sync = KdCore::SYNC_NONE;
    if (m_mixerMode == 0) {
        mic = KdCore::MIC_CHAT_MIC;
        // In mode 0 the chat microphone syncs to all mixes while monitoring, and only to mix 1
        // when monitoring is off.
        sync = on ? KdCore::SYNC_ALL : KdCore::SYNC_MIX_1;
    } else if (m_mixerMode == 1 && mix == 0) {
        mic = KdCore::MIC_CHAT_MIC;
        sync = on ? KdCore::SYNC_MIX_0 : KdCore::SYNC_NONE;
    }
    const int rc = m_core->setKnobControl(mic, sync);
    if (rc != 0)
        return rc;
    // The flag follows only a sync change the library accepted; onUpdateMixerVolume reads it.
    m_monitor = on;
    if (!on)
        return m_core->setMixerVolume(KdCore::CREATOR_MIX, KdCore::CHANNEL_MIC, 0, true);
    return 0;
}

int KdKnobInterface::enableMonitor(const AudioMixer::PluginAudioMixerNode &node, int mix)
{
    const AudioMixer::PluginAudioMixerSub *sub = microphoneSub(node);
    if (!sub)
        return -1;
    const int rc = enableMonitor(sub->monitor, mix);
    if (rc != 0)
        return rc;
    // While monitoring on mix 1, the creator-mix microphone takes the microphone knob's volume.
    // usable is checked again before the core is used directly.
    if (mix == 1 && sub->monitor) {
        if (!usable())
            return -1;
        return m_core->setMixerVolume(KdCore::CREATOR_MIX, KdCore::CHANNEL_MIC, knobValue(sub->volume), true);
    }
    return 0;
}

int KdKnobInterface::enableMonitor(const AudioMixer::PluginAudioMixerNode &node)
{
    const AudioMixer::PluginAudioMixerSub *sub = microphoneSub(node);
    if (!sub)
        return -1;
    // The microphone knob's own deck serves as the mix.
    return enableMonitor(sub->monitor, sub->deck);
}

int KdKnobInterface::setMixerVolume(int mix, int channel, int percent)
{
    // Only the latest request is kept; earlier ones in the window are dropped. The result is
    // always 0, because the write happens later in onUpdateMixerVolume and its failures are not
    // reported.
    m_pendingMix = mix;
    m_pendingChannel = channel;
    m_pendingPercent = percent;
    m_volumeTimer.start();
    return 0;
}

int KdKnobInterface::setMixerVolume(int mix, int channel, quint8 value, bool writeNow)
{
    const int mixer = writableMixer(mix, channel);
    if (mixer < 0)
        return -1;
    return m_core->setMixerVolume(KdCore::MIXER(mixer), KdCore::MIXER_CHANNEL(channel), value, writeNow);
}

int KdKnobInterface::setMixerMute(int mix, int channel, bool mute)
{
    // This form writes immediately.
    return setMixerMute(mix, channel, mute, true);
}

int KdKnobInterface::setMixerMute(int mix, int channel, bool mute, bool writeNow)
{
    const int mixer = writableMixer(mix, channel);
    if (mixer < 0)
        return -1;
    return m_core->setMixerMute(KdCore::MIXER(mixer), KdCore::MIXER_CHANNEL(channel), mute, writeNow);
}

int KdKnobInterface::getMixerMute(int mix, int channel, bool &muted)
{
    // Unlike the setters, the channel is not range-checked: an unknown channel leaves muted
    // untouched and still returns 0.
    const int mixer = mappedMixer(mix, channel);
    if (!usable() || mixer < 0)
        return -1;
    KdSdk::MixerMute record;
    // One library record holds the mute of every channel of the mapped mixer, and the switch picks
    // the asked channel.
    const int rc = m_core->getMixerMute(KdCore::MIXER(mixer), record);
    if (rc != 0)
        return rc;
    switch (channel) {
    case KdCore::CHANNEL_MIC:
        muted = record.mic;
        break;
    case KdCore::CHANNEL_LINE_IN:
        muted = record.lineIn;
        break;
    case KdCore::CHANNEL_CONSOLE:
        muted = record.console;
        break;
    case KdCore::CHANNEL_SYSTEM:
        muted = record.system;
        break;
    case KdCore::CHANNEL_GAME:
        muted = record.game;
        break;
    case KdCore::CHANNEL_CHAT:
        muted = record.chat;
        break;
    default:
        break;
    }
    return 0;
}

QList<int> KdKnobInterface::writeKnobs(const AudioMixer::PluginAudioMixerNode &node,
    const std::function<int(int mixer, const AudioMixer::PluginAudioMixerSub &knob)> &write)
{
    QList<int> cached;
    for (const AudioMixer::PluginAudioMixerSub &sub : node.knobs) {
        // A knob's deck serves as the mix and its category as the channel.
        const int mixer = writableMixer(sub.deck, sub.category);
        if (mixer < 0 || write(mixer, sub) != 0)
            break;
        // Microphone knobs (category 0) are written at once and need no update, and each other
        // mixer is listed only once.
        if (sub.category != 0 && !cached.contains(mixer))
            cached << mixer;
    }
    // For example, a node whose only knob is the microphone still updates its own deck.
    if (cached.isEmpty())
        cached << node.deck;
    return cached;
}

int KdKnobInterface::setMixerVolumeAndMute(const AudioMixer::PluginAudioMixerNode &node)
{
    if (!usable() || !validMixer(node.deck))
        return -1;
    // Only the microphone volume is written at once; the other channels stay cached until
    // updateMixerVolume below.
    const QList<int> mixers = writeKnobs(node, [this](int mixer, const AudioMixer::PluginAudioMixerSub &sub) {
        return m_core->setMixerVolume(
            KdCore::MIXER(mixer), KdCore::MIXER_CHANNEL(sub.category), knobValue(sub.volume), sub.category == 0);
    });
    for (const int mixer : mixers) {
        // usable is checked again before each update, and the first failing update ends the loop
        // with its result.
        if (!usable())
            return -1;
        const int rc = m_core->updateMixerVolume(KdCore::MIXER(mixer));
        if (rc != 0)
            return rc;
    }
    // The mute pass runs after the volumes, and its result is the result of the whole call.
    return setMixerMute(node);
}

int KdKnobInterface::setMixerMute(const AudioMixer::PluginAudioMixerNode &node)
{
    if (!usable() || !validMixer(node.deck))
        return -1;
    const QList<int> mixers = writeKnobs(node, [this](int mixer, const AudioMixer::PluginAudioMixerSub &sub) {
        return m_core->setMixerMute(
            KdCore::MIXER(mixer), KdCore::MIXER_CHANNEL(sub.category), sub.muted, sub.category == 0);
    });
    int rc = 0;
    for (const int mixer : mixers) {
        if (!usable())
            return -1;
        rc = m_core->updateMixerMute(KdCore::MIXER(mixer));
        if (rc != 0)
            return rc;
    }
    return rc;
}

void KdKnobInterface::onKnobStatusChanged(quint8 flags)
{
    // Bit i of flags gives the state of the knob at list position i, and at most six bits are
    // read. For example, flags 0b101 presses knobs 0 and 2 and releases the rest.
    for (int i = 0; i < m_knobs.size() && i < kMaxKnobs; ++i)
        m_knobs.at(i)->setCurrentStatus((flags & (1 << i)) ? ClickableButton::PRESSED : ClickableButton::RELEASED);
}

void KdKnobInterface::onClicked(ClickableButton::Event event)
{
    auto *knob = qobject_cast<ClickableButton *>(sender());
    if (knob)
        emit knobEvent(knob->getId(), event);
}

void KdKnobInterface::onKnobValueChanged(quint8 id, quint8 value)
{
    KdKnob *knob = findKnob(int(id));
    // An unknown id is ignored, and the signal goes out only when setValue returns true.
    if (knob && knob->setValue(value))
        emit knobTurned(id, value);
}

void KdKnobInterface::onUpdateMixerVolume()
{
    // Converts only the latest pending request.
    const quint8 value = knobValue(m_pendingPercent);
    const int mixer = writableMixer(m_pendingMix, m_pendingChannel);
    if (mixer < 0)
        return;
    m_core->setMixerVolume(KdCore::MIXER(mixer), KdCore::MIXER_CHANNEL(m_pendingChannel), value, true);
    // While monitoring, a volume for mix 0 channel 0 is mirrored to the creator-mix microphone.
    // The results of both writes are ignored.
    if (m_pendingMix == 0 && m_pendingChannel == 0 && m_monitor)
        m_core->setMixerVolume(KdCore::CREATOR_MIX, KdCore::CHANNEL_MIC, value, true);
}
