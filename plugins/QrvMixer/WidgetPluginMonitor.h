#pragma once

#include "plugins/base/ButtonSettingsPage.h"

// The monitor button's page: titles and pictures of its two states, nothing else.
class WidgetPluginMonitor : public ButtonSettingsPage {
    Q_OBJECT
public:
    explicit WidgetPluginMonitor(QWidget *parent = nullptr);

protected:
    WidgetPluginMonitor(const QString &objectName, QWidget *parent);
};
