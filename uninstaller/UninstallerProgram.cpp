#include "UninstallerProgram.h"

#include "settings/CommonSettingController.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTranslator>

#include <cstdlib>

// Outside any namespace, as the resource macro requires.
static void initUninstallerResources()
{
    Q_INIT_RESOURCE(uninstaller);
}

namespace {

QString &dirOverride()
{
    static QString dir;
    return dir;
}

std::function<void(int)> &exitHandler()
{
    static std::function<void(int)> handler;
    return handler;
}

} // namespace

UninstallerProgram::Mode UninstallerProgram::modeFor(const QStringList &arguments)
{
    // arguments() holds the program itself first.
    return arguments.size() <= 1 ? Mode::Uninstall : Mode::Consent;
}

QString UninstallerProgram::prepareDataFolder(Mode mode)
{
    if (mode == Mode::Consent) {
        QCoreApplication::setOrganizationDomain(QStringLiteral("quorvex.com"));
        QCoreApplication::setApplicationName(QStringLiteral("OrvelHub"));
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (mode == Mode::Consent)
        QDir().mkpath(folder);
    return folder;
}

QString UninstallerProgram::chooseLanguage(const QString &dataFolder, const QString &systemLocaleName)
{
    QSettings settings(dataFolder + QStringLiteral("/ga.ini"), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    const QString stored = settings.value(QStringLiteral("Global/AppLanguage"), QStringLiteral("Unknown")).toString();
    if (stored != QLatin1String("Unknown"))
        return stored;
    return systemLocaleName == QLatin1String("zh_TW") ? QStringLiteral("zh_TW") : QStringLiteral("en_US");
}

QString UninstallerProgram::catalogPath(const QString &appDir, const QString &language)
{
    return appDir + QStringLiteral("/../Resources/") + QString(language).replace(QLatin1Char('_'), QLatin1Char('-'))
        + QStringLiteral(".qm");
}

void UninstallerProgram::installCatalog(QTranslator &translator, const QString &path)
{
    qDebug() << "Will load" << path;
    if (QFile::exists(path))
        translator.load(path);
    else
        qCritical() << "QM file is not existed";
    QCoreApplication::installTranslator(&translator);
}

QString UninstallerProgram::applicationDir()
{
    return dirOverride().isEmpty() ? QCoreApplication::applicationDirPath() : dirOverride();
}

void UninstallerProgram::setApplicationDir(const QString &dir)
{
    dirOverride() = dir;
}

void UninstallerProgram::exitProgram(int status)
{
    if (exitHandler()) {
        exitHandler()(status);
        return;
    }
    std::exit(status);
}

void UninstallerProgram::setExitHandler(std::function<void(int)> handler)
{
    exitHandler() = std::move(handler);
}

QString UninstallerProgram::webHost()
{
    return CommonSettingController::getInstance()->getWebSiteUrl();
}

void UninstallerProgram::initResources()
{
    static const bool done = (initUninstallerResources(), true);
    Q_UNUSED(done)
}
