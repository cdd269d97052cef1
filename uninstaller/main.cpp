// OrvelUninstaller: with no argument it asks to confirm the removal of OrvelHub and runs the
// removal script; with any argument it asks for the usage-statistics consent.

#include "GaWindow.h"
#include "UninstallWindow.h"
#include "UninstallerProgram.h"

#include <QApplication>
#include <QLocale>
#include <QTranslator>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const UninstallerProgram::Mode mode = UninstallerProgram::modeFor(QCoreApplication::arguments());
    const QString dataFolder = UninstallerProgram::prepareDataFolder(mode);
    const QString language = UninstallerProgram::chooseLanguage(dataFolder, QLocale::system().name());
    QTranslator translator;
    UninstallerProgram::installCatalog(
        translator, UninstallerProgram::catalogPath(UninstallerProgram::applicationDir(), language));

    std::unique_ptr<QMainWindow> window;
    if (mode == UninstallerProgram::Mode::Uninstall)
        window = std::make_unique<UninstallWindow>();
    else
        window = std::make_unique<GaWindow>();
    window->show();
    return app.exec();
}
