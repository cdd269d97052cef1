#pragma once

#include "plugins/Vidorra/VidorraSettingsPage.h"

// The snapshot button's settings page: its title and its picture.
class WidgetPluginVidorra_ScreenShot : public VidorraSettingsPage {
    Q_OBJECT
public:
    explicit WidgetPluginVidorra_ScreenShot(QWidget *parent = nullptr);
    ~WidgetPluginVidorra_ScreenShot() override;

    void showWidgetUi(const QJsonObject &ui) override;
    QString pageImagePath() const { return m_newOnImage; }

protected:
    QString pictureAction(bool on) const override;
};
