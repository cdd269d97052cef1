#pragma once

#include "device/Screen.h"

// The console's screen type: a Screen as the hot-key widget interface holds it.
class KdScreen : public Screen {
    Q_OBJECT
public:
    using EVENT = Screen::EVENT;

    KdScreen(KdSdk::KdCore *core, int id, QObject *parent = nullptr);
};
