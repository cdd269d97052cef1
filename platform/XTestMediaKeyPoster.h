#pragma once

#include "platform/MediaKeyPoster.h"

// Media keys as the X keysyms of multimedia keyboards (XF86AudioPlay and the like), posted
// through the process's one key injector, so they share its display connection.
class XTestMediaKeyPoster : public MediaKeyPoster {
public:
    bool post(quint8 code) override;
    // The keysym of an auxiliary key code; 0 for a code without one.
    static unsigned long keysym(quint8 code);
};
