// How a Streamlabs OBS button view follows its controller's replies.
#include "plugins/Streamlabs/PluginSlobs.h"

#include "plugins/OBS/CustomLabel.h"
#include "plugins/streaming/ControllerProtocol.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>

using namespace ControllerProtocol;

namespace QrvPluginSlobs {

namespace {
// Keeps the part before the first line feed, which is the shown name of a stored entry; an entry
// with no line feed is shown whole, so "Main\nid7" gives "Main".
QString displayName(const QString &entry)
{
    const int feed = entry.indexOf(QLatin1Char('\n'));
    return feed < 0 ? entry : entry.left(feed);
}
} // namespace

// Parses one controller message and routes it by its reply kind. List replies and list-change
// events are taken only by the settings page they concern, so a page of another kind ignores them.
// Renames, face states, connection state and the open notice reach every view.
void PluginSlobs::onMessage(const QString &message)
{
    // Invalid JSON gives a null document whose object is empty, so a malformed message ends at the
    // next check.
    const QJsonObject reply = QJsonDocument::fromJson(message.toUtf8()).object();
    if (reply.isEmpty() || !reply.contains(kReply))
        return;
    const QString kind = reply.value(kReply).toString();
    const bool scenePage = m_type == SetupScene, sourcePage = m_type == SetupSource, audioPage = m_type == SetupAudio;

    if ((kind == kGetSceneCollectionList && (scenePage || sourcePage || audioPage))
        || (kind == kGetSceneList && (sourcePage || scenePage)) || (kind == kGetSourceList && sourcePage)
        || (kind == kGetAudioList && audioPage)) {
        singleList(reply, kind);
    } else if ((kind == kSceneListChangedSceneSetup && scenePage)
        || (kind == kCollectionListChangedSceneSetup && scenePage)
        || (kind == kCollectionListChangedSourceSetup && sourcePage)
        || (kind == kCollectionListChangedAudioSetup && audioPage) || (kind == kSourceListChanged && sourcePage)
        || (kind == kSceneListChangedSourceSetup && sourcePage) || (kind == kAudioListChanged && audioPage)) {
        changeEvent(reply, kind);
    } else if (kind == kEventCollectionRename || kind == kEventSceneRename || kind == kEventSourceRename) {
        rename(reply, kind);
    } else if ((kind == kGetScene2Lists && scenePage) || (kind == kGetAudio2Lists && audioPage)
        || (kind == kGetSource3Lists && sourcePage)) {
        combinedList(reply);
    } else if (kind == kButtonSceneState || kind == kButtonRecordState || kind == kButtonStreamState
        || kind == kButtonSourceState || kind == kButtonAudioState) {
        faceState(reply, kind);
    } else if (kind == kObsConnectionState) {
        // A missing connection-state field reads as false, that is, not broken; the page display
        // is then refreshed without forcing.
        m_connectionBroken = reply.value(kConnectionState).toBool(false);
        updateSetupUiDisplay(false);
    } else if (kind == kOBSonOpen) {
        onOpened();
    }
}

// Decides what a failed name lookup does to the page message. With chosen false, no rule warns,
// since a new key has nothing wrong to report. WarnUnlessCreated stays silent on a page just
// created. WarnOrClear clears the message on a created page and resets m_created, so lookups after
// that warn.
void PluginSlobs::applyRule(Rule rule, bool chosen)
{
    switch (rule) {
    case Warn:
        if (chosen)
            showMessage(m_policy.text("LAB_INVALID_SELECTION"), true);
        break;
    case WarnUnlessCreated:
        if (!m_created && chosen)
            showMessage(m_policy.text("LAB_INVALID_SELECTION"), true);
        break;
    case WarnOrClear:
        if (m_created) {
            showMessage(QString(), true);
            m_created = false;
        } else if (chosen) {
            showMessage(m_policy.text("LAB_INVALID_SELECTION"), true);
        }
        break;
    case Silent:
        break;
    }
}

// Rebuilds the selector and its parallel name list from each element's `key` field, showing only
// display names. It returns false and selects the stored entry when the entry is present. With
// stored "B" and list A, B, B, index 2 is selected. A stored "X" that the list lacks is kept with
// nothing selected. An empty stored name takes entry 0 and is sent back as `send` allows.
bool PluginSlobs::fillList(QComboBox *combo, QStringList &names, const QJsonArray &list, const QString &key,
    QString &stored, Rule rule, Send send, int changedType)
{
    combo->clear();
    names.clear();
    int found = -1;
    for (const QJsonValue &element : list) {
        const QString entry = element.toObject().value(key).toString();
        names.append(entry);
        combo->addItem(displayName(entry));
        if (entry == stored)
            found = names.size() - 1; // the last equal entry wins
    }
    // Reset on every call, so combinedList reads only the outcome of this fill.
    m_lastFillKept = false;
    if (found >= 0) {
        combo->setCurrentIndex(found);
        return false;
    }
    // A stored choice the list lacks (renamed and not yet followed, removed, or the list
    // unreadable) stays the button's choice until the user picks another: nothing selected.
    const bool keep = !stored.isEmpty() && !m_adoptFallbacks;
    // An empty list leaves nothing selected, whether or not the name is kept.
    combo->setCurrentIndex(keep || combo->count() == 0 ? -1 : 0);
    // Nothing chosen yet (a new key): the first entry is taken quietly.
    applyRule(rule, !stored.isEmpty());
    if (keep) {
        m_lastFillKept = true;
        return true;
    }
    // Silent takes the first entry without sending it. On an empty list names.value(0) is empty,
    // so stored becomes empty.
    if (rule == Silent) {
        stored = names.value(0);
        return true;
    }
    stored = names.value(0);
    // IfNotEmpty sends only when the list supplied a first entry.
    if (send == Always || (send == IfNotEmpty && !stored.isEmpty()))
        sendBackNewButtonSetting(changedType);
    return true;
}

// Handles the answer to one list query on a settings page. When the page loads its lists stepwise,
// the collection reply asks for the next list down: scenes for the Scene and Source pages, audio
// for Audio. On a stepwise Source page the scene reply in turn asks for the source list.
void PluginSlobs::singleList(const QJsonObject &reply, const QString &kind)
{
    // The controller answers a list it could not read with "error" and no list: read as an
    // empty list it would empty and store the selection, so it changes nothing.
    if (reply.contains(kError)) {
        noteUnreadable(reply);
        return;
    }
    SettingsSet &set = m_sets[m_type];
    if (kind == kGetSceneCollectionList) {
        m_guard[GuardCollection] = true;
        backupNames();
        // The change code follows the page type: Scene 2, Source 16, any other page (Audio) 23.
        const int code = m_type == SetupScene ? 2 : m_type == SetupSource ? 16 : 23;
        fillList(m_comboCollection, m_collectionNames, reply.value(kCollectionList).toArray(), "sc-name",
            set.collection, WarnUnlessCreated, IfNotEmpty, code);
        report();
        m_guard[GuardCollection] = false;
        if (m_type == SetupScene && m_sceneListsStepwise)
            sendObsRequest(nullptr, kGetSceneList, QStringLiteral("42"));
        else if (m_type == SetupSource && m_sourceListsStepwise)
            sendObsRequest(nullptr, kGetSceneList, QStringLiteral("42"));
        else if (m_type == SetupAudio && m_audioListsStepwise)
            sendObsRequest(nullptr, kGetAudioList, QStringLiteral("42"));
    } else if (kind == kGetSceneList) {
        m_guard[GuardScene] = true;
        backupNames();
        const bool source = m_type == SetupSource;
        // The Source page stays quiet while it is being created; the Scene page uses WarnOrClear
        // instead.
        fillList(m_comboScene, m_sceneNames, reply.value(kSceneList).toArray(), "name", set.scene,
            source ? WarnUnlessCreated : WarnOrClear, IfNotEmpty, source ? 17 : 3);
        report();
        m_guard[GuardScene] = false;
        noteUnreadable(reply);
        if (source && m_sourceListsStepwise)
            sendObsRequest(nullptr, kGetSourceList, QStringLiteral("44"));
    } else if (kind == kGetSourceList) {
        m_guard[GuardSource] = true;
        backupNames();
        fillList(m_comboSource, m_sourceNames, reply.value(kSourceList).toArray(), "name", set.source, WarnOrClear,
            Always, 18);
        report();
        m_guard[GuardSource] = false;
        // Once sources have arrived, stepwise loading stops for this page, so later collection and
        // scene replies no longer chain queries.
        m_sourceListsStepwise = false;
        noteUnreadable(reply);
    } else if (kind == kGetAudioList) {
        m_guard[GuardAudio] = true;
        backupNames();
        // Audio sources share the source selector and name list, but the choice is stored in
        // set.audio.
        fillList(m_comboSource, m_sourceNames, reply.value(kAudioList).toArray(), "name", set.audio, WarnOrClear,
            Always, 24);
        report();
        m_guard[GuardAudio] = false;
        noteUnreadable(reply);
    }
}

// The unreadable flag counts as false when absent. A readable reply clears the message only while
// it still shows the unreadable text, so any other warning stays.
void PluginSlobs::noteUnreadable(const QJsonObject &reply)
{
    m_listsUnreadable = reply.value(kListsUnreadable).toBool();
    if (m_listsUnreadable)
        showMessage(listsUnreadableText(), true);
    else if (m_message->text() == listsUnreadableText())
        showMessage(QString(), true);
}

// Follows a list the controller reports as changed. A collection change refills the collection
// selector with warnings, always sends the result and turns stepwise loading off. Scene, source
// and audio changes count only for the page's stored collection, and a source change also needs
// the stored scene.
void PluginSlobs::changeEvent(const QJsonObject &reply, const QString &kind)
{
    SettingsSet &set = m_sets[m_type];
    if (kind == kCollectionListChangedSceneSetup || kind == kCollectionListChangedSourceSetup
        || kind == kCollectionListChangedAudioSetup) {
        m_guard[GuardCollection] = true;
        backupNames();
        const int code = m_type == SetupScene ? 2 : m_type == SetupSource ? 16 : 23;
        fillList(m_comboCollection, m_collectionNames, reply.value(kCollectionList).toArray(), "sc-name",
            set.collection, Warn, Always, code);
        report();
        m_guard[GuardCollection] = false;
        setStepwise(false);
        return;
    }
    // Events about another collection leave the page unchanged.
    if (reply.value(kCollectionName).toString() != set.collection)
        return;
    if (kind == kSceneListChangedSceneSetup || kind == kSceneListChangedSourceSetup) {
        m_guard[GuardScene] = true;
        // A scene change is applied silently. A stored scene the new list lacks is kept; only an
        // empty one takes the first scene, and it is not sent.
        fillList(m_comboScene, m_sceneNames, reply.value(kSceneList).toArray(), "name", set.scene, Silent, Never, 0);
        m_guard[GuardScene] = false;
        noteUnreadable(reply);
        return;
    }
    if (kind == kSourceListChanged) {
        if (reply.value(kSceneName).toString() != set.scene)
            return;
        m_guard[GuardSource] = true;
        backupNames();
        fillList(
            m_comboSource, m_sourceNames, reply.value(kSourceList).toArray(), "name", set.source, Warn, Always, 18);
        report();
        m_guard[GuardSource] = false;
        m_sourceListsStepwise = false;
        noteUnreadable(reply);
        return;
    }
    if (kind == kAudioListChanged) {
        m_guard[GuardAudio] = true;
        backupNames();
        fillList(m_comboSource, m_sourceNames, reply.value(kAudioList).toArray(), "name", set.audio, Warn, Always, 24);
        report();
        m_guard[GuardAudio] = false;
        m_audioListsStepwise = false;
        noteUnreadable(reply);
    }
}

// Fills a whole page from one reply that holds the collection list and the lists under the names
// the controller settled on. Settled names first fill stored names that are empty, or all of them
// while adopting. The selectors are then refilled top down.
void PluginSlobs::combinedList(const QJsonObject &reply)
{
    // An error, or no collection at all (the controller's mirror still empty), would empty and
    // store every name of the page: such an answer changes nothing.
    const QJsonArray collections = reply.value(kCollectionList).toArray();
    if (reply.contains(kError) || collections.isEmpty())
        return;
    if (m_type == SetupAudio)
        showMessage(QString(), true);
    SettingsSet &set = m_sets[m_type];
    backupNames();
    // A page with nothing chosen yet (a new key) takes the settled names as its first choice.
    const bool chosen
        = !set.collection.isEmpty() || !set.scene.isEmpty() || !set.source.isEmpty() || !set.audio.isEmpty();
    // The controller settles on its first entries where a name is not found; the page takes
    // them only for names it does not have yet, or for the user's own pick above.
    const auto adopt = [this](QString &stored, const QString &settled) {
        // Example: stored collection "A" and settled "B" keep "A" unless the user's own pick above
        // is being answered.
        if (stored.isEmpty() || m_adoptFallbacks)
            stored = settled;
    };
    adopt(set.collection, reply.value(kCollectionName).toString());
    if (m_type == SetupScene || m_type == SetupSource)
        adopt(set.scene, reply.value(kSceneName).toString());
    if (m_type == SetupSource)
        adopt(set.source, reply.value(kSourceName).toString());
    if (m_type == SetupAudio)
        adopt(set.audio, reply.value(kAudioName).toString());
    // Every guard is raised for the whole refill, not only that of one selector.
    for (bool &guard : m_guard)
        guard = true;
    // Below a kept name the reply's lists belong to another collection or scene: shown empty.
    bool kept = false;
    const auto fill = [&](QComboBox *combo, QStringList &names, const QJsonArray &list, QString &stored, Rule rule,
                          Send send, int changedType) {
        if (kept) {
            combo->clear();
            names.clear();
            return;
        }
        fillList(combo, names, list, "name", stored, rule, send, changedType);
        // Once a fill keeps a name, kept stays true for the rest of this reply, so every lower
        // selector is emptied.
        kept = m_lastFillKept;
    };
    if (m_type == SetupScene) {
        fill(m_comboCollection, m_collectionNames, collections, set.collection, Warn, IfNotEmpty, 2);
        fill(m_comboScene, m_sceneNames, reply.value(kSceneList).toArray(), set.scene, Warn, IfNotEmpty, 3);
    } else if (m_type == SetupSource) {
        fill(m_comboCollection, m_collectionNames, collections, set.collection, WarnOrClear, IfNotEmpty, 16);
        fill(m_comboScene, m_sceneNames, reply.value(kSceneList).toArray(), set.scene, WarnOrClear, IfNotEmpty, 17);
        fill(m_comboSource, m_sourceNames, reply.value(kSourceList).toArray(), set.source, Warn, Always, 18);
    } else {
        fill(m_comboCollection, m_collectionNames, collections, set.collection, Warn, IfNotEmpty, 23);
        fill(m_comboSource, m_sourceNames, reply.value(kAudioList).toArray(), set.audio, Warn, Always, 24);
    }
    for (bool &guard : m_guard)
        guard = false;
    if (namesChanged()) {
        // The page's combined setting is sent with code 6, 21 or 27 for Scene, Source and Audio. A
        // kept name always warns. Otherwise WarnOrClear clears the message on a created page, or
        // warns when names had been chosen.
        sendBackNewButtonSetting(m_type == SetupScene ? 6 : m_type == SetupSource ? 21 : 27);
        applyRule(kept ? Warn : WarnOrClear, kept || chosen);
    }
    noteUnreadable(reply);
    sendPageUpdate();
    // Cleared after the first combined fill, so failed lookups after it warn.
    m_created = false;
}

void PluginSlobs::rename(const QJsonObject &reply, const QString &kind)
{
    // m_type is clamped to 0 to 10 before it indexes the settings sets.
    SettingsSet &set = m_sets[qBound(0, m_type, 10)];
    if (kind == kEventCollectionRename) {
        // Only the key faces that hold a collection follow its rename; each one sends the new name
        // with its own code.
        if (m_type != ButtonScene && m_type != ButtonSource && m_type != ButtonAudio)
            return;
        set.collection = reply.value(kNewCollectionName).toString();
        sendBackNewButtonSetting(m_type == ButtonScene ? 35 : m_type == ButtonSource ? 38 : 41);
    } else if (kind == kEventSceneRename) {
        if (m_type != ButtonScene && m_type != ButtonSource)
            return;
        set.scene = reply.value(kNewSceneName).toString();
        sendBackNewButtonSetting(m_type == ButtonScene ? 34 : 37);
    } else if (kind == kEventSourceRename) {
        // A source rename updates the audio name on an Audio face and the source name on a Source
        // face; other faces ignore it.
        if (m_type == ButtonAudio) {
            set.audio = reply.value(kNewSourceName).toString();
            sendBackNewButtonSetting(39);
        } else if (m_type == ButtonSource) {
            set.source = reply.value(kNewSourceName).toString();
            sendBackNewButtonSetting(36);
        }
    }
}

} // namespace QrvPluginSlobs
