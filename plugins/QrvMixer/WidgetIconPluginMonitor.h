#pragma once

#include "plugins/QrvMixer/MaskedKeyFace.h"

// The monitor button's face: masked until the application's state is known.
class WidgetIconPluginMonitor : public MaskedKeyFace {
    Q_OBJECT
public:
    explicit WidgetIconPluginMonitor(QWidget *parent = nullptr);
};
