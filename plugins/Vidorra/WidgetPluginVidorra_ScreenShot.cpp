#include "plugins/Vidorra/WidgetPluginVidorra_ScreenShot.h"

#include <QJsonObject>

WidgetPluginVidorra_ScreenShot::WidgetPluginVidorra_ScreenShot(QWidget *parent)
    : VidorraSettingsPage("WidgetPluginVidorra_ScreenShot", false, parent)
{
    finishForm();
}

WidgetPluginVidorra_ScreenShot::~WidgetPluginVidorra_ScreenShot() = default;

void WidgetPluginVidorra_ScreenShot::showWidgetUi(const QJsonObject &ui)
{
    showCommon(ui.value(QStringLiteral("payload")).toObject());
}

QString WidgetPluginVidorra_ScreenShot::pictureAction(bool) const
{
    // The usage action is spelt this way wherever the reports are read.
    return QStringLiteral("PluginVidorraSceenshot");
}
