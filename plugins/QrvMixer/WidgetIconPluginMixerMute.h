/*
 * Declares the mute button's face, an unmasked ButtonKeyFace subclass.
 */
#pragma once

#include "plugins/base/ButtonKeyFace.h"

// The mute button's face.
class WidgetIconPluginMixerMute : public ButtonKeyFace {
    Q_OBJECT
public:
    explicit WidgetIconPluginMixerMute(QWidget *parent = nullptr);
};
