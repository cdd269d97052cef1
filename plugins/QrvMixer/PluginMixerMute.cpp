/*
 * Runs the mute button for two mixes (0 Creator, 1 Audience), each with six channels; the page
 * holds which channels count and a mute-all flag. A press sends the opposite of the current face
 * state together with the full channel list from mixersToSend, and the face changes only when an
 * answer comes back. Answers pass through stateFromAnswer into isMute, which reports on only when
 * every counted channel of each required mix is muted. Settings map the page's checks to stored
 * keys, and a settings change saves first, then re-queries so the face matches the new selection.
 */
#include "plugins/QrvMixer/PluginMixerMute.h"

#include "plugins/QrvMixer/WidgetIconPluginMixerMute.h"
#include "plugins/QrvMixer/WidgetPluginMixerMute.h"

namespace {
// Position in these tables is the channel index used by the page, by the stored keys and as the
// "category" sent to the mixer, so all three tables must keep the same order.
constexpr int kChannels = WidgetPluginMixerMute::kChannelCount;
const char *const kTypeNames[kChannels] = { "mic", "line_in", "console", "system", "game", "chat" };
const char *const kSettingKeys[2][kChannels] = {
    { "creatorsMic", "creatorsLineIn", "creatorsConsole", "creatorsSystem", "creatorsGame", "creatorsChat" },
    { "audienceMic", "audienceLineIn", "audienceConsole", "audienceSystem", "audienceGame", "audienceChat" },
};

ButtonPluginInfo muteInfo()
{
    ButtonPluginInfo info;
    info.offTitle = QStringLiteral("Mute");
    info.onTitle = QStringLiteral("Mute");
    info.offImage = QStringLiteral(":/images/mainpage_btn_kd_mute_off.gif");
    info.onImage = QStringLiteral(":/images/mainpage_btn_kd_mute_on.png");
    info.subject = QStringLiteral("remote.subject.mixer.mute");
    info.queryCommand = QStringLiteral("remote.command.query.mixer.mute");
    info.analyticsAction = QStringLiteral("PluginMixer");
    info.analyticsLabel = QStringLiteral("Mute");
    info.refreshFaceOnSettings = false; // the face waits for the hub's next mute state
    return info;
}

// A stored flag counts only as a JSON boolean; anything else means true.
bool flag(const QJsonObject &payload, const char *key)
{
    const QJsonValue value = payload.value(QLatin1String(key));
    return value.isBool() ? value.toBool() : true;
}
} // namespace

const QString PluginMixerMute::kCategory = QStringLiteral("com.quorvex.quorvexMixer.muteAudioChannel");

PluginMixerMute::PluginMixerMute(QObject *parent)
    : ButtonPlugin(new WidgetIconPluginMixerMute, new WidgetPluginMixerMute, muteInfo())
{
    Q_UNUSED(parent)
}

PluginMixerMute::~PluginMixerMute() = default;

WidgetPluginMixerMute *PluginMixerMute::page() const
{
    return static_cast<WidgetPluginMixerMute *>(m_page.data());
}

QJsonArray PluginMixerMute::mixersToSend() const
{
    // Each channel carries muted = mute-all or its own check. For example, with mute-all off and
    // only the creator mic checked, creator mic is sent true and the other eleven channels are
    // sent false.
    const bool all = page()->isMuteAll();
    QJsonArray mixers;
    for (int mix = 0; mix < 2; ++mix) {
        QJsonArray channels;
        for (int channel = 0; channel < kChannels; ++channel) {
            // The Audience Mix names its microphone "mic_in"; the mixer acts on the category.
            const QString type
                = mix == 1 && channel == 0 ? QStringLiteral("mic_in") : QLatin1String(kTypeNames[channel]);
            channels.append(QJsonObject { { QStringLiteral("type"), type }, { QStringLiteral("category"), channel },
                { QStringLiteral("muted"), all || page()->isChecked(mix, channel) } });
        }
        mixers.append(QJsonObject { { QStringLiteral("mixer"), mix }, { QStringLiteral("channels"), channels } });
    }
    return mixers;
}

void PluginMixerMute::triggered()
{
    // The face changes only when the hub pushes the new state back.
    m_delegate.updateMixerMute(!state(), mixersToSend());
}

bool PluginMixerMute::isMute(int mode, const QJsonArray &mixers) const
{
    const bool all = page()->isMuteAll();
    // A mix the answer leaves out is not muted: before the mixer profile is known the answer
    // holds no mix at all, and a muted face then would make the first press unmute nothing.
    bool reported[2] = { false, false };
    bool muted[2] = { true, true };
    for (const QJsonValue &entryValue : mixers) {
        if (!entryValue.isObject())
            continue;
        const QJsonObject entry = entryValue.toObject();
        // Entries without a mixer number or a channels array are skipped, as are mix numbers other
        // than 0 and 1; a skipped mix stays unreported.
        if (entry.value(QStringLiteral("mixer")).isNull() || !entry.value(QStringLiteral("channels")).isArray())
            continue;
        const int mix = entry.value(QStringLiteral("mixer")).toInt(0);
        if (mix != 0 && mix != 1)
            continue;
        reported[mix] = true;
        // Channels missing from the entry, or with an unknown type, stay false, that is unmuted.
        bool flags[kChannels] = {};
        for (const QJsonValue &channelValue : entry.value(QStringLiteral("channels")).toArray()) {
            const QJsonObject channel = channelValue.toObject();
            const QString type = channel.value(QStringLiteral("type")).toString();
            for (int c = 0; c < kChannels; ++c)
                if (type == QLatin1String(kTypeNames[c]))
                    flags[c] = channel.value(QStringLiteral("muted")).toBool();
        }
        // With mute-all, every channel of the mix must be muted; otherwise only the checked ones
        // count, and a mix with nothing checked stays muted.
        if (all) {
            muted[mix] = std::all_of(std::begin(flags), std::end(flags), [](bool f) { return f; });
        } else {
            for (int c = 0; c < kChannels; ++c)
                if (page()->isChecked(mix, c))
                    muted[mix] = muted[mix] && flags[c];
        }
    }
    // Example: in mode 0, creator reported with its mic and game both muted and both checked gives
    // true; in mode 1 the audience mix must also be reported and muted.
    const bool creator = reported[0] && muted[0];
    return mode == 1 ? creator && reported[1] && muted[1] : creator;
}

bool PluginMixerMute::stateFromAnswer(const QJsonObject &answer, bool &state)
{
    if (!answer.contains(QStringLiteral("success")))
        return false; // "No device" and the like leave the face alone
    // A missing "mode" reads as 0, so only the creator mix counts; a "success" that is not an
    // array reads as empty, nothing is reported, and the state is off.
    state = isMute(answer.value(QStringLiteral("mode")).toInt(0), answer.value(QStringLiteral("success")).toArray());
    return true;
}

void PluginMixerMute::sendQuery()
{
    m_delegate.queryMixerMute();
}

void PluginMixerMute::settingDidChange()
{
    // Saved before the query so the new checks are already on the page when the answer is judged.
    saveProfile();
    m_delegate.queryMixerMute();
}

void PluginMixerMute::readSettings(const QJsonObject &payload)
{
    // Every one of the thirteen checks is written, so settings absent from the payload become
    // checked.
    page()->setMuteAllChecked(flag(payload, "muteAll"));
    for (int mix = 0; mix < 2; ++mix)
        for (int channel = 0; channel < kChannels; ++channel)
            page()->setChecked(mix, channel, flag(payload, kSettingKeys[mix][channel]));
}

void PluginMixerMute::writeSettings(QJsonObject &payload) const
{
    payload.insert(QStringLiteral("muteAll"), page()->isMuteAll());
    for (int mix = 0; mix < 2; ++mix)
        for (int channel = 0; channel < kChannels; ++channel)
            payload.insert(QLatin1String(kSettingKeys[mix][channel]), page()->isChecked(mix, channel));
}
