// A start of the application whose settings folder (or a file in it, or a data folder) is
// there but cannot be read or written, as after a start with sudo: the user is told in a
// notice and the log which folder or file it is and what this run does about it, the run
// does not take itself for a first start (no first-run guide) when it is the settings, and
// nothing there is written over or "repaired". Settings that cannot be read give the run a
// new user's settings (the console gets them); settings that can be read are used.
// Root reads and writes any mode, so the rows that need the rights to stop their user run
// the start as an unprivileged user when the test runs as root.
// Each start is this program again, started with ORVEL_SETTINGSREAD_HOME and
// ORVEL_SETTINGSREAD_CASE, as the store and the window are made once a process.
#include "../FifoWatch.h"
#include "../TestTime.h"
#include "../core/LogCapture.h"
#include "../device/DeviceBench.h"
#include "NewRun.h"
#include "NoticeWindows.h"
#include "app/EventCode.h"
#include "app/MainController.h"
#include "app/UiController.h"
#include "device/DeviceEventCode.h"
#include "settings/CommonSettingController.h"
#include "settings/InMemorySecretStore.h"
#include "settings/PlistSettingsFormat.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsFileNotifier.h"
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

#include <cstdio>

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const kHomeVariable = "ORVEL_SETTINGSREAD_HOME";
const char *const kCaseVariable = "ORVEL_SETTINGSREAD_CASE";
const char *const kDropVariable = "ORVEL_SETTINGSREAD_UNPRIVILEGED";
const char *const kDamagedVariable = "ORVEL_SETTINGSREAD_DAMAGED";
// "<store file>|fifo" or "<store file>|huge": what stands in that file's place at the start.
const char *const kSpecialVariable = "ORVEL_SETTINGSREAD_SPECIAL";
// What a start with a huge file may take for its data: far less than the file.
constexpr rlim_t kDataLimit = rlim_t(1) << 30;
constexpr qint64 kHugeBytes = qint64(3) << 29;

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The user a row that needs the rights to stop its user runs as, when the test runs as root.
constexpr uid_t kUnprivileged = 65534;
// What a past run stored, apart from a new user's settings.
constexpr int kStoredBrightness = 73;
constexpr int kStoredGridAlpha = 20;

// Settings a past run left in the folder, written by the store itself: a new user's, with
// the screen changed and the first-run guide seen.
bool storeSettings(const QString &folder)
{
    SettingsPathProvider::setCurrent(SettingsPathProvider(folder));
    CommonSettingController *settings = CommonSettingController::getInstance();
    settings->createCommonSettingsFile();
    settings->setScreenBrightness(kStoredBrightness);
    settings->setScreenGridAlpha(kStoredGridAlpha);
    settings->setFirstRun(false);
    return settings->getScreenBrightness() == kStoredBrightness;
}

bool chmodTo(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

struct Fixture {
    const char *name;
    // Makes the entry in the home folder; false when it could not.
    std::function<bool(const QString &home)> make;
    // The entry that cannot be used, below the home folder: named to the user, kept as it is.
    const char *unusable;
    // Whether the first-run guide is right: the settings folder itself is fine.
    bool guide;
    // Whether the row needs a user whom file modes stop.
    bool unprivileged;
    // Whether the run uses the settings stored there, else a new user's.
    bool storedSettings;
    // What the notice says of the case ("%home" the home folder), and what it must not say.
    const char *says;
    const char *saysNot;
    // The notice's title, what the log line naming the entry says of it, and why, as the
    // line goes on after the colon ("%home" the home folder).
    const char *title;
    const char *logSays;
    const char *logWhy;
    // The settings folder, below the home folder.
    const char *settingsFolder = "settings";
    // Whether the settings folder is a file system of the start's own (mounted before it
    // starts, in a mount namespace of its own), which make() fills then makes read-only.
    bool ownFileSystem = false;
};

// Why the start may not mount a file system of its own here; it skips the row then.
const char *const kNoMount = "no file system of its own may be mounted here";

// Before anything starts a thread, so that all of the run's threads see it: a mount namespace
// of the run's own (gone with it) and a small empty file system at the path.
bool mountOwnFileSystem(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    return QDir().mkpath(path) && ::unshare(CLONE_NEWNS) == 0
        && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
        && ::mount("tmpfs", name.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0700") == 0;
}

bool makeReadOnly(const QString &path)
{
    return ::mount(nullptr, QFile::encodeName(path).constData(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
               nullptr)
        == 0;
}

const QList<Fixture> &fixtures()
{
    static const QList<Fixture> table {
        { "a file in the settings folder's place",
            [](const QString &home) { return writeFile(home + "/settings", "the user's own bytes\n"); }, "settings",
            false, false, false, "a new user starts with", "cannot save to:", "Something in the settings' way",
            "has something else in its place:", "it is not a folder" },
        { "the settings folder a link to itself",
            [](const QString &home) { return QFile::link(home + "/settings", home + "/settings"); }, "settings", false,
            false, false, "leaves it as it is", "cannot read:", "Something in the settings' way",
            "has something else in its place:", "it is a link that leads nowhere (Too many levels of symbolic links)" },
        { "a folder in the profile file's place",
            [](const QString &home) {
                return QDir().mkpath(home + "/settings/KdHotkeyProfiles.plist")
                    && writeFile(home + "/settings/KdHotkeyProfiles.plist/kept", "kept\n");
            },
            "settings/KdHotkeyProfiles.plist", false, false, false, "leaves it as it is", "cannot read:",
            "Something in the settings' way", "has something else in its place:", "it is not a regular file" },
        { "the data folder a link to nothing",
            [](const QString &home) { return QFile::link(home + "/elsewhere", home + "/data"); }, "data", true, false,
            false, "saved as usual", "a new user", "Data folder not usable",
            "has something else in its place:", "it is a link that leads nowhere (No such file or directory)" },
        { "a data folder of mode 000 beside stored settings",
            [](const QString &home) {
                return storeSettings(home + "/settings") && QDir().mkpath(home + "/data") && chmodTo(home + "/data", 0);
            },
            "data", false, true, true, "usage-statistics choice", "a new user", "Data folder not usable",
            "cannot be read:", "Permission denied" },
        { "a settings folder of mode 000",
            [](const QString &home) { return storeSettings(home + "/settings") && chmodTo(home + "/settings", 0); },
            "settings", false, true, false, "a new user starts with", "cannot save to:", "Settings not readable",
            "cannot be read:", "Permission denied" },
        { "a settings folder of mode 500",
            [](const QString &home) { return storeSettings(home + "/settings") && chmodTo(home + "/settings", 0500); },
            // Passwords and tokens are not among what waits: they go to the keyring as in any run.
            "settings", false, true, true,
            "Passwords and tokens you set go to the keyring at once, as in any run; every other change is kept in "
            "memory and written as soon as the folder can be written",
            "a new user",
            "Settings not saved", "can be read but not written:", "Permission denied" },
        // Entered but not listed: what else it holds is hidden, so it counts as unreadable.
        { "a settings folder of mode 300",
            [](const QString &home) { return storeSettings(home + "/settings") && chmodTo(home + "/settings", 0300); },
            "settings", false, true, false, "a new user starts with", "written as soon as", "Settings not readable",
            "cannot be read:", "Permission denied" },
        // The folder can be written: the notice names the file that cannot.
        { "a read-only settings file",
            [](const QString &home) {
                return storeSettings(home + "/settings") && chmodTo(home + "/settings/CommonSetting.plist", 0400);
            },
            "settings/CommonSetting.plist", false, true, true,
            "Passwords and tokens you set go to the keyring at once, as in any run; every other change is kept in "
            "memory and written as soon as CommonSetting.plist can be written",
            "folder", "Settings not saved", "can be read but not written:", "Permission denied" },
        { "a missing settings folder in a folder of mode 500", [](const QString &home) { return chmodTo(home, 0500); },
            "settings", false, true, false, "a new user starts with",
            "cannot save to:", "Settings folder cannot be made", "is missing and cannot be made:",
            "the folder above it, %home, can be read but not written (Permission denied)" },
        { "a settings folder in a folder of mode 000",
            [](const QString &home) {
                return QDir().mkpath(home + "/closed") && storeSettings(home + "/closed/settings")
                    && chmodTo(home + "/closed", 0);
            },
            "closed/settings", false, true, false, "%home/closed", "create it yourself", "Settings folder out of reach",
            "cannot be reached:", "the folder above it, %home/closed, cannot be entered (Permission denied)",
            "closed/settings" },
        { "a settings folder on a read-only file system",
            [](const QString &home) { return storeSettings(home + "/settings") && makeReadOnly(home + "/settings"); },
            "settings", false, false, true, "read-only", "sudo", "Settings not saved",
            "can be read but not written:", "Read-only file system", "settings", true },
    };
    return table;
}

// The settings a run uses, as the store gives them.
QStringList usedSettings()
{
    CommonSettingController *s = CommonSettingController::getInstance();
    QStringList values { QString::number(s->getScreenBrightness()), QString::number(s->getScreenGridAlpha()),
        QString::number(s->getScreenGridAutoHide()), s->getScreenBgSetting(), QString::number(s->getPowerSaving()),
        QString::number(s->getStreamFirst()), s->getAudioSampleRate(), QString::number(s->getLineoutSource()),
        QString::number(s->getMicSource()), QString::number(s->getMicType()) };
    for (const auto id : { CommonSettingController::LED_ID_BUTTON, CommonSettingController::LED_ID_KNOB,
             CommonSettingController::LED_ID_AURA, CommonSettingController::LED_ID_RECORD,
             CommonSettingController::LED_ID_STREAM })
        values << s->getLedSetting(id);
    KdEffect::Equalizer band;
    s->getEQ(0, 0, band);
    KdEffect::DynamicRangeCompression first, second;
    int gain = 0;
    s->getDRC(first, second, gain);
    values << QString::number(band.frequency) << QString::number(first.threshold) << QString::number(gain);
    return values;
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
    QStandardPaths::setTestModeEnabled(true);
    SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());
    // A new user's settings, as a first start writes them.
    SettingsPathProvider::setCurrent(SettingsPathProvider(home + "/new-user"));
    CommonSettingController::getInstance()->createCommonSettingsFile();
    QStringList expected = usedSettings();
    QCOMPARE(expected.first(), QString::number(50));
    if (fixture.storedSettings) {
        expected[0] = QString::number(kStoredBrightness);
        expected[1] = QString::number(kStoredGridAlpha);
    }
    QVERIFY(fixture.make(home));
    const QStringList before = snapshot(unusable);
    SettingsPathProvider::setCurrent(SettingsPathProvider(home + "/" + fixture.settingsFolder, home + "/data"));
    LogCapture log(LogCapture::Everything);

    // The start-up codes as the application runs them, the console there, then the sign-in
    // gate, which lets a user of no cloud service in (and a new one meets the guide).
    for (const int code : { EVENT_INIT_COMMON_SETTING_PROFILE, EVENT_INIT_LANGUAGE, EVENT_INIT_MAIN_UI,
             EVENT_INIT_REMOTE_COMMAND_AND_PROFILE, EVENT_INIT_PLUGIN_CATEGORY, EVENT_INIT_WIDGETS_PROFILES,
             EVENT_INIT_MIXER_PROFILES })
        m_app->eventReceived(m_app, code, QVariant(0));
    DeviceBench bench;
    QCOMPARE(bench.initResult, 0);
    // A console that needs no upgrade, so the settings are pushed to it.
    bench.console.settings().setVersionBytes(QByteArray::fromHex("0100020501000102010000070104090e00a5"));
    const int consoleBrightness = bench.console.settings().backLight();
    QVERIFY(consoleBrightness != expected.first().toInt());
    m_app->setSettingsPushWaitMs(0);
    m_app->attachOpenedConsole(bench.core.take(), QStringLiteral("emulated"));
    QVERIFY(m_app->isDeviceOpened());
    m_app->eventReceived(m_app, DEVICE_EVENT_DEVICE_CONNECTED, QVariant(0));
    m_app->eventReceived(m_app, EVENT_CHECK_ACCOUNT_LOGIN, QVariant(0));
    QCOMPARE(m_app->uiController()->currentPageId(), int(UiController::PAGE_MIXER));

    // The run uses the settings it says, and so does the console.
    QCOMPARE(usedSettings(), expected);
    QTRY_COMPARE_WITH_TIMEOUT(int(bench.console.settings().backLight()), expected.first().toInt(), scaledMs(5000));

    // A settings folder that is there is no new user's: no guide. The notice follows a guide.
    QCOMPARE(guides(), fixture.guide ? 1 : 0);
    if (fixture.guide)
        QVERIFY(closeDialogsInFront({ QStringLiteral("DialogTutorial") }));
    const QStringList naming { QDir::toNativeSeparators(unusable) };
    QTRY_VERIFY_WITH_TIMEOUT(!noticeSaying(naming).isEmpty(), scaledMs(5000));
    const QString notice = noticeSaying(naming).join(QLatin1Char('\n'));
    QCOMPARE(noticeSaying(naming).first(), QString::fromUtf8(fixture.title));
    QVERIFY2(!notice.contains(QLatin1String("LAB_")), qPrintable(notice));
    QVERIFY2(notice.contains(QString::fromUtf8(fixture.says).replace("%home", home)), qPrintable(notice));
    QVERIFY2(!notice.contains(QLatin1String(fixture.saysNot)), qPrintable(notice));
    // The log line reads as one sentence: the entry, what is wrong with it and why, then
    // (for the settings) what the run does about it: stored settings it could read are written
    // once the folder can be, as the notice says.
    const QString told
        = unusable + " " + fixture.logSays + " " + QString::fromUtf8(fixture.logWhy).replace("%home", home);
    const QString does
        = fixture.storedSettings ? " - written there once it can be" : " - nothing is written there this run";
    const QStringList lines = log.lines(QtInfoMsg);
    QVERIFY2(std::any_of(lines.cbegin(), lines.cend(),
                 [&](const QString &line) {
                     const int at = line.indexOf(told);
                     const QString rest = at < 0 ? QString() : line.mid(at + told.size());
                     return at >= 0 && (rest.isEmpty() || rest == does);
                 }),
        qPrintable(told + "\nnot in:\n" + lines.join('\n')));

    m_app->closeDevice();
    // Nothing was written over, moved, or given other rights.
    QCOMPARE(snapshot(unusable), before);
}

// A start whose settings file is damaged, then the same file damaged while it runs, then emptied,
// then a write of it that fails (a full disk): each is told in a notice of its own.
class DamagedStart : public QObject {
    Q_OBJECT
public:
    explicit DamagedStart(MainController *app)
        : m_app(app)
    {
    }

private slots:
    void damageAndFailedWritesAreTold();

private:
    MainController *m_app;
};

// How the row damages the file (kDamagedVariable): cut in half, or whole but with a value in
// QSettings' "@Variant(" escape that must not be decoded (a list counting 2^31 items, maps
// nested 100,000 deep), which used to end every start with std::bad_alloc or a stack overflow.
QByteArray craftedValue(const QByteArray &how)
{
    const auto bigEndian32 = [](quint32 value) {
        QByteArray bytes;
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.append(char((value >> shift) & 0xff));
        return bytes;
    };
    if (how == "huge count")
        return "@Variant(" + bigEndian32(9) + bigEndian32(0x7fffffff) + ")";
    const QByteArray level = bigEndian32(8) + bigEndian32(1) + bigEndian32(2) + QByteArray("\0k", 2);
    return "@Variant(" + level.repeated(100000) + bigEndian32(2) + bigEndian32(7) + ")";
}

bool damage(const QString &path)
{
    QFile file(path);
    QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.close();
    const QByteArray how = qgetenv(kDamagedVariable);
    if (how == "halved") {
        bytes.chop(bytes.size() / 2);
    } else {
        const int end = bytes.lastIndexOf("</dict>");
        if (end < 0)
            return false;
        // Stored as the writer stores an escape holding NUL: data, the UTF-8 of its Latin-1 text.
        const QByteArray crafted = craftedValue(how);
        const QByteArray data = QString::fromLatin1(crafted.constData(), crafted.size()).toUtf8();
        bytes.insert(end, "<key>SCREEN.crafted</key><data>" + data.toBase64() + "</data>");
    }
    return !bytes.isEmpty() && writeFile(path, bytes);
}

// The settings file's keys as they are on disk, read without QSettings.
QStringList keysOnDisk(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QSettings::SettingsMap map;
    PlistSettingsFormat::read(file, map);
    return map.keys();
}

void DamagedStart::damageAndFailedWritesAreTold()
{
    const QString home = qEnvironmentVariable(kHomeVariable);
    QStandardPaths::setTestModeEnabled(true);
    SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());
    QVERIFY(storeSettings(home + "/settings"));
    SettingsPathProvider::setCurrent(SettingsPathProvider(home + "/settings", home + "/data"));
    const QString file = home + "/settings/CommonSetting.plist";
    const int keys = keysOnDisk(file).size();
    QVERIFY(keys > 70);
    QVERIFY(damage(file));
    const auto asides = [&home] {
        return QDir(home + "/settings")
            .entryList({ QStringLiteral("CommonSetting.plist.damaged-*") }, QDir::Files, QDir::Name);
    };

    // The configuration file, damaged the same way, is met by the log's read of its filter,
    // before the application's controller listens: it is told all the same, first.
    CommonSettingController *store = CommonSettingController::getInstance();
    store->setVersion(QStringLiteral("v1.0.0.31"));
    const QString configuration = home + "/settings/ORVEL_Configuration.plist";
    QVERIFY(damage(configuration));
    QString levels;
    store->getLogLevels(levels);
    const QStringList configurationAsides
        = QDir(home + "/settings").entryList({ QStringLiteral("ORVEL_Configuration.plist.damaged-*") });
    QCOMPARE(configurationAsides.size(), 1);

    for (const int code : { EVENT_INIT_COMMON_SETTING_PROFILE, EVENT_INIT_LANGUAGE, EVENT_INIT_MAIN_UI })
        m_app->eventReceived(m_app, code, QVariant(0));
    const QString configurationAside = home + "/settings/" + configurationAsides.first();
    QTRY_VERIFY_WITH_TIMEOUT(noticeWindow({ configurationAside }), scaledMs(5000));
    QStringList notice = noticeSaying({ configurationAside });
    QCOMPARE(notice.first(), QStringLiteral("Settings file damaged"));
    QVERIFY2(notice.join('\n').contains(configuration), qPrintable(notice.join('\n')));
    noticeWindow({ configurationAside })->close();
    // At the start: back to the defaults, the kept copy named, and what the user meets next.
    QCOMPARE(asides().size(), 1);
    const QString first = home + "/settings/" + asides().first();
    QTRY_VERIFY_WITH_TIMEOUT(!noticeSaying({ first }).isEmpty(), scaledMs(5000));
    notice = noticeSaying({ first });
    QCOMPARE(notice.first(), QStringLiteral("Settings file damaged"));
    QVERIFY2(notice.join('\n').contains("back to their defaults") && notice.join('\n').contains("Sign in again")
            && notice.join('\n').contains(file),
        qPrintable(notice.join('\n')));
    // A whole new file (the start itself stores its language there).
    const QStringList started = keysOnDisk(file);
    QVERIFY2(started.size() >= keys, qPrintable(started.join(' ')));
    QVERIFY(closeDialogsInFront());

    // While it runs: made anew whole with what the run uses, the new kept copy named.
    CommonSettingController *settings = CommonSettingController::getInstance();
    settings->setScreenBrightness(66);
    QVERIFY(damage(file));
    settings->setMicGain(31);
    QTRY_COMPARE(asides().size(), 2);
    const QString second = home + "/settings/" + asides().last();
    QTRY_VERIFY_WITH_TIMEOUT(!noticeSaying({ second }).isEmpty(), scaledMs(5000));
    notice = noticeSaying({ second });
    QCOMPARE(notice.first(), QStringLiteral("Settings file damaged"));
    QVERIFY2(notice.join('\n').contains("settings in use now"), qPrintable(notice.join('\n')));
    QCOMPARE(keysOnDisk(file), started);
    QCOMPARE(settings->getScreenBrightness(), 66);
    QVERIFY(closeDialogsInFront());

    // Emptied while it runs: made anew the same way, with nothing kept aside, and told as found empty.
    QVERIFY(writeFile(file, QByteArray()));
    settings->setMicGain(30);
    QTRY_VERIFY_WITH_TIMEOUT(!noticeSaying({ "found empty", file }).isEmpty(), scaledMs(5000));
    notice = noticeSaying({ "found empty", file });
    QCOMPARE(notice.first(), QStringLiteral("Settings file found empty"));
    QVERIFY2(notice.join('\n').contains("settings in use now") && !notice.join('\n').contains("kept as"),
        qPrintable(notice.join('\n')));
    QCOMPARE(asides().size(), 2);
    QCOMPARE(keysOnDisk(file), started);
    QCOMPARE(settings->getScreenBrightness(), 66);
    QVERIFY(closeDialogsInFront());

    // A write on a full disk: told at once with its cause, and saved once there is room.
    SettingsFile::notifier()->setRetryIntervalMs(20);
    PlistSettingsFormat::setWriteFaults([](const QString &) { return PlistSettingsFormat::WriteFault { ENOSPC }; });
    settings->setScreenBrightness(44);
    QTRY_VERIFY_WITH_TIMEOUT(!noticeSaying({ "Settings not saved", file }).isEmpty(), scaledMs(5000));
    notice = noticeSaying({ "Settings not saved", file });
    QVERIFY2(notice.join('\n').contains("no space left on the disk") && notice.join('\n').contains("Free some space")
            && !notice.join('\n').contains("sudo"),
        qPrintable(notice.join('\n')));
    PlistSettingsFormat::setWriteFaults(nullptr);
    QTRY_VERIFY(SettingsFile::unsavedFiles().isEmpty());
    QSettings::SettingsMap onDisk;
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(PlistSettingsFormat::read(written, onDisk));
    QCOMPARE(onDisk.value("SCREEN/brightness").toInt(), 44);
    QCOMPARE(onDisk.keys(), started);
}

// A start with a FIFO, or a huge file, in a settings or profile file's place: neither is opened by
// a reader that would wait on it or read it whole; each is a damaged file, kept aside, made anew
// and told, and the start reaches the main page.
class SpecialStart : public QObject {
    Q_OBJECT
public:
    explicit SpecialStart(MainController *app)
        : m_app(app)
    {
    }

private slots:
    void keptAsideAndTold();

private:
    MainController *m_app;
};

void SpecialStart::keptAsideAndTold()
{
    const QString home = qEnvironmentVariable(kHomeVariable);
    const QStringList special = qEnvironmentVariable(kSpecialVariable).split(QLatin1Char('|'));
    const QString name = special.value(0);
    const bool fifo = special.value(1) == QLatin1String("fifo");
    QStandardPaths::setTestModeEnabled(true);
    SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());
    QVERIFY(storeSettings(home + "/settings"));
    SettingsPathProvider::setCurrent(SettingsPathProvider(home + "/settings", home + "/data"));
    const QString folder = home + "/settings";
    const QString path = folder + "/" + name;
    QFile::remove(path);
    std::unique_ptr<FifoWatch> watch;
    if (fifo) {
        watch = std::make_unique<FifoWatch>(path);
        QVERIFY(watch->made());
    } else {
        QVERIFY(writeFile(path, "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n"));
        QFile huge(path);
        QVERIFY(huge.open(QIODevice::ReadWrite) && huge.resize(kHugeBytes));
    }
    const auto asides = [&] {
        return QDir(folder).entryList({ name + ".damaged-*" }, QDir::AllEntries | QDir::System | QDir::Hidden);
    };

    // The start as the program makes it: the version first, then its codes, the console there.
    MainController::storeFirstLaunchVersion(CommonSettingController::getInstance());
    for (const int code : { EVENT_INIT_COMMON_SETTING_PROFILE, EVENT_INIT_LANGUAGE, EVENT_INIT_MAIN_UI,
             EVENT_INIT_REMOTE_COMMAND_AND_PROFILE, EVENT_INIT_PLUGIN_CATEGORY, EVENT_INIT_WIDGETS_PROFILES,
             EVENT_INIT_MIXER_PROFILES })
        m_app->eventReceived(m_app, code, QVariant(0));
    DeviceBench bench;
    QCOMPARE(bench.initResult, 0);
    bench.console.settings().setVersionBytes(QByteArray::fromHex("0100020501000102010000070104090e00a5"));
    m_app->setSettingsPushWaitMs(0);
    m_app->attachOpenedConsole(bench.core.take(), QStringLiteral("emulated"));
    m_app->eventReceived(m_app, DEVICE_EVENT_DEVICE_CONNECTED, QVariant(0));
    m_app->eventReceived(m_app, EVENT_CHECK_ACCOUNT_LOGIN, QVariant(0));
    QCOMPARE(m_app->uiController()->currentPageId(), int(UiController::PAGE_MIXER));

    // Kept aside as it was, a regular file made in its place, and told.
    QTRY_COMPARE_WITH_TIMEOUT(asides().size(), 1, scaledMs(5000));
    const QFileInfo kept(folder + "/" + asides().first());
    QCOMPARE(kept.isFile(), !fifo);
    QCOMPARE(kept.size(), fifo ? 0 : kHugeBytes);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).isFile() && QFileInfo(path).size() > 0, scaledMs(5000));
    // The settings back to a new user's: the first-run guide comes first, the notice after it.
    if (name == QLatin1String("CommonSetting.plist")) {
        QCOMPARE(guides(), 1);
        QVERIFY(closeDialogsInFront({ QStringLiteral("DialogTutorial") }));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!noticeSaying({ kept.filePath() }).isEmpty(), scaledMs(5000));
    QVERIFY2(noticeSaying({ kept.filePath() }).join('\n').contains(path),
        qPrintable(noticeSaying({ kept.filePath() }).join('\n')));
    if (watch)
        QCOMPARE(watch->openedToRead(), 0);
    m_app->closeDevice();
}

} // namespace

class TestSettingsRead : public QObject {
    Q_OBJECT
private slots:
    void unusableStoreIsToldAndKept_data();
    void unusableStoreIsToldAndKept();
    void damagedAndFailedWritesAreTold_data();
    void damagedAndFailedWritesAreTold();
    void specialOrHugeFileIsDamaged_data();
    void specialOrHugeFileIsDamaged();

private:
    void newRunWith(const QString &variable, const QString &value);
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
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // The start's own home, runtime and instance folders, so that it may run as another user.
    for (const char *folder : { "user", "run" })
        QVERIFY(QDir(home.path()).mkdir(folder));
    QVERIFY(chmodTo(home.filePath("run"), 0700));
    const bool asAnother = fixtures().at(index).unprivileged && ::geteuid() == 0;
    if (asAnother)
        for (const QString &path : { home.path(), home.filePath("user"), home.filePath("run") })
            if (::chown(QFile::encodeName(path).constData(), kUnprivileged, kUnprivileged) != 0)
                QSKIP("file modes stop nobody here: root cannot hand a folder to another user");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kHomeVariable, home.path());
    env.insert(kCaseVariable, QString::number(index));
    env.insert("HOME", home.filePath("user"));
    env.insert("ORVEL_INSTANCE_BASE", home.filePath("user"));
    env.insert("XDG_RUNTIME_DIR", home.filePath("run"));
    for (const char *name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME" })
        env.remove(name);
    if (asAnother)
        env.insert(kDropVariable, QStringLiteral("1"));
    const QByteArray failure = failureOfNewRun(env, scaledMs(60000));
    if (failure.contains(kNoMount))
        QSKIP(kNoMount);
    // A mode-000 folder would stop the temporary folder's removal.
    for (const QString &folder :
        { home.path(), home.filePath("settings"), home.filePath("data"), home.filePath("closed") })
        chmodTo(folder, 0700);
    QVERIFY2(failure.isEmpty(), failure.constData());
}

void TestSettingsRead::damagedAndFailedWritesAreTold_data()
{
    QTest::addColumn<QByteArray>("damage");
    QTest::newRow("cut in half") << QByteArray("halved");
    QTest::newRow("escaped value counting 2^31") << QByteArray("huge count");
    QTest::newRow("escaped value nested 100000 deep") << QByteArray("deep");
}

void TestSettingsRead::damagedAndFailedWritesAreTold()
{
    QFETCH(QByteArray, damage);
    newRunWith(kDamagedVariable, QString::fromLatin1(damage));
}

// A new run of this program with a home of its own, told what to plant by the variable.
void TestSettingsRead::newRunWith(const QString &variable, const QString &value)
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    for (const char *folder : { "user", "run" })
        QVERIFY(QDir(home.path()).mkdir(folder));
    QVERIFY(chmodTo(home.filePath("run"), 0700));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kHomeVariable, home.path());
    env.insert(variable, value);
    env.insert("HOME", home.filePath("user"));
    env.insert("ORVEL_INSTANCE_BASE", home.filePath("user"));
    env.insert("XDG_RUNTIME_DIR", home.filePath("run"));
    for (const char *name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME" })
        env.remove(name);
    const QByteArray failure = failureOfNewRun(env, scaledMs(60000));
    QVERIFY2(failure.isEmpty(), failure.constData());
}

void TestSettingsRead::specialOrHugeFileIsDamaged_data()
{
    QTest::addColumn<QString>("special");
    for (const char *name :
        { "CommonSetting.plist", "ORVEL_Configuration.plist", "KdHotkeyProfiles.plist", "KdMixerProfiles.plist" }) {
        QTest::addRow("a FIFO as %s", name) << QString::fromLatin1(name) + "|fifo";
        QTest::addRow("a huge file as %s", name) << QString::fromLatin1(name) + "|huge";
    }
}

void TestSettingsRead::specialOrHugeFileIsDamaged()
{
    QFETCH(QString, special);
    newRunWith(kSpecialVariable, special);
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString key = QStringLiteral("tst_app_settingsread-%1").arg(QCoreApplication::applicationPid());
    if (qEnvironmentVariableIsSet(kSpecialVariable)) {
        // A read of the huge file whole fails here, as it would fill a user's memory.
        const rlimit data { kDataLimit, kDataLimit };
        if (qEnvironmentVariable(kSpecialVariable).endsWith(QLatin1String("|huge"))
            && ::setrlimit(RLIMIT_DATA, &data) != 0)
            return 2;
        MainController app(argc, argv, key);
        SpecialStart start(&app);
        char *own[] = { argv[0] };
        return QTest::qExec(&start, 1, own);
    }
    if (qEnvironmentVariableIsSet(kDamagedVariable)) {
        MainController app(argc, argv, key);
        DamagedStart start(&app);
        char *own[] = { argv[0] };
        return QTest::qExec(&start, 1, own);
    }
    if (qEnvironmentVariableIsSet(kHomeVariable)) {
        // Root reads and writes any mode: the rows that need the rights to stop their user
        // start as one whom they stop, before anything is made.
        if (qEnvironmentVariableIsSet(kDropVariable)
            && (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivileged) != 0 || ::setuid(kUnprivileged) != 0)) {
            fprintf(stderr, "cannot start as user %u\n", unsigned(kUnprivileged));
            return 1;
        }
        const Fixture &fixture = fixtures().at(qEnvironmentVariableIntValue(kCaseVariable));
        if (fixture.ownFileSystem
            && !mountOwnFileSystem(qEnvironmentVariable(kHomeVariable) + "/" + fixture.settingsFolder)) {
            fprintf(stderr, "%s\n", kNoMount);
            return 1;
        }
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
