/*
 * Describes the scene button kind for the Streamlabs family and passes it, with the family's view
 * factory, to StreamButtonPlugin. The face stores a collection and a scene name. Settings 1 to 6
 * update the face, and entry 6 sets both names at once. Entries 34 and 35 rename the scene or
 * collection across the page. The table is built once, on the first call, and returned by
 * reference each time after that.
 */
#include "plugins/Streamlabs/PluginSLOBSScene.h"

#include "plugins/Streamlabs/PluginSlobs.h"

const StreamButtonKind &PluginSLOBSScene::kindTable()
{
    static const StreamButtonKind kind = [] {
        StreamButtonKind k;
        k.category = QLatin1String(kCategory);
        k.faceType = 1;
        k.defaultTitle = QStringLiteral("Scene");
        k.defaultTitleOff = QStringLiteral("Scene");
        k.onImage = QStringLiteral(":/images/mainpage_btn_slobs_scenes_on.gif");
        k.offImage = QStringLiteral(":/images/mainpage_btn_slobs_scenes_off.png");
        k.storedKeys
            = QStringList { "Title", "TitleOff", "Collection", "Scene", "ImageOnFilename", "ImageOffFilename" };
        k.applies = {
            { 1, { "title", "titleOff" }, StreamButtonKind::FaceUpdate },
            { 2, { "CollectionName" }, StreamButtonKind::FaceUpdate },
            { 3, { "SceneName" }, StreamButtonKind::FaceUpdate },
            { 4, { "ImageOnFilename" }, StreamButtonKind::FaceUpdate },
            { 5, { "ImageOffFilename" }, StreamButtonKind::FaceUpdate },
            { 6, { "CollectionName", "SceneName" }, StreamButtonKind::FaceUpdate },
            { 34, { "SceneName" }, StreamButtonKind::PageRename },
            { 35, { "CollectionName" }, StreamButtonKind::PageRename },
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

PluginSLOBSScene::PluginSLOBSScene(QObject *parent)
    : StreamButtonPlugin(kindTable(), QrvPluginSlobs::slobsFamily(), QrvPluginSlobs::slobsFamily().makeView, parent)
{
}
