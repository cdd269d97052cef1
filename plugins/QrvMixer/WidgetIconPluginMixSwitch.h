#pragma once

#include "plugins/QrvMixer/MaskedKeyFace.h"

// The mix-switch button's face: masked until the application's state is known.
class WidgetIconPluginMixSwitch : public MaskedKeyFace {
    Q_OBJECT
public:
    explicit WidgetIconPluginMixSwitch(QWidget *parent = nullptr);
};
