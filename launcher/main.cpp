// Quorvex-Orvel-Helper: the login item. Starts OrvelHub once and stays resident until it is
// ended (the autostart entry runs it at log-in).

#include "LoginHelper.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Widgets for the tray-icon type only; no window is made. No display is needed either.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LoginHelper helper;
    helper.init();
    return app.exec();
}
