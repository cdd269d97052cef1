#include "../core/LogCapture.h"

#include "../GuardFolders.h"
#include "../SecretStoreCalls.h"
#include "../TestTime.h"
#include "ByPushButton.h"
#include "GaWindow.h"
#include "UninstallWindow.h"
#include "UninstallerProgram.h"
#include "device/KdStrings.h"
#include "platform/RecordingDesktopOpener.h"
#include "platform/SingleInstanceGuard.h"
#include "settings/CommonSettingController.h"
#include "settings/InMemorySecretStore.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDevice>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <memory>

namespace {

// A keyring that answers every call with an error.
class FailingSecretStore : public SecretStore {
public:
    void read(const QString &, bool, Reply reply) override { reply(Failed, QString()); }
    void write(const QString &, const QString &, bool, Reply reply) override { reply(Failed, QString()); }
    void remove(const QString &, bool, Reply reply) override { reply(Failed, QString()); }
    void leavePrompt() override { }
};

QVariant property(const QString &path, const QString &interface, const QString &name)
{
    QDBusMessage get
        = QDBusMessage::createMethodCall("org.freedesktop.secrets", path, "org.freedesktop.DBus.Properties", "Get");
    get << interface << name;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 5000);
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

// Every item in every collection of the Secret Service on the session bus; -1 without one.
int keyringItems()
{
    if (!QDBusConnection::sessionBus().isConnected())
        return -1;
    const QVariant collections = property("/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "Collections");
    if (!collections.isValid())
        return -1;
    int items = 0;
    for (const QDBusObjectPath &collection : qdbus_cast<QList<QDBusObjectPath>>(collections))
        items += qdbus_cast<QList<QDBusObjectPath>>(
            property(collection.path(), "org.freedesktop.Secret.Collection", "Items"))
                     .size();
    return items;
}

// Locks the collection our entries go to, as a desktop that signs the user in by itself
// leaves it; true when the service did.
bool lockDefaultCollection()
{
    QDBusMessage alias = QDBusMessage::createMethodCall(
        "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "ReadAlias");
    alias << QString("default");
    const QDBusObjectPath collection
        = QDBusConnection::sessionBus().call(alias, QDBus::Block, 5000).arguments().value(0).value<QDBusObjectPath>();
    QDBusMessage lock = QDBusMessage::createMethodCall(
        "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "Lock");
    lock << QVariant::fromValue(QList<QDBusObjectPath> { collection });
    QDBusConnection::sessionBus().call(lock, QDBus::Block, 5000);
    return property(collection.path(), "org.freedesktop.Secret.Collection", "Locked").toBool();
}

// Whether the process runs (one that ended and waits for its parent does not).
bool processRuns(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray fields = stat.readAll();
    return fields.mid(fields.lastIndexOf(')') + 2, 1) != "Z";
}

QString labelText(const QWidget &window)
{
    return window.findChild<QLabel *>("labelMainTitle")->text();
}

// What lies below the folder, for a failure message.
QStringList filesBelow(const QString &folder)
{
    QStringList found;
    QDirIterator it(
        folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

} // namespace

// The uninstaller in process: its mode, language and catalogue, the consent window's
// answers and what OrvelHub makes of them, the removal script's guard and run, and the
// image button. The program's end goes through the exit seam.
class TestUninstaller : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void modeByArgumentCount_data();
    void modeByArgumentCount();
    void language_data();
    void language();
    void escapedValueInTheLanguageFileIsNotDecoded();
    void languageAfterAByteOrderMark_data();
    void languageAfterAByteOrderMark();
    void hostileLanguageFileKeepsTheWindow_data();
    void hostileLanguageFileKeepsTheWindow();
    void uninstallModeReadsItsOwnDataFolder();

    void consentAnswer_data();
    void consentAnswer();
    void unwritableConsentFileKeepsTheWindow();

    void removal_data();
    void removal();
    void slowScriptRunsOn();
    void secretsGoToo_data();
    void secretsGoToo();
    void removalFromTheKeyring_data();
    void removalFromTheKeyring();
    void ourScriptRemovesOnlyItsOwnItems_data();
    void ourScriptRemovesOnlyItsOwnItems();
    void runningOrvelHubQuitsFirst_data();
    void runningOrvelHubQuitsFirst();
    void withoutAGuardRemovesOnlyOnTheUsersWord_data();
    void withoutAGuardRemovesOnlyOnTheUsersWord();

    void buttonTilesFollowTheText();
    void disabledLookWinsOverPressed();
    void releaseOutsideStillClicks();
    void windowsLook();

private:
    QString writeScript(const QString &body, QFile::Permissions permissions);

    std::unique_ptr<QTemporaryDir> m_dir;
    QList<int> m_exits;
};

void TestUninstaller::initTestCase()
{
    // The single-instance guard this test's uninstaller looks at is its own, not the user's.
    static QTemporaryDir guards;
    QVERIFY(guards.isValid());
    qputenv("ORVEL_INSTANCE_BASE", QFile::encodeName(guards.path()));
    QStandardPaths::setTestModeEnabled(true);
    UninstallerProgram::setExitHandler([this](int status) { m_exits.append(status); });
}

void TestUninstaller::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_exits.clear();
    UninstallerProgram::setApplicationDir(QString());
    SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());
}

void TestUninstaller::cleanup()
{
    m_dir.reset();
}

void TestUninstaller::modeByArgumentCount_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("consent");
    QTest::newRow("none") << QStringList { "OrvelUninstaller" } << false;
    QTest::newRow("one empty") << QStringList { "OrvelUninstaller", "" } << true;
    QTest::newRow("two") << QStringList { "OrvelUninstaller", "a", "b" } << true;
}

void TestUninstaller::modeByArgumentCount()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, consent);
    QCOMPARE(UninstallerProgram::modeFor(arguments) == UninstallerProgram::Mode::Consent, consent);
}

void TestUninstaller::language_data()
{
    QTest::addColumn<QString>("stored"); // null: no file
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("cancelText"); // empty: the catalogue is missing
    QTest::newRow("no file, en_US") << QString() << "en_US"
                                    << "en_US"
                                    << "Cancel";
    QTest::newRow("Unknown, en_US") << "Unknown"
                                    << "en_US"
                                    << "en_US"
                                    << "Cancel";
    QTest::newRow("Unknown, zh_TW") << "Unknown"
                                    << "zh_TW"
                                    << "zh_TW"
                                    << "取消";
    QTest::newRow("ja_JP") << "ja_JP"
                           << "en_US"
                           << "ja_JP"
                           << "キャンセル";
    QTest::newRow("case variant kept") << "unknown"
                                       << "zh_TW"
                                       << "unknown"
                                       << "";
    QTest::newRow("en_US on zh_TW kept") << "en_US"
                                         << "zh_TW"
                                         << "en_US"
                                         << "Cancel";
}

void TestUninstaller::language()
{
    QFETCH(QString, stored);
    QFETCH(QString, locale);
    QFETCH(QString, language);
    QFETCH(QString, cancelText);
    if (!stored.isNull()) {
        QSettings ini(m_dir->filePath("ga.ini"), QSettings::IniFormat);
        ini.setValue("Global/AppLanguage", stored);
    }
    QCOMPARE(UninstallerProgram::chooseLanguage(m_dir->path(), locale), language);

    // The catalogues lie in <program folder>/../Resources, as built.
    const QString path = UninstallerProgram::catalogPath(QCoreApplication::applicationDirPath(), language);
    QVERIFY(path.endsWith("/../Resources/" + QString(language).replace('_', '-') + ".qm"));
    LogCapture log(LogCapture::Everything);
    QTranslator translator;
    UninstallerProgram::installCatalog(translator, path);
    QVERIFY(log.lines(QtDebugMsg).first().startsWith("Will load"));
    QCOMPARE(log.lines(QtCriticalMsg).contains("QM file is not existed"), cancelText.isEmpty());
    QCOMPARE(QCoreApplication::translate("GaWindow", "LAB_CANCEL"), cancelText.isEmpty() ? "LAB_CANCEL" : cancelText);
    // "true" and "false" stay as they are: OrvelHub reads them.
    QCOMPARE(QObject::tr("true"), QString("true"));
    QCOMPARE(QObject::tr("false"), QString("false"));
    QCoreApplication::removeTranslator(&translator);
}

// QSettings would decode this value with QDataStream, which trusts its count of 2^31 items and
// ends the program with std::bad_alloc.
void TestUninstaller::languageAfterAByteOrderMark_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("language");
    QTest::newRow("BOM, then the group") << QByteArray("\xef\xbb\xbf[Global]\nAppLanguage=ja_JP\n") << "ja_JP";
    QTest::newRow("BOM, CR LF lines") << QByteArray("\xef\xbb\xbf[Global]\r\nAppLanguage=zh_TW\r\n") << "zh_TW";
    QTest::newRow("no BOM") << QByteArray("[Global]\nAppLanguage=ja_JP\n") << "ja_JP";
    QTest::newRow("a BOM inside is text") << QByteArray("[Global]\n\xef\xbb\xbf"
                                                        "AppLanguage=ja_JP\n")
                                          << "en_US";
}

// An editor may save ga.ini with a byte-order mark: the language stays the one QSettings reads.
void TestUninstaller::languageAfterAByteOrderMark()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, language);
    QFile ini(m_dir->filePath("ga.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(file);
    ini.close();
    QSettings settings(ini.fileName(), QSettings::IniFormat);
    const QString qsettings = settings.value("Global/AppLanguage", "en_US").toString();
    QCOMPARE(qsettings, language);
    QCOMPARE(UninstallerProgram::chooseLanguage(m_dir->path(), "en_US"), language);
}

void TestUninstaller::escapedValueInTheLanguageFileIsNotDecoded()
{
    QFile file(m_dir->filePath("ga.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Global]\nAppLanguage=ja_JP\nCrafted=\"@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\"\n");
    file.close();
    QCOMPARE(UninstallerProgram::chooseLanguage(m_dir->path(), "zh_TW"), QString("zh_TW"));
    QFile::remove(file.fileName());
}

// Whatever stands at ga.ini, the language is read as text in one bounded pass: a value QSettings
// would decode (after undoing escapes) with QDataStream, a pipe nobody writes to, a file larger
// than any we write. The uninstaller goes on to its window in the system's language, and says
// why the file was passed over.
void TestUninstaller::hostileLanguageFileKeepsTheWindow_data()
{
    QTest::addColumn<QByteArray>("content"); // "FIFO": a pipe there; "HUGE": a 64 MiB file
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("told"); // in the warning; empty: nothing said
    // Values as QSettings writes a plain language name, and the forms it reads as such.
    QTest::newRow("as QSettings writes it") << QByteArray("[Global]\nAppLanguage=ja_JP\n") << "ja_JP"
                                            << "";
    QTest::newRow("quoted, spaces, CRLF, comment")
        << QByteArray("; consent\r\n[General]\r\nAppLanguage=en_US\r\n[Global]\r\n  AppLanguage = \"ja_JP\"  \r\n")
        << "ja_JP"
        << "";
    QTest::newRow("another group's key") << QByteArray("[Other]\nAppLanguage=ja_JP\n") << "zh_TW"
                                         << "";
    QTest::newRow("the consent answer alone") << QByteArray("true\n") << "zh_TW"
                                              << "";
    // Encoded values QSettings decodes with QDataStream, their '@' escaped or not.
    QTest::newRow("escaped @Variant") << QByteArray(
        "[Global]\nAppLanguage=\"\\x40Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\"\n")
                                      << "zh_TW"
                                      << "an encoded or escaped value";
    QTest::newRow("@DateTime with a huge count")
        << QByteArray("[Global]\nAppLanguage=ja_JP\nWhen=\"@DateTime(\\0\\0\\0\\t\\0\\x7f\\xff\\xff\\xff)\"\n")
        << "zh_TW"
        << "an encoded or escaped value";
    QTest::newRow("escaped @DateTime as the language")
        << QByteArray("[Global]\nAppLanguage=\"\\100DateTime(\\0\\0\\0\\t\\0\\x7f\\xff\\xff\\xff)\"\n") << "zh_TW"
        << "an encoded or escaped value";
    QTest::newRow("@ByteArray") << QByteArray("[Global]\nAppLanguage=@ByteArray(ja_JP)\n") << "zh_TW"
                                << "an encoded or escaped value";
    QTest::newRow("@Rect elsewhere") << QByteArray("[Global]\nAppLanguage=ja_JP\n[Window]\nPlace=@Rect(0 0 1 1)\n")
                                     << "zh_TW"
                                     << "an encoded or escaped value";
    QTest::newRow("a list") << QByteArray("[Global]\nAppLanguage=ja_JP, en_US\n") << "zh_TW"
                            << "not a language name";
    QTest::newRow("a pipe") << QByteArray("FIFO") << "zh_TW"
                            << "not a regular file";
    QTest::newRow("a huge file") << QByteArray("HUGE") << "zh_TW"
                                 << "larger than";
}

void TestUninstaller::hostileLanguageFileKeepsTheWindow()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, language);
    QFETCH(QString, told);
    const QString path = m_dir->filePath("ga.ini");
    if (content == "FIFO") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (content == "HUGE")
            QVERIFY(file.resize(64 * 1024 * 1024)); // sparse: no disk taken
        else
            QCOMPARE(file.write(content), content.size());
        file.close();
    }
    LogCapture log(LogCapture::Everything);
    QCOMPARE(UninstallerProgram::chooseLanguage(m_dir->path(), "zh_TW"), language);
    const QStringList warnings = log.lines(QtWarningMsg);
    if (told.isEmpty()) {
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    } else {
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().contains(path) && warnings.first().contains(told), qPrintable(warnings.first()));
    }
    // On to the window, as the program goes.
    QTranslator translator;
    UninstallerProgram::installCatalog(
        translator, UninstallerProgram::catalogPath(QCoreApplication::applicationDirPath(), language));
    UninstallWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.isVisible());
    QVERIFY(QCoreApplication::translate("GaWindow", "LAB_CANCEL") != "LAB_CANCEL");
    QCoreApplication::removeTranslator(&translator);
    QVERIFY(m_exits.isEmpty());
}

void TestUninstaller::uninstallModeReadsItsOwnDataFolder()
{
    const QString ownName = QCoreApplication::applicationName();
    const QString own = UninstallerProgram::prepareDataFolder(UninstallerProgram::Mode::Uninstall);
    QVERIFY(own.endsWith("/" + ownName));
    QDir().mkpath(own);
    QSettings(own + "/ga.ini", QSettings::IniFormat).setValue("Global/AppLanguage", "ja_JP");

    const QString orvel = UninstallerProgram::prepareDataFolder(UninstallerProgram::Mode::Consent);
    QVERIFY(orvel.endsWith("/OrvelHub"));
    QVERIFY(QFileInfo(orvel).isDir());
    QSettings(orvel + "/ga.ini", QSettings::IniFormat).setValue("Global/AppLanguage", "zh_TW");
    QCoreApplication::setApplicationName(ownName);
    QCoreApplication::setOrganizationDomain(QString());

    QCOMPARE(UninstallerProgram::chooseLanguage(own, "en_US"), QString("ja_JP"));
    QFile::remove(own + "/ga.ini");
    QFile::remove(orvel + "/ga.ini");
}

void TestUninstaller::consentAnswer_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("consent");
    QTest::newRow("OK") << "btnLeftMessage" << QByteArray("true\n") << true;
    QTest::newRow("Cancel") << "btnRightMessage" << QByteArray("false\n") << false;
    QTest::newRow("close") << "btnCloseMessage" << QByteArray("false\n") << false;
}

void TestUninstaller::consentAnswer()
{
    QFETCH(QString, button);
    QFETCH(QByteArray, content);
    QFETCH(bool, consent);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + "/ga.ini";
    QSettings(file, QSettings::IniFormat).setValue("Global/AppLanguage", "ja_JP");

    GaWindow window;
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
    auto *target = window.findChild<QPushButton *>(button);
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton);
    QCOMPARE(m_exits, QList<int> { 0 });
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), content);
    written.close();

    // OrvelHub's settings store takes the answer over once and deletes the file.
    SettingsPathProvider::setCurrent(SettingsPathProvider(m_dir->filePath("config"), folder));
    CommonSettingController::getInstance()->setUserGa(!consent);
    QCOMPARE(CommonSettingController::getInstance()->getUserGa(), consent);
    QVERIFY(!QFile::exists(file));
}

void TestUninstaller::unwritableConsentFileKeepsTheWindow()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString file = folder + "/ga.ini";
    QFile::remove(file);
    QVERIFY(QDir().mkpath(file)); // a folder where the file should be: it cannot be opened
    GaWindow window;
    window.show();
    LogCapture log(LogCapture::Everything);
    QTest::mouseClick(window.findChild<QPushButton *>("btnLeftMessage"), Qt::LeftButton);
    QTest::mouseClick(window.findChild<QPushButton *>("btnLeftMessage"), Qt::LeftButton);
    QCOMPARE(log.lines(QtDebugMsg).filter("Cannot open file for writing:").size(), 2);
    QVERIFY(m_exits.isEmpty());
    QVERIFY(window.isVisible());

    QVERIFY(QDir(file).removeRecursively());
    QTest::mouseClick(window.findChild<QPushButton *>("btnLeftMessage"), Qt::LeftButton);
    QCOMPARE(m_exits, QList<int> { 0 });
    QFile::remove(file);
}

QString TestUninstaller::writeScript(const QString &body, QFile::Permissions permissions)
{
    QDir(m_dir->path()).mkpath("bin");
    QDir(m_dir->path()).mkpath("Resources");
    const QString path = m_dir->filePath("Resources/deleteFile");
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return QString();
    script.write(body.toUtf8());
    script.close();
    script.setPermissions(permissions);
    UninstallerProgram::setApplicationDir(m_dir->filePath("bin"));
    return path;
}

void TestUninstaller::removal_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("script"); // null: none
    QTest::addColumn<bool>("groupWritable");
    QTest::addColumn<bool>("marker");
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<QString>("reported"); // what the window says went wrong; empty: it ends at once
    const QString marks = "printf '%s|%s|%s' \"$#\" \"$0\" \"$(pwd)\" > \"MARK\"\n";
    QTest::newRow("OK runs the script") << "btnLeftMessage" << marks << false << true << 0 << "";
    QTest::newRow("failing script") << "btnLeftMessage" << marks + "exit 3\n"
                                    << false << true << 1 << "LAB_UNINSTALL_FAILED_SCRIPT";
    QTest::newRow("items it could not remove")
        << "btnLeftMessage" << marks + "echo 'removed /a'; echo 'failed /h/.config/Quorvex Orvel'; exit 1\n"
        << false << true << 1 << "LAB_UNINSTALL_FAILED_FILES\n/h/.config/Quorvex Orvel";
    QTest::newRow("missing script") << "btnLeftMessage" << QString() << false << false << 1
                                    << "LAB_UNINSTALL_FAILED_SCRIPT";
    QTest::newRow("group-writable script refused")
        << "btnLeftMessage" << marks << true << false << 1 << "LAB_UNINSTALL_FAILED_SCRIPT";
    QTest::newRow("Cancel") << "btnRightMessage" << marks << false << false << 0 << "";
    QTest::newRow("close") << "btnCloseMessage" << marks << false << false << 0 << "";
}

void TestUninstaller::removal()
{
    QFETCH(QString, button);
    QFETCH(QString, script);
    QFETCH(bool, groupWritable);
    QFETCH(bool, marker);
    QFETCH(int, exitStatus);
    QFETCH(QString, reported);
    const QString mark = m_dir->filePath("marker");
    QString path;
    if (!script.isNull()) {
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        if (groupWritable)
            permissions |= QFile::WriteGroup;
        path = writeScript(QString(script).replace("MARK", mark), permissions);
        QVERIFY(!path.isEmpty());
    } else {
        QDir(m_dir->path()).mkpath("bin");
        UninstallerProgram::setApplicationDir(m_dir->filePath("bin"));
    }
    UninstallWindow window;
    const QSize asked = window.size();
    QTest::mouseClick(window.findChild<QPushButton *>(button), Qt::LeftButton);
    QCOMPARE(QFile::exists(mark), marker);
    if (marker) {
        QFile file(mark);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The script's real path was the shell's one argument (so it has none of its own); run from "/".
        QCOMPARE(QString::fromUtf8(file.readAll()), "0|" + QFileInfo(path).canonicalFilePath() + "|/");
    }
    if (reported.isEmpty() && button != "btnLeftMessage") {
        QCOMPARE(m_exits, QList<int> { exitStatus });
        return;
    }
    if (reported.isEmpty()) {
        // Done: the window says so, and its one button ends the program.
        QCOMPARE(m_exits, QList<int>());
        QCOMPARE(window.findChild<QLabel *>("labelMainTitle")->text(), QString("LAB_UNINSTALL_DONE"));
        QVERIFY(window.findChild<QPushButton *>("btnRightMessage")->isHidden());
        QCOMPARE(window.findChild<QPushButton *>("btnLeftMessage")->text(), QString("LAB_CLOSE"));
        QTest::mouseClick(window.findChild<QPushButton *>("btnLeftMessage"), Qt::LeftButton);
        QCOMPARE(m_exits, QList<int> { exitStatus });
        return;
    }
    // A removal that did not go through stays on screen and says what is left.
    QCOMPARE(m_exits, QList<int>());
    const QString text = window.findChild<QLabel *>("labelMainTitle")->text();
    QVERIFY2(text.startsWith("LAB_UNINSTALL_FAILED\n"), qPrintable(text));
    QVERIFY2(text.endsWith(reported), qPrintable(text));
    QVERIFY(!text.contains("LAB_UNINSTALL_FAILED_KEYRING"));
    QVERIFY(window.findChild<QPushButton *>("btnRightMessage")->isHidden());
    QCOMPARE(window.findChild<QPushButton *>("btnLeftMessage")->text(), QString("LAB_CLOSE"));
    QVERIFY(window.height() >= asked.height());
    QTest::mouseClick(window.findChild<QPushButton *>("btnLeftMessage"), Qt::LeftButton);
    QCOMPARE(m_exits, QList<int> { exitStatus });
}

void TestUninstaller::slowScriptRunsOn()
{
    const QString mark = m_dir->filePath("late");
    writeScript("sleep 0.3\n: > \"" + mark + "\"\n", QFile::ReadOwner | QFile::WriteOwner);
    UninstallWindow window;
    window.setScriptWaitMs(50);
    QTest::mouseClick(window.findChild<QPushButton *>("btnLeftMessage"), Qt::LeftButton);
    // Not done in time: not reported as done.
    QCOMPARE(m_exits, QList<int>());
    QVERIFY(window.findChild<QLabel *>("labelMainTitle")->text().endsWith("LAB_UNINSTALL_FAILED_SCRIPT"));
    QVERIFY(!QFile::exists(mark));
    // Neither stopped nor killed: it finishes on its own.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(mark), 5000);
}

void TestUninstaller::secretsGoToo_data()
{
    QTest::addColumn<bool>("answers"); // the keyring answers
    QTest::newRow("the keyring answers") << true;
    QTest::newRow("the keyring does not answer") << false;
}

void TestUninstaller::secretsGoToo()
{
    QFETCH(bool, answers);
    const QString mark = m_dir->filePath("marker");
    writeScript(": > \"" + mark + "\"\n", QFile::ReadOwner | QFile::WriteOwner);
    auto keyring = std::make_shared<InMemorySecretStore>();
    const QStringList ours { "TOKEN/accessToken", "TOKEN/refreshToken", "STREAMLABS/token", "OBSWEBSOCKETS/password",
        "SPOTIFY/access token", "SPOTIFY/refresh token", "probe" };
    for (const QString &name : ours)
        QCOMPARE(SecretStoreCalls::write(*keyring, name, "secret of " + name), SecretStore::Done);
    UninstallWindow window;
    if (answers)
        window.setSecretStore(keyring);
    else
        window.setSecretStore(std::make_shared<FailingSecretStore>());
    QTest::mouseClick(window.findChild<QPushButton *>("btnLeftMessage"), Qt::LeftButton);
    QVERIFY(QFile::exists(mark)); // the files go either way
    if (answers) {
        QCOMPARE(labelText(window), QString("LAB_UNINSTALL_DONE"));
        QCOMPARE(m_exits, QList<int>());
        for (const QString &name : ours) {
            QString value;
            QCOMPARE(SecretStoreCalls::read(*keyring, name, value), SecretStore::NotFound);
        }
        return;
    }
    QCOMPARE(m_exits, QList<int>());
    QCOMPARE(window.findChild<QLabel *>("labelMainTitle")->text(),
        QString("LAB_UNINSTALL_FAILED\nLAB_UNINSTALL_FAILED_KEYRING"));
    QTest::mouseClick(window.findChild<QPushButton *>("btnCloseMessage"), Qt::LeftButton);
    QCOMPARE(m_exits, QList<int> { 1 });
}

void TestUninstaller::removalFromTheKeyring_data()
{
    QTest::addColumn<bool>("locked");
    QTest::newRow("unlocked keyring") << false;
    // Its unlock prompt has no display to show on here, so the service dismisses it.
    QTest::newRow("locked keyring, unlock prompt dismissed") << true;
}

void TestUninstaller::removalFromTheKeyring()
{
    QFETCH(bool, locked);
    // Registered a second time to run through with-private-keyring.sh: a real keyring in a
    // private D-Bus session, which may hold nothing but what this test puts there.
    if (qEnvironmentVariableIsEmpty("ORVEL_PRIVATE_KEYRING"))
        QSKIP("needs the private keyring (the tst_uninstaller_keyring test)");
    QVERIFY(keyringItems() == 0);
    // As the program runs: the keyring store it makes for itself.
    QStandardPaths::setTestModeEnabled(false);
    SettingsSecrets::setStore(nullptr);
    const auto restore = qScopeGuard([] {
        QStandardPaths::setTestModeEnabled(true);
        SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());
    });
    const std::shared_ptr<SecretStore> keyring = SettingsSecrets::store();
    for (const QString &name : SettingsSecrets::entryNames())
        QCOMPARE(SecretStoreCalls::write(*keyring, name, "secret of " + name), SecretStore::Done);
    const int ours = SettingsSecrets::entryNames().size();
    QCOMPARE(keyringItems(), ours);
    if (locked)
        QVERIFY(lockDefaultCollection());
    writeScript("exit 0\n", QFile::ReadOwner | QFile::WriteOwner);
    UninstallWindow window;
    QTest::mouseClick(window.findChild<QPushButton *>("btnLeftMessage"), Qt::LeftButton);
    // The keyring answers asynchronously (and dismisses the unlock prompt it cannot show here).
    QTRY_VERIFY_WITH_TIMEOUT(!m_exits.isEmpty() || labelText(window).startsWith("LAB_UNINSTALL_FAILED")
            || labelText(window) == "LAB_UNINSTALL_DONE",
        30000);
    if (!locked) {
        QCOMPARE(labelText(window), QString("LAB_UNINSTALL_DONE"));
        QCOMPARE(m_exits, QList<int>());
        QCOMPARE(keyringItems(), 0);
        return;
    }
    // Entries it could not reach are not reported gone.
    QCOMPARE(keyringItems(), ours);
    QCOMPARE(m_exits, QList<int>());
    QCOMPARE(window.findChild<QLabel *>("labelMainTitle")->text(),
        QString("LAB_UNINSTALL_FAILED\nLAB_UNINSTALL_FAILED_KEYRING"));
    QTest::mouseClick(window.findChild<QPushButton *>("btnLeftMessage"), Qt::LeftButton);
    QCOMPARE(m_exits, QList<int> { 1 });
}

void TestUninstaller::ourScriptRemovesOnlyItsOwnItems_data()
{
    QTest::addColumn<QString>("home"); // "<tmp>": the temporary folder
    QTest::addColumn<int>("status");
    QTest::newRow("a home") << "<tmp>" << 0;
    QTest::newRow("empty home refused") << "" << 2;
    QTest::newRow("root as home refused") << "/" << 2;
}

void TestUninstaller::ourScriptRemovesOnlyItsOwnItems()
{
    QFETCH(QString, home);
    QFETCH(int, status);
    const QString root = m_dir->path();
    const QStringList ours { ".config/autostart/com.quorvex.Quorvex-Orvel-Helper.desktop",
        ".config/Quorvex Orvel/x.plist", ".local/share/Quorvex Orvel/x", ".local/share/OrvelHub/ga.ini",
        ".cache/OrvelHub/x", ".local/state/OrvelHub/log" };
    const QStringList others { ".config/autostart/other.desktop", ".config/Quorvex Orvel Other/keep",
        ".local/share/OrvelHubX/keep", "keep.txt" };
    for (const QString &item : ours + others) {
        QVERIFY(QDir().mkpath(QFileInfo(root + "/" + item).path()));
        QFile file(root + "/" + item);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QProcess shell;
    QProcessEnvironment environment;
    environment.insert("PATH", "/usr/bin:/bin");
    environment.insert("HOME", home == "<tmp>" ? root : home);
    shell.setProcessEnvironment(environment);
    shell.start("/bin/sh", { QCoreApplication::applicationDirPath() + "/../Resources/deleteFile" });
    QVERIFY(shell.waitForFinished(10000));
    QCOMPARE(shell.exitCode(), status);
    for (const QString &item : ours)
        QCOMPARE(QFile::exists(root + "/" + item), status != 0);
    for (const QString &item : others)
        QVERIFY2(QFile::exists(root + "/" + item), qPrintable(item));
}

void TestUninstaller::runningOrvelHubQuitsFirst_data()
{
    QTest::addColumn<bool>("answers");
    // "own": a folder of the test's; else how the guard's folder in a shared base was taken
    // first (as makeGuardFolder makes it).
    QTest::addColumn<QString>("guardBase");
    QTest::addColumn<bool>("cancel"); // Cancel while OrvelHub has not taken the request
    // The home's cache folder is one this user cannot write (as makeGuardFolder makes it).
    QTest::addColumn<bool>("cacheUnwritable");
    QTest::newRow("OrvelHub quits when asked") << true << "own" << false << false;
    // Stopped, it cannot take the request: the window says it must quit, and the removal waits
    // for the user to end it.
    QTest::newRow("OrvelHub does not answer until the user quits it") << false << "own" << false << false;
    // Another user made the guard's folder in the shared base first: both still find the guard.
    QTest::newRow("the guard's folder in the base is another user's") << true << "others" << false << false;
    QTest::newRow("the guard's folder in the base is a link") << true << "link" << false << false;
    // And the home's cache cannot hold it: both find it in another folder of the user's.
    QTest::newRow("the base's is a link, the home's cache unwritable") << true << "link" << false << true;
    // Nothing is removed, and the quit asked of it is taken back: it runs on once resumed.
    QTest::newRow("Cancel before a stopped OrvelHub took the request") << false << "own" << true << false;
}

// A real OrvelHub on the emulated console, and the uninstaller in this process looking at the
// same folders and the same single-instance guard: OrvelHub has ended before anything is
// removed, so what its quit saves is removed too.
void TestUninstaller::runningOrvelHubQuitsFirst()
{
#if !defined(ORVELHUB_PATH) || !defined(ORVEL_CONSOLE_PATH)
    QSKIP("needs OrvelHub and the emulated console");
#else
    QFETCH(bool, answers);
    QFETCH(QString, guardBase);
    QFETCH(bool, cancel);
    QFETCH(bool, cacheUnwritable);
    if (guardBase == "others" && ::geteuid() != 0)
        QSKIP("only root can hand a folder to another user");
    QTemporaryDir homeDir;
    QVERIFY(homeDir.isValid());
    const QString home = homeDir.path();
    QVERIFY(QDir(home).mkpath("tmp") && QDir(home).mkpath("runtime"));
    QVERIFY(QFile::setPermissions(home + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QTemporaryDir sharedBase;
    if (guardBase != "own")
        QVERIFY(takeGuardFolderIn(sharedBase.path(), guardBase, sharedBase.filePath("elsewhere")));
    if (cacheUnwritable)
        QVERIFY(makeGuardFolder(home + "/.cache", "unwritable", QString()));
    // This process looks at the same guard as OrvelHub: the same base, and the same home.
    QHash<QByteArray, QByteArray> shared { { "XDG_CONFIG_HOME", "/config" }, { "XDG_DATA_HOME", "/data" },
        { "XDG_STATE_HOME", "/state" }, { "XDG_CACHE_HOME", "/cache" }, { "ORVEL_INSTANCE_BASE", "" }, { "HOME", "" } };
    QHash<QByteArray, QByteArray> saved;
    for (auto it = shared.begin(); it != shared.end(); ++it) {
        saved.insert(it.key(), qgetenv(it.key()));
        it.value().prepend(QFile::encodeName(home));
        if (it.key() == "ORVEL_INSTANCE_BASE" && guardBase != "own")
            it.value() = QFile::encodeName(sharedBase.path());
        qputenv(it.key(), it.value());
    }
    const auto restore = qScopeGuard([&saved] {
        for (auto it = saved.cbegin(); it != saved.cend(); ++it)
            qputenv(it.key(), it.value());
    });
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("TMPDIR", home + "/tmp");
    env.insert("XDG_RUNTIME_DIR", home + "/runtime");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home + "/no-bus");
    env.insert("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + home + "/no-bus");
    QProcess console;
    console.setProcessEnvironment(env);
    console.setProcessChannelMode(QProcess::MergedChannels);
    console.start(QStringLiteral(ORVEL_CONSOLE_PATH), { "--", QStringLiteral(ORVELHUB_PATH) });
    QVERIFY(console.waitForStarted());
    qint64 orvelHub = 0;
    const auto stop = qScopeGuard([&] {
        if (orvelHub > 0 && processRuns(orvelHub)) {
            ::kill(pid_t(orvelHub), SIGKILL);
            ::kill(pid_t(orvelHub), SIGCONT);
        }
        console.kill();
        console.waitForFinished();
    });
    const QString log = home + "/state/OrvelHub/QuorvexORVELApp.log";
    const auto started = [&log] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("[MAIN] started");
    };
    QTRY_VERIFY_WITH_TIMEOUT(started() || console.state() == QProcess::NotRunning, scaledMs(90000));
    if (console.state() == QProcess::NotRunning && console.exitCode() == 2)
        QSKIP("umockdev cannot run here");
    QVERIFY2(started(), console.readAll().constData());
    {
        SingleInstanceGuard look(QString::fromLatin1(SingleInstanceGuard::kOrvelHubKey));
        QVERIFY(look.otherInstanceRunning());
        orvelHub = look.ownerPid();
    }
    QVERIFY(orvelHub > 0 && processRuns(orvelHub));
    const QString settings = home + "/config/Quorvex Orvel";
    QVERIFY(QFileInfo(settings).isDir());
    if (!answers)
        QCOMPARE(::kill(pid_t(orvelHub), SIGSTOP), 0);

    // The removal script as installed, beside this test's program folder.
    QFile installed(QCoreApplication::applicationDirPath() + "/../Resources/deleteFile");
    QVERIFY(installed.open(QIODevice::ReadOnly));
    QVERIFY(!writeScript(QString::fromUtf8(installed.readAll()), QFile::ReadOwner | QFile::WriteOwner).isEmpty());
    UninstallWindow window;
    if (!answers && !cancel)
        window.setQuitWaitMs(0);
    window.show();
    auto *ok = window.findChild<QPushButton *>("btnLeftMessage");
    QTest::mouseClick(ok, Qt::LeftButton);
    if (cancel) {
        // Asked (a process stopped in its own brief look at the request byte cannot be, and
        // the window says to quit it by hand: nothing waits to be taken back then).
        QVERIFY2(labelText(window) == "LAB_UNINSTALL_WAITING" || labelText(window) == "LAB_UNINSTALL_QUIT_ORVELHUB",
            qPrintable(labelText(window)));
        QTest::mouseClick(window.findChild<QPushButton *>("btnRightMessage"), Qt::LeftButton);
        QCOMPARE(m_exits, QList<int> { 0 });
        QCOMPARE(::kill(pid_t(orvelHub), SIGCONT), 0);
        // A second start's "show" reaches it once it looks at its requests again (a quit still
        // asked would keep it from being written, and end the run instead).
        {
            SingleInstanceGuard second(QString::fromLatin1(SingleInstanceGuard::kOrvelHubKey));
            QVERIFY(second.otherInstanceRunning());
            QVERIFY(second.notifyOwner());
        }
        const auto showing = [&log] {
            QFile file(log);
            return file.open(QIODevice::ReadOnly) && file.readAll().contains("another copy was started: showing");
        };
        QTRY_VERIFY_WITH_TIMEOUT(showing() || !processRuns(orvelHub), scaledMs(60000));
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray told = file.readAll();
        QVERIFY2(processRuns(orvelHub) && !told.contains("the uninstaller asked to quit"), told.constData());
        QVERIFY(QFileInfo(settings).isDir());
        return;
    }
    const auto ended = [&] {
        return !m_exits.isEmpty() || labelText(window) == "LAB_UNINSTALL_DONE"
            || labelText(window).startsWith("LAB_UNINSTALL_FAILED");
    };
    if (!answers) {
        QTRY_VERIFY_WITH_TIMEOUT(ended() || labelText(window) == "LAB_UNINSTALL_QUIT_ORVELHUB", scaledMs(30000));
        QCOMPARE(labelText(window), QString("LAB_UNINSTALL_QUIT_ORVELHUB"));
        QVERIFY(!ok->isEnabled());
        QVERIFY2(QFileInfo(settings).isDir(), "removed while OrvelHub runs");
        // The user ends it.
        ::kill(pid_t(orvelHub), SIGTERM);
        ::kill(pid_t(orvelHub), SIGCONT);
    }
    QTRY_VERIFY_WITH_TIMEOUT(ended(), scaledMs(90000));
    QVERIFY2(!processRuns(orvelHub), "the removal ran while OrvelHub still runs");
    QCOMPARE(m_exits, QList<int>());
    QCOMPARE(labelText(window), QString("LAB_UNINSTALL_DONE"));
    QVERIFY(window.findChild<QPushButton *>("btnRightMessage")->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(console.state() == QProcess::NotRunning, scaledMs(60000));
    // Nothing came back after OrvelHub's end (the libraries' own caches, made on a machine whose font
    // cache was not built, are theirs, not OrvelHub's).
    for (const char *folder : { "/config", "/data", "/state", "/cache" }) {
        QStringList left = filesBelow(home + folder);
        for (const char *theirs : { "/fontconfig", "/mesa_shader_cache" }) {
            const QString below = home + folder + theirs;
            left.erase(std::remove_if(left.begin(), left.end(),
                           [&below](const QString &path) { return path == below || path.startsWith(below + '/'); }),
                left.end());
        }
        QVERIFY2(left.isEmpty(), qPrintable(left.join('\n')));
    }
    QCOMPARE(ok->text(), QString("LAB_CLOSE"));
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(m_exits, QList<int> { 0 });
#endif
}

void TestUninstaller::withoutAGuardRemovesOnlyOnTheUsersWord_data()
{
    QTest::addColumn<QString>("button"); // the second click, after the window said it
    QTest::addColumn<bool>("removed");
    QTest::newRow("OK again: the user's word that OrvelHub does not run") << "btnLeftMessage" << true;
    QTest::newRow("Cancel") << "btnRightMessage" << false;
}

// No private folder for the guard (the base's taken, the home's cache a file): a running
// OrvelHub could not be seen, so nothing is removed before the user says so.
void TestUninstaller::withoutAGuardRemovesOnlyOnTheUsersWord()
{
    QFETCH(QString, button);
    QFETCH(bool, removed);
    const QString mark = m_dir->filePath("marker");
    QVERIFY(!writeScript(": > \"" + mark + "\"\n", QFile::ReadOwner | QFile::WriteOwner).isEmpty());
    QTemporaryDir shared;
    QTemporaryDir home;
    QVERIFY(leaveNoGuardFolder(shared.path(), home.path()));
    const QByteArray savedBase = qgetenv("ORVEL_INSTANCE_BASE");
    const QByteArray savedHome = qgetenv("HOME");
    const auto restore = qScopeGuard([&] {
        qputenv("ORVEL_INSTANCE_BASE", savedBase);
        qputenv("HOME", savedHome);
    });
    qputenv("ORVEL_INSTANCE_BASE", QFile::encodeName(shared.path()));
    qputenv("HOME", QFile::encodeName(home.path()));
    UninstallWindow window;
    const QSize asked = window.size();
    auto *ok = window.findChild<QPushButton *>("btnLeftMessage");
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY2(!QFile::exists(mark), "removed without a guard and without the user's word");
    QCOMPARE(labelText(window), QString("LAB_UNINSTALL_NO_GUARD"));
    QVERIFY(ok->isEnabled());
    QVERIFY(!window.findChild<QPushButton *>("btnRightMessage")->isHidden());
    QVERIFY(window.height() >= asked.height());
    QTest::mouseClick(window.findChild<QPushButton *>(button), Qt::LeftButton);
    QCOMPARE(QFile::exists(mark), removed);
    if (!removed) {
        QCOMPARE(m_exits, QList<int> { 0 });
        return;
    }
    QCOMPARE(labelText(window), QString("LAB_UNINSTALL_DONE"));
    QCOMPARE(m_exits, QList<int>());
}

void TestUninstaller::buttonTilesFollowTheText()
{
    QWidget parent;
    auto *button = new ByPushButton(&parent);
    button->setText("OK");
    button->setMinimumWidth(0);
    button->grab();
    const int textWidth = int(QFontMetricsF(button->font()).horizontalAdvance("OK"));
    const int tiles = int(std::ceil((textWidth + 10) / 2.0));
    QCOMPARE(button->tileCount(), tiles);
    QCOMPARE(button->minimumWidth(), 10 + 2 * tiles);
    QCOMPARE(button->maximumHeight(), 22);

    // A form minimum of 80 px is kept and filled while the text fits.
    button->setMinimumWidth(80);
    button->grab();
    QCOMPARE(button->minimumWidth(), 80);
    QCOMPARE(button->tileCount(), 35);

    // A longer text grows the minimum; a shorter one leaves it.
    button->setText("A much longer label than before");
    button->grab();
    const int grown = button->minimumWidth();
    QVERIFY(grown > 80);
    button->setText("OK");
    button->grab();
    QCOMPARE(button->minimumWidth(), grown);
}

void TestUninstaller::disabledLookWinsOverPressed()
{
    QWidget parent;
    auto *button = new ByPushButton(&parent);
    button->setText("OK");
    button->resize(80, 22);
    parent.show();
    QTest::mousePress(button, Qt::LeftButton);
    const QImage pressed = button->grab().toImage();
    button->setEnabled(false);
    const QImage disabled = button->grab().toImage();

    const QImage pressedMiddle(":/IMAGE/component_btn_m_c.png");
    const QImage disabledMiddle(":/IMAGE/component_btn_m_d.png");
    QVERIFY(!disabledMiddle.isNull());
    // Away from the text: the middle tile's colour at its mid height.
    QCOMPARE(pressed.pixelColor(7, 11), pressedMiddle.pixelColor(0, 11));
    QCOMPARE(disabled.pixelColor(7, 11), disabledMiddle.pixelColor(0, 11));
    auto hasColour = [](const QImage &image, const QColor &colour) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == colour)
                    return true;
        return false;
    };
    QVERIFY(hasColour(disabled, QColor(180, 180, 180))); // grey text
    QVERIFY(!hasColour(disabled, QColor(255, 255, 255)));
    QVERIFY(hasColour(pressed, QColor(255, 255, 255)));
}

void TestUninstaller::releaseOutsideStillClicks()
{
    QWidget parent;
    parent.resize(300, 100);
    auto *button = new ByPushButton(&parent);
    button->setText("OK");
    button->setGeometry(10, 10, 80, 22);
    parent.show();
    QSignalSpy clicked(button, &QPushButton::clicked);
    QTest::mousePress(button, Qt::LeftButton);
    QTest::mouseMove(&parent, QPoint(250, 80));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(240, 70));
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.first().value(0).toBool(), true);
}

void TestUninstaller::windowsLook()
{
    // Saved for a person to look at when asked to (ORVEL_SCREENSHOTS=<folder>).
    QTranslator english;
    QVERIFY(english.load(UninstallerProgram::catalogPath(QCoreApplication::applicationDirPath(), "en_US")));
    QCoreApplication::installTranslator(&english);
    // The privacy link follows OrvelHub's configured web host.
    SettingsPathProvider::setCurrent(SettingsPathProvider(m_dir->filePath("config"), m_dir->filePath("data")));
    CommonSettingController::getInstance()->setWebSiteUrl("https://www.example.com/");
    GaWindow consent;
    QCOMPARE(GaWindow::privacyPage(), QUrl("https://www.example.com/app_privacy/privacy_policy.html"));
    QVERIFY(consent.findChild<QLabel *>("labelGaLink")
                ->text()
                .contains("href=\"https://www.example.com/app_privacy/privacy_policy.html\""));
    UninstallWindow removal;
    // It opens centred on the screen, whatever a window manager leaves to it.
    removal.show();
    const QPoint off
        = removal.frameGeometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center();
    QVERIFY2(off.manhattanLength() <= 2, qPrintable(QStringLiteral("%1 px off").arg(off.manhattanLength())));
    QCOMPARE(consent.size(), QSize(399, 210));
    const QImage consentShot = consent.grab().toImage();
    const QImage removalShot = removal.grab().toImage();
    QCOMPARE(consentShot.pixelColor(200, 100), QColor(50, 50, 50));
    QCOMPARE(consentShot.pixelColor(200, 10), QColor(29, 29, 29));
    const QString folder = qEnvironmentVariable("ORVEL_SCREENSHOTS");
    if (!folder.isEmpty()) {
        consentShot.save(folder + "/uninstaller-consent.png");
        removalShot.save(folder + "/uninstaller-remove.png");
    }
    QCoreApplication::removeTranslator(&english);
}

QTEST_MAIN(TestUninstaller)
#include "tst_uninstaller.moc"
