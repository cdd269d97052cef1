#pragma once

#include <QCoreApplication>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QVector>

#include <functional>

class QObject;
class StreamButtonController;
class StreamButtonView;

// Process-wide state of one streaming button family: the live Record and Stream settings
// pages (only to connect them to each other) and the two surround-light switches. Main
// thread only; tests reset it between cases.
struct StreamFamilyState {
    QMap<StreamButtonView *, QString> listRecord;
    QMap<StreamButtonView *, QString> listStream;
    bool switchRecord = true;
    bool switchStream = true;

    void reset()
    {
        listRecord.clear();
        listStream.clear();
        switchRecord = true;
        switchStream = true;
    }
};

// One kind of the settings-change message between a view and its plug-in: its code, its
// "event" text and the members it carries, at the top level or inside "payload".
struct StreamChangeKind {
    int code = 0;
    const char *event = "";
    bool topLevel = false;
    QVector<const char *> members;
};

// What tells one streaming button family from the other on the shared view base: its
// names, its controller, its light rules and the context its texts are translated in.
struct StreamFamilyPolicy {
    using ControllerFactory = std::function<StreamButtonController *(QObject *parent, const QJsonObject *buttonInfo)>;

    // Texts go through QCoreApplication::translate in this context, never the base's tr().
    const char *translationContext = "";
    // Usage-report action of the family's events ("CreateWidget", "ExecuteWidget", ...).
    QString analyticsAction;
    // Application name of the surround-light requests.
    QString lightAppName;
    // Delay of the key colour request after each light level; below 0: sent at once.
    int colourDelayMs = 200;
    StreamFamilyState *state = nullptr;
    // Makes a key face's controller; tests put a fake in place.
    ControllerFactory makeController;
    // Makes a view of the family (face or page); tests put a recording one in place.
    std::function<StreamButtonView *()> makeView;
    // The settings-change kinds of the family.
    QVector<StreamChangeKind> changeKinds;
    // Whether a settings-change message names the sender's type ("Type") in its header.
    bool changeCarriesType = true;
    // A key face's back while pressed and while unusable, as style sheets.
    const char *facePressedLook = "";
    const char *faceDisabledLook = "";

    const StreamChangeKind *changeKind(int code) const
    {
        for (const StreamChangeKind &kind : changeKinds)
            if (kind.code == code)
                return &kind;
        return nullptr;
    }

    QString text(const char *key) const { return QCoreApplication::translate(translationContext, key); }

    // The settings-change kinds both families have: titles, names and pictures of each page
    // kind and the light switches (codes 1 to 27).
    static QVector<StreamChangeKind> settingsChangeKinds()
    {
        const QVector<const char *> title { "title", "titleOff" };
        const QVector<const char *> on { "ImageOnFilename" };
        const QVector<const char *> off { "ImageOffFilename" };
        return {
            { 1, "SETTINGS_SCENE_TITLE", true, title },
            { 2, "Settings_Scene_Collectioname", false, { "CollectionName" } },
            { 3, "SETTINGS_SCENE_SCENENAME", false, { "SceneName" } },
            { 4, "SETTINGS_SCENE_IMAGEONFILENAME", true, on },
            { 5, "SETTINGS_SCENE_IMAGEOFFFILENAME", true, off },
            { 6, "SETTINGS_SCENE_2COMBOLIST", false, { "CollectionName", "SceneName" } },
            { 7, "SETTINGS_RECORD_TITLE", true, title },
            { 8, "SETTINGS_RECORD_IMAGEONFILENAME", true, on },
            { 9, "SETTINGS_RECORD_IMAGEOFFFILENAME", true, off },
            { 10, "SETTINGS_RECORD_LEDUSING", false, { "LedUsing" } },
            { 11, "SETTINGS_STREAM_TITLE", true, title },
            { 12, "SETTINGS_STREAM_IMAGEONFILENAME", true, on },
            { 13, "SETTINGS_STREAM_IMAGEOFFFILENAME", true, off },
            { 14, "SETTINGS_STREAM_LEDUSING", false, { "LedUsing" } },
            { 15, "SETTINGS_SOURCE_TITLE", true, title },
            { 16, "Settings_Source_Collectioname", false, { "CollectionName" } },
            { 17, "SETTINGS_SOURCE_SCENENAME", false, { "SceneName" } },
            { 18, "SETTINGS_SOURCE_SOURCENAME", false, { "SourceName" } },
            { 19, "SETTINGS_SOURCE_IMAGEONFILENAME", true, on },
            { 20, "SETTINGS_SOURCE_IMAGEOFFFILENAME", true, off },
            { 21, "SETTINGS_SOURCE_3COMBOLIST", false, { "CollectionName", "SceneName", "SourceName" } },
            { 22, "SETTINGS_AUDIO_TITLE", true, title },
            { 23, "Settings_Audio_Collectioname", false, { "CollectionName" } },
            { 24, "SETTINGS_AUDIO_SOURCENAME", false, { "AudioName" } },
            { 25, "SETTINGS_AUDIO_IMAGEONFILENAME", true, on },
            { 26, "SETTINGS_AUDIO_IMAGEOFFFILENAME", true, off },
            { 27, "SETTINGS_AUDIO_2COMBOLIST", false, { "CollectionName", "AudioName" } },
        };
    }
};
