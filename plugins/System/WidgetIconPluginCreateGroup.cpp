/*
 * Key face of the group button: the web-address picture, a translated URL title, and a title label
 * at least 70 pixels wide.
 */
#include "plugins/System/WidgetIconPluginCreateGroup.h"

#include <QLabel>

WidgetIconPluginCreateGroup::WidgetIconPluginCreateGroup(QWidget *parent)
    : SystemKeyFace(QStringLiteral("WidgetIconPluginCreateGroup"), QStringLiteral(":/images/mainpage_btn_url.png"),
        tr("URL"), parent)
{
    lblTitle->setMinimumWidth(70);
}
