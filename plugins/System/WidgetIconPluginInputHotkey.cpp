/*
 * Key face of the hotkey button, built with the hotkey picture and "lblPluginImageText" as its
 * starting title.
 */
#include "plugins/System/WidgetIconPluginInputHotkey.h"

WidgetIconPluginInputHotkey::WidgetIconPluginInputHotkey(QWidget *parent)
    : SystemKeyFace(QStringLiteral("WidgetIconPluginInputHotkey"), QStringLiteral(":/images/mainpage_btn_hotkey.png"),
        QStringLiteral("lblPluginImageText"), parent)
{
}
