#pragma once

#include "plugins/base/ButtonSettingsPage.h"

// The sound-board stop button's page: its title and picture only.
class WidgetPropertySoundBoardStop : public ButtonSettingsPage {
    Q_OBJECT
public:
    explicit WidgetPropertySoundBoardStop(QWidget *parent = nullptr);
};
