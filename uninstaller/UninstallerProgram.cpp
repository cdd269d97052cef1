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
    const QString fallback
        = systemLocaleName == QLatin1String("zh_TW") ? QStringLiteral("zh_TW") : QStringLiteral("en_US");
    const QString path = dataFolder + QStringLiteral("/ga.ini");
    // QSettings decodes a "@Variant(" value with QDataStream, which trusts the counts in it: a
    // crafted file would end the uninstaller before its window. Nothing of ours writes one,
    // nor a file this large, so such a file is not handed to QSettings.
    constexpr qint64 kLargest = 64 * 1024;
    QFile raw(path);
    if (raw.open(QIODevice::ReadOnly) && (raw.size() > kLargest || raw.read(kLargest).contains("@Variant("))) {
        qWarning() << "The language choice in" << path << "cannot be read safely; it is left aside";
        return fallback;
    }
    QSettings settings(path, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    const QString stored = settings.value(QStringLiteral("Global/AppLanguage"), QStringLiteral("Unknown")).toString();
    if (stored != QLatin1String("Unknown"))
        return stored;
    return fallback;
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
