/*
 * Key face of the media-key button, with the multimedia picture. Raising the title label puts it
 * above the face's sibling widgets.
 */
#include "plugins/System/WidgetIconPluginSystemMultimedia.h"

#include <QLabel>

WidgetIconPluginSystemMultimedia::WidgetIconPluginSystemMultimedia(QWidget *parent)
    : SystemKeyFace(QStringLiteral("WidgetIconPluginSystemMultimedia"),
        QStringLiteral(":/images/mainpage_btn_multimedia.png"), QStringLiteral("lblPluginImageText"), parent)
{
    lblTitle->raise();
}
