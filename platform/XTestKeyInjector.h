#pragma once

#include "platform/KeyInjector.h"

struct _XDisplay;

// Key chords through the XTest extension of the X server (X11 or XWayland). The display is
// opened on first use and kept.
class XTestKeyInjector : public KeyInjector {
public:
    XTestKeyInjector();
    ~XTestKeyInjector() override;

    bool available() override;
    bool sendChord(const Chord &chord) override;

private:
    bool open();

    _XDisplay *m_display = nullptr;
    bool m_tried = false;
    bool m_hasXTest = false;
};
