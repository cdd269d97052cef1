/*
 * Describes the stream start/stop key for the Streamlabs family. It builds a one-time kind table
 * holding default titles, face images, stored keys and apply rules. The constructor hands that
 * table, the shared family policy and that policy's view factory to the common StreamButtonPlugin
 * base.
 */
#include "plugins/Streamlabs/PluginSLOBSStream.h"

#include "plugins/Streamlabs/PluginSlobs.h"

#include <QDebug>

const StreamButtonKind &PluginSLOBSStream::kindTable()
{
    // Built once by an immediately invoked lambda on the first call. Every instance then shares
    // this one read-only table by reference.
    static const StreamButtonKind kind = [] {
        StreamButtonKind k;
        k.category = QLatin1String(kCategory);
        k.faceType = 3;
        k.defaultTitle = QStringLiteral("Stream");
        k.defaultTitleOff = QStringLiteral("Stream");
        k.onImage = QStringLiteral(":/images/mainpage_btn_slobs_stream_on.gif");
        k.offImage = QStringLiteral(":/images/mainpage_btn_slobs_stream_off.png");
        k.storedKeys = QStringList { "Title", "TitleOff", "ImageOnFilename", "ImageOffFilename", "LedUsing" };
        // Apply codes 12 and 13 are the ones PluginSlobs::onDialogboxImageEdit reports for a
        // stream-kind key's on and off images.
        k.applies = {
            { 11, { "title", "titleOff" }, StreamButtonKind::FaceUpdate,
                { "[DemoAP] New stream Title-On:", ",Title-Off:" } },
            { 12, { "ImageOnFilename" }, StreamButtonKind::FaceUpdate },
            { 13, { "ImageOffFilename" }, StreamButtonKind::FaceUpdate },
            { 14, { "LedUsing" }, StreamButtonKind::StoreOnly },
        };
        k.didReceiveSuccess = QStringLiteral("test to show key up success message");
        k.getSettingsAtInit = false;
        k.lockFaceOnComplete = false;
        k.recordSwitch = false;
        k.streamSwitch = true;
        k.appName = 1;
        k.inspectorEvents = false;
        k.logsEvents = true;
        k.markFaceDeleted = false;
        return k;
    }();
    return kind;
}

// slobsFamily() returns a function-local static, so both arguments come from the one policy object
// shared by every key of this family.
PluginSLOBSStream::PluginSLOBSStream(QObject *parent)
    : StreamButtonPlugin(kindTable(), QrvPluginSlobs::slobsFamily(), QrvPluginSlobs::slobsFamily().makeView, parent)
{
    qDebug() << "PluginSLOBSStream"
             << "new instance of Plugin SLOBS Stream";
}
