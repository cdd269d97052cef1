/*
 * Key face of the open-file button, with the application picture and "lblPluginImageText" as its
 * starting title.
 */
#include "plugins/System/WidgetIconPluginOpenFile.h"

WidgetIconPluginOpenFile::WidgetIconPluginOpenFile(QWidget *parent)
    : SystemKeyFace(QStringLiteral("WidgetIconPluginOpenFile"), QStringLiteral(":/images/mainpage_btn_app.png"),
        QStringLiteral("lblPluginImageText"), parent)
{
}
