#pragma once

#include "device/AudioMixer.h"

#include <QWidget>

class QLabel;

// Row of one plug-in in the drawer: its menu icon with the subtitle over it, its title and
// its footprint on the touch grid. It only displays; the page handles the press and the drag.
class WidgetHotKeySubCell : public QWidget {
    Q_OBJECT
public:
    struct Form {
        QLabel *bg = nullptr;
        QLabel *imgIcon = nullptr;
        QLabel *lblSize = nullptr;
        QLabel *lblTitle = nullptr;
        QLabel *lblSubtitle = nullptr;
    };

    explicit WidgetHotKeySubCell(QWidget *parent = nullptr);

    void setUiStatus(AudioMixer::PluginHotKeySub entry);
    const Form &form() const { return ui; }

private:
    Form ui;
};
