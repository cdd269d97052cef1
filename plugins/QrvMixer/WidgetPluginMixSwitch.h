#pragma once

#include "plugins/QrvMixer/WidgetPluginMonitor.h"

class QLabel;

// The mix-switch button's page: the monitor's page with a hint that switching works in
// dual-mix mode only, shown while the button cannot act.
class WidgetPluginMixSwitch : public WidgetPluginMonitor {
    Q_OBJECT
public:
    explicit WidgetPluginMixSwitch(QWidget *parent = nullptr);

    void setHintVisible(bool visible);
    bool isHintVisible() const;

private:
    QLabel *leHint = nullptr;
};
