/*
 * Describes the record button kind for the Streamlabs family and passes it, with the family's view
 * factory, to StreamButtonPlugin. This is the only kind here with recordSwitch on. It also fetches
 * settings at init, logs events and marks its face as deleted. It carries no collection or scene
 * keys, so it has no page rename entries.
 */
#include "plugins/Streamlabs/PluginSLOBSRecord.h"

#include "plugins/Streamlabs/PluginSlobs.h"

const StreamButtonKind &PluginSLOBSRecord::kindTable()
{
    static const StreamButtonKind kind = [] {
        StreamButtonKind k;
        k.category = QLatin1String(kCategory);
        k.faceType = 2;
        k.defaultTitle = QStringLiteral("Record");
        k.defaultTitleOff = QStringLiteral("Record");
        k.onImage = QStringLiteral(":/images/mainpage_btn_slobs_record_on.gif");
        k.offImage = QStringLiteral(":/images/mainpage_btn_slobs_record_off.png");
        k.storedKeys = QStringList { "Title", "TitleOff", "ImageOnFilename", "ImageOffFilename", "LedUsing" };
        k.applies = {
            { 7, { "title", "titleOff" }, StreamButtonKind::FaceUpdate,
                { "[DemoAP] New RECORD Title-On:", ",Title-Off:" } },
            { 8, { "ImageOnFilename" }, StreamButtonKind::FaceUpdate },
            { 9, { "ImageOffFilename" }, StreamButtonKind::FaceUpdate },
            { 10, { "LedUsing" }, StreamButtonKind::StoreOnly },
        };
        k.didReceiveSuccess = QStringLiteral("test to show key up success message");
        k.getSettingsAtInit = true;
        k.lockFaceOnComplete = false;
        k.recordSwitch = true;
        k.streamSwitch = false;
        k.appName = 1;
        k.inspectorEvents = false;
        k.logsEvents = true;
        k.markFaceDeleted = true;
        return k;
    }();
    return kind;
}

PluginSLOBSRecord::PluginSLOBSRecord(QObject *parent)
    : StreamButtonPlugin(kindTable(), QrvPluginSlobs::slobsFamily(), QrvPluginSlobs::slobsFamily().makeView, parent)
{
}
