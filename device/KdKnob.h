#pragma once

#include "device/KnobButton.h"

// A knob of the console as the knob interface holds it.
class KdKnob : public KnobButton {
    Q_OBJECT
public:
    using Event = ClickableButton::Event;
    using KnobButton::KnobButton;
};
