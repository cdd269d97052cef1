#pragma once

#include <QJsonObject>
#include <QString>

// Builds profile task requests {"task": name, "param": {...}} for KdProfileController::executeTask.
// Every builder returns a new object and touches nothing else, so it may run on any thread.
// Values go into the request as given: the handler, not the builder, judges them.
class PluginTaskCommand {
public:
    PluginTaskCommand() = default;

    // Hotkey/widget profiles.
    QJsonObject queryPluginCategory() const;
    QJsonObject queryWidgetsProfiles() const;
    QJsonObject createWidgetsProfile(QString title) const;
    QJsonObject copyWidgetsProfile(QString source, QString title) const;
    QJsonObject queryWidgetsProfileContent(QString id) const;
    QJsonObject updateWidgetsProfileTitle(QString id, QString title) const;
    QJsonObject switchWidgetsProfile(QString id) const;
    QJsonObject deleteWidgetsProfile(QString id) const;
    QJsonObject recentUsedWidgetsProfile() const;
    QJsonObject restoreWidgetsProfile(QString id) const;

    // Placed plug-ins and their events.
    QJsonObject createPlugin(
        QString groupId, QString category, QString type, QString slot, int page, int x, int y) const;
    QJsonObject readPlugin(QString id) const;
    QJsonObject updatePlugin(QString id, QString groupId, QString slot, int page, int x, int y) const;
    QJsonObject deletePlugin(QString id) const;
    QJsonObject execPluginTask(QString target) const;
    QJsonObject keyDownEvent(const QString &target) const;
    QJsonObject keyUpEvent(const QString &target) const;
    QJsonObject deviceDidConnect(const QString &target) const;
    QJsonObject deviceDidDisconnect(const QString &target) const;
    QJsonObject setLanguageEvent(int language) const;

    // Mixer profiles.
    QJsonObject queryMixerProfiles() const;
    QJsonObject createMixerProfile(QString title) const;
    QJsonObject copyMixerProfile(QString source, QString title) const;
    QJsonObject queryMixerProfileContent(QString id) const;
    QJsonObject updateMixerProfileTitle(QString id, QString title) const;
    QJsonObject setMixerMic48V(const QString &id, bool on) const;
    QJsonObject setMixerMicGain(const QString &id, int gain) const;
    QJsonObject updateMixerDeckVolume(QString id, int deck, int volume) const;
    QJsonObject updateMixerDeckMuted(QString id, int deck, bool muted) const;
    QJsonObject updateMixerDeckMutedAndVolume(QString id, int deck, bool muted, int volume) const;
    QJsonObject updateMixerKnobVolume(QString id, int deck, int category, int volume) const;
    QJsonObject updateMixerKnobMuted(QString id, int deck, int category, bool muted) const;
    QJsonObject updateMixerKnobMonitor(QString id, int deck, int category, bool monitor) const;
    QJsonObject updateMixerKnobMutedAndVolume(QString id, int deck, int category, bool muted, int volume) const;
    QJsonObject deleteMixerProfile(QString id) const;
    QJsonObject queryMixerMode(QString id) const;
    QJsonObject updateMixerProfileMode(QString id, int mode) const;
    QJsonObject queryMixerOutput(QString id) const;
    QJsonObject updateMixerProfileOutput(QString id, int output) const;
    QJsonObject updateRcentUsedMixerProfile(QString id) const;
    QJsonObject queryRcentUsedMixerProfile() const;
};
