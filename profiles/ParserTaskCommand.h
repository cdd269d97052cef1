#pragma once

#include "device/AudioMixer.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

class CommonSettingController;

// Turns profile-task replies into the lists the windows show. Lenient throughout: a missing
// key or a value of another JSON type reads as an empty text, 0 or false, a missing array
// as no entries, and nothing is reported. Main thread only.
//
// Two tables live between calls, both filled by parserPluginCategory, which therefore runs
// before the other parses: the side-bar mapping table (translation key -> text of the
// installed catalogue, context "QObject") and the label of every drawer entry by category.
class ParserTaskCommand : public QObject {
    Q_OBJECT
public:
    // Rows of parserWidgetsProfileContent: a function key is at (x + 100, y + 100).
    static constexpr int kFunctionKeyOffset = 100;

    ParserTaskCommand();

    QList<AudioMixer::PluginHotKeyNode> parserPluginCategory(QJsonObject &reply);
    QList<AudioMixer::WidgetsProfiles> parserWidgetsProfiles(QJsonObject &reply);
    // Index into the list of the profile the reply names; 0 also when the list is empty, so
    // callers check the list before they index it.
    int parserRecentUsedWidgetsProfile(QJsonObject &reply, QList<AudioMixer::WidgetsProfiles> profiles);
    QList<AudioMixer::MixerProfiles> parserMixerProfiles(QJsonObject &reply);
    int parserRecentUsedMixerProfile(QJsonObject &reply, QList<AudioMixer::MixerProfiles> profiles);
    // One row per placed plug-in: id, category, label, slot, type, page, x, y; widget rows
    // first, then function-key rows.
    QList<QVector<QVariant>> parserWidgetsProfileContent(QJsonObject &reply);
    QList<AudioMixer::PluginAudioMixerNode> parserMixerProfileContent(QJsonObject &reply);
    int parserMixerMode(QJsonObject &reply);
    int parserMixerOutput(QJsonObject &reply);

    // Fills the mapping table from the installed catalogue; always 65 entries afterwards.
    void initMappingTable();
    // The text of a key of the table; any other text comes back unchanged.
    QString getMappingTable(QString key);

    // The microphone effect records with their ranges, current values and defaults, read
    // from the settings store (the shared one when null).
    AudioMixer::MicCoreData getMicCoreData(CommonSettingController *settings);

    QMap<QString, QString> categoryLabels;
    QMap<QString, QString> mappingTable;
};
