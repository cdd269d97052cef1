/*
 * Key face of the type-text button, with the text picture and "lblPluginImageText" as its starting
 * title.
 */
#include "plugins/System/WidgetIconPluginInputText.h"

WidgetIconPluginInputText::WidgetIconPluginInputText(QWidget *parent)
    : SystemKeyFace(QStringLiteral("WidgetIconPluginInputText"), QStringLiteral(":/images/mainpage_btn_text.png"),
        QStringLiteral("lblPluginImageText"), parent)
{
}
