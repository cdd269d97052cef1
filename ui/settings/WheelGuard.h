#pragma once

class QEvent;
class QObject;

// The mouse wheel over a value control of a settings page never changes the value. Unless the
// control has the keyboard focus, the wheel scrolls the page the control lies in, as it does
// everywhere else on the page, so scrolling does not stop under the pointer.
namespace WheelGuard {

// For an event filter: true when the event was a wheel event (it is then consumed).
bool consume(QObject *watched, QEvent *event);

} // namespace WheelGuard
