#pragma once

#include "plugins/System/SystemKeyFace.h"

// The group button's key face.
class WidgetIconPluginCreateGroup : public SystemKeyFace {
    Q_OBJECT
public:
    explicit WidgetIconPluginCreateGroup(QWidget *parent = nullptr);
};
