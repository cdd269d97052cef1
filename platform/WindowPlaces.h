#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

// Where the window system really shows the application's top-level windows.
//
// Under X11 a window manager may put a new window into a frame at one place and move the frame
// to the window's place only afterwards. The window then stands where it asked to be, so the
// manager tells it nothing more; but Qt asks the server where a new window is when the manager
// first configures it, and if it asked while the frame stood elsewhere it keeps that wrong place
// until the window next moves (and a frame it measured while the manager was still making it,
// even one pixel wide). Everything placed from it then lands off the window: our dialogs and
// menus, and Qt's own combo box lists and tool tips. So each top-level window's mapping (and
// framing, and every configure it hears of from the server) is followed by a look at where the
// server shows it, and Qt is told the true place in the message a window manager sends for a
// move: after a mapping always, otherwise when Qt has it wrong. Code that places something at
// once (a click may come before that word arrives) asks for the true place itself.
//
// The server is asked on Qt's own connection, the display Qt opened (whatever DISPLAY names),
// with all the questions of a look sent before the first answer is read. Off X11 (offscreen,
// Wayland) Qt's own idea is the answer and nothing is watched or asked.
class WindowPlaces {
public:
    WindowPlaces() = delete;

    // Starts following the application's windows; once per process, main thread, after the
    // application object exists.
    static void watch();
    // How far from where Qt has it the window system shows the widget's window (0,0 when they
    // agree, the window is not shown, or off X11). When they differ Qt is told the true place.
    static QPoint offset(const QWidget *widget);
    // The screen point of the widget's local point, where its window really is.
    static QPoint mapToScreen(const QWidget *widget, const QPoint &local);
    // The widget's window with the frame its window manager puts around it, where the window
    // system shows it (QWidget::frameGeometry while it is hidden, or off X11).
    static QRect frameGeometry(const QWidget *window);
};
