/*
 * Defines the OBS scene button: kindTable builds its StreamButtonKind once, on first call, and the
 * constructor hands it to StreamButtonPlugin with the shared OBS family policy and view factory.
 * It is the only OBS kind whose followsPluginVisibility is true.
 */
#include "plugins/OBS/PluginOBSScenes.h"

#include "plugins/OBS/PluginObsStudio.h"

const StreamButtonKind &PluginOBSScenes::kindTable()
{
    static const StreamButtonKind kind = [] {
        StreamButtonKind k;
        k.category = QLatin1String(kCategory);
        k.faceType = 1;
        k.defaultTitle = QStringLiteral("Scene");
        k.defaultTitleOff = QStringLiteral("Scene");
        k.onImage = QStringLiteral(":/images/mainpage_btn_obs_scenes_on.gif");
        k.offImage = QStringLiteral(":/images/mainpage_btn_obs_scenes_off.png");
        k.usageLabel = QStringLiteral("Scene");
        k.storedKeys
            = QStringList { "Title", "TitleOff", "Collection", "Scene", "ImageOnFilename", "ImageOffFilename" };
        // Picking a collection or a scene alone (changes 2 and 3 from the page's combo handlers)
        // only stores the name. The face is updated by 6, which PluginObsStudio sends once
        // combinedRefresh has settled both names. Change 34 follows a scene renamed in OBS Studio.
        k.applies = {
            { 1, { "title", "titleOff" }, StreamButtonKind::FaceUpdate },
            { 2, { "CollectionName" }, StreamButtonKind::StoreOnly },
            { 3, { "SceneName" }, StreamButtonKind::StoreOnly },
            { 4, { "ImageOnFilename" }, StreamButtonKind::FaceUpdate },
            { 5, { "ImageOffFilename" }, StreamButtonKind::FaceUpdate },
            { 6, { "CollectionName", "SceneName" }, StreamButtonKind::FaceUpdate },
            { 34, { "SceneName" }, StreamButtonKind::PageRename },
        };
        k.didReceiveSuccess = QStringLiteral("test to show key up success message");
        k.inspectorAppearSuccess = QStringLiteral("test to show key up success message");
        k.inspectorDisappearSuccess = QStringLiteral("test to show key up success message");
        k.followsPluginVisibility = true;
        k.getSettingsAtInit = false;
        k.lockFaceOnComplete = true;
        k.recordSwitch = false;
        k.streamSwitch = false;
        return k;
    }();
    return kind;
}

PluginOBSScenes::PluginOBSScenes(QObject *parent)
    : StreamButtonPlugin(kindTable(), QrvPluginObsStudio::obsFamily(), QrvPluginObsStudio::obsFamily().makeView, parent)
{
}
