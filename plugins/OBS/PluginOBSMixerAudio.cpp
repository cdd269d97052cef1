/*
 * Defines the audio mute button of the OBS family: kindTable builds its StreamButtonKind once, on
 * first call, and the constructor hands that table to StreamButtonPlugin with the shared OBS
 * family policy and its view factory. The table lists the settings keys the button stores and
 * which change numbers touch which keys.
 */
#include "plugins/OBS/PluginOBSMixerAudio.h"

#include "plugins/OBS/PluginObsStudio.h"

const StreamButtonKind &PluginOBSMixerAudio::kindTable()
{
    static const StreamButtonKind kind = [] {
        StreamButtonKind k;
        k.category = QLatin1String(kCategory);
        k.faceType = 5;
        k.defaultTitle = QStringLiteral("Mute");
        k.defaultTitleOff = QStringLiteral("Mute");
        k.onImage = QStringLiteral(":/images/mainpage_btn_obs_mixer_on.gif");
        k.offImage = QStringLiteral(":/images/mainpage_btn_obs_mixer_off.png");
        k.usageLabel = QStringLiteral("Audio");
        k.storedKeys
            = QStringList { "Title", "TitleOff", "Collection", "Audio", "ImageOnFilename", "ImageOffFilename" };
        // Each entry's first number matches a change number PluginObsStudio sends for an audio
        // page or button: 23 and 24 for its two lists, 25 and 26 for the pictures, 27 for both
        // names settled together, and 39 when a source is renamed.
        k.applies = {
            { 22, { "title", "titleOff" }, StreamButtonKind::FaceUpdate },
            { 23, { "CollectionName" }, StreamButtonKind::FaceUpdate },
            { 24, { "AudioName" }, StreamButtonKind::FaceUpdate },
            { 25, { "ImageOnFilename" }, StreamButtonKind::FaceUpdate },
            { 26, { "ImageOffFilename" }, StreamButtonKind::FaceUpdate },
            { 27, { "CollectionName", "AudioName" }, StreamButtonKind::FaceUpdate },
            { 39, { "AudioName" }, StreamButtonKind::PageRename },
        };
        k.didReceiveSuccess = QStringLiteral("test to show key up success message");
        k.inspectorAppearSuccess = QStringLiteral("test to show key up success message");
        k.inspectorDisappearSuccess = QStringLiteral("test to show key up success message");
        k.followsPluginVisibility = false;
        k.getSettingsAtInit = false;
        k.lockFaceOnComplete = true;
        k.recordSwitch = false;
        k.streamSwitch = false;
        return k;
    }();
    return kind;
}

PluginOBSMixerAudio::PluginOBSMixerAudio(QObject *parent)
    : StreamButtonPlugin(kindTable(), QrvPluginObsStudio::obsFamily(), QrvPluginObsStudio::obsFamily().makeView, parent)
{
}
