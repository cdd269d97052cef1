/*
 * Key face of the open-web-address button: its picture, a translated URL title, and a title label
 * at least 70 pixels wide.
 */
#include "plugins/System/WidgetIconPluginOpenUrl.h"

#include <QLabel>

WidgetIconPluginOpenUrl::WidgetIconPluginOpenUrl(QWidget *parent)
    : SystemKeyFace(QStringLiteral("WidgetIconPluginOpenUrl"), QStringLiteral(":/images/mainpage_btn_url.png"),
        tr("URL"), parent)
{
    lblTitle->setMinimumWidth(70);
}
