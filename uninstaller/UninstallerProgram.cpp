#include "UninstallerProgram.h"

#include "settings/CommonSettingController.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTranslator>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Outside any namespace, as the resource macro requires.
static void initUninstallerResources()
{
    Q_INIT_RESOURCE(uninstaller);
}

namespace {

// Nothing of ours writes a larger ga.ini.
constexpr qint64 kLargestLanguageFile = 64 * 1024;

// The file's bytes, read once with a cap; false with `why` set when it cannot be read that way
// (`why` stays empty when there is no file: the usual case). A pipe or device is never waited on.
bool readLanguageFile(const QString &path, QByteArray &bytes, QString &why)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno != ENOENT)
            why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    struct stat info = {};
    if (::fstat(fd, &info) != 0) {
        why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        why = QStringLiteral("not a regular file");
        return false;
    }
    if (info.st_size > kLargestLanguageFile) {
        why = QStringLiteral("larger than any the programs write (%1 bytes)").arg(info.st_size);
        return false;
    }
    // One byte over the cap tells a file that grew since.
    bytes.resize(int(kLargestLanguageFile) + 1);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t read = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0) {
            why = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        if (read == 0)
            break;
        got += read;
    }
    if (got > kLargestLanguageFile) {
        why = QStringLiteral("larger than any the programs write");
        return false;
    }
    bytes.truncate(int(got));
    return true;
}

// A value as the INI format writes plain text: without the double quotes around it.
QByteArray unquoted(const QByteArray &value)
{
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        return value.mid(1, value.size() - 2);
    return value;
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A language name as the programs store it ("ja_JP", "zh_TW", "Unknown"): an ASCII letter
// first, then letters, digits, '_' and '-'.
bool isLanguageName(const QByteArray &value)
{
    if (value.isEmpty() || value.size() > 32 || !isAsciiLetter(value.front()))
        return false;
    return std::all_of(value.cbegin(), value.cend(),
        [](char c) { return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-'; });
}

// Bytes of the file as a log may show them: printable ASCII, the rest as '?'.
QString printable(const QByteArray &bytes)
{
    QString text = QString::fromLatin1(bytes.left(64));
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            c = QLatin1Char('?');
    }
    return text;
}

// "AppLanguage" of group "Global" in the INI text, as QSettings writes a plain name: bare or
// in double quotes. Empty with `why` set when the file holds what none of the programs
// writes there: a value encoded for QDataStream ("@Variant(", "@DateTime(", ...) or escaped
// (QSettings would undo the escapes first), anywhere in the file; or a stored language that is
// no language name. Empty without `why`: no language stored.
QByteArray languageIn(const QByteArray &text, QString &why)
{
    QByteArray group;
    QByteArray language;
    bool found = false;
    // A UTF-8 byte-order mark (an editor's) is no part of the first line; QSettings skips it too.
    const QByteArray body = text.startsWith("\xef\xbb\xbf") ? text.mid(3) : text;
    for (QByteArray line : body.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            group = line.endsWith(']') ? line.mid(1, line.size() - 2) : QByteArray();
            continue;
        }
        const int equals = line.indexOf('=');
        if (equals < 0)
            continue; // the consent answer ("true") stands alone on its line
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = unquoted(line.mid(equals + 1).trimmed());
        if (value.startsWith('@') || value.contains('\\')) {
            why = QStringLiteral("it holds an encoded or escaped value (key %1)").arg(printable(key));
            return QByteArray();
        }
        if (group == "Global" && key == "AppLanguage") {
            language = value;
            found = true;
        }
    }
    if (found && !isLanguageName(language)) {
        why = QStringLiteral("its language is not a language name");
        return QByteArray();
    }
    return language;
}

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
    // Read as text, by this program alone: QSettings would undo escapes and then decode values
    // such as "@Variant(" with QDataStream, which trusts the counts in them.
    QByteArray text;
    QString why;
    QByteArray stored;
    if (readLanguageFile(path, text, why))
        stored = languageIn(text, why);
    if (!why.isEmpty())
        qWarning().noquote() << "The language choice in" << path << "cannot be read (" + why + "); it is left aside";
    if (!stored.isEmpty() && stored != "Unknown")
        return QString::fromLatin1(stored);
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
