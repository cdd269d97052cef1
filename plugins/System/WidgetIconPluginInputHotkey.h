#pragma once

#include "plugins/System/SystemKeyFace.h"

// The hotkey button's key face.
class WidgetIconPluginInputHotkey : public SystemKeyFace {
    Q_OBJECT
public:
    explicit WidgetIconPluginInputHotkey(QWidget *parent = nullptr);
};
