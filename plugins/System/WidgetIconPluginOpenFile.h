#pragma once

#include "plugins/System/SystemKeyFace.h"

// The open-file-or-application button's key face.
class WidgetIconPluginOpenFile : public SystemKeyFace {
    Q_OBJECT
public:
    explicit WidgetIconPluginOpenFile(QWidget *parent = nullptr);
};
