/*
 * Defines the OBS streaming button: kindTable builds its StreamButtonKind once, on first call, and
 * the constructor passes it to StreamButtonPlugin with the shared OBS family policy and view
 * factory. Among the five OBS kinds, only this one sets streamSwitch.
 */
#include "plugins/OBS/PluginOBSStream.h"

#include "plugins/OBS/PluginObsStudio.h"

const StreamButtonKind &PluginOBSStream::kindTable()
{
    static const StreamButtonKind kind = [] {
        StreamButtonKind k;
        k.category = QLatin1String(kCategory);
        k.faceType = 3;
        k.defaultTitle = QStringLiteral("Stream");
        k.defaultTitleOff = QStringLiteral("Stream");
        k.onImage = QStringLiteral(":/images/mainpage_btn_obs_stream_on.gif");
        k.offImage = QStringLiteral(":/images/mainpage_btn_obs_stream_off.png");
        k.usageLabel = QStringLiteral("Stream");
        k.storedKeys = QStringList { "Title", "TitleOff", "ImageOnFilename", "ImageOffFilename", "LedUsing" };
        // Change 14 is what PluginObsStudio::ledUsingUpdated sends for a stream page, and it only
        // stores LedUsing. Changes 12 and 13 match the stream page's picture edits.
        k.applies = {
            { 11, { "title", "titleOff" }, StreamButtonKind::FaceUpdate },
            { 12, { "ImageOnFilename" }, StreamButtonKind::FaceUpdate },
            { 13, { "ImageOffFilename" }, StreamButtonKind::FaceUpdate },
            { 14, { "LedUsing" }, StreamButtonKind::StoreOnly },
        };
        k.didReceiveSuccess = QStringLiteral("test to show key up success message");
        k.inspectorAppearSuccess = QStringLiteral("test to show key up success message");
        k.inspectorDisappearSuccess = QStringLiteral("test to show key up success message");
        k.followsPluginVisibility = false;
        k.getSettingsAtInit = false;
        k.lockFaceOnComplete = false;
        k.recordSwitch = false;
        k.streamSwitch = true;
        return k;
    }();
    return kind;
}

PluginOBSStream::PluginOBSStream(QObject *parent)
    : StreamButtonPlugin(kindTable(), QrvPluginObsStudio::obsFamily(), QrvPluginObsStudio::obsFamily().makeView, parent)
{
}
