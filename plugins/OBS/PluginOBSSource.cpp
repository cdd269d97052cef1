/*
 * Defines the OBS source visibility button: kindTable builds its StreamButtonKind once, on first
 * call, and the constructor hands it to StreamButtonPlugin with the shared OBS family policy and
 * view factory. The button stores three names (collection, scene and source), and a change to any
 * one of them updates the face.
 */
#include "plugins/OBS/PluginOBSSource.h"

#include "plugins/OBS/PluginObsStudio.h"

const StreamButtonKind &PluginOBSSource::kindTable()
{
    static const StreamButtonKind kind = [] {
        StreamButtonKind k;
        k.category = QLatin1String(kCategory);
        k.faceType = 4;
        k.defaultTitle = QStringLiteral("Source");
        k.defaultTitleOff = QStringLiteral("Source");
        k.onImage = QStringLiteral(":/images/mainpage_btn_obs_source_on.gif");
        k.offImage = QStringLiteral(":/images/mainpage_btn_obs_source_off.png");
        k.usageLabel = QStringLiteral("Source");
        k.storedKeys = QStringList { "Title", "TitleOff", "Collection", "Scene", "Source", "ImageOnFilename",
            "ImageOffFilename" };
        // Changes 16 to 18 come from the page's three combo handlers and 19 and 20 from picture
        // edits. Change 21 comes from combinedRefresh settling all three names. Changes 36 and 37
        // come from a source or a scene being renamed in OBS Studio.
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
        };
        k.didReceiveSuccess = QStringLiteral("test to show kDidReceiveSettingsEvent success message");
        k.inspectorAppearSuccess
            = QStringLiteral("test to show kPluginPropertyInspectorWillAppearEvent success message");
        k.inspectorDisappearSuccess
            = QStringLiteral("test to show kPluginPropertyInspectorWillDisappearEvent success message");
        k.followsPluginVisibility = false;
        k.getSettingsAtInit = false;
        k.lockFaceOnComplete = true;
        k.recordSwitch = false;
        k.streamSwitch = false;
        return k;
    }();
    return kind;
}

PluginOBSSource::PluginOBSSource(QObject *parent)
    : StreamButtonPlugin(kindTable(), QrvPluginObsStudio::obsFamily(), QrvPluginObsStudio::obsFamily().makeView, parent)
{
}
