#pragma once

#include "plugins/System/SystemKeyFace.h"

// The type-text button's key face.
class WidgetIconPluginInputText : public SystemKeyFace {
    Q_OBJECT
public:
    explicit WidgetIconPluginInputText(QWidget *parent = nullptr);
};
