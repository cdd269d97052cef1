#pragma once

#include "plugins/System/SystemKeyFace.h"

// The open-web-address button's key face.
class WidgetIconPluginOpenUrl : public SystemKeyFace {
    Q_OBJECT
public:
    explicit WidgetIconPluginOpenUrl(QWidget *parent = nullptr);
};
