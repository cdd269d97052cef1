/*
 * Holds the dashboard's mixer state and keeps the face widget and the settings page in step with
 * it. Host events and hub frames are looked up by name in one handler table built at construction.
 * Handlers update the stored mode, locked mix and deck states, then push them to the widgets
 * through the onSync functions. Page edits and a press of the widget end in onSetSettings, which
 * emits the settings for the host to store. The creator and audience decks each keep one output
 * state and six input states indexed by channel category; in single mode the creator deck feeds
 * the master knob.
 */
#include "plugins/QrvMixer/MixerDashboard/PluginMixerDashboard.h"

#include "plugins/QrvMixer/MixerDashboard/WidgetMixerDashboardIcon.h"
#include "plugins/QrvMixer/MixerDashboard/WidgetMixerDashboardProperty.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtDebug>

using namespace QrvMixerDashboard;

namespace {
constexpr int kChannels = 6;
const QString kParams = QStringLiteral("params");

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
} // namespace

const QString PluginMixerDashboard::kCategory = QStringLiteral("com.quorvex.mixer.mixer.volumes");

// The base gets no parent and the parent argument is unused; both widgets start unparented and are
// deleted in the destructor.
PluginMixerDashboard::PluginMixerDashboard(QObject *parent)
    : KDPlugin(nullptr)
    , m_face(new WidgetMixerDashboardIcon)
    , m_page(new WidgetMixerDashboardProperty)
    , m_creatorInputs(kChannels)
    , m_audienceInputs(kChannels)
    , m_title(QStringLiteral("Mixer Dashboard"))
    , m_inputKnobs { MIC, LINE_IN, CONSOLE, SYSTEM, GAME, CHAT }
{
    Q_UNUSED(parent)
    initEventHandlers();
    connect(&m_delegate, &DelegateMixerDashboard::response, this, &PluginMixerDashboard::dispatchHubFrame);
    updateLockedKnob(CREATOR);
    // Connects last, after the handler table and the response connection are in place.
    m_delegate.connectToServer();
}

PluginMixerDashboard::~PluginMixerDashboard()
{
    // A QPointer reads null for a widget already destroyed with its host window, and deleting null
    // does nothing.
    delete m_face.data();
    delete m_page.data();
}

void PluginMixerDashboard::initEventHandlers()
{
    // Settings stored by the host: an empty payload leaves every value unchanged.
    m_handlers.insert(QStringLiteral("qrv.kd.plugin.event.did.receive.settings"), [this](const QJsonObject &event) {
        const QJsonObject payload
            = event.value(QStringLiteral("event")).toObject().value(QStringLiteral("payload")).toObject();
        if (payload.isEmpty())
            return;
        applyPayload(payload);
        qDebug() << "[Receive Settings][Current Locked Knob]" << int(m_lockedKnob);
        onSyncPropertyInspectorParam(); // nothing is saved: these are the stored settings
    });
    m_handlers.insert(QStringLiteral("qrv.kd.plugin.event.app.triggered"), [this](const QJsonObject &) {
        // A press flips between the creator and audience mix, even in single mode, then shows the
        // new mix and saves it.
        updateLockedKnob(m_lockedKnob == CREATOR ? AUDIENCE : CREATOR);
        qDebug() << "[App Triggered][Current Locked Knob]" << int(m_lockedKnob);
        if (m_face)
            m_face->lockKnob(m_lockedKnob);
        if (m_page)
            m_page->lockKnob(m_lockedKnob);
        onSyncOutputParts();
        onSyncInputParts();
        onSetSettings();
    });
    m_handlers.insert(QStringLiteral("qrv.kd.plugin.event.device.did.connect"), [this](const QJsonObject &) {
        if (m_face)
            m_face->setEnabled(true);
        m_delegate.requestParams();
    });
    m_handlers.insert(QStringLiteral("remote.command.register.to.server"), [this](const QJsonObject &) {
        m_delegate.subscribeSubjects({ QStringLiteral("remote.subject.audio.mixer.params") });
        m_delegate.requestParams();
        // Enabled again only when a console connects.
        if (m_face)
            m_face->setEnabled(false);
    });
    m_handlers.insert(QStringLiteral("NotificationAudioMixerModeChanged"), [this](const QJsonObject &frame) {
        // Any non-zero mode counts as dual.
        m_mixerMode = frame.value(kParams).toObject().value(QStringLiteral("mode")).toInt() != 0 ? DUAL : SINGLE;
        if (m_face) {
            m_face->setMixerMode(Mode(m_mixerMode));
            m_face->lockKnob(m_lockedKnob);
        }
        if (m_page)
            m_page->setMode(Mode(m_mixerMode));
        onSyncOutputParts();
        onSyncInputParts();
    });
    m_handlers.insert(QStringLiteral("NotificationAudioMixerPeakUpdated"),
        [this](const QJsonObject &frame) { handlePeak(frame.value(kParams).toObject()); });
    m_handlers.insert(QStringLiteral("NotificationAudioMixerVolumeChanged"),
        [this](const QJsonObject &frame) { handleVolumeOrMute(frame.value(kParams).toObject(), false); });
    m_handlers.insert(QStringLiteral("NotificationAudioMixerMuted"),
        [this](const QJsonObject &frame) { handleVolumeOrMute(frame.value(kParams).toObject(), true); });
    m_handlers.insert(QStringLiteral("UpdateMixerParams"), [this](const QJsonObject &frame) {
        {
            // The lock covers only the write into the deck states; the logging and widget updates
            // run after it is released.
            QMutexLocker locker(&m_paramsLock);
            params2parts(frame.value(kParams).toObject());
        }
        qDebug() << "Dashboard Update Mixer Params" << compact(frame.value(kParams).toObject());
        if (m_face)
            m_face->lockKnob(m_lockedKnob);
        onSyncOutputParts();
        onSyncInputParts();
    });
}

bool PluginMixerDashboard::init(const QString &id)
{
    m_id = id;
    // Title, type and lock changes made on the page are applied to the face and saved at once.
    if (m_page) {
        connect(m_page.data(), &WidgetMixerDashboardProperty::pluginTitleChanged, this, [this](const QString &title) {
            // The argument is false because the title came from the page, so it is not written
            // back there.
            setPluginTitle(title, false);
            onSetSettings();
        });
        connect(m_page.data(), &WidgetMixerDashboardProperty::inputTypeChanged, this, [this](Type type) {
            m_inputType = type;
            if (m_face)
                m_face->setKnobInputType(type);
            onSetSettings();
        });
        connect(m_page.data(), &WidgetMixerDashboardProperty::outputTypeChanged, this, [this](Type type) {
            m_outputType = type;
            if (m_face)
                m_face->setKnobOutputType(type);
            onSetSettings();
        });
        connect(m_page.data(), &WidgetMixerDashboardProperty::knobLocked, this, [this](Knob knob) {
            updateLockedKnob(knob);
            qDebug() << "[Property][Current Locked Knob]" << int(m_lockedKnob);
            if (m_face)
                m_face->lockKnob(m_lockedKnob);
            onSyncOutputParts();
            onSyncInputParts();
            onSetSettings();
        });
    }
    // Pushes the whole current state to both widgets without saving it.
    onSyncPropertyInspectorParam();
    return true;
}

// A non-empty saved payload is applied before the plain init, so that init's final sync shows
// these values.
bool PluginMixerDashboard::init(const QString &id, const QJsonObject &initData)
{
    const QJsonValue payload = initData.value(QStringLiteral("payload"));
    if (payload.isObject() && !payload.toObject().isEmpty()) {
        applyPayload(payload.toObject());
        qDebug() << "[PluginMixerDashboard][Payload][Current Locked Knob]" << int(m_lockedKnob);
    }
    return init(id);
}

// Missing keys read as 0, that is VOLUME, SINGLE and MASTER, and a missing title becomes an empty
// string. A locked knob of MASTER or out of range is refused by updateLockedKnob, so the previous
// lock stays. mixer_mode is stored as given, and only 1 counts as dual elsewhere.
void PluginMixerDashboard::applyPayload(const QJsonObject &payload)
{
    setPluginTitle(payload.value(QStringLiteral("title")).toString(), true);
    m_inputType = Type(payload.value(QStringLiteral("input")).toInt(0));
    m_outputType = Type(payload.value(QStringLiteral("output")).toInt(0));
    m_mixerMode = payload.value(QStringLiteral("mixer_mode")).toInt(0);
    updateLockedKnob(Knob(payload.value(QStringLiteral("locked_knob")).toInt(0)));
}

// Looks up the event's type: an unknown type runs nothing and replies with an error, while a known
// type runs its handler and then replies success.
void PluginMixerDashboard::eventReceived(const QJsonObject &event, QJsonObject &reply)
{
    const QString type = event.value(QStringLiteral("event")).toObject().value(QStringLiteral("type")).toString();
    const auto handler = m_handlers.constFind(type);
    if (handler == m_handlers.constEnd()) {
        reply.insert(QStringLiteral("error"), QStringLiteral("Unsupported"));
        return;
    }
    (*handler)(event);
    reply.insert(QStringLiteral("success"), true);
}

void PluginMixerDashboard::eventReceived(const QJsonObject &event, QJsonObject &reply, int version)
{
    // Versions above 1 get no handling and leave the reply untouched.
    if (version <= 1)
        eventReceived(event, reply);
}

QWidget *PluginMixerDashboard::pluginWidget()
{
    return m_face;
}

QWidget *PluginMixerDashboard::propertyWidget()
{
    return m_page;
}

void PluginMixerDashboard::dispatchHubFrame(const QJsonObject &frame)
{
    // Replies to our own requests, hub errors and broken frames have no handler.
    QString name;
    // A task name takes precedence over a method name; a frame with neither gets an empty name,
    // which no handler matches.
    if (frame.contains(QStringLiteral("task")))
        name = frame.value(QStringLiteral("task")).toString();
    else if (frame.contains(QStringLiteral("method")))
        name = frame.value(QStringLiteral("method")).toString();
    const auto handler = m_handlers.constFind(name);
    if (handler != m_handlers.constEnd())
        (*handler)(frame);
}

void PluginMixerDashboard::updateLockedKnob(Knob knob)
{
    qDebug() << "[PluginMixerDashboard][updateLockedKnob][Start]" << int(knob);
    // Only the creator and audience mixes can be locked; MASTER and the input knobs are ignored,
    // keeping the current lock.
    if (knob != CREATOR && knob != AUDIENCE)
        return;
    m_lockedKnob = knob;
    qDebug() << "[PluginMixerDashboard][updateLockedKnob][End]" << int(m_lockedKnob);
}

void PluginMixerDashboard::setPluginTitle(const QString &title, bool toPage)
{
    qDebug() << "PluginMixerDashboard::setPluginTitle" << title;
    m_title = title;
    if (toPage && m_page)
        m_page->setPluginTitle(title);
}

void PluginMixerDashboard::params2parts(const QJsonObject &params)
{
    m_mixerMode = params.value(QStringLiteral("mode")).toInt() != 0 ? DUAL : SINGLE;
    for (const QJsonValue &deckValue : params.value(QStringLiteral("decks")).toArray()) {
        if (!deckValue.isObject())
            continue;
        const QJsonObject deck = deckValue.toObject();
        // Deck 0 is the creator deck; any other number is the audience deck.
        const bool audience = deck.value(QStringLiteral("deck")).toInt() != 0;
        KnobState &output = audience ? m_audienceOutput : m_creatorOutput;
        QVector<KnobState> &inputs = audience ? m_audienceInputs : m_creatorInputs;
        output.volume = deck.value(QStringLiteral("volume")).toInt();
        output.muted = deck.value(QStringLiteral("muted")).toBool();
        for (const QJsonValue &knobValue : deck.value(QStringLiteral("knobs")).toArray()) {
            const QJsonObject knob = knobValue.toObject();
            const int category = knob.value(QStringLiteral("category")).toInt(-1);
            // Categories outside 0 to 5 are skipped, including a missing one that reads as -1, so
            // the six-entry vectors are never indexed out of range.
            if (category < 0 || category >= kChannels)
                continue;
            inputs[category] = KnobState { knob.value(QStringLiteral("volume")).toInt(),
                knob.value(QStringLiteral("muted")).toBool() };
        }
    }
}

void PluginMixerDashboard::handleVolumeOrMute(const QJsonObject &params, bool mute)
{
    qDebug() << (mute ? "Handle Muted" : "Dashboard Handle Volume") << compact(params);
    const int part = params.value(QStringLiteral("part")).toInt();
    const int knob = params.value(QStringLiteral("knob")).toInt();
    // In single mode every update lands in the creator deck whatever its part, since that deck
    // feeds the master knob.
    const bool audience = m_mixerMode == DUAL && part == AUDIENCE;
    KnobState *state = nullptr;
    // A knob number equal to its part names that part's output. Knobs 3 to 8 name inputs at index
    // knob - 3; for example, GAME (7) is index 4.
    if (knob == part)
        state = audience ? &m_audienceOutput : &m_creatorOutput;
    else if (knob >= MIC && knob <= CHAT)
        state = &(audience ? m_audienceInputs : m_creatorInputs)[knob - MIC];
    if (!state)
        return;
    if (mute) {
        state->muted = params.value(QStringLiteral("muted")).toBool();
    } else {
        state->volume = params.value(QStringLiteral("vol")).toInt();
        // A volume change also sets the mute flag: volume 0 reads as muted, and any other volume
        // as unmuted.
        state->muted = state->volume == 0;
    }
    if (m_face)
        m_face->lockKnob(m_lockedKnob);
    onSyncOutputParts();
    onSyncInputParts();
}

void PluginMixerDashboard::handlePeak(const QJsonObject &params)
{
    if (!m_face)
        return;
    const int part = params.value(QStringLiteral("part")).toInt();
    const int output = params.value(QStringLiteral("output")).toInt();
    const QJsonArray levels = params.value(QStringLiteral("levels")).toArray();
    bool inputs = false;
    // In dual mode, the output level goes to the creator tile for part CREATOR and to the audience
    // tile for any other part, and input levels are shown only for the locked mix. In single mode,
    // only part MASTER is shown.
    if (m_mixerMode == DUAL) {
        m_face->setKnobPeak(part == CREATOR ? CREATOR : AUDIENCE, output);
        inputs = part == m_lockedKnob;
    } else if (part == MASTER) {
        m_face->setKnobPeak(MASTER, output);
        inputs = true;
    }
    if (!inputs)
        return;
    // At most six levels are used; levels[i] goes to the input knob MIC + i.
    for (int i = 0; i < qMin(int(levels.size()), kChannels); ++i)
        m_face->setKnobPeak(Knob(MIC + i), levels.at(i).toInt());
}

void PluginMixerDashboard::showKnob(Knob knob, const KnobState &state)
{
    m_face->setKnobVolume(knob, state.volume);
    m_face->setMuted(knob, state.muted);
}

void PluginMixerDashboard::onSyncOutputParts()
{
    qDebug() << "Sync output parts" << m_creatorOutput.volume << m_creatorOutput.muted << m_audienceOutput.volume
             << m_audienceOutput.muted;
    if (!m_face)
        return;
    // The master knob mirrors the creator deck's output.
    showKnob(MASTER, m_creatorOutput);
    showKnob(CREATOR, m_creatorOutput);
    showKnob(AUDIENCE, m_audienceOutput);
}

void PluginMixerDashboard::onSyncInputParts()
{
    const Mode mode = m_mixerMode == DUAL ? DUAL : SINGLE;
    if (m_face)
        m_face->setMixerMode(mode);
    if (m_page)
        m_page->setMode(mode);
    // Single mode shows the creator deck on the master and input knobs; dual mode shows the locked
    // mix.
    if (mode == SINGLE) {
        onSyncMasterPart();
        return;
    }
    qDebug() << "Current Locked Knob" << int(m_lockedKnob);
    if (m_lockedKnob == CREATOR)
        onSyncCreatorPart();
    else
        onSyncAudiencePart();
}

void PluginMixerDashboard::onSyncMasterPart()
{
    if (!m_face)
        return;
    showKnob(MASTER, m_creatorOutput);
    for (int i = 0; i < kChannels; ++i) {
        qDebug() << "[OnSyncParts][Master]" << i << m_creatorInputs[i].volume << m_creatorInputs[i].muted;
        showKnob(m_inputKnobs.at(i), m_creatorInputs[i]);
    }
}

void PluginMixerDashboard::onSyncCreatorPart()
{
    // Repeats the caller's lock check, so a direct call while the other mix is locked shows
    // nothing.
    if (!m_face || m_lockedKnob != CREATOR)
        return;
    showKnob(CREATOR, m_creatorOutput);
    for (int i = 0; i < kChannels; ++i) {
        qDebug() << "[OnSyncParts][Creator]" << i << m_creatorInputs[i].volume << m_creatorInputs[i].muted;
        showKnob(m_inputKnobs.at(i), m_creatorInputs[i]);
    }
}

void PluginMixerDashboard::onSyncAudiencePart()
{
    if (!m_face || m_lockedKnob != AUDIENCE)
        return;
    showKnob(AUDIENCE, m_audienceOutput);
    for (int i = 0; i < kChannels; ++i) {
        qDebug() << "[OnSyncParts][Audience]" << i << m_audienceInputs[i].volume << m_audienceInputs[i].muted;
        showKnob(m_inputKnobs.at(i), m_audienceInputs[i]);
    }
}

void PluginMixerDashboard::onSyncPropertyInspectorParam()
{
    // Pushes every stored setting to both widgets without saving; any mode other than 1 shows as
    // single.
    if (m_page) {
        m_page->setPluginTitle(m_title);
        m_page->setInputType(m_inputType);
        m_page->setOutputType(m_outputType);
        m_page->lockKnob(m_lockedKnob);
        m_page->setMode(Mode(m_mixerMode == DUAL ? DUAL : SINGLE));
    }
    if (m_face) {
        m_face->setMixerMode(Mode(m_mixerMode == DUAL ? DUAL : SINGLE));
        m_face->setKnobInputType(m_inputType);
        m_face->setKnobOutputType(m_outputType);
        m_face->lockKnob(m_lockedKnob);
    }
}

void PluginMixerDashboard::onSetSettings()
{
    // Uses the same keys that applyPayload reads, so a saved payload round-trips; the host
    // addresses the event by the id given to init.
    const QJsonObject payload { { QStringLiteral("title"), m_title }, { QStringLiteral("input"), int(m_inputType) },
        { QStringLiteral("output"), int(m_outputType) }, { QStringLiteral("locked_knob"), int(m_lockedKnob) },
        { QStringLiteral("mixer_mode"), m_mixerMode } };
    // No "SDKVersion" or "AppVersion" in this envelope.
    const QJsonObject envelope { { QStringLiteral("target"), m_id },
        { QStringLiteral("event"),
            QJsonObject { { QStringLiteral("type"), QStringLiteral("qrv.kd.plugin.event.set.settings") },
                { QStringLiteral("payload"), payload } } } };
    qDebug() << "Update payload" << compact(envelope);
    emit eventSent(envelope);
}
