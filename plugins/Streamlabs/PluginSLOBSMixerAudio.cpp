/*
 * Describes the mute and unmute button kind for the Streamlabs family and passes that description,
 * with the family and its view factory, to StreamButtonPlugin. The description is built once, on
 * the first call, and reused after that. Each entry in the applies table pairs a setting number
 * with the keys it carries, a FaceUpdate or PageRename mode and, for some entries, text strings.
 * Entries 39 and 41 are the page-wide renames of the audio and collection names.
 */
#include "plugins/Streamlabs/PluginSLOBSMixerAudio.h"

#include "plugins/Streamlabs/PluginSlobs.h"

const StreamButtonKind &PluginSLOBSMixerAudio::kindTable()
{
    static const StreamButtonKind kind = [] {
        StreamButtonKind k;
        k.category = QLatin1String(kCategory);
        k.faceType = 5;
        k.defaultTitle = QStringLiteral("Mute");
        k.defaultTitleOff = QStringLiteral("Unmute");
        k.onImage = QStringLiteral(":/images/mainpage_btn_slobs_mixer_on.gif");
        k.offImage = QStringLiteral(":/images/mainpage_btn_slobs_mute_on.png");
        k.storedKeys
            = QStringList { "Title", "TitleOff", "Collection", "Audio", "ImageOnFilename", "ImageOffFilename" };
        k.applies = {
            { 22, { "title", "titleOff" }, StreamButtonKind::FaceUpdate },
            { 23, { "CollectionName" }, StreamButtonKind::FaceUpdate },
            { 24, { "AudioName" }, StreamButtonKind::FaceUpdate, { "[DemoAP] New Audio:" } },
            { 25, { "ImageOnFilename" }, StreamButtonKind::FaceUpdate },
            { 26, { "ImageOffFilename" }, StreamButtonKind::FaceUpdate,
                { "[DemoAP] New Audio icon button OFF image filename:" } },
            { 27, { "CollectionName", "AudioName" }, StreamButtonKind::FaceUpdate, { "", "[DemoAP] New Audio:" } },
            { 39, { "AudioName" }, StreamButtonKind::PageRename, { "[DemoAP][AUDIO] New Source:" } },
            { 41, { "CollectionName" }, StreamButtonKind::PageRename },
        };
        k.didReceiveSuccess = QStringLiteral("test to show key up success message");
        k.getSettingsAtInit = false;
        k.lockFaceOnComplete = true;
        k.recordSwitch = false;
        k.streamSwitch = false;
        k.appName = 1;
        k.inspectorEvents = false;
        k.logsEvents = false;
        k.markFaceDeleted = false;
        return k;
    }();
    return kind;
}

PluginSLOBSMixerAudio::PluginSLOBSMixerAudio(QObject *parent)
    : StreamButtonPlugin(kindTable(), QrvPluginSlobs::slobsFamily(), QrvPluginSlobs::slobsFamily().makeView, parent)
{
}
