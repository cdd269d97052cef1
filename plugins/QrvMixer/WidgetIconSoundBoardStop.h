#pragma once

#include "plugins/base/ButtonKeyFace.h"

// The sound-board stop button's face.
class WidgetIconSoundBoardStop : public ButtonKeyFace {
    Q_OBJECT
public:
    explicit WidgetIconSoundBoardStop(QWidget *parent = nullptr);
};
