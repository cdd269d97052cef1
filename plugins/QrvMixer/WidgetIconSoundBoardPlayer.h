#pragma once

#include "plugins/QrvMixer/MaskedKeyFace.h"

// The sound-board player's face: masked while its sound file is missing.
class WidgetIconSoundBoardPlayer : public MaskedKeyFace {
    Q_OBJECT
public:
    explicit WidgetIconSoundBoardPlayer(QWidget *parent = nullptr);
};
