#pragma once

#include <QObject>

// The mixer dashboard's numbering: the mixer mode, a knob's indicator type, the
// knobs by number (the outputs 0 to 2, then the six inputs in the mixer's channel
// order, so knob = channel category + 3) and the output tiles' masks.
namespace QrvMixerDashboard {
Q_NAMESPACE

enum Mode : int { SINGLE = 0, DUAL = 1 };
Q_ENUM_NS(Mode)

enum Type : int { VOLUME = 0, PEAK = 1 };
Q_ENUM_NS(Type)

enum Knob : int {
    MASTER = 0,
    CREATOR = 1,
    AUDIENCE = 2,
    MIC = 3,
    LINE_IN = 4,
    CONSOLE = 5,
    SYSTEM = 6,
    GAME = 7,
    CHAT = 8
};
Q_ENUM_NS(Knob)

// Scoped: its names would clash with the knobs'.
enum class Mask : int { NONE = -1, MASTER = 0, CREATOR = 1, AUDIENCE = 2 };
Q_ENUM_NS(Mask)

} // namespace QrvMixerDashboard
