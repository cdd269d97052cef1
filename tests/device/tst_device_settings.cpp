/*
 * Qt Test cases for the device setting records, with no shared fixture. They check that LedSetting
 * and BackgroundSetting texts survive a fromString/toString round trip, that malformed JSON is
 * refused and leaves the record unchanged, and how a section and mode become a KdSdk::LedControl.
 * They also cover debug printing, KdApp folder paths taken from the XDG variables, metatype lookup
 * by name and carrying records inside a QVariant. Each data-driven slot is paired with a _data
 * function, and QFETCH reads its columns by name. Tests that change process-wide state
 * (environment variables, the logging filter, QStandardPaths test mode) set it back before
 * returning.
 */
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "device/AudioMixer.h"
#include "device/BackgroundSetting.h"
#include "device/KdStrings.h"
#include "device/LedSetting.h"

// Private slots are run by QTest in declaration order, and each name ending in _data feeds the
// slot of the same name.
class TestDeviceSettings : public QObject {
    Q_OBJECT
private slots:
    void defaultTextsRoundTrip_data();
    void defaultTextsRoundTrip();
    void backgroundWritesBlackForInvalidColour();
    void fromStringRefusesAndKeepsRecord_data();
    void fromStringRefusesAndKeepsRecord();
    void fromStringTakesLooseValues();
    void ledControlFromSection_data();
    void ledControlFromSection();
    void ledControlFromMode_data();
    void ledControlFromMode();
    void printWritesItsLines();
    void foldersFollowXdgHomes();
    void metaTypesRegisteredByName_data();
    void metaTypesRegisteredByName();
    void recordsTravelInVariants();
};

// One row per stored default text, with a flag choosing whether BackgroundSetting or LedSetting
// parses it.
void TestDeviceSettings::defaultTextsRoundTrip_data()
{
    QTest::addColumn<bool>("isBackground");
    QTest::addColumn<QString>("text");
    QTest::newRow("background") << true << QString(KdDefaults::kBackgroundSetting);
    QTest::newRow("button") << false << QString(KdDefaults::kLedButton);
    QTest::newRow("knob") << false << QString(KdDefaults::kLedKnob);
    QTest::newRow("aura") << false << QString(KdDefaults::kLedAura);
    QTest::newRow("record") << false << QString(KdDefaults::kLedRecord);
    QTest::newRow("stream") << false << QString(KdDefaults::kLedStream);
}

// Parsing and then serialising must give back the exact input, so toString has to keep the key
// order and number format of the stored defaults. The literal check after the branch runs for
// every row.
void TestDeviceSettings::defaultTextsRoundTrip()
{
    QFETCH(bool, isBackground);
    QFETCH(QString, text);
    if (isBackground) {
        BackgroundSetting setting;
        QVERIFY(setting.fromString(text));
        QCOMPARE(setting.toString(), text);
    } else {
        LedSetting setting;
        QVERIFY(setting.fromString(text));
        QCOMPARE(setting.toString(), text);
    }
    // The stored form is byte-exact, so pin the first one literally too.
    QCOMPARE(QString(KdDefaults::kBackgroundSetting),
        QStringLiteral(R"({"backgroundMode":1,"color":"#111111","displayMode":0,"imagePath":"","powerSaving":0})"));
}

void TestDeviceSettings::backgroundWritesBlackForInvalidColour()
{
    // A default-constructed record writes mode 0 and colour "#000000".
    QCOMPARE(BackgroundSetting().toString(),
        QStringLiteral(R"({"backgroundMode":0,"color":"#000000","displayMode":0,"imagePath":"","powerSaving":0})"));

    BackgroundSetting setting;
    // An unparseable colour does not make fromString fail; the colour stays invalid and toString
    // writes "#000000", while the other fields are written as read.
    QVERIFY(setting.fromString(
        R"({"backgroundMode":1,"color":"not-a-colour","displayMode":2,"imagePath":"/p.png","powerSaving":30})"));
    QVERIFY(!setting.getColor().isValid());
    QCOMPARE(setting.toString(),
        QStringLiteral(
            R"({"backgroundMode":1,"color":"#000000","displayMode":2,"imagePath":"/p.png","powerSaving":30})"));
}

// Builds inputs that must be refused. For each required key there is a default JSON with that key
// removed, for example "led without speed" is kLedKnob minus "speed". Both record kinds also get a
// bare number, an empty string, an array and a truncated object.
void TestDeviceSettings::fromStringRefusesAndKeepsRecord_data()
{
    QTest::addColumn<bool>("isBackground");
    QTest::addColumn<QString>("text");
    const QStringList ledKeys { "section", "mode", "color", "speed", "peakEnable" };
    for (const QString &key : ledKeys) {
        // The default is parsed again on each pass, so each row lacks exactly one key.
        QJsonObject object = QJsonDocument::fromJson(QString(KdDefaults::kLedKnob).toUtf8()).object();
        object.remove(key);
        QTest::addRow("led without %s", qPrintable(key))
            << false << QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
    const QStringList bgKeys { "backgroundMode", "displayMode", "imagePath", "color", "powerSaving" };
    for (const QString &key : bgKeys) {
        QJsonObject object = QJsonDocument::fromJson(QString(KdDefaults::kBackgroundSetting).toUtf8()).object();
        object.remove(key);
        QTest::addRow("background without %s", qPrintable(key))
            << true << QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
    for (bool background : { false, true }) {
        const char *kind = background ? "background" : "led";
        QTest::addRow("%s zero", kind) << background << QStringLiteral("0");
        QTest::addRow("%s empty", kind) << background << QString();
        QTest::addRow("%s array", kind) << background << QStringLiteral("[1,2]");
        QTest::addRow("%s truncated", kind) << background << QStringLiteral(R"({"section":1,)");
    }
}

// Every field is first set away from its default, so a failed parse that still assigned some
// fields would change toString and be caught.
void TestDeviceSettings::fromStringRefusesAndKeepsRecord()
{
    QFETCH(bool, isBackground);
    QFETCH(QString, text);
    if (isBackground) {
        BackgroundSetting setting;
        setting.setBackgroundMode(BackgroundSetting::BG_MODE_COLOR);
        setting.setColor(QColor("#123456"));
        setting.setImagePath("/keep.png");
        setting.setPowerSaving(60);
        const QString before = setting.toString();
        QVERIFY(!setting.fromString(text));
        QCOMPARE(setting.toString(), before);
    } else {
        LedSetting setting(LedSetting::SECTION_SURROUND);
        setting.setMode(LedSetting::MODE_BLINK);
        setting.setColor(QColor("#abcdef"));
        setting.setSpeed(4);
        setting.setPeakEnable(true);
        const QString before = setting.toString();
        QVERIFY(!setting.fromString(text));
        QCOMPARE(setting.toString(), before);
    }
}

void TestDeviceSettings::fromStringTakesLooseValues()
{
    // Wrong value types read as 0 / false / invalid colour; values are not range-limited.
    LedSetting setting;
    // Every key is present, so the parse succeeds. Per the checks below, the string "3" gives mode
    // 0, 2.5 gives speed 0, the number 1 gives peak false, and section 42 is kept although it
    // names no section.
    QVERIFY(setting.fromString(R"({"color":7,"mode":"3","peakEnable":1,"section":42,"speed":2.5})"));
    QCOMPARE(int(setting.getSection()), 42);
    QCOMPARE(int(setting.getMode()), 0);
    QVERIFY(!setting.getColor().isValid());
    QCOMPARE(setting.getSpeed(), 0);
    QCOMPARE(setting.getPeakEnable(), false);
}

// Maps section to group. Section 0 and unknown sections such as 9 both fall back to group 7.
void TestDeviceSettings::ledControlFromSection_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("group");
    QTest::newRow("default section") << 0 << 7;
    QTest::newRow("function keys") << 1 << 1;
    QTest::newRow("volume indicators") << 2 << 0;
    QTest::newRow("surround") << 3 << 6;
    QTest::newRow("unknown") << 9 << 7;
}

void TestDeviceSettings::ledControlFromSection()
{
    QFETCH(int, section);
    QFETCH(int, group);
    // Brace-initialising the enum from an int allows values outside the named enumerators, as the
    // row with 9 needs.
    LedSetting setting(LedSetting::LED_SECTION { section });
    QCOMPARE(setting.getLedControl().group, group);
    // The default-constructed LedSetting is checked on every row and must also map to group 7.
    QCOMPARE(LedSetting().getLedControl().group, 7);
}

// Maps mode to flashMode. "white" marks modes whose control colour is forced to 255,255,255
// instead of the set colour, and "withSpeed" marks modes that carry the speed, while the others
// send 0. Mode 8 gives flashMode 3, or 7 with peak on; unknown mode 9 gives 0 even with peak on.
void TestDeviceSettings::ledControlFromMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("peak");
    QTest::addColumn<int>("flashMode");
    QTest::addColumn<bool>("white");
    QTest::addColumn<bool>("withSpeed");
    QTest::newRow("off") << 0 << false << 0 << false << false;
    QTest::newRow("constant") << 1 << false << 3 << false << false;
    QTest::newRow("image colour") << 2 << false << 3 << false << false;
    QTest::newRow("breathe") << 3 << false << 2 << false << true;
    QTest::newRow("rainbow breathe") << 4 << false << 4 << true << true;
    QTest::newRow("blink") << 5 << false << 1 << false << true;
    QTest::newRow("rainbow blink") << 6 << false << 5 << true << true;
    QTest::newRow("wave") << 7 << false << 6 << true << true;
    QTest::newRow("volume indicator") << 8 << false << 3 << false << false;
    QTest::newRow("volume indicator with peak") << 8 << true << 7 << false << false;
    QTest::newRow("unknown mode") << 9 << true << 0 << false << false;
}

void TestDeviceSettings::ledControlFromMode()
{
    QFETCH(int, mode);
    QFETCH(bool, peak);
    QFETCH(int, flashMode);
    QFETCH(bool, white);
    QFETCH(bool, withSpeed);
    LedSetting setting(LedSetting::SECTION_SURROUND);
    setting.setMode(LedSetting::LED_MODE { mode });
    // Three distinct channel values, so a swapped channel or a switch to white shows up.
    setting.setColor(QColor(200, 10, 20));
    setting.setSpeed(5);
    setting.setPeakEnable(peak);
    const KdSdk::LedControl control = setting.getLedControl();
    QCOMPARE(control.flashMode, flashMode);
    QCOMPARE(int(control.red), white ? 255 : 200);
    QCOMPARE(int(control.green), white ? 255 : 10);
    QCOMPARE(int(control.blue), white ? 255 : 20);
    QCOMPARE(control.speed, withSpeed ? 5 : 0);
}

void TestDeviceSettings::printWritesItsLines()
{
    // The test environment silences debug output; the lines are the point here.
    static QLoggingCategory::CategoryFilter previous = nullptr;
    // installFilter returns the filter it replaces. Keeping that in a static lets the capture-less
    // lambda, which must convert to a plain function pointer, call it first and then enable only
    // debug output for the "default" category.
    previous = QLoggingCategory::installFilter([](QLoggingCategory *category) {
        previous(category);
        if (qstrcmp(category->categoryName(), "default") == 0)
            category->setEnabled(QtDebugMsg, true);
    });
    LedSetting setting(LedSetting::SECTION_FUNCTION_KEY);
    setting.setPeakEnable(true);
    // Each expected line is registered before the call; if a registered message is not received,
    // the test fails.
    QTest::ignoreMessage(QtDebugMsg, "==============void LedSetting::print() const==============");
    QTest::ignoreMessage(QtDebugMsg, "Section: 1");
    QTest::ignoreMessage(QtDebugMsg, "Mode: 0");
    // Per this line, a fresh LedSetting prints pure blue, mode 0 and speed 0.
    QTest::ignoreMessage(QtDebugMsg, "Color: R 0, G 0, B 255");
    QTest::ignoreMessage(QtDebugMsg, "Speed: 0");
    QTest::ignoreMessage(QtDebugMsg, "Peak: enable");
    QTest::ignoreMessage(QtDebugMsg, "=====================================");
    setting.print();

    QTest::ignoreMessage(
        QtDebugMsg, "==============static void LedSetting::printLedControl(const KdSdk::LedControl&)==============");
    QTest::ignoreMessage(QtDebugMsg, "Group: 1");
    // Mode 0 is "off" in the mode table, hence flash mode 0; group 1 follows from the function-key
    // section.
    QTest::ignoreMessage(QtDebugMsg, "Flash mode: 0");
    QTest::ignoreMessage(QtDebugMsg, "Color: R 0, G 0, B 255");
    QTest::ignoreMessage(QtDebugMsg, "Speed: 0");
    QTest::ignoreMessage(QtDebugMsg, "=====================================");
    LedSetting::printLedControl(setting.getLedControl());
    // Puts back the previous filter so later tests log as before.
    QLoggingCategory::installFilter(previous);
}

void TestDeviceSettings::foldersFollowXdgHomes()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    // Both homes point into the temporary directory, so the expected paths can be built from
    // home.path().
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/data"));
    QCOMPARE(KdApp::appConfigFolder(), home.path() + "/config/Quorvex Orvel/");
    QCOMPARE(KdApp::commonSettingPath(), home.path() + "/config/Quorvex Orvel/CommonSetting.plist");
    QCOMPARE(KdApp::appDataFolder(), home.path() + "/data/Quorvex Orvel/");
    QVERIFY(KdApp::virtualDriverPath().startsWith(home.path() + "/data/Quorvex Orvel/"));
    // An empty saved value is restored as an unset variable, so an empty variable and an unset one
    // are treated alike.
    const auto restore = [](const char *name, const QByteArray &value) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("XDG_CONFIG_HOME", oldConfig);
    restore("XDG_DATA_HOME", oldData);

    // With the variables restored and test mode on, the path must now lie under the test-mode
    // location, which also shows the path is worked out anew on each call.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(KdApp::commonSettingPath().contains("/.qttest/"));
    QStandardPaths::setTestModeEnabled(false);
}

void TestDeviceSettings::metaTypesRegisteredByName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("id");
    QTest::newRow("LedControl") << QByteArray("LedControl") << qMetaTypeId<KdSdk::LedControl>();
    QTest::newRow("LedSetting") << QByteArray("LedSetting") << qMetaTypeId<LedSetting>();
    QTest::newRow("BackgroundSetting") << QByteArray("BackgroundSetting") << qMetaTypeId<BackgroundSetting>();
    // Nested types are looked up with their "AudioMixer::" prefix, so they must be registered
    // under that exact name.
    QTest::newRow("MicCoreData") << QByteArray("AudioMixer::MicCoreData") << qMetaTypeId<AudioMixer::MicCoreData>();
    QTest::newRow("MicEQ") << QByteArray("AudioMixer::MicEQ") << qMetaTypeId<AudioMixer::MicEQ>();
    QTest::newRow("mixer node") << QByteArray("AudioMixer::PluginAudioMixerNode")
                                << qMetaTypeId<AudioMixer::PluginAudioMixerNode>();
    QTest::newRow("mixer sub") << QByteArray("AudioMixer::PluginAudioMixerSub")
                               << qMetaTypeId<AudioMixer::PluginAudioMixerSub>();
}

void TestDeviceSettings::metaTypesRegisteredByName()
{
    QFETCH(QByteArray, name);
    QFETCH(int, id);
    // Called again on every row, so registration has to tolerate repeated calls.
    AudioMixer::registerMetaTypes();
    // QMetaType::type looks the id up by name; registration under any other spelling gives a
    // different result.
    QCOMPARE(QMetaType::type(name.constData()), id);
}

void TestDeviceSettings::recordsTravelInVariants()
{
    AudioMixer::MicCoreData data;
    data.reverbs.append(AudioMixer::MicReverb());
    data.reverbs[0].texts << "hall";
    data.eqs.append(AudioMixer::MicEQ());
    // Index 7 means a default MicEQ holds at least eight bands.
    data.eqs[0].bands[7].current = -4;
    // The copy must carry the nested lists, strings and band values, and keep the compressor's
    // default threshold of -18.0.
    const AudioMixer::MicCoreData copy = QVariant::fromValue(data).value<AudioMixer::MicCoreData>();
    QCOMPARE(copy.reverbs.size(), 1);
    QCOMPARE(copy.reverbs[0].texts, QStringList { "hall" });
    QCOMPARE(copy.eqs[0].bands[7].current, -4);
    QCOMPARE(copy.compressor.threshold.defaultValue, -18.0);

    LedSetting led;
    // The const char* default converts implicitly to the QString that fromString takes.
    QVERIFY(led.fromString(KdDefaults::kLedAura));
    QCOMPARE(QVariant::fromValue(led).value<LedSetting>().toString(), QString(KdDefaults::kLedAura));
}

// Runs the tests under a QCoreApplication, with no GUI. The moc include is needed because a class
// with Q_OBJECT is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestDeviceSettings)
#include "tst_device_settings.moc"
