/*
 * Builds the JSON requests of the profile and plug-in tasks, each an object with the task name
 * and, for most tasks, a param object. All methods are const and keep no state: each returns a
 * fresh object, and none sends anything itself. Small helpers give the shared shapes: id-only
 * requests, create-or-copy, plug-in events wrapped with a target, and deck or knob addresses for
 * mixer updates. Several methods share one task name and differ only in the fields they insert, so
 * the receiver applies just the fields present.
 */
#include "profiles/PluginTaskCommand.h"

#include "device/KdStrings.h"

namespace {

namespace Keys = KdProfileKeys;
namespace Task = KdProfileTask;

// The request has no param key at all, not an empty param.
QJsonObject task(const QString &name)
{
    return QJsonObject { { Task::kTask, name } };
}

QJsonObject task(const QString &name, const QJsonObject &param)
{
    return QJsonObject { { Task::kTask, name }, { Task::kParam, param } };
}

// The param holds only the id.
QJsonObject idOnly(const QString &name, const QString &id)
{
    return task(name, QJsonObject { { Keys::kId, id } });
}

// "source" is always present: empty for a new profile, the id of the profile to copy otherwise.
QJsonObject createOrCopy(const QString &name, const QString &source, const QString &title)
{
    // A new profile gives {task, param: {source: "", target: {title}}}, while a copy puts the
    // source profile's id in source.
    return task(
        name, QJsonObject { { Task::kSource, source }, { Task::kTarget, QJsonObject { { Keys::kTitle, title } } } });
}

QJsonObject pluginEvent(const QString &target, const QJsonObject &event)
{
    // Every plug-in event travels in the same task, addressed by target and carrying the event
    // object.
    return task(Task::kSentEventToPlugin, QJsonObject { { Task::kTarget, target }, { Task::kEvent, event } });
}

QJsonObject eventOfType(const QString &type)
{
    // The type key is the only field; callers insert any others after it.
    return QJsonObject { { KdPluginEvent::kType, type } };
}

QJsonObject deck(const QString &id, int deckIndex)
{
    // A deck is addressed by profile id and deck index.
    return QJsonObject { { Keys::kId, id }, { Keys::kDeck, deckIndex } };
}

QJsonObject knob(const QString &id, int deckIndex, int category)
{
    // A knob adds its numeric category to the deck address, matching the numeric category the
    // content parse reads.
    return QJsonObject { { Keys::kId, id }, { Keys::kDeck, deckIndex }, { Keys::kCategory, category } };
}

} // namespace

QJsonObject PluginTaskCommand::queryPluginCategory() const
{
    return task(Task::kQueryPluginCategory);
}

QJsonObject PluginTaskCommand::queryWidgetsProfiles() const
{
    return task(Task::kQueryProfiles);
}

QJsonObject PluginTaskCommand::createWidgetsProfile(QString title) const
{
    // Sharing createOrCopy with the copy keeps the source key present but empty.
    return createOrCopy(Task::kCreateWidgetProfile, QString(""), title);
}

QJsonObject PluginTaskCommand::copyWidgetsProfile(QString source, QString title) const
{
    return createOrCopy(Task::kCreateWidgetProfile, source, title);
}

QJsonObject PluginTaskCommand::queryWidgetsProfileContent(QString id) const
{
    return idOnly(Task::kQueryProfileContent, id);
}

QJsonObject PluginTaskCommand::updateWidgetsProfileTitle(QString id, QString title) const
{
    return task(Task::kUpdateHotkeyProfileTitle, QJsonObject { { Keys::kId, id }, { Keys::kTitle, title } });
}

QJsonObject PluginTaskCommand::switchWidgetsProfile(QString id) const
{
    return idOnly(Task::kSwitchHotkeyProfile, id);
}

QJsonObject PluginTaskCommand::deleteWidgetsProfile(QString id) const
{
    return idOnly(Task::kDeleteWidgetProfile, id);
}

QJsonObject PluginTaskCommand::recentUsedWidgetsProfile() const
{
    return task(Task::kQueryRecentUsedHotkeyProfile);
}

QJsonObject PluginTaskCommand::restoreWidgetsProfile(QString id) const
{
    return idOnly(Task::kRestoreHotkeyProfileTitle, id);
}

QJsonObject PluginTaskCommand::createPlugin(
    QString groupId, QString category, QString type, QString slot, int page, int x, int y) const
{
    // A new placement never names an instance: the plug-in host gives it one.
    return task(Task::kCreatePlugin,
        QJsonObject { { Keys::kId, QString("") }, { Keys::kCategory, category }, { Keys::kType, type },
            { Keys::kSlot, slot }, { Keys::kGroupId, groupId }, { Keys::kPage, page }, { Keys::kX, x },
            { Keys::kY, y } });
}

QJsonObject PluginTaskCommand::readPlugin(QString id) const
{
    return idOnly(Task::kQueryPlugin, id);
}

QJsonObject PluginTaskCommand::updatePlugin(QString id, QString groupId, QString slot, int page, int x, int y) const
{
    // Only the placement changes here; category and type are not sent, so they cannot change
    // through this request.
    return task(Task::kUpdatePluginSlot,
        QJsonObject { { Keys::kId, id }, { Keys::kGroupId, groupId }, { Keys::kSlot, slot }, { Keys::kPage, page },
            { Keys::kX, x }, { Keys::kY, y } });
}

QJsonObject PluginTaskCommand::deletePlugin(QString id) const
{
    return idOnly(Task::kDeletePlugin, id);
}

QJsonObject PluginTaskCommand::execPluginTask(QString target) const
{
    // Every trigger carries the same fixed payload text, whatever the target.
    QJsonObject event = eventOfType(KdPluginEvent::kAppTriggered);
    event.insert(KdPluginEvent::kPayload, QStringLiteral("private_data"));
    return pluginEvent(target, event);
}

QJsonObject PluginTaskCommand::keyDownEvent(const QString &target) const
{
    // The key-down and key-up events carry only their type; the connect and disconnect events
    // below do the same.
    return pluginEvent(target, eventOfType(KdPluginEvent::kKeyDown));
}

QJsonObject PluginTaskCommand::keyUpEvent(const QString &target) const
{
    return pluginEvent(target, eventOfType(KdPluginEvent::kKeyUp));
}

QJsonObject PluginTaskCommand::deviceDidConnect(const QString &target) const
{
    return pluginEvent(target, eventOfType(KdPluginEvent::kDeviceDidConnect));
}

QJsonObject PluginTaskCommand::deviceDidDisconnect(const QString &target) const
{
    return pluginEvent(target, eventOfType(KdPluginEvent::kDeviceDidDisconnect));
}

QJsonObject PluginTaskCommand::setLanguageEvent(int language) const
{
    QJsonObject event = eventOfType(KdPluginEvent::kSetLanguage);
    // The language is sent as a number inside the event, next to the type.
    event.insert(KdPluginEvent::kLanguage, language);
    // Every live plug-in hears the language change.
    return pluginEvent(QString(""), event);
}

QJsonObject PluginTaskCommand::queryMixerProfiles() const
{
    return task(Task::kQueryMixerProfiles);
}

QJsonObject PluginTaskCommand::createMixerProfile(QString title) const
{
    return createOrCopy(Task::kCreateMixerProfile, QString(""), title);
}

QJsonObject PluginTaskCommand::copyMixerProfile(QString source, QString title) const
{
    return createOrCopy(Task::kCreateMixerProfile, source, title);
}

QJsonObject PluginTaskCommand::queryMixerProfileContent(QString id) const
{
    return idOnly(Task::kQueryMixerProfileContent, id);
}

QJsonObject PluginTaskCommand::updateMixerProfileTitle(QString id, QString title) const
{
    return task(Task::kUpdateMixerProfileTitle, QJsonObject { { Keys::kId, id }, { Keys::kTitle, title } });
}

QJsonObject PluginTaskCommand::setMixerMic48V(const QString &id, bool on) const
{
    // The 48 V switch and the gain share one task, and each request carries only its own field.
    return task(Task::kUpdateMixerProfileMicParam, QJsonObject { { Keys::kId, id }, { Task::kMic48V, on } });
}

QJsonObject PluginTaskCommand::setMixerMicGain(const QString &id, int gain) const
{
    return task(Task::kUpdateMixerProfileMicParam, QJsonObject { { Keys::kId, id }, { Task::kMicGain, gain } });
}

QJsonObject PluginTaskCommand::updateMixerDeckVolume(QString id, int deckIndex, int volume) const
{
    // The deck updates share one task and insert only the fields they change, volume, muted or
    // both.
    QJsonObject param = deck(id, deckIndex);
    param.insert(Keys::kVolume, volume);
    return task(Task::kUpdateMixerProfileDeckParameters, param);
}

QJsonObject PluginTaskCommand::updateMixerDeckMuted(QString id, int deckIndex, bool muted) const
{
    QJsonObject param = deck(id, deckIndex);
    param.insert(Keys::kMuted, muted);
    return task(Task::kUpdateMixerProfileDeckParameters, param);
}

QJsonObject PluginTaskCommand::updateMixerDeckMutedAndVolume(QString id, int deckIndex, bool muted, int volume) const
{
    QJsonObject param = deck(id, deckIndex);
    // Mute and volume travel in one request here, so they change together.
    param.insert(Keys::kMuted, muted);
    param.insert(Keys::kVolume, volume);
    return task(Task::kUpdateMixerProfileDeckParameters, param);
}

QJsonObject PluginTaskCommand::updateMixerKnobVolume(QString id, int deckIndex, int category, int volume) const
{
    // The knob updates follow the deck pattern with the category added to the address.
    QJsonObject param = knob(id, deckIndex, category);
    param.insert(Keys::kVolume, volume);
    return task(Task::kUpdateMixerProfileKnobParameters, param);
}

QJsonObject PluginTaskCommand::updateMixerKnobMuted(QString id, int deckIndex, int category, bool muted) const
{
    QJsonObject param = knob(id, deckIndex, category);
    param.insert(Keys::kMuted, muted);
    return task(Task::kUpdateMixerProfileKnobParameters, param);
}

QJsonObject PluginTaskCommand::updateMixerKnobMonitor(QString id, int deckIndex, int category, bool monitor) const
{
    QJsonObject param = knob(id, deckIndex, category);
    // The monitor flag is sent on its own, leaving volume and mute untouched.
    param.insert(Keys::kMonitor, monitor);
    return task(Task::kUpdateMixerProfileKnobParameters, param);
}

QJsonObject PluginTaskCommand::updateMixerKnobMutedAndVolume(
    QString id, int deckIndex, int category, bool muted, int volume) const
{
    QJsonObject param = knob(id, deckIndex, category);
    // Mute and volume go in one request here, as with the deck version.
    param.insert(Keys::kMuted, muted);
    param.insert(Keys::kVolume, volume);
    return task(Task::kUpdateMixerProfileKnobParameters, param);
}

QJsonObject PluginTaskCommand::deleteMixerProfile(QString id) const
{
    return idOnly(Task::kRemoveMixerProfile, id);
}

QJsonObject PluginTaskCommand::queryMixerMode(QString id) const
{
    return idOnly(Task::kQueryProfileMixerMode, id);
}

QJsonObject PluginTaskCommand::updateMixerProfileMode(QString id, int mode) const
{
    // The mode is sent as an int next to the profile id; the output update below has the same
    // shape.
    return task(Task::kUpdateProfileMixerMode, QJsonObject { { Keys::kId, id }, { Keys::kMode, mode } });
}

QJsonObject PluginTaskCommand::queryMixerOutput(QString id) const
{
    return idOnly(Task::kQueryProfileMixerOutput, id);
}

QJsonObject PluginTaskCommand::updateMixerProfileOutput(QString id, int output) const
{
    return task(Task::kUpdateProfileMixerOutput, QJsonObject { { Keys::kId, id }, { Keys::kOutput, output } });
}

QJsonObject PluginTaskCommand::updateRcentUsedMixerProfile(QString id) const
{
    // Records the id as the recent mixer profile; the query below reads it back with no param.
    return idOnly(Task::kUpdateRecentUsedMixerProfile, id);
}

QJsonObject PluginTaskCommand::queryRcentUsedMixerProfile() const
{
    return task(Task::kQueryRecentUsedMixerProfile);
}
