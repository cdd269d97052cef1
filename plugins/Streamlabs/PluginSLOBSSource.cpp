/*
 * Describes the source button kind for the Streamlabs family and passes it, with the family's view
 * factory, to StreamButtonPlugin. The face stores three names (collection, scene and source), and
 * entry 21 sets all three at once. Entries 36 to 38 apply page-wide renames of each name in turn.
 * The table is built once, on the first call, and shared by every instance.
 */
#include "plugins/Streamlabs/PluginSLOBSSource.h"

#include "plugins/Streamlabs/PluginSlobs.h"

const StreamButtonKind &PluginSLOBSSource::kindTable()
{
    static const StreamButtonKind kind = [] {
        StreamButtonKind k;
        k.category = QLatin1String(kCategory);
        k.faceType = 4;
        k.defaultTitle = QStringLiteral("Source");
        k.defaultTitleOff = QStringLiteral("Source");
        k.onImage = QStringLiteral(":/images/mainpage_btn_slobs_source_on.gif");
        k.offImage = QStringLiteral(":/images/mainpage_btn_slobs_source_off.png");
        k.storedKeys = QStringList { "Title", "TitleOff", "Collection", "Scene", "Source", "ImageOnFilename",
            "ImageOffFilename" };
        k.applies = {
            { 15, { "title", "titleOff" }, StreamButtonKind::FaceUpdate },
            { 16, { "CollectionName" }, StreamButtonKind::FaceUpdate },
            { 17, { "SceneName" }, StreamButtonKind::FaceUpdate },
            { 18, { "SourceName" }, StreamButtonKind::FaceUpdate },
            { 19, { "ImageOnFilename" }, StreamButtonKind::FaceUpdate },
            { 20, { "ImageOffFilename" }, StreamButtonKind::FaceUpdate },
            { 21, { "CollectionName", "SceneName", "SourceName" }, StreamButtonKind::FaceUpdate },
            { 36, { "SourceName" }, StreamButtonKind::PageRename },
            { 37, { "SceneName" }, StreamButtonKind::PageRename },
            { 38, { "CollectionName" }, StreamButtonKind::PageRename },
        };
        // This success text names the settings event, unlike the other kinds, which name key up.
        k.didReceiveSuccess = QStringLiteral("test to show kDidReceiveSettingsEvent success message");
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

PluginSLOBSSource::PluginSLOBSSource(QObject *parent)
    : StreamButtonPlugin(kindTable(), QrvPluginSlobs::slobsFamily(), QrvPluginSlobs::slobsFamily().makeView, parent)
{
}
