/*
 * Tests CommonSettingController against property-list files in a temporary home that is new for
 * each test. init() points SettingsPathProvider at that home, turns on analytics recording and
 * installs an in-memory secret store; cleanup() deletes the home with everything the store wrote.
 * The tests cover several areas: the defaults init() writes, what getters give with and without a
 * file, and the raw keys and types setters leave on disk. They also cover damaged, special or huge
 * files being kept aside, failed writes being reported and retried, writers on other threads, file
 * modes, and standard locations. The helpers read files directly or through QSettings, and two
 * RAII classes lower process rlimits while they live.
 */
#include "../FifoWatch.h"
#include "../core/LogCapture.h"
#include "DeepPlist.h"
#include "cloud/DelegateGoogleAnalytics.h"
#include "device/KdStrings.h"
#include "settings/CommonSettingController.h"
#include "settings/InMemorySecretStore.h"
#include "settings/PlistSettingsFormat.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsFileNotifier.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>
#include <QtTest>

#include <functional>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

CommonSettingController *store()
{
    return CommonSettingController::getInstance();
}

// A missing or unopenable file gives an empty array, so a later comparison with earlier bytes
// fails instead of passing silently.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the parent folders first, since each test's home starts empty; a failed open makes QVERIFY
// return from this helper, not from the calling test.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A rewrite replaces the file (written beside it, then renamed over it): a new inode.
ino_t inodeOf(const QString &path)
{
    // Zero means the path could not be stat'ed; storingTheStoredValueLeavesTheFile checks for it
    // before comparing inodes.
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Keeps only the permission bits (mask 0777), so a regular file and a folder both compare against
// plain modes such as 0600 or 0700; -1 when stat fails.
int modeOf(const QString &path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// What the file holds on disk, read without QSettings: its cache of a file (shared by the whole
// process) would write what it still holds.
QVariantMap onDisk(const QString &path)
{
    QByteArray bytes = readBytes(path);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QSettings::SettingsMap map;
    // An empty or unparsable file gives an empty map, the same result as no file at all.
    if (bytes.isEmpty() || !PlistSettingsFormat::read(buffer, map))
        return {};
    return map;
}

// While it lives no file of this process may grow past `bytes`: a write past it fails part
// way (EFBIG), as one on a full disk does, whoever the user is.
class FileSizeLimit {
public:
    // The new soft limit is capped at the existing hard limit, which an unprivileged process
    // cannot raise; the old pair is kept for lift().
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        // The kernel's default for a write past the limit ends the process.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit { std::min(bytes, m_before.rlim_max), m_before.rlim_max };
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() { lift(); }
    // Restores the old limit and SIGXFSZ handler; m_set makes a second call, such as the
    // destructor's after an explicit lift(), do nothing.
    void lift()
    {
        if (!m_set)
            return;
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_handler);
        m_set = false;
    }
    bool isSet() const { return m_set; }

private:
    rlimit m_before {};
    // The SIGXFSZ handler in place before the constructor ignored the signal, put back by lift().
    void (*m_handler)(int) = nullptr;
    bool m_set = false;
};

// True only when a single line holds every part, for example both the file path and the cause;
// parts spread over two lines do not count.
bool anyLineHas(const QStringList &lines, const QStringList &parts)
{
    return std::any_of(lines.cbegin(), lines.cend(), [&parts](const QString &line) {
        return std::all_of(parts.cbegin(), parts.cend(), [&line](const QString &part) { return line.contains(part); });
    });
}

// A key straight from a store file, bypassing the store.
QVariant rawValue(const QString &file, const QString &key)
{
    // Keys use the store's group/key form, such as "SCREEN/brightness"; a key that is absent gives
    // an invalid QVariant, which tests use to tell absent from empty text.
    QSettings settings(file, PlistSettingsFormat::format());
    return settings.value(key);
}

// Six strings let a whole record be compared in one QCOMPARE; an invalid expiry becomes the word
// "invalid" so it differs from an empty date string.
QVariant tokenInfoAsVariant(const AccessTokenInfo &info)
{
    return QStringList { info.userId, info.accessToken, info.refreshToken, info.email, info.loginType,
        info.expireOn.isValid() ? info.expireOn.toString(Qt::ISODate) : QString("invalid") };
}

// Starts from an empty object, so the map holds only what getSpotifyInfo puts in it.
QVariant spotifyAsVariant()
{
    QJsonObject info;
    store()->getSpotifyInfo(info);
    return info.toVariantMap();
}

// The store's background setting on a fresh file, compared with the file and with the getter.
const QString kBg = KdDefaults::kBackgroundSetting;
// The audio format a fresh file holds as JSON text, expected both in the file and from
// getAudioSampleRate().
const QString kAudio = R"({"channel":2,"depth":24,"sampleRate":48000})";

} // namespace

class TestCommonSettings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void freshFileHoldsExactlyTheCreationValues();
    void secondStartLeavesFileUntouched();
    void readsOnFreshFileAndWithoutFile_data();
    void readsOnFreshFileAndWithoutFile();
    void settersStoreAndReadBack_data();
    void settersStoreAndReadBack();
    void tokenRecordRoundTrip_data();
    void tokenRecordRoundTrip();
    void clearTokenKeepsKeysAndAutoLogin();
    void lightIdOutsideTableIsIgnored();
    void backgroundThemesAreReplaced();
    void micSettersReportUsage_data();
    void micSettersReportUsage();
    void consentFileImportedThenDeleted_data();
    void consentFileImportedThenDeleted();
    void streamingConnections();
    void spotifyAccount();
    void configurationFiles();
    void filesStayPrivateAcrossRewrites();
    void storingTheStoredValueLeavesTheFile_data();
    void storingTheStoredValueLeavesTheFile();
    void damagedFileKeptAsideOnInit_data();
    void damagedFileKeptAsideOnInit();
    void damagedFileKeptAsideOnFirstWrite();
    void specialOrHugeFileNeverRead_data();
    void specialOrHugeFileNeverRead();
    void specialOrHugeFileNotCopiedNorImported_data();
    void specialOrHugeFileNotCopiedNorImported();
    void failedWriteIsToldAndWrittenLater_data();
    void failedWriteIsToldAndWrittenLater();
    void writeOnWorkerSeenOnMainThread();
    void standardLocationsAreAbsolute();
    void fileDialogFallsBackToHome();

private:
    // Follows the provider set in init(), so it names the settings file inside the current test's
    // temporary home.
    QString settingsFile() const { return SettingsPathProvider::current().settingsFilePath(); }

    // Reset in cleanup(), which removes the folder and every file the test's store wrote there.
    std::unique_ptr<QTemporaryDir> m_home;
};

void TestCommonSettings::initTestCase()
{
    // Nothing here may reach the user's own folders, whatever a test forgets.
    QStandardPaths::setTestModeEnabled(true);
    // Fixed so every location derived from the application name is the same in each run.
    QCoreApplication::setApplicationName("OrvelHub");
}

void TestCommonSettings::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    // The store's folders are inside the temporary home and do not exist yet, so each test starts
    // with no settings file.
    SettingsPathProvider::setCurrent(
        SettingsPathProvider(m_home->filePath("config/Quorvex Orvel"), m_home->filePath("data/OrvelHub")));
    // Recording lets the mic tests count the events a setter sends; clearing drops events left by
    // earlier tests.
    DelegateGoogleAnalytics::getInstance()->setRecordingEnabled(true);
    DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();
    // Never the user's own keyring.
    SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());
}

void TestCommonSettings::cleanup()
{
    m_home.reset();
}

void TestCommonSettings::freshFileHoldsExactlyTheCreationValues()
{
    // init() on an empty folder writes the creation defaults.
    QVERIFY(store()->init());
    QSettings settings(settingsFile(), PlistSettingsFormat::format());
    QCOMPARE(settings.status(), QSettings::NoError);

    // Each value's QVariant type is part of the expectation; for example, a bool stored as text
    // would fail the type check below.
    QVariantMap expected {
        { "PROPERTY/created", QDate::currentDate().toString(Qt::ISODate) },
        { "PROPERTY/firstRun", true },
        { "PROPERTY/engineeringMode", false },
        { "PROPERTY/fileDialogDir", store()->getFileDialogDir() },
        { "SCREEN/powerSaving", 1200 },
        { "SCREEN/brightness", 50 },
        { "SCREEN/gridAlpha", 50 },
        { "SCREEN/gridAutoHide", false },
        { "SCREEN/bgSetting", kBg },
        { "LED/button", R"({"color":"#0000ff","mode":2,"peakEnable":false,"section":1,"speed":0})" },
        { "LED/knob", R"({"color":"#0099ff","mode":8,"peakEnable":false,"section":2,"speed":0})" },
        { "LED/aura", R"({"color":"#0000ff","mode":7,"peakEnable":false,"section":3,"speed":6})" },
        { "LED/record", R"({"color":"#ff0000","mode":3,"peakEnable":false,"section":3,"speed":6})" },
        { "LED/stream", R"({"color":"#0000ff","mode":3,"peakEnable":false,"section":3,"speed":6})" },
        { "LED/isStreamFirst", true },
        { "AUDIO/sampleRate", kAudio },
        { "AUDIO/lineoutSource", 1 },
        { "AUDIO/micSource", 1 },
        { "AUDIO/micType", 0 },
        { "AUDIO/micGain", 15 },
        { "EFFECT/echoEnable", false },
        { "EFFECT/echo", R"({"delay":150,"gain":-12,"time":5})" },
        { "EFFECT/reverbEnable", false },
        { "EFFECT/reverb0",
            R"({"damp":1.0,"density":1.0,"diffusion":1.0,"gain":-10,"mode":0,"roomSize":12.15,"time":1.0,"wetGain":-2})" },
        { "EFFECT/reverb1",
            R"({"damp":1.0,"density":1.0,"diffusion":0.4,"gain":-10,"mode":0,"roomSize":18.0,"time":1.0,"wetGain":-2})" },
        { "EFFECT/reverb2",
            R"({"damp":0.85,"density":1.0,"diffusion":0.5,"gain":-8,"mode":0,"roomSize":20.0,"time":1.0,"wetGain":-2})" },
        { "EFFECT/reverb3",
            R"({"damp":0.6,"density":1.0,"diffusion":0.6,"gain":-6,"mode":0,"roomSize":23.0,"time":2.0,"wetGain":-2})" },
        { "EFFECT/noiseGateEnable", false },
        { "EFFECT/noiseGate",
            R"({"attackDebonce":0,"attackTime":20,"closeThreshold":-32,"holdTime":200,"openThreshold":-26,)"
            R"("releaseTime":150,"wetRatio":1})" },
        { "EFFECT/drcEnable", false },
        { "EFFECT/drc1", R"({"attackTime":1,"ratio":1,"releaseTime":1,"threshold":-96})" },
        { "EFFECT/drc2", R"({"attackTime":6,"ratio":0.3,"releaseTime":60,"threshold":-18})" },
        { "EFFECT/drcOutGain", 5 },
        { "EFFECT/eqEnable", false },
        { "STREAMLABS/token", QString() },
        { "STREAMLABS/port", -1 },
    };
    // The eight bands share frequency and filter type across all five presets, and only the gains
    // differ by preset; for example, eq1_b7 is frequency 16000, gain 7, type 1.
    const int frequency[8] = { 50, 100, 250, 500, 1000, 4000, 8000, 16000 };
    const int type[8] = { 2, 6, 6, 6, 6, 6, 6, 1 };
    const int gains[5][8] = { { 0, 0, 0, 0, 0, 0, 0, 0 }, { 5, 2, 1, 0, 0, 3, 5, 7 }, { 0, 0, 0, 0, 0, 2, 5, 3 },
        { 0, 0, 1, 2, 2, 0, 0, 0 }, { 6, 2, 1, 0, 0, 0, 0, 0 } };
    for (int preset = 0; preset < 5; ++preset)
        for (int band = 0; band < 8; ++band)
            expected.insert(QString("EFFECT/eq%1_b%2").arg(preset).arg(band),
                QString(R"({"frequency":%1,"gain":%2,"q":0.7,"type":%3})")
                    .arg(frequency[band])
                    .arg(gains[preset][band])
                    .arg(type[band]));
    // 36 named keys plus 5 presets × 8 bands, which catches a row dropped from the table above.
    QCOMPARE(expected.size(), 36 + 40);

    QStringList keys = settings.allKeys();
    keys.sort();
    // QVariantMap keys come out sorted, so the sorted file keys must match them one for one, with
    // no extra and no missing key.
    QCOMPARE(keys, expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QVariant stored = settings.value(it.key());
        // The type is compared as well because QVariant equality converts, so the string "15"
        // could equal the integer 15.
        QVERIFY2(stored == it.value() && stored.type() == it.value().type(), qPrintable(it.key()));
    }
    QVERIFY(QDir::isAbsolutePath(expected.value("PROPERTY/fileDialogDir").toString()));

    // Another reader of property lists takes the file as it is, types included.
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        QSKIP("python3 is not installed");
    QProcess process;
    // plistlib shows the group separator as a dot, so "STREAMLABS/port" is read as
    // "STREAMLABS.port"; the printed count 76 matches the 36 + 40 above.
    process.start(python,
        { "-c",
            "import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
            "print(len(d), d['STREAMLABS.port'], d['SCREEN.gridAutoHide'], "
            "d['AUDIO.micGain'], d['EFFECT.eq1_b7'])",
            settingsFile() });
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitCode(), 0);
    // Python prints -1, False and 15 only if these were stored as plist integers and booleans, not
    // as strings.
    QCOMPARE(process.readAllStandardOutput().trimmed(),
        QByteArray(R"(76 -1 False 15 {"frequency":16000,"gain":7,"q":0.7,"type":1})"));
}

void TestCommonSettings::secondStartLeavesFileUntouched()
{
    QVERIFY(store()->init());
    const QByteArray first = readBytes(settingsFile());
    const QDateTime modified = QFileInfo(settingsFile()).lastModified();
    // A second init() on an existing file rewrites nothing: the bytes and the modification time
    // stay the same.
    QVERIFY(store()->init());
    QCOMPARE(readBytes(settingsFile()), first);
    QCOMPARE(QFileInfo(settingsFile()).lastModified(), modified);

    // A key the user's file lacks is not put back; its getter gives the missing value.
    {
        QSettings settings(settingsFile(), PlistSettingsFormat::format());
        // The inner scope destroys this QSettings, which writes the removal to disk before init()
        // runs.
        settings.remove("SCREEN/brightness");
    }
    QVERIFY(store()->init());
    QVERIFY(!rawValue(settingsFile(), "SCREEN/brightness").isValid());
    // 0 is the getter's value for a missing key, not the creation default of 50.
    QCOMPARE(store()->getScreenBrightness(), 0);
}

using Reader = std::function<QVariant()>;
// Lets a std::function be stored in a QTest data column.
Q_DECLARE_METATYPE(Reader)

// One row a line reads as a table.
// clang-format off
void TestCommonSettings::readsOnFreshFileAndWithoutFile_data()
{
    QTest::addColumn<Reader>("read");
    QTest::addColumn<QVariant>("fresh");
    QTest::addColumn<QVariant>("missing");
    const auto row = [](const char *name, Reader read, QVariant fresh, QVariant missing) {
        QTest::newRow(name) << read << fresh << missing;
    };
    auto *s = store();
    // fresh is the value after init(); missing is the value before it, when no file or folder
    // exists.
    row("firstRun", [s] { return QVariant(s->getFirstRun()); }, true, true);
    row("engineeringMode", [s] { return QVariant(s->getEngineeringMode()); }, false, false);
    row("widgetsPage", [s] { return QVariant(s->getWidgetsPage()); }, 2, 2);
    // Before any picture was chosen the dialog opens in the user's pictures folder, or
    // in the home folder where there is none.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString dialogDir = QFileInfo(pictures).isDir() ? pictures : KdApp::userHomeFolder();
    row("fileDialogDir", [s] { return QVariant(s->getFileDialogDir()); }, dialogDir, dialogDir);
    // Several getters give 0 or "0" for a missing key rather than their creation default; for
    // example, powerSaving gives 0, not 1200.
    row("powerSaving", [s] { return QVariant(s->getPowerSaving()); }, 1200, 0);
    row("brightness", [s] { return QVariant(s->getScreenBrightness()); }, 50, 0);
    row("gridAlpha", [s] { return QVariant(s->getScreenGridAlpha()); }, 50, 0);
    row("gridAutoHide", [s] { return QVariant(s->getScreenGridAutoHide()); }, false, false);
    row("bgSetting", [s] { return QVariant(s->getScreenBgSetting()); }, kBg, "0");
    row("bgThemes", [s] { return QVariant(s->getScreenBgThemes()); }, QStringList(), QStringList());
    row("led aura", [s] { return QVariant(s->getLedSetting(CommonSettingController::LED_ID_AURA)); },
        KdDefaults::kLedAura, "0");
    // Id 5 is outside the light table, so it reads empty with or without a file.
    row("led id 5", [s] { return QVariant(s->getLedSetting(CommonSettingController::LED_SETTING_ID(5))); }, "", "");
    // isStreamFirst is true on a fresh file but false without one, unlike firstRun, which is true
    // in both cases.
    row("isStreamFirst", [s] { return QVariant(s->getStreamFirst()); }, true, false);
    row("sampleRate", [s] { return QVariant(s->getAudioSampleRate()); }, kAudio, "0");
    row("lineoutSource", [s] { return QVariant(s->getLineoutSource()); }, 1, 0);
    row("micSource", [s] { return QVariant(s->getMicSource()); }, 1, 1);
    row("micType", [s] { return QVariant(s->getMicType()); }, 0, 0);
    row("micGain", [s] { return QVariant(s->getMicGain()); }, 15, 0);
    row("token record", [s] { return tokenInfoAsVariant(s->getAccessTokenInfo()); },
        QStringList { "", "", "", "", "", "invalid" }, QStringList { "", "", "", "", "", "invalid" });
    row("keepAutoLogin", [s] { return QVariant(s->getKeepAutoLogin()); }, true, true);
    row("tip", [s] { return QVariant(s->getPluginDeleteTip()); }, false, false);
    row("overwrite", [s] { return QVariant(s->getPluginOverwriteTip()); }, false, false);
    // The out-parameters start at "x" and 7 to show that the getter overwrites them even when
    // there is no file.
    const auto streamlabs = [s] {
        QString token = "x";
        int port = 7;
        s->getStreamlabsToken(token, port);
        return QVariant(QVariantList { token, port });
    };
    // A fresh file holds an empty token, while with no file the token reads "0"; the port is -1
    // either way.
    row("streamlabs", streamlabs, QVariantList { "", -1 }, QVariantList { "0", -1 });
    const auto obs = [s] {
        QString password = "x";
        int port = 7;
        s->getObsWebSocketsInfo(port, password);
        return QVariant(QVariantList { port, password });
    };
    // The OBS keys are not in the creation set, so both cases read the missing values -1 and "0".
    row("obs", obs, QVariantList { -1, "0" }, QVariantList { -1, "0" });
    row("userGa", [s] { return QVariant(s->getUserGa()); }, false, false);
    row("userBetaRelease", [s] { return QVariant(s->getUserBetaRelease()); }, false, false);
    row("language", [s] { return QVariant(s->getLanguage()); }, -1, -1);
    row("version", [s] { return QVariant(s->getVersion()); }, "", "");
    row("trackId", [s] { return QVariant(s->getGoogleAnalyticsTrackId()); }, "", "");
    const auto logLevels = [s] {
        // Starts as "stale" so the empty result shows the getter cleared it.
        QString levels = "stale";
        s->getLogLevels(levels);
        return QVariant(levels);
    };
    row("logLevels", logLevels, "", "");
    // Six keys, each empty, whether or not a Spotify file exists.
    const QVariantMap emptySpotify { { "user id", "" }, { "user email", "" }, { "user name", "" },
        { "access token", "" }, { "refresh token", "" }, { "product", "" } };
    row("spotify", spotifyAsVariant, emptySpotify, emptySpotify);
}
// clang-format on

void TestCommonSettings::readsOnFreshFileAndWithoutFile()
{
    QFETCH(Reader, read);
    QFETCH(QVariant, fresh);
    QFETCH(QVariant, missing);

    // Read once before init(), with no file, and again after it.
    QCOMPARE(read(), missing);
    // Reading never creates a file or a folder.
    QVERIFY(!QFileInfo::exists(SettingsPathProvider::current().settingsDirPath()));

    QVERIFY(store()->init());
    QCOMPARE(read(), fresh);
}

using Writer = std::function<void()>;
Q_DECLARE_METATYPE(Writer)

// One row a line reads as a table.
// clang-format off
void TestCommonSettings::settersStoreAndReadBack_data()
{
    QTest::addColumn<Writer>("write");
    QTest::addColumn<Reader>("read");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("raw");
    auto *s = store();
    const auto row = [](const char *name, Writer write, Reader read, QVariant expected, QString key, QVariant raw) {
        QTest::newRow(name) << write << read << expected << key << raw;
    };
    row("firstRun", [s] { s->setFirstRun(false); }, [s] { return QVariant(s->getFirstRun()); }, false,
        "PROPERTY/firstRun", false);
    row("fileDialogDir", [s] { s->setFileDialogDir("/srv/my pictures"); },
        [s] { return QVariant(s->getFileDialogDir()); }, "/srv/my pictures", "PROPERTY/fileDialogDir",
        "/srv/my pictures");
    row("widgetsPage", [s] { s->setWidgetsPage(4); }, [s] { return QVariant(s->getWidgetsPage()); }, 4,
        "PROPERTY/widgetsPage", 4);
    row("powerSaving", [s] { s->setPowerSaving(300); }, [s] { return QVariant(s->getPowerSaving()); }, 300,
        "SCREEN/powerSaving", 300);
    row("brightness", [s] { s->setScreenBrightness(80); }, [s] { return QVariant(s->getScreenBrightness()); }, 80,
        "SCREEN/brightness", 80);
    // -1 is stored and read back as given, so the setter does not limit the value.
    row("gridAlpha", [s] { s->setScreenGridAlpha(-1); }, [s] { return QVariant(s->getScreenGridAlpha()); }, -1,
        "SCREEN/gridAlpha", -1);
    row("gridAutoHide", [s] { s->setScreenGridAutoHide(true); }, [s] { return QVariant(s->getScreenGridAutoHide()); },
        true, "SCREEN/gridAutoHide", true);
    // The text is stored without any JSON check.
    row("bgSetting unchecked", [s] { s->setScreenBgSetting("not json"); },
        [s] { return QVariant(s->getScreenBgSetting()); }, "not json", "SCREEN/bgSetting", "not json");
    // A leading @ is stored as plain text in the plist file.
    row("led stream", [s] { s->setLedSetting(CommonSettingController::LED_ID_STREAM, "@x"); },
        [s] { return QVariant(s->getLedSetting(CommonSettingController::LED_ID_STREAM)); }, "@x", "LED/stream", "@x");
    row("isStreamFirst", [s] { s->setStreamFirst(false); }, [s] { return QVariant(s->getStreamFirst()); }, false,
        "LED/isStreamFirst", false);
    row("sampleRate", [s] { s->setAudioSampleRate(R"({"channel":2,"depth":16,"sampleRate":44100})"); },
        [s] { return QVariant(s->getAudioSampleRate()); }, R"({"channel":2,"depth":16,"sampleRate":44100})",
        "AUDIO/sampleRate", R"({"channel":2,"depth":16,"sampleRate":44100})");
    row("lineoutSource", [s] { s->setLineoutSource(2); }, [s] { return QVariant(s->getLineoutSource()); }, 2,
        "AUDIO/lineoutSource", 2);
    row("micSource", [s] { s->setMicSource(0); }, [s] { return QVariant(s->getMicSource()); }, 0, "AUDIO/micSource", 0);
    row("micType", [s] { s->setMicType(2); }, [s] { return QVariant(s->getMicType()); }, 2, "AUDIO/micType", 2);
    row("micGain", [s] { s->setMicGain(20); }, [s] { return QVariant(s->getMicGain()); }, 20, "AUDIO/micGain", 20);
    row("keepAutoLogin", [s] { s->setKeepAutoLogin(false); }, [s] { return QVariant(s->getKeepAutoLogin()); }, false,
        "TOKEN/keepAutoLogin", false);
    row("tip", [s] { s->setPluginDeleteTip(true); }, [s] { return QVariant(s->getPluginDeleteTip()); }, true, "TIP/tip",
        true);
    row("overwrite", [s] { s->setPluginOverwriteTip(true); }, [s] { return QVariant(s->getPluginOverwriteTip()); },
        true, "TIP/overwrite", true);
    row("userGa", [s] { s->setUserGa(true); }, [s] { return QVariant(s->getUserGa()); }, true, "USERGA/userGa", true);
    row("userBetaRelease", [s] { s->setUserBetaRelease(true); }, [s] { return QVariant(s->getUserBetaRelease()); },
        true, "USERBETARELEASE/userBetaRelease", true);
    // The language is kept under the AppConfiguration group, not under a group of its own.
    row("language", [s] { s->setLanguage(2); }, [s] { return QVariant(s->getLanguage()); }, 2,
        "AppConfiguration/Language", 2);
    row("engineeringMode", [s] { s->setEngineeringMode(true); }, [s] { return QVariant(s->getEngineeringMode()); },
        true, "PROPERTY/engineeringMode", true);
}
// clang-format on

void TestCommonSettings::settersStoreAndReadBack()
{
    QFETCH(Writer, write);
    QFETCH(Reader, read);
    QFETCH(QVariant, expected);
    QFETCH(QString, key);
    QFETCH(QVariant, raw);
    QVERIFY(store()->init());
    write();
    QCOMPARE(read(), expected);
    // Read straight from the file, which checks the key name and that the value keeps its type,
    // for example an int not becoming a string.
    const QVariant stored = rawValue(settingsFile(), key);
    QCOMPARE(stored, raw);
    QCOMPARE(stored.type(), raw.type());
}

void TestCommonSettings::tokenRecordRoundTrip_data()
{
    QTest::addColumn<QDateTime>("expireOn");
    QTest::addColumn<QString>("text");
    // The expiry is stored as ISO text: UTC with Z, local time with no suffix, a fixed offset as
    // +02:00, and an invalid date as empty text.
    QTest::newRow("utc") << QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC) << "2026-03-04T05:06:07Z";
    QTest::newRow("local") << QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::LocalTime) << "2026-03-04T05:06:07";
    QTest::newRow("offset") << QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::OffsetFromUTC, 7200)
                            << "2026-03-04T05:06:07+02:00";
    QTest::newRow("invalid") << QDateTime() << "";
}

void TestCommonSettings::tokenRecordRoundTrip()
{
    QFETCH(QDateTime, expireOn);
    QFETCH(QString, text);
    QVERIFY(store()->init());
    AccessTokenInfo info;
    info.userId = "10234";
    info.accessToken = "@access";
    info.refreshToken = "refresh.token/with=chars";
    info.email = QString::fromUtf8("名前@example.com");
    info.expireOn = expireOn;
    info.loginType = "google";
    store()->setAccessTokenInfo(info);
    // The raw text in the file is checked, not only the value read back.
    QCOMPARE(rawValue(settingsFile(), "TOKEN/expireOn"), QVariant(text));
    const AccessTokenInfo back = store()->getAccessTokenInfo();
    QCOMPARE(back.expireOn, expireOn);
    QCOMPARE(back.expireOn.isValid(), expireOn.isValid());
    // The whole record must come back equal, including the non-ASCII email and the '/' and '='
    // characters in the refresh token.
    QVERIFY(back == info);
}

void TestCommonSettings::clearTokenKeepsKeysAndAutoLogin()
{
    QVERIFY(store()->init());
    store()->setKeepAutoLogin(false);
    store()->setAccessTokenInfo({ "1", "a", "r", "e@x", QDateTime::currentDateTime(), "apple" });
    store()->clearAccessTokenInfo();
    QCOMPARE(
        tokenInfoAsVariant(store()->getAccessTokenInfo()), QVariant(QStringList { "", "", "", "", "", "invalid" }));
    // Clearing writes empty strings; the six keys stay in the file.
    for (const char *key : { "userId", "accessToken", "refreshToken", "email", "expireOn", "loginType" })
        QCOMPARE(rawValue(settingsFile(), QString("TOKEN/") + key), QVariant(QString()));
    // keepAutoLogin shares the TOKEN group but survives the clear.
    QCOMPARE(store()->getKeepAutoLogin(), false);
}

void TestCommonSettings::lightIdOutsideTableIsIgnored()
{
    QVERIFY(store()->init());
    const QByteArray before = readBytes(settingsFile());
    // Ids 5 and -1 are outside the light table, so neither call changes the file's bytes.
    store()->setLedSetting(CommonSettingController::LED_SETTING_ID(5), "{}");
    store()->setLedSetting(CommonSettingController::LED_SETTING_ID(-1), "{}");
    QCOMPARE(readBytes(settingsFile()), before);
    QCOMPARE(store()->getLedSetting(CommonSettingController::LED_SETTING_ID(5)), QString());
}

void TestCommonSettings::backgroundThemesAreReplaced()
{
    QVERIFY(store()->init());
    store()->addScreenBgThemes({ "/p/a.png", "/p/b.png" });
    QCOMPARE(store()->getScreenBgThemes(), QStringList({ "/p/a.png", "/p/b.png" }));
    // Each call replaces the whole list rather than adding to it.
    store()->addScreenBgThemes({ "/p/c.png" });
    QCOMPARE(store()->getScreenBgThemes(), QStringList({ "/p/c.png" }));

    // An empty list is still written, as indented JSON that compacts to {"themes":[]}.
    store()->addScreenBgThemes({});
    const QString stored = rawValue(settingsFile(), "SCREEN/bgThemes").toString();
    QVERIFY2(stored.contains('\n'), "indented JSON");
    QCOMPARE(QJsonDocument::fromJson(stored.toUtf8()).toJson(QJsonDocument::Compact), QByteArray(R"({"themes":[]})"));
    QCOMPARE(store()->getScreenBgThemes(), QStringList());

    // Text that is not JSON, an object with no "themes" key, and a bare array each read as no
    // themes.
    for (const char *text : { "not json", R"({"other":["x"]})", R"(["x"])" }) {
        // The temporary QSettings is destroyed at the end of the statement, which puts the text on
        // disk before the getter reads it.
        QSettings(settingsFile(), PlistSettingsFormat::format()).setValue("SCREEN/bgThemes", QString(text));
        QVERIFY2(store()->getScreenBgThemes().isEmpty(), text);
    }
}

void TestCommonSettings::micSettersReportUsage_data()
{
    QTest::addColumn<Writer>("write");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("label");
    auto *s = store();
    QTest::newRow("type 0") << Writer([s] { s->setMicType(0); }) << "Mic Type"
                            << "XLR DYNAMIC";
    QTest::newRow("type 1") << Writer([s] { s->setMicType(1); }) << "Mic Type"
                            << "XLR 48V";
    QTest::newRow("type 2") << Writer([s] { s->setMicType(2); }) << "Mic Type"
                            << "6.3 MM";
    // A type outside 0 to 2 is reported with the label UNKNOWN.
    QTest::newRow("type 5") << Writer([s] { s->setMicType(5); }) << "Mic Type"
                            << "UNKNOWN";
    QTest::newRow("gain 20") << Writer([s] { s->setMicGain(20); }) << "Mic Volume"
                             << "20";
    QTest::newRow("gain -3") << Writer([s] { s->setMicGain(-3); }) << "Mic Volume"
                             << "-3";
    // A mic source change sends no event; the empty action marks the row that expects none.
    QTest::newRow("mic source: none") << Writer([s] { s->setMicSource(2); }) << ""
                                      << "";
}

void TestCommonSettings::micSettersReportUsage()
{
    QFETCH(Writer, write);
    QFETCH(QString, action);
    QFETCH(QString, label);
    QVERIFY(store()->init());
    write();
    // Each row starts from the recording that init() cleared, so only this setter's events are
    // counted.
    const auto events = DelegateGoogleAnalytics::getInstance()->recordedTrackingData();
    if (action.isEmpty()) {
        QVERIFY(events.isEmpty());
        return;
    }
    QCOMPARE(events.size(), 1);
    QCOMPARE(events[0].category, QString("Audio Mixer"));
    QCOMPARE(events[0].action, action);
    QCOMPARE(events[0].label, label);
    QCOMPARE(events[0].value, 0u);
}

void TestCommonSettings::consentFileImportedThenDeleted_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no consent file
    QTest::addColumn<bool>("storedBefore");
    QTest::addColumn<bool>("expected");
    QTest::newRow("true") << QByteArray("true\n") << false << true;
    QTest::newRow("false") << QByteArray("false\n") << true << false;
    QTest::newRow("empty") << QByteArray("") << true << false;
    // A 1 anywhere in the file counts as consent, so "false\n1\n" and "userGa=1" give true;
    // upper-case TRUE does not.
    QTest::newRow("1 on second line") << QByteArray("false\n1\n") << false << true;
    QTest::newRow("1 inside a line") << QByteArray("userGa=1") << false << true;
    QTest::newRow("upper case") << QByteArray("TRUE\n") << true << false;
    // With no file, the value stored beforehand stays, whether true or false.
    QTest::newRow("no file keeps true") << QByteArray() << true << true;
    QTest::newRow("no file keeps false") << QByteArray() << false << false;
}

void TestCommonSettings::consentFileImportedThenDeleted()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, storedBefore);
    QFETCH(bool, expected);
    QVERIFY(store()->init());
    store()->setUserGa(storedBefore);
    const QString consent = store()->getInstalledGAFileName();
    QCOMPARE(consent, m_home->filePath("data/OrvelHub/ga.ini"));
    if (!content.isNull())
        writeBytes(consent, content);
    // -1 when there is no file, else 0 or 1; after this read, the checks below require the file to
    // be gone and USERGA/userGa to hold the imported value.
    QCOMPARE(store()->getInstallUserGa(), content.isNull() ? -1 : int(expected));
    QCOMPARE(store()->getUserGa(), expected);
    QVERIFY(!QFileInfo::exists(consent));
    QCOMPARE(rawValue(settingsFile(), "USERGA/userGa"), QVariant(expected));
}

void TestCommonSettings::streamingConnections()
{
    QVERIFY(store()->init());
    QString token;
    int port = 0;
    store()->setStreamlabsToken("tok@en", 59650);
    store()->getStreamlabsToken(token, port);
    QCOMPARE(token, QString("tok@en"));
    QCOMPARE(port, 59650);
    // Signing out stores an empty token and port -1, which read back as given.
    store()->setStreamlabsToken("", -1);
    store()->getStreamlabsToken(token, port);
    QCOMPARE(token, QString(""));
    QCOMPARE(port, -1);

    int obsPort = 4455;
    QString password = "secret";
    // The arguments are taken by reference, and the setter leaves them unchanged.
    store()->setObsWebSocketsInfo(obsPort, password);
    QCOMPARE(obsPort, 4455);
    QCOMPARE(password, QString("secret"));
    int readPort = 0;
    QString readPassword;
    store()->getObsWebSocketsInfo(readPort, readPassword);
    QCOMPARE(readPort, 4455);
    QCOMPARE(readPassword, QString("secret"));

    obsPort = -1;
    password.clear();
    store()->setObsWebSocketsInfo(obsPort, password);
    store()->getObsWebSocketsInfo(readPort, readPassword);
    QCOMPARE(readPort, -1);
    QCOMPARE(readPassword, QString(""));
}

void TestCommonSettings::spotifyAccount()
{
    const QString file = SettingsPathProvider::current().spotifyConfigurationFilePath();
    // No init() here: the Spotify file is written on its own, without the settings file.
    store()->setSpotifyInfo(QJsonObject { { "user id", "u1" }, { "user email", 42 }, // not a string: stored empty
        { "user name", QString::fromUtf8("Zoë") }, { "access token", "at" }, { "refresh token", "rt" },
        { "extra", "ignored" } });
    // A key missing from the object is stored as empty text; keys outside the six, such as
    // "extra", are not stored.
    QCOMPARE(rawValue(file, "SPOTIFY/product"), QVariant(QString()));
    QVERIFY(!rawValue(file, "SPOTIFY/extra").isValid());

    QJsonObject info { { "kept", 1 }, { "product", "stale" } };
    // The getter overwrites the six keys in the given object, including the stale "product", and
    // leaves other keys such as "kept" in place.
    store()->getSpotifyInfo(info);
    QCOMPARE(info,
        (QJsonObject { { "kept", 1 }, { "user id", "u1" }, { "user email", "" },
            { "user name", QString::fromUtf8("Zoë") }, { "access token", "at" }, { "refresh token", "rt" },
            { "product", "" } }));

    // Signing out empties the six keys; they stay in the file.
    store()->setSpotifyInfo(QJsonObject());
    QSettings settings(file, PlistSettingsFormat::format());
    QCOMPARE(settings.allKeys().size(), 6);
    for (const QString &key : settings.allKeys())
        QCOMPARE(settings.value(key), QVariant(QString()));
}

void TestCommonSettings::configurationFiles()
{
    const SettingsPathProvider paths = SettingsPathProvider::current();
    // Before any write the version reads empty, and the read creates no file.
    QCOMPARE(store()->getVersion(), QString());
    QVERIFY(!QFileInfo::exists(paths.configurationFilePath()));
    store()->setVersion("1.0.64");
    QCOMPARE(store()->getVersion(), QString("1.0.64"));
    QCOMPARE(rawValue(paths.configurationFilePath(), "ORVEL Configuration/Version"), QVariant("1.0.64"));

    QString levels = "stale";
    store()->getLogLevels(levels);
    QCOMPARE(levels, QString());
    // The log levels are written behind the store's back, to show that the getter reads them from
    // the configuration file.
    QSettings(paths.configurationFilePath(), PlistSettingsFormat::format())
        .setValue("ORVEL Configuration/LogLevels", "debug,info");
    store()->getLogLevels(levels);
    QCOMPARE(levels, QString("debug,info"));

    store()->setGoogleAnalyticsTrackId("UA-12345-1");
    QCOMPARE(store()->getGoogleAnalyticsTrackId(), QString("UA-12345-1"));
    // The track id goes to its own analytics file.
    QCOMPARE(rawValue(paths.googleAnalyticsFilePath(), "GroupGoogleAnalytics/TrackId"), QVariant("UA-12345-1"));
    // None of these wrote the settings file itself.
    QVERIFY(!QFileInfo::exists(paths.settingsFilePath()));
}

void TestCommonSettings::filesStayPrivateAcrossRewrites()
{
    const SettingsPathProvider paths = SettingsPathProvider::current();
    // A settings folder and file left readable by others are tightened at the next write.
    writeBytes(paths.spotifyConfigurationFilePath(), QByteArray());
    // Starts group- and other-readable so the test can see the store tighten it to 0600.
    QVERIFY(QFile::setPermissions(paths.spotifyConfigurationFilePath(),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    QVERIFY(QFile::setPermissions(paths.settingsDirPath(),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    QVERIFY(store()->init());
    // Two rounds, so a second rewrite of each file must keep the modes the first one set.
    for (int round = 0; round < 2; ++round) {
        store()->setScreenBrightness(10 + round);
        store()->setVersion(QString("1.%1").arg(round));
        store()->setGoogleAnalyticsTrackId("UA-1");
        store()->setSpotifyInfo({ { "user id", "u" } });
        QCOMPARE(modeOf(paths.settingsDirPath()), 0700);
        QCOMPARE(modeOf(paths.iconDirPath()), 0700);
        for (const QString &file : { paths.settingsFilePath(), paths.configurationFilePath(),
                 paths.googleAnalyticsFilePath(), paths.spotifyConfigurationFilePath() })
            QCOMPARE(modeOf(file), 0600);
    }
    // The second round's value, 10 + 1.
    QCOMPARE(store()->getScreenBrightness(), 11);
}

using ValueSetter = std::function<void(const QVariant &)>;
Q_DECLARE_METATYPE(ValueSetter)

void TestCommonSettings::storingTheStoredValueLeavesTheFile_data()
{
    QTest::addColumn<ValueSetter>("setter");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("other");
    const ValueSetter light
        = [](const QVariant &v) { store()->setLedSetting(CommonSettingController::LED_ID_KNOB, v.toString()); };
    const ValueSetter gain = [](const QVariant &v) { store()->setMicGain(v.toInt()); };
    const ValueSetter streamFirst = [](const QVariant &v) { store()->setStreamFirst(v.toBool()); };
    // The knob light, the mic gain and the stream-first switch each get a value and then a
    // different one.
    QTest::newRow("light text") << light << QVariant("{\"mode\":8}") << QVariant("{\"mode\":7}");
    QTest::newRow("number") << gain << QVariant(30) << QVariant(31);
    QTest::newRow("switch") << streamFirst << QVariant(true) << QVariant(false);
}

void TestCommonSettings::storingTheStoredValueLeavesTheFile()
{
    QFETCH(ValueSetter, setter);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, other);
    QVERIFY(store()->init());
    // The first call stores the value, so the next call with the same value finds it already
    // there.
    setter(stored);
    const ino_t before = inodeOf(settingsFile());
    const QByteArray bytes = readBytes(settingsFile());
    QVERIFY(before != 0);
    // The same value again: nothing to write, the file is not replaced.
    setter(stored);
    QCOMPARE(inodeOf(settingsFile()), before);
    QCOMPARE(readBytes(settingsFile()), bytes);
    // Another value is written as before.
    setter(other);
    // A new inode shows the file was replaced by a rename rather than left alone.
    QVERIFY(inodeOf(settingsFile()) != before);
    QVERIFY(readBytes(settingsFile()) != bytes);
}

void TestCommonSettings::damagedFileKeptAsideOnInit_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // XML cut off in the middle of a key.
    QTest::newRow("truncated xml") << QByteArray("<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n"
                                                 "<key>SCREEN.brightness</key><integer>7</integer>\n<key>SCR");
    // INI-style text, not a property list.
    QTest::newRow("not a plist") << QByteArray("[SCREEN]\nbrightness=7\n");
    QTest::newRow("truncated binary") << QByteArray("bplist00\xd1\x01\x02\x51", 12);
    // Nesting this deep must be treated as damage: the file is kept aside and the test run goes
    // on.
    QTest::newRow("binary nested 100000 deep") << DeepPlist::binary(100000);
    QTest::newRow("xml nested 100000 deep") << DeepPlist::xml(100000);
}

void TestCommonSettings::damagedFileKeptAsideOnInit()
{
    QFETCH(QByteArray, bytes);
    writeBytes(settingsFile(), bytes);
    // Left readable by others so that the kept copy's 0600 mode shows the store set it.
    QFile::setPermissions(settingsFile(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // Unreadable: every getter gives its missing value, and reading moves nothing.
    QCOMPARE(store()->getPowerSaving(), 0);
    QCOMPARE(readBytes(settingsFile()), bytes);

    QSignalSpy keptAside(SettingsFile::notifier(), &SettingsFileNotifier::damagedFileKeptAside);
    // At the log's default filter: every setting is back to its default.
    QTest::ignoreMessage(QtInfoMsg,
        QRegularExpression("cannot be read; kept as .*CommonSetting\\.plist\\.damaged-"
                           "\\d{8}-\\d{6}.* and made anew from defaults"));
    QVERIFY(store()->init());
    const QStringList aside
        = QDir(SettingsPathProvider::current().settingsDirPath()).entryList({ "CommonSetting.plist.damaged-*" });
    // Exactly one copy is kept aside, holding the original bytes unchanged.
    QCOMPARE(aside.size(), 1);
    QCOMPARE(readBytes(QDir(SettingsPathProvider::current().settingsDirPath()).filePath(aside[0])), bytes);
    QCOMPARE(modeOf(QDir(SettingsPathProvider::current().settingsDirPath()).filePath(aside[0])), 0600);
    QCOMPARE(store()->getPowerSaving(), 1200);
    QCOMPARE(store()->getScreenBrightness(), 50);
    // Told once, naming the kept copy; nothing of this run was in the file.
    QCOMPARE(keptAside.size(), 1);
    QCOMPARE(keptAside.first(),
        QVariantList(
            { settingsFile(), QDir(SettingsPathProvider::current().settingsDirPath()).filePath(aside[0]), false }));
}

void TestCommonSettings::damagedFileKeptAsideOnFirstWrite()
{
    QVERIFY(store()->init());
    store()->setScreenBrightness(70);
    QVariantMap expected = onDisk(settingsFile());
    // The 76 creation keys, with brightness now 70.
    QCOMPARE(expected.size(), 76);
    QByteArray bytes = readBytes(settingsFile());
    // Cutting off half the bytes leaves a property list that cannot be parsed.
    bytes.chop(bytes.size() / 2);
    writeBytes(settingsFile(), bytes);
    QSignalSpy keptAside(SettingsFile::notifier(), &SettingsFileNotifier::damagedFileKeptAside);
    LogCapture log(LogCapture::Everything);
    // This write finds the damaged file, keeps it aside and writes a whole new file from what the
    // run holds.
    store()->setMicGain(30);
    const QString folder = SettingsPathProvider::current().settingsDirPath();
    const QStringList aside = QDir(folder).entryList({ "CommonSetting.plist.damaged-*" });
    QCOMPARE(aside.size(), 1);
    QCOMPARE(readBytes(QDir(folder).filePath(aside[0])), bytes);
    // Made anew whole: every setting the run uses, then the change; never a file of one key that
    // a later start would take for the user's settings.
    expected.insert("AUDIO/micGain", 30);
    QCOMPARE(onDisk(settingsFile()), expected);
    QCOMPARE(store()->getMicGain(), 30);
    QCOMPARE(store()->getScreenBrightness(), 70);
    QCOMPARE(modeOf(settingsFile()), 0600);
    // Told at the log's default filter, naming the kept copy.
    QVERIFY2(anyLineHas(log.lines(QtInfoMsg), { settingsFile(), QDir(folder).filePath(aside[0]) }),
        qPrintable(log.lines().join('\n')));
    QCOMPARE(keptAside.size(), 1);
    // The flag is true here, raised at a write, and false in damagedFileKeptAsideOnInit, where
    // init() raised it.
    QCOMPARE(keptAside.first(), QVariantList({ settingsFile(), QDir(folder).filePath(aside[0]), true }));
}

// While it lives the process may not take more than `bytes` of memory for its data: reading a
// huge file whole fails (std::bad_alloc) instead of filling the machine's memory.
class DataLimit {
public:
    explicit DataLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_DATA, &m_before);
        // As in FileSizeLimit, the soft limit is capped at the hard limit, which is kept
        // unchanged.
        const rlimit limit { std::min(bytes, m_before.rlim_max), m_before.rlim_max };
        m_set = ::setrlimit(RLIMIT_DATA, &limit) == 0;
    }
    // Restores the old limit only if the constructor managed to set the new one.
    ~DataLimit()
    {
        if (m_set)
            ::setrlimit(RLIMIT_DATA, &m_before);
    }
    bool isSet() const { return m_set; }

private:
    rlimit m_before {};
    bool m_set = false;
};

void TestCommonSettings::specialOrHugeFileNeverRead_data()
{
    QTest::addColumn<QString>("name"); // the store file, in the settings folder
    QTest::addColumn<bool>("fifo"); // else a sparse file of 1 GB behind a valid start
    // Both the settings file and the configuration file are tried, each once as a FIFO and once as
    // 1 GB.
    for (const char *name : { "CommonSetting.plist", "ORVEL_Configuration.plist" }) {
        QTest::addRow("a FIFO as %s", name) << QString::fromLatin1(name) << true;
        QTest::addRow("1 GB as %s", name) << QString::fromLatin1(name) << false;
    }
}

// A FIFO in a store file's place would block every open() of it for good; a huge file would be
// read whole. Neither is ever opened by QSettings nor read: each is a file the store cannot read,
// a damaged one, kept aside by its first write and made anew.
void TestCommonSettings::specialOrHugeFileNeverRead()
{
    QFETCH(QString, name);
    QFETCH(bool, fifo);
    const QString folder = SettingsPathProvider::current().settingsDirPath();
    const QString path = QDir(folder).filePath(name);
    // Whether the path is the settings file decides which getter, which start and which expected
    // value apply below.
    const bool common = path == settingsFile();
    QVERIFY(QDir().mkpath(folder));
    std::unique_ptr<FifoWatch> watch;
    if (fifo) {
        watch = std::make_unique<FifoWatch>(path);
        QVERIFY(watch->made());
    } else {
        writeBytes(path, "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n");
        QFile huge(path);
        // resize extends the file to 1 GiB after its short valid XML start.
        QVERIFY(huge.open(QIODevice::ReadWrite) && huge.resize(qint64(1) << 30));
    }
    // Far less than the file: a read of it whole fails.
    DataLimit limit(rlim_t(512) << 20);
    QVERIFY(limit.isSet());
    QSignalSpy keptAside(SettingsFile::notifier(), &SettingsFileNotifier::damagedFileKeptAside);

    // A read finds nothing there, and moves nothing.
    QCOMPARE(common ? QString::number(store()->getPowerSaving()) : store()->getVersion(),
        common ? QStringLiteral("0") : QString());
    // The size is unchanged: the read neither truncated the file nor replaced it.
    QVERIFY(QFileInfo(path).size() == (fifo ? 0 : qint64(1) << 30));
    QCOMPARE(keptAside.size(), 0);

    // The start (or its first write) keeps it aside, as it is, and makes the file anew.
    QVERIFY(store()->init());
    // The configuration file is kept aside only at its first write, so one is made here.
    if (!common)
        store()->setVersion(QStringLiteral("v1.0.0.31"));
    // System entries are included so that a FIFO kept aside is also listed.
    const QStringList aside = QDir(folder).entryList({ name + ".damaged-*" }, QDir::AllEntries | QDir::System);
    QCOMPARE(aside.size(), 1);
    const QFileInfo kept(QDir(folder).filePath(aside.first()));
    // A kept FIFO is still the FIFO itself, not a regular file.
    QCOMPARE(kept.isFile(), !fifo);
    QCOMPARE(kept.size(), fifo ? 0 : qint64(1) << 30);
    QVERIFY(QFileInfo(path).isFile());
    if (common) {
        QCOMPARE(store()->getPowerSaving(), 1200);
        QCOMPARE(onDisk(path).value("SCREEN/powerSaving").toInt(), 1200);
    } else {
        QCOMPARE(store()->getVersion(), QStringLiteral("v1.0.0.31"));
    }
    QCOMPARE(keptAside.size(), 1);
    QCOMPARE(keptAside.first().at(1).toString(), kept.filePath());
    if (watch)
        QCOMPARE(watch->openedToRead(), 0);
}

void TestCommonSettings::specialOrHugeFileNotCopiedNorImported_data()
{
    QTest::addColumn<bool>("consent"); // the installer's consent file, else a profile file copied aside
    QTest::addColumn<bool>("fifo"); // else 1 GB
    QTest::newRow("consent file a FIFO") << true << true;
    QTest::newRow("consent file of 1 GB") << true << false;
    QTest::newRow("profile file a FIFO, copied aside") << false << true;
    QTest::newRow("profile file of 1 GB, copied aside") << false << false;
}

// The other readers of the store's files: the installer's consent file is taken over only from a
// regular file of a few bytes, and a file that disagrees with itself is copied aside only when it
// is one; neither waits on a FIFO nor reads a huge file whole, and what is there stays.
void TestCommonSettings::specialOrHugeFileNotCopiedNorImported()
{
    QFETCH(bool, consent);
    QFETCH(bool, fifo);
    QVERIFY(store()->init());
    store()->setUserGa(true);
    const QString path = consent
        ? store()->getInstalledGAFileName()
        : QDir(SettingsPathProvider::current().settingsDirPath()).filePath("KdMixerProfiles.plist");
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    std::unique_ptr<FifoWatch> watch;
    if (fifo) {
        watch = std::make_unique<FifoWatch>(path);
        QVERIFY(watch->made());
    } else {
        QFile huge(path);
        // Six bytes of "false\n" and then 1 GiB in all: a read of the start alone would look like
        // a refusal, yet the stored true must stay.
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.write("false\n") == 6 && huge.resize(qint64(1) << 30));
    }
    DataLimit limit(rlim_t(512) << 20);
    QVERIFY(limit.isSet());
    if (consent) {
        // Taken as though there were no consent file, so the stored true is kept.
        QCOMPARE(store()->getInstallUserGa(), -1);
        QCOMPARE(store()->getUserGa(), true);
    } else {
        // An empty path means nothing was copied.
        QCOMPARE(SettingsFile::keepCopyAside(path, QStringLiteral("disagrees with itself")), QString());
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList({ "KdMixerProfiles.plist.damaged-*" }), QStringList());
    }
    QCOMPARE(QFileInfo(path).isFile(), !fifo);
    QCOMPARE(QFileInfo(path).size(), fifo ? 0 : qint64(1) << 30);
    if (watch)
        QCOMPARE(watch->openedToRead(), 0);
}

void TestCommonSettings::failedWriteIsToldAndWrittenLater_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("atSync");
    QTest::addColumn<bool>("byTimer");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<int>("limit");
    // 0: the kernel's own limit on a file's size, a real write that stops part way (the file's
    // bytes past half of it, or the lock file QSettings writes before it).
    QTest::newRow("file may not grow, written by the timer") << 0 << false << true << "File too large" << 2;
    QTest::newRow("lock file may not be written, written by the timer") << 0 << false << true << "File too large" << 8;
    // These rows use an injected error instead of an rlimit, and atSync says whether it hits part
    // way through the write or at the sync.
    QTest::newRow("disk full part way, written by the timer")
        << ENOSPC << false << true << "No space left on device" << 0;
    QTest::newRow("disk full at the sync, written by the next change")
        << ENOSPC << true << false << "No space left on device" << 0;
    QTest::newRow("I/O error at the sync, written by the timer") << EIO << true << true << "Input/output error" << 0;
}

void TestCommonSettings::failedWriteIsToldAndWrittenLater()
{
    QFETCH(int, error);
    QFETCH(bool, atSync);
    QFETCH(bool, byTimer);
    QFETCH(QString, cause);
    QFETCH(int, limit);
    QVERIFY(store()->init());
    const QByteArray before = readBytes(settingsFile());
    const QString folder = SettingsPathProvider::current().settingsDirPath();
    // Includes hidden files, so a temporary or lock file left behind would show as a difference.
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // 20 ms lets the timer retry; an hour keeps the timer out of the way, so only the next change
    // can write.
    SettingsFile::notifier()->setRetryIntervalMs(byTimer ? 20 : 3600 * 1000);
    // Puts the interval back to 0 when the test ends, whichever check fails.
    const auto defaultInterval = qScopeGuard([] { SettingsFile::notifier()->setRetryIntervalMs(0); });
    QSignalSpy failed(SettingsFile::notifier(), &SettingsFileNotifier::writeFailed);
    QSignalSpy written(SettingsFile::notifier(), &SettingsFileNotifier::writtenAgain);
    LogCapture log(LogCapture::Everything);
    // RLIM_INFINITY for injected errors; otherwise, for example, a 4000-byte file gives a
    // 2000-byte limit for the marker 2.
    FileSizeLimit sizeLimit(error ? RLIM_INFINITY : limit == 2 ? rlim_t(before.size() / 2) : rlim_t(limit));
    QVERIFY(sizeLimit.isSet());
    if (error)
        PlistSettingsFormat::setWriteFaults([error, atSync](const QString &) {
            return PlistSettingsFormat::WriteFault { error, atSync };
        });
    const auto noFaults = qScopeGuard([] { PlistSettingsFormat::setWriteFaults(nullptr); });
    // Both changes fail to reach the disk, yet only one failure is reported.
    store()->setMicGain(30);
    store()->setScreenBrightness(70);
    // The file on disk is the one before, whole; nothing half written is left beside it.
    QCOMPARE(readBytes(settingsFile()), before);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), files);
    // Told once, at once, with the cause; at the log's default filter too.
    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(failed.first().at(0).toString(), settingsFile());
    // EFBIG for the rlimit rows, where the kernel stopped the write.
    QCOMPARE(failed.first().at(1).toInt(), error ? error : EFBIG);
    QVERIFY2(anyLineHas(log.lines(QtInfoMsg), { settingsFile(), cause }), qPrintable(log.lines().join('\n')));
    // The file stays listed as unsaved until a write succeeds.
    QCOMPARE(SettingsFile::unsavedFiles(), QStringList { settingsFile() });
    // The run goes on with what was set.
    QCOMPARE(store()->getMicGain(), 30);
    QCOMPARE(store()->getScreenBrightness(), 70);
    QCOMPARE(readBytes(settingsFile()), before);

    // Once the file can be written again what was set is, with nothing else changed, and the
    // log says so.
    sizeLimit.lift();
    PlistSettingsFormat::setWriteFaults(nullptr);
    // What is on disk now, which is still the file from before.
    QVariantMap expected = onDisk(settingsFile());
    expected.insert("AUDIO/micGain", 30);
    expected.insert("SCREEN/brightness", 70);
    if (!byTimer) {
        // In the row without a timer, this change is what makes the store write again, taking the
        // two earlier changes with it.
        store()->setPowerSaving(600);
        expected.insert("SCREEN/powerSaving", 600);
    }
    QTRY_COMPARE(onDisk(settingsFile()), expected);
    QTRY_COMPARE(written.size(), 1);
    // Still one failure: the successful write adds no second report.
    QCOMPARE(failed.size(), 1);
    QVERIFY(SettingsFile::unsavedFiles().isEmpty());
    QVERIFY2(anyLineHas(log.lines(QtInfoMsg), { settingsFile(), "written" }), qPrintable(log.lines().join('\n')));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), files);
}

void TestCommonSettings::writeOnWorkerSeenOnMainThread()
{
    QVERIFY(store()->init());
    QCOMPARE(store()->getMicGain(), 15); // the main thread has read the file before the worker writes
    // Runs a write on another thread, to be read back on this one.
    std::unique_ptr<QThread> worker(QThread::create([] {
        store()->setMicGain(33);
        store()->setLedSetting(CommonSettingController::LED_ID_KNOB, "{\"w\":1}");
    }));
    worker->start();
    QVERIFY(worker->wait(10000));
    QCOMPARE(store()->getMicGain(), 33);
    QCOMPARE(store()->getLedSetting(CommonSettingController::LED_ID_KNOB), QString("{\"w\":1}"));
    // One analytics event, from setMicGain on the worker; the light setter sends none.
    QCOMPARE(DelegateGoogleAnalytics::getInstance()->recordedTrackingData().size(), 1);

    // Writers of different keys on two threads at once lose none of each other's values.
    std::unique_ptr<QThread> a(QThread::create([] {
        // Each thread writes a different key 40 times; both last values, 40 and 140, must be in
        // the store at the end.
        for (int i = 1; i <= 40; ++i)
            store()->setPowerSaving(i);
    }));
    std::unique_ptr<QThread> b(QThread::create([] {
        for (int i = 1; i <= 40; ++i)
            store()->setScreenGridAlpha(100 + i);
    }));
    a->start();
    b->start();
    QVERIFY(a->wait(20000));
    QVERIFY(b->wait(20000));
    QCOMPARE(store()->getPowerSaving(), 40);
    QCOMPARE(store()->getScreenGridAlpha(), 140);
    QCOMPARE(store()->getMicGain(), 33);
}

void TestCommonSettings::standardLocationsAreAbsolute()
{
    // Test mode is turned off so that QStandardPaths follows the XDG variables set below.
    QStandardPaths::setTestModeEnabled(false);
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    const QByteArray oldHome = qgetenv("HOME");
    // A variable that was absent before is unset rather than set empty, and test mode is turned
    // back on.
    const auto restore = [&] {
        const auto put = [](const char *name, const QByteArray &value) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        put("XDG_CONFIG_HOME", oldConfig);
        put("XDG_DATA_HOME", oldData);
        put("HOME", oldHome);
        QStandardPaths::setTestModeEnabled(true);
    };
    qputenv("HOME", QFile::encodeName(m_home->path()));
    // With the trailing slash the folder is still cfg/Quorvex Orvel, with no doubled separator.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home->filePath("cfg/")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home->filePath("share")));

    const SettingsPathProvider standard = SettingsPathProvider::standard();
    const QString folder = m_home->filePath("cfg/Quorvex Orvel");
    QCOMPARE(standard.settingsDirPath(), folder);
    QCOMPARE(standard.settingsFilePath(), folder + "/CommonSetting.plist");
    QCOMPARE(standard.configurationFilePath(), folder + "/ORVEL_Configuration.plist");
    QCOMPARE(standard.spotifyConfigurationFilePath(), folder + "/SpotifyConfiguration.plist");
    QCOMPARE(standard.googleAnalyticsFilePath(), folder + "/GoogleAnalytics.plist");
    QCOMPARE(standard.iconDirPath(), folder + "/icon");
    // The consent file sits under the data home, outside the settings folder.
    QCOMPARE(standard.consentFilePath(), m_home->filePath("share/OrvelHub/ga.ini"));

    // Relative XDG folders are not valid: the defaults below the home folder apply, never
    // the working folder.
    qputenv("XDG_CONFIG_HOME", "relative/config");
    qputenv("XDG_DATA_HOME", "relative/data");
    const SettingsPathProvider fallback = SettingsPathProvider::standard();
    QCOMPARE(fallback.settingsDirPath(), m_home->filePath(".config/Quorvex Orvel"));
    QVERIFY(QDir::isAbsolutePath(fallback.consentFilePath()));
    QVERIFY(QDir::isAbsolutePath(fallback.standardPath()));
    // Even with HOME empty the path stays absolute.
    qputenv("HOME", "");
    QVERIFY(QDir::isAbsolutePath(SettingsPathProvider::standard().settingsDirPath()));
    restore();

    // standard was computed under the temporary HOME, so its folders lie inside this test's home.
    SettingsPathProvider::setCurrent(standard);
    // The free function reads the same current provider as the store.
    QCOMPARE(getSettingsDirPath(), folder);
    QVERIFY(QDir::isAbsolutePath(store()->getStandardPath()));
}

void TestCommonSettings::fileDialogFallsBackToHome()
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    // Under a new HOME the pictures folder does not exist yet.
    qputenv("HOME", QFile::encodeName(home.path()));
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Read before the pictures folder exists, so the home folder is expected.
    const QString missing = store()->getFileDialogDir();
    QDir().mkpath(pictures);
    const QString present = store()->getFileDialogDir();
    qputenv("HOME", oldHome);
    QVERIFY(pictures.startsWith(home.path()));
    // cleanPath removes any trailing separator, so the comparison does not depend on one.
    QCOMPARE(missing, QDir::cleanPath(home.path()));
    QCOMPARE(present, pictures);
}

QTEST_GUILESS_MAIN(TestCommonSettings)
#include "tst_commonsettings.moc"
