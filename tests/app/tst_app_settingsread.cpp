// A start of the application whose settings folder (or a file in it, or a data folder) is
// there but cannot be read or written, as after a start with sudo: the user is told in a
// notice and the log which folder or file it is, the run does not take itself for a first
// start (no first-run guide) when it is the settings, and nothing there is written over or
// "repaired". Root reads any mode, so the fixtures are kinds of entry that no user can
// use as a folder or file (a file in a folder's place, a link loop, a folder in a file's
// place, a link to nothing); the mode-000 folder runs only for another user than root.
// Each start is this program again, started with ORVEL_SETTINGSREAD_HOME and
// ORVEL_SETTINGSREAD_CASE, as the store and the window are made once a process.
#include "../TestTime.h"
#include "../core/LogCapture.h"
#include "../device/DeviceBench.h"
#include "NewRun.h"
#include "NoticeWindows.h"
#include "app/EventCode.h"
#include "app/MainController.h"
#include "app/UiController.h"
#include "settings/InMemorySecretStore.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"
#include "ui/DialogTutorial.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const kHomeVariable = "ORVEL_SETTINGSREAD_HOME";
const char *const kCaseVariable = "ORVEL_SETTINGSREAD_CASE";

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct Fixture {
    const char *name;
    // Makes the entry in the home folder; false when it could not.
    std::function<bool(const QString &home)> make;
    // The entry that cannot be used, below the home folder: named to the user, kept as it is.
    const char *unusable;
    // Whether the first-run guide is right: the settings folder itself is fine.
    bool guide;
    bool needsAnotherUserThanRoot;
};

const QList<Fixture> &fixtures()
{
    static const QList<Fixture> table {
        { "a file in the settings folder's place",
            [](const QString &home) { return writeFile(home + "/settings", "the user's own bytes\n"); }, "settings",
            false, false },
        { "the settings folder a link to itself",
            [](const QString &home) { return QFile::link(home + "/settings", home + "/settings"); }, "settings", false,
            false },
        { "a folder in the profile file's place",
            [](const QString &home) {
                return QDir().mkpath(home + "/settings/KdHotkeyProfiles.plist")
                    && writeFile(home + "/settings/KdHotkeyProfiles.plist/kept", "kept\n");
            },
            "settings/KdHotkeyProfiles.plist", false, false },
        { "the data folder a link to nothing",
            [](const QString &home) { return QFile::link(home + "/elsewhere", home + "/data"); }, "data", true, false },
        { "a settings folder of mode 000",
            [](const QString &home) {
                return QDir().mkpath(home + "/settings")
                    && writeFile(home + "/settings/CommonSetting.plist", "the user's own settings\n")
                    && ::chmod(QFile::encodeName(home + "/settings").constData(), 0) == 0;
            },
            "settings", false, true },
    };
    return table;
}

// What lies at the path and below it, as far as this user may look: kind, mode, link target
// and a digest of each file's bytes.
QStringList snapshot(const QString &path)
{
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return { path + " missing" };
    QString line = QStringLiteral("%1 mode %2").arg(path).arg(info.st_mode, 0, 8);
    if (S_ISLNK(info.st_mode))
        return { line + " -> " + QFile::symLinkTarget(path) };
    QStringList lines;
    if (S_ISREG(info.st_mode)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            line += " " + QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
        lines << line;
    } else {
        lines << line;
        for (const QString &entry :
            QDir(path).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
            lines << snapshot(path + "/" + entry);
    }
    return lines;
}

int guides()
{
    int count = 0;
    for (QWidget *window : QApplication::topLevelWidgets())
        count += qobject_cast<DialogTutorial *>(window) && window->isVisible() ? 1 : 0;
    return count;
}

// The text of the shown notice that names the path, or an empty text.
QString noticeNaming(const QString &path)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!qobject_cast<QDialog *>(window) || !window->isVisible())
            continue;
        QStringList texts;
        for (const QLabel *label : window->findChildren<QLabel *>())
            texts << label->text();
        const QString text = texts.join(QLatin1Char('\n'));
        if (text.contains(QDir::toNativeSeparators(path)))
            return text;
    }
    return QString();
}

// One start of the application on the fixture.
class OneStart : public QObject {
    Q_OBJECT
public:
    explicit OneStart(MainController *app)
        : m_app(app)
    {
    }

private slots:
    void toldAndKept();

private:
    MainController *m_app;
};

void OneStart::toldAndKept()
{
    const QString home = qEnvironmentVariable(kHomeVariable);
    const Fixture &fixture = fixtures().at(qEnvironmentVariableIntValue(kCaseVariable));
    const QString unusable = home + "/" + fixture.unusable;
    QVERIFY(fixture.make(home));
    const QStringList before = snapshot(unusable);
    QStandardPaths::setTestModeEnabled(true);
    SettingsPathProvider::setCurrent(SettingsPathProvider(home + "/settings", home + "/data"));
    SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());
    LogCapture log(LogCapture::Everything);

    // The start-up codes as the application runs them, the console there, then the sign-in
    // gate, which lets a user of no cloud service in (and a new one meets the guide).
    for (const int code : { EVENT_INIT_COMMON_SETTING_PROFILE, EVENT_INIT_LANGUAGE, EVENT_INIT_MAIN_UI,
             EVENT_INIT_REMOTE_COMMAND_AND_PROFILE, EVENT_INIT_PLUGIN_CATEGORY, EVENT_INIT_WIDGETS_PROFILES,
             EVENT_INIT_MIXER_PROFILES })
        m_app->eventReceived(m_app, code, QVariant(0));
    DeviceBench bench;
    QCOMPARE(bench.initResult, 0);
    m_app->attachOpenedConsole(bench.core.take(), QStringLiteral("emulated"));
    QVERIFY(m_app->isDeviceOpened());
    m_app->eventReceived(m_app, EVENT_CHECK_ACCOUNT_LOGIN, QVariant(0));
    QCOMPARE(m_app->uiController()->currentPageId(), int(UiController::PAGE_MIXER));

    // A settings folder that is there is no new user's: no guide. The notice follows a guide.
    QCOMPARE(guides(), fixture.guide ? 1 : 0);
    if (fixture.guide)
        QVERIFY(closeDialogsInFront({ QStringLiteral("DialogTutorial") }));
    QTRY_VERIFY_WITH_TIMEOUT(!noticeNaming(unusable).isEmpty(), scaledMs(5000));
    QVERIFY2(!noticeNaming(unusable).contains(QLatin1String("LAB_")), qPrintable(noticeNaming(unusable)));
    const QStringList lines = log.lines(QtInfoMsg);
    QVERIFY2(
        std::any_of(lines.cbegin(), lines.cend(), [&unusable](const QString &line) { return line.contains(unusable); }),
        qPrintable(lines.join('\n')));

    m_app->closeDevice();
    // Nothing was written over, moved, or given other rights.
    QCOMPARE(snapshot(unusable), before);
}

} // namespace

class TestSettingsRead : public QObject {
    Q_OBJECT
private slots:
    void unusableStoreIsToldAndKept_data();
    void unusableStoreIsToldAndKept();
};

void TestSettingsRead::unusableStoreIsToldAndKept_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < fixtures().size(); ++i)
        QTest::newRow(fixtures().at(i).name) << i;
}

void TestSettingsRead::unusableStoreIsToldAndKept()
{
    QFETCH(int, index);
    if (fixtures().at(index).needsAnotherUserThanRoot && ::geteuid() == 0)
        QSKIP("root reads a folder of any mode");
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kHomeVariable, home.path());
    env.insert(kCaseVariable, QString::number(index));
    const QByteArray failure = failureOfNewRun(env, scaledMs(60000));
    // A mode-000 folder would stop the temporary folder's removal.
    ::chmod(QFile::encodeName(home.filePath("settings")).constData(), 0700);
    QVERIFY2(failure.isEmpty(), failure.constData());
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString key = QStringLiteral("tst_app_settingsread-%1").arg(QCoreApplication::applicationPid());
    if (qEnvironmentVariableIsSet(kHomeVariable)) {
        MainController app(argc, argv, key);
        OneStart start(&app);
        // The start takes no arguments: the first run's may name its own functions.
        char *own[] = { argv[0] };
        return QTest::qExec(&start, 1, own);
    }
    QCoreApplication app(argc, argv);
    TestSettingsRead test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_settingsread.moc"
