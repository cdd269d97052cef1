#pragma once

#include "platform/KeyInjector.h"

struct _XDisplay;

// Key chords through the XTest extension of the X server (X11 or XWayland). The display is
// opened on first use and kept; when it could not be opened, the next use tries again. This is
// the process's one display connection for synthesised keys (media keys go through it too).
class XTestKeyInjector : public KeyInjector {
public:
    XTestKeyInjector();
    ~XTestKeyInjector() override;

    bool available() override;
    bool sendChord(const Chord &chord) override;

private:
    bool open();

    _XDisplay *m_display = nullptr;
    bool m_hasXTest = false;
};
