#pragma once

#include "plugins/System/WidgetPluginOpenUrl.h"

// The group button's page: the open-web-address page in its older form, with grey field text.
// It reports no usage.
class WidgetPluginCreateGroup : public WidgetPluginOpenUrl {
    Q_OBJECT
public:
    explicit WidgetPluginCreateGroup(QWidget *parent = nullptr);

private:
    QLabel *imgArea = nullptr;
};
