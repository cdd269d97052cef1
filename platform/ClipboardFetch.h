#pragma once

#include <functional>

class QObject;

// On X11 the text we put on the clipboard stays with us: a target that pastes it asks us for it
// and gets it some moments later. A key that must reach the target after the text (Enter after
// a pasted message) waits for that request rather than for a fixed time, which a busy machine
// outlasts.
namespace ClipboardFetch {
// Runs `then` once, on the GUI thread while `context` lives: once `leastMs` have passed and
// another program has fetched the clipboard's content since this call (right after our answer
// has reached the X server), or at `mostMs` when nobody asks. Where no X11 clipboard can be
// watched, at `leastMs`.
void after(QObject *context, int leastMs, int mostMs, std::function<void()> then);
} // namespace ClipboardFetch
