/*
 * Defines the OBS recording button: kindTable fills a StreamButtonKind once, on first call, and
 * the constructor passes it to StreamButtonPlugin with the shared OBS family policy and view
 * factory. Among the five OBS kinds, only this one asks for settings at init and sets
 * recordSwitch.
 */
#include "plugins/OBS/PluginOBSRecord.h"

#include "plugins/OBS/PluginObsStudio.h"

const StreamButtonKind &PluginOBSRecord::kindTable()
{
    static const StreamButtonKind kind = [] {
        StreamButtonKind k;
        k.category = QLatin1String(kCategory);
        k.faceType = 2;
        k.defaultTitle = QStringLiteral("Record");
        k.defaultTitleOff = QStringLiteral("Record");
        k.onImage = QStringLiteral(":/images/mainpage_btn_obs_record_on.gif");
        k.offImage = QStringLiteral(":/images/mainpage_btn_obs_record_off.png");
        k.usageLabel = QStringLiteral("Record");
        k.storedKeys = QStringList { "Title", "TitleOff", "ImageOnFilename", "ImageOffFilename", "LedUsing" };
        // Change 10 is the one PluginObsStudio::ledUsingUpdated sends for a record page, and it
        // stores LedUsing without a face update. Changes 8 and 9 match the page's picture edits.
        k.applies = {
            { 7, { "title", "titleOff" }, StreamButtonKind::FaceUpdate },
            { 8, { "ImageOnFilename" }, StreamButtonKind::FaceUpdate },
            { 9, { "ImageOffFilename" }, StreamButtonKind::FaceUpdate },
            { 10, { "LedUsing" }, StreamButtonKind::StoreOnly },
        };
        k.didReceiveSuccess = QStringLiteral("test to show key up success message");
        k.inspectorAppearSuccess = QStringLiteral("test to show key up success message");
        k.inspectorDisappearSuccess = QStringLiteral("test to show key up success message");
        k.followsPluginVisibility = false;
        k.getSettingsAtInit = true;
        k.lockFaceOnComplete = false;
        k.recordSwitch = true;
        k.streamSwitch = false;
        return k;
    }();
    return kind;
}

PluginOBSRecord::PluginOBSRecord(QObject *parent)
    : StreamButtonPlugin(kindTable(), QrvPluginObsStudio::obsFamily(), QrvPluginObsStudio::obsFamily().makeView, parent)
{
}
