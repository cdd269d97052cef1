/*
 * Checks how the shared common-settings store reads and writes the microphone effects, which are
 * kept as JSON texts under the "EFFECT" group of a plist settings file. It also checks how
 * ParserTaskCommand turns those texts into the mixer's MicCoreData record set. Before each test,
 * init() points SettingsPathProvider at a new temporary home and has the store create a fresh file
 * there, so the one store instance works on a new file in every test. Readers are probed by
 * filling a record with distinct marker values first: a marker still in place shows that the
 * reader did not write that field, or took nothing at all. Records are turned into text lines, so
 * a failing comparison names the field that differs.
 */
#include "settings/CommonSettingController.h"
#include "profiles/ParserTaskCommand.h"
#include "settings/PlistSettingsFormat.h"
#include "settings/SettingsPathProvider.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Every test goes through this one instance; the tests rely on it reading and writing the file at
// SettingsPathProvider::current(), which init() sets before each test.
CommonSettingController *store()
{
    return CommonSettingController::getInstance();
}

// QString::number's default format gives the shortest decimal text, so 0.45 prints as "0.45" and
// 30.0 as "30"; the golden lines are written in that form.
QString n(double value)
{
    return QString::number(value);
}

template <typename Group> QString group(const QString &name, const Group &g)
{
    // One line per value group: name, then minimum, maximum, current and default. For example, the
    // fresh open threshold prints as "gate.open -70 0 -26 -26".
    return QStringLiteral("%1 %2 %3 %4 %5").arg(name, n(g.minimum), n(g.maximum), n(g.current), n(g.defaultValue));
}

// The whole record set as lines, one per flag or group, so a comparison names the line that differs.
QStringList dump(const AudioMixer::MicCoreData &d)
{
    QStringList lines;
    // Writes the name, then the enable flag, then the other flag; the golden lines show each of
    // them as 0 or 1.
    const auto flags = [&](const QString &name, bool enable, bool flag) {
        lines << QStringLiteral("%1 %2 %3").arg(name).arg(enable).arg(flag);
    };
    const AudioMixer::MicNoiseGate &g = d.noiseGate;
    flags("gate", g.enable, g.flag);
    lines << group("gate.open", g.openThreshold) << group("gate.close", g.closeThreshold)
          << group("gate.attack", g.attackTime) << group("gate.hold", g.holdTime)
          << group("gate.release", g.releaseTime);
    const AudioMixer::MicCompressor &c = d.compressor;
    flags("drc", c.enable, c.flag);
    lines << group("drc.1.threshold", c.stage1Threshold) << group("drc.1.ratio", c.stage1Ratio)
          << group("drc.1.attack", c.stage1AttackTime) << group("drc.1.release", c.stage1ReleaseTime)
          << group("drc.threshold", c.threshold) << group("drc.ratio", c.ratio) << group("drc.attack", c.attackTime)
          << group("drc.release", c.releaseTime) << group("drc.gain", c.outputGain);
    const AudioMixer::MicEcho &e = d.echo;
    flags("echo", e.enable, e.flag);
    lines << group("echo.level", e.level) << group("echo.time", e.time) << group("echo.delay", e.delay)
          << group("echo.dry", e.secondLevel);
    // Reverbs and EQs are dumped for however many the record set holds, so a wrong count shows up
    // as missing or extra lines instead of passing unnoticed.
    for (int i = 0; i < d.reverbs.size(); ++i) {
        const AudioMixer::MicReverb &r = d.reverbs.at(i);
        const QString p = QStringLiteral("reverb%1.").arg(i);
        flags(p + "flags", r.enable, r.flag);
        lines << group(p + "level", r.level) << group(p + "time", r.time) << group(p + "room", r.roomSize)
              << group(p + "damp", r.damp) << group(p + "mode", r.mode) << group(p + "diffusion", r.diffusion)
              << group(p + "density", r.density) << group(p + "wet", r.wetGain)
              << QStringLiteral("%1preset %2 texts %3").arg(p).arg(r.presetId).arg(r.texts.size());
    }
    for (int i = 0; i < d.eqs.size(); ++i) {
        const AudioMixer::MicEQ &q = d.eqs.at(i);
        const QString p = QStringLiteral("eq%1.").arg(i);
        flags(p + "flags", q.enable, q.flag);
        // Every band of the EQ gets its own line, named "eqN.bB".
        for (int b = 0; b < AudioMixer::MicEQ::BandCount; ++b)
            lines << group(p + QString("b%1").arg(b), q.bands[b]);
        lines << QStringLiteral("%1preset %2 texts %3").arg(p).arg(q.presetId).arg(q.texts.size());
    }
    return lines;
}

// The record set of a fresh settings file, written out from the factory tables.
QStringList freshGolden()
{
    // Fixed lines for the gate, compressor and echo, each read as name, minimum, maximum, current
    // and default, as group() prints them; the reverb and EQ lines are generated from the tables
    // below.
    QStringList lines { "gate 0 0", "gate.open -70 0 -26 -26", "gate.close -76 -6 -32 -32", "gate.attack 0 20 20 20",
        "gate.hold 10 200 200 200", "gate.release 10 2000 150 150", "drc 0 0", "drc.1.threshold -96 -2 -96 -96",
        "drc.1.ratio 1 7.9 1 1", "drc.1.attack 1 200 1 1", "drc.1.release 1 1000 1 1", "drc.threshold -30 0 -18 -18",
        "drc.ratio 0 100 30 30", "drc.attack 1 200 6 6", "drc.release 1 200 60 60", "drc.gain 0 12 5 5", "echo 0 0",
        "echo.level -96 0 -12 -12", "echo.time 2 90 5 5", "echo.delay 81 250 150 150", "echo.dry -96 0 -6 -6" };
    // Per-reverb current values indexed by reverb 0 to 3; in a fresh file each one is also the
    // default.
    const int level[4] = { -10, -10, -8, -6 };
    const int time[4] = { 1, 1, 1, 2 };
    const int room[4] = { 1215, 1800, 2000, 2300 };
    const int damp[4] = { 100, 100, 85, 60 };
    const int diffusion[4] = { 100, 40, 50, 60 };
    for (int i = 0; i < 4; ++i) {
        const QString p = QStringLiteral("reverb%1.").arg(i);
        // Every reverb shows wet current 0 against default -2, and preset 1 with no texts; only
        // level, time, room, damp and diffusion vary per reverb.
        lines << p + "flags 0 0" << p + QString("level -96 0 %1 %1").arg(level[i])
              << p + QString("time 1 23 %1 %1").arg(time[i]) << p + QString("room 1215 2313 %1 %1").arg(room[i])
              << p + QString("damp 0 100 %1 %1").arg(damp[i]) << p + "mode 0 10 0 0"
              << p + QString("diffusion 0 100 %1 %1").arg(diffusion[i]) << p + "density 0 100 100 100"
              << p + "wet -96 0 0 -2" << p + "preset 1 texts 0";
    }
    // One row per EQ (0 to 4) and one column per band (0 to 7); current and default are equal, and
    // all lie within the -9 to 9 range each band line states.
    const int gains[5][8] = { { 0, 0, 0, 0, 0, 0, 0, 0 }, { 5, 2, 1, 0, 0, 3, 5, 7 }, { 0, 0, 0, 0, 0, 2, 5, 3 },
        { 0, 0, 1, 2, 2, 0, 0, 0 }, { 6, 2, 1, 0, 0, 0, 0, 0 } };
    for (int i = 0; i < 5; ++i) {
        const QString p = QStringLiteral("eq%1.").arg(i);
        lines << p + "flags 0 0";
        for (int b = 0; b < 8; ++b)
            lines << p + QString("b%1 -9 9 %2 %2").arg(b).arg(gains[i][b]);
        lines << p + "preset 0 texts 0";
    }
    return lines;
}

// The text helpers print a record's fields in declaration order, separated by spaces, so one
// comparison shows every field at once.
QString echoText(const KdEffect::Echo &e)
{
    return QStringLiteral("%1 %2 %3 %4").arg(n(e.time)).arg(e.delay).arg(e.gain).arg(e.secondGain);
}

QString reverbText(const KdEffect::Reverb &r)
{
    return QStringList { n(r.time), n(r.roomSize), n(r.damp), n(r.mode), n(r.diffusion), n(r.density), n(r.gain),
        n(r.wetGain) }
        .join(' ');
}

QString gateText(const KdEffect::NoiseGate &g)
{
    return QStringList { n(g.openThreshold), n(g.closeThreshold), n(g.attackTime), n(g.attackDebonce), n(g.holdTime),
        n(g.releaseTime), n(g.wetRatio) }
        .join(' ');
}

QString drcText(const KdEffect::DynamicRangeCompression &c)
{
    return QStringList { n(c.threshold), n(c.ratio), n(c.attackTime), n(c.releaseTime) }.join(' ');
}

QString bandText(const KdEffect::Equalizer &q)
{
    return QStringList { n(q.type), n(q.frequency), n(q.gain), n(q.q) }.join(' ');
}

// What the accessor of an "EFFECT" key reads into a record that starts with marker values.
QString readBack(const QString &key)
{
    // Each branch fills its record with distinct markers before calling the reader. A field that
    // still shows its marker was not written, so "1.5 2 3 4" for the echo means nothing was taken.
    if (key == "echo") {
        KdEffect::Echo e { 1.5, 2, 3, 4 };
        store()->getEcho(e);
        return echoText(e);
    }
    if (key == "reverb1") {
        KdEffect::Reverb r { 1, 2, 3, 4, 5, 6, 7, 8 };
        store()->getReverb(1, r);
        return reverbText(r);
    }
    if (key == "noiseGate") {
        KdEffect::NoiseGate g { 1, 2, 3, 4, 5, 6, 7.5 };
        store()->getNoiseGate(g);
        return gateText(g);
    }
    if (key == "drc2") {
        // Both stages and the gain are filled with markers, but only the second stage is returned
        // for comparison.
        KdEffect::DynamicRangeCompression first { 1, 2, 3, 4 }, second { 5, 6, 7, 8 };
        int gain = 99;
        store()->getDRC(first, second, gain);
        return drcText(second);
    }
    if (key == "eq3_b7") {
        KdEffect::Equalizer q { 1, 2, 3, 4.5 };
        // EQ 3, band 7, read through the one-band reader.
        store()->getEQ(3, 7, q);
        return bandText(q);
    }
    // An unknown key yields a text that no expectation matches, so a mistyped key in a data row
    // fails the comparison.
    return QStringLiteral("no reader for ") + key;
}

} // namespace

// Each slot runs after init() has created a fresh settings file in a new temporary home, and
// cleanup() deletes that home afterwards.
class TestMicEffects : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void freshFileReads();
    void readersTakeOnlyCompleteForms_data();
    void readersTakeOnlyCompleteForms();
    void settersRoundTrip();
    void eightBandReadSwitchesOffUnreadableBands();
    void micCoreDataOnFreshFile();
    void micCoreDataOnFileMissingKeys();

private:
    QString settingsFile() const { return SettingsPathProvider::current().settingsFilePath(); }
    void setRaw(const QString &key, const QVariant &value);
    void removeRaw(const QStringList &keys);

    // Owns the temporary home; resetting it deletes the folder together with the settings file
    // inside it.
    std::unique_ptr<QTemporaryDir> m_home;
};

void TestMicEffects::initTestCase()
{
    // Test mode makes QStandardPaths return test locations instead of the user's real folders.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName("OrvelHub");
}

void TestMicEffects::init()
{
    // A new folder for each test. The path provider must point at it before
    // createCommonSettingsFile() runs, so that the fresh file lands there.
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    SettingsPathProvider::setCurrent(
        SettingsPathProvider(m_home->filePath("config/OrvelHub"), m_home->filePath("data/OrvelHub")));
    store()->createCommonSettingsFile();
}

void TestMicEffects::cleanup()
{
    m_home.reset();
}

void TestMicEffects::setRaw(const QString &key, const QVariant &value)
{
    // Writes one EFFECT key straight into the file, bypassing the store's setters, to plant texts
    // the setters would not produce. The QSettings destructor writes the value out before the
    // store next reads.
    QSettings settings(settingsFile(), PlistSettingsFormat::format());
    settings.setValue("EFFECT/" + key, value);
}

void TestMicEffects::removeRaw(const QStringList &keys)
{
    // Same route as setRaw, for keys that must be absent from the file.
    QSettings settings(settingsFile(), PlistSettingsFormat::format());
    for (const QString &key : keys)
        settings.remove("EFFECT/" + key);
}

void TestMicEffects::freshFileReads()
{
    // Starts at -1 so that a getter which leaves its argument untouched would fail the comparison.
    int reverbPreset = -1, eqPreset = -1;
    store()->getReverbCurrentPresetId(reverbPreset);
    store()->getEQCurrentPresetId(eqPreset);
    QCOMPARE(reverbPreset, 1);
    QCOMPARE(eqPreset, 0);
    QVERIFY(!store()->getEchoEnable() && !store()->getReverbEnable() && !store()->getNoiseGateEnable()
        && !store()->getDRCEnable() && !store()->getEqEnable());

    KdEffect::DynamicRangeCompression first, second;
    int gain = -1;
    store()->getDRC(first, second, gain);
    QCOMPARE(drcText(first), QString("-96 1 1 1"));
    // The second-stage ratio reads back as 0.3 here, while the record set shows the same stored
    // value scaled to 30 (see "drc.ratio 0 100 30 30" in the golden lines).
    QCOMPARE(drcText(second), QString("-18 0.3 6 60"));
    QCOMPARE(gain, 5);
    QCOMPARE(readBack("echo"), QString("5 150 -12 4")); // the second level is not stored
    QCOMPARE(readBack("noiseGate"), QString("-26 -32 20 0 200 150 1"));
    QCOMPARE(readBack("reverb1"), QString("1 18 1 0 0.4 1 -10 8")); // wet gain kept
    QCOMPARE(readBack("eq3_b7"), QString("1 16000 0 0.7"));

    // Without a file every getter gives its missing value.
    QVERIFY(QFile::remove(settingsFile()));
    // With the file gone, the preset id stays 1 and the output gain drops to 0, while the echo
    // record keeps every one of its markers.
    store()->getReverbCurrentPresetId(reverbPreset);
    store()->getDRC(first, second, gain);
    QCOMPARE(reverbPreset, 1);
    QCOMPARE(gain, 0);
    QCOMPARE(readBack("echo"), QString("1.5 2 3 4"));
}

void TestMicEffects::readersTakeOnlyCompleteForms_data()
{
    // Each row stores one raw text under one key, together with the fields the reader must
    // produce; a row that expects only markers means the whole text was refused.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("expected");

    const QString echoUnchanged = "1.5 2 3 4";
    // A missing field refuses the whole echo text, and so do non-JSON text, a JSON array and an
    // empty string.
    QTest::newRow("echo without gain") << "echo" << QVariant(R"({"time":3,"delay":100})") << echoUnchanged;
    QTest::newRow("echo not json") << "echo" << QVariant("echo") << echoUnchanged;
    QTest::newRow("echo array") << "echo" << QVariant("[3,100,-20]") << echoUnchanged;
    QTest::newRow("echo empty") << "echo" << QVariant("") << echoUnchanged;
    // An extra key is ignored. In every echo row the second level keeps its marker 4.
    QTest::newRow("echo complete, extra key")
        << "echo" << QVariant(R"({"time":3.5,"delay":100,"gain":-20,"x":1})") << "3.5 100 -20 4";
    // All keys are present, but time is text and delay is fractional; the expectation is 0 for
    // both, with the gain still read.
    QTest::newRow("echo fractional delay, text time")
        << "echo" << QVariant(R"({"time":"3","delay":100.5,"gain":-20})") << "0 0 -20 4";
    // The reverb reader accepts a text without wetGain and keeps the marker 8 for it, while a text
    // without damp is refused whole.
    QTest::newRow("reverb without wetGain")
        << "reverb1"
        << QVariant(R"({"damp":0.2,"density":0.3,"diffusion":0.4,"gain":-5,"mode":1,"roomSize":15,"time":2.5})")
        << "2.5 15 0.2 1 0.4 0.3 -5 8";
    QTest::newRow("reverb without damp")
        << "reverb1" << QVariant(R"({"density":0.3,"diffusion":0.4,"gain":-5,"mode":1,"roomSize":15,"time":2.5})")
        << "1 2 3 4 5 6 7 8";
    // The noise gate needs wetRatio: without it, all seven markers stay.
    QTest::newRow("noise gate without wetRatio")
        << "noiseGate"
        << QVariant(R"({"attackDebonce":0,"attackTime":20,"closeThreshold":-32,"holdTime":200,"openThreshold":-26,)"
                    R"("releaseTime":150})")
        << "1 2 3 4 5 6 7.5";
    // A complete compressor stage is taken with its fractional threshold; without ratio, the
    // second stage keeps its markers 5 6 7 8.
    QTest::newRow("compressor stage complete")
        << "drc2" << QVariant(R"({"attackTime":9,"ratio":0.5,"releaseTime":90,"threshold":-10.5})") << "-10.5 0.5 9 90";
    QTest::newRow("compressor stage without ratio")
        << "drc2" << QVariant(R"({"attackTime":9,"releaseTime":90,"threshold":-10.5})") << "5 6 7 8";
    // A fractional band gain comes out as 0, a text q as 0 and a frequency beyond the int range as
    // 0, and none of these refuses the band; only a missing type leaves all four markers.
    QTest::newRow("band gain 2.5") << "eq3_b7" << QVariant(R"({"frequency":50,"gain":2.5,"q":0.7,"type":2})")
                                   << "2 50 0 0.7";
    QTest::newRow("band q text") << "eq3_b7" << QVariant(R"({"frequency":50,"gain":2,"q":"0.7","type":2})")
                                 << "2 50 2 0";
    QTest::newRow("band frequency beyond int")
        << "eq3_b7" << QVariant(R"({"frequency":3000000000,"gain":-3,"q":1.5,"type":6})") << "6 0 -3 1.5";
    QTest::newRow("band without type") << "eq3_b7" << QVariant(R"({"frequency":50,"gain":2,"q":0.7})") << "1 2 3 4.5";
}

void TestMicEffects::readersTakeOnlyCompleteForms()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QString, expected);
    setRaw(key, stored);
    QCOMPARE(readBack(key), expected);
}

void TestMicEffects::settersRoundTrip()
{
    // The second level -50 is not stored, so the read keeps marker 4.
    store()->setEcho({ 7.25, 120, -30, -50 });
    QCOMPARE(readBack("echo"), QString("7.25 120 -30 4"));

    // The reader gives back marker 8 for the wet gain -9, even though the raw JSON checked below
    // shows the value written.
    store()->setReverb(1, { 3.5, 19.5, 0.25, 2, 0.75, 0.5, -7, -9 });
    QCOMPARE(readBack("reverb1"), QString("3.5 19.5 0.25 2 0.75 0.5 -7 8"));
    // The wet gain is written all the same.
    QSettings raw(settingsFile(), PlistSettingsFormat::format());
    // In the stored text the keys come out sorted and the numbers in their shortest form.
    QCOMPARE(raw.value("EFFECT/reverb1").toString(),
        QString(
            R"({"damp":0.25,"density":0.5,"diffusion":0.75,"gain":-7,"mode":2,"roomSize":19.5,"time":3.5,"wetGain":-9})"));

    store()->setNoiseGate({ -40, -45, 5, 2, 100, 700, 0.5 });
    QCOMPARE(readBack("noiseGate"), QString("-40 -45 5 2 100 700 0.5"));

    store()->setDRC({ -50, 2, 3, 4 }, { -12.5, 0.45, 30, 150 }, 12);
    KdEffect::DynamicRangeCompression first, second;
    int gain = 0;
    store()->getDRC(first, second, gain);
    QCOMPARE(drcText(first), QString("-50 2 3 4"));
    QCOMPARE(drcText(second), QString("-12.5 0.45 30 150"));
    QCOMPARE(gain, 12);
    // The record set scales the stored second-stage ratio by 100, so 0.45 becomes current 45
    // against default 30 (from the fresh 0.3). The output gain 12 becomes current, with default 5.
    const AudioMixer::MicCoreData data = ParserTaskCommand().getMicCoreData(store());
    QCOMPARE(group("gain", data.compressor.outputGain), QString("gain 0 12 12 5"));
    QCOMPARE(group("ratio", data.compressor.ratio), QString("ratio 0 100 45 30"));
    // The first stage shown is fixed, whatever is stored.
    QCOMPARE(group("s1", data.compressor.stage1Threshold), QString("s1 -96 -2 -96 -96"));

    // Band b gets type 6, frequency 100*(b+1), gain b-4 and q 1.25, so band 7 reads "6 800 3
    // 1.25". The single-band write that follows must replace band 2 only.
    KdEffect::Equalizer bands[8];
    for (int b = 0; b < 8; ++b)
        bands[b] = { 6, 100 * (b + 1), b - 4, 1.25 };
    store()->setEQ(4, bands);
    store()->setEQ(4, 2, { 3, 333, 9, 2.5 });
    KdEffect::Equalizer read[8];
    store()->getEQ(4, read);
    QCOMPARE(bandText(read[0]), QString("6 100 -4 1.25"));
    QCOMPARE(bandText(read[2]), QString("3 333 9 2.5"));
    QCOMPARE(bandText(read[7]), QString("6 800 3 1.25"));

    // Every enable flag and both preset ids are moved away from the fresh values checked in
    // freshFileReads, so the reads below prove the writes.
    store()->setEchoEnable(true);
    store()->setReverbEnable(true);
    store()->setNoiseGateEnable(true);
    store()->setDRCEnable(true);
    store()->setEqEnable(true);
    store()->setReverbCurrentPresetId(3);
    store()->setEQCurrentPresetId(2);
    int reverbPreset = 0, eqPreset = 0;
    store()->getReverbCurrentPresetId(reverbPreset);
    store()->getEQCurrentPresetId(eqPreset);
    QCOMPARE(reverbPreset, 3);
    QCOMPARE(eqPreset, 2);
    QVERIFY(store()->getEchoEnable() && store()->getReverbEnable() && store()->getNoiseGateEnable()
        && store()->getDRCEnable() && store()->getEqEnable());
}

// Band 5 of EQ 2 is removed and band 6 is set to empty JSON. The eight-band reader puts "0 10 0
// 0.7" into both instead of keeping the 7 markers, while band 4 and band 7 (fresh gain 3) are
// still read from the file.
void TestMicEffects::eightBandReadSwitchesOffUnreadableBands()
{
    removeRaw({ "eq2_b5" });
    setRaw("eq2_b6", "{}");
    KdEffect::Equalizer bands[8];
    for (KdEffect::Equalizer &band : bands)
        band = { 7, 7, 7, 7 };
    store()->getEQ(2, bands);
    QCOMPARE(bandText(bands[4]), QString("6 1000 0 0.7"));
    QCOMPARE(bandText(bands[5]), QString("0 10 0 0.7"));
    QCOMPARE(bandText(bands[6]), QString("0 10 0 0.7"));
    QCOMPARE(bandText(bands[7]), QString("1 16000 3 0.7"));

    // The one-band reader leaves its record alone.
    KdEffect::Equalizer one { 7, 7, 7, 7 };
    store()->getEQ(2, 5, one);
    QCOMPARE(bandText(one), QString("7 7 7 7"));
}

void TestMicEffects::micCoreDataOnFreshFile()
{
    ParserTaskCommand parser;
    // The golden lines must match line for line, so an extra, missing or reordered line fails as
    // well.
    QCOMPARE(dump(parser.getMicCoreData(store())), freshGolden());
    // Null means the shared store.
    QCOMPARE(dump(parser.getMicCoreData(nullptr)), freshGolden());
}

void TestMicEffects::micCoreDataOnFileMissingKeys()
{
    // Keys are removed and odd values planted. The expected list starts from the golden lines, and
    // only the named lines are swapped.
    removeRaw({ "echo", "noiseGate", "drc2", "drcOutGain", "reverb2", "eq2_b5" });
    // Fractions whose products fall just below a whole number come out whole (0.29 -> 29).
    setRaw("reverb0",
        R"({"damp":0.29,"density":0.57,"diffusion":0.58,"gain":-20,"mode":3,"roomSize":12.15,"time":1.9,"wetGain":-5})");
    setRaw("echoEnable", true);
    setRaw("reverbPresetId", 2);
    setRaw("eqPresetId", 4);

    QStringList expected = freshGolden();
    // Matches on the first word plus a space, so "echo" does not hit "echo.level". Only the first
    // line with that name is replaced, and a name with no line fails the test.
    const auto replace = [&expected](const QString &line) {
        const QString name = line.section(' ', 0, 0) + ' ';
        for (QString &old : expected) {
            if (old.startsWith(name)) {
                old = line;
                return;
            }
        }
        QFAIL(qPrintable("no line " + name));
    };
    // Missing texts: the starting values of the records stand as current values.
    for (const char *line : { "gate.open -70 0 -96 -26", "gate.close -76 -6 -96 -32", "gate.attack 0 20 0 20",
             "gate.hold 10 200 0 200", "gate.release 10 2000 0 150", "drc.threshold -30 0 0 -18",
             "drc.ratio 0 100 0 30", "drc.attack 1 200 0 6", "drc.release 1 200 0 60", "drc.gain 0 12 0 5", "echo 1 0",
             "echo.level -96 0 -12 -12", "echo.time 2 90 45 5", "echo.delay 81 250 272 150",
             "reverb0.level -96 0 -20 -10", "reverb0.time 1 23 1 1", "reverb0.room 1215 2313 1215 1215",
             "reverb0.damp 0 100 29 100", "reverb0.mode 0 10 3 0", "reverb0.diffusion 0 100 58 100",
             "reverb0.density 0 100 57 100", "reverb2.level -96 0 0 -8", "reverb2.time 1 23 11 1",
             "reverb2.room 1215 2313 2313 2000", "reverb2.damp 0 100 50 85", "reverb2.mode 0 10 0.5 0",
             "reverb2.diffusion 0 100 50 50", "reverb2.density 0 100 0 100", "eq2.b5 -9 9 0 2" })
        replace(line);
    // On the preset lines, reverbs move from 1 to 2 and EQs from 0 to 4, following the
    // reverbPresetId and eqPresetId planted above; the "texts 0" part stays.
    for (QString &line : expected) {
        if (line.contains(".preset "))
            line.replace(line.startsWith("reverb") ? "preset 1" : "preset 0",
                line.startsWith("reverb") ? "preset 2" : "preset 4");
    }
    const AudioMixer::MicCoreData data = ParserTaskCommand().getMicCoreData(store());
    QCOMPARE(dump(data), expected);
    // Whole, not just printed as whole: the pages' sliders take the integer part.
    QCOMPARE(int(data.reverbs.at(0).damp.current), 29);
    QCOMPARE(int(data.reverbs.at(0).density.current), 57);
    QCOMPARE(int(data.reverbs.at(0).diffusion.current), 58);
}

QTEST_MAIN(TestMicEffects)
#include "tst_miceffects.moc"
