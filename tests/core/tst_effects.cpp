/*
 * Checks KdCore's audio-effect calls against a console emulator that journals every
 * audio-processor command. The tests cover default and limit values, which commands each switch or
 * setter sends and in what order, the exact parameter bytes, and what happens on out-of-range
 * input, a refused command, a failed transfer or a held inner lock. Bench wraps the core bench
 * around a RefusingConsole so that one command code can be made to fail, and trace() reduces the
 * journal since the last settle() to short words that the rows compare against. An independent
 * long double filter design checks the fixed-point equaliser coefficients from BiquadDesign and
 * confirms that each filter type has its expected response.
 */
#include "AudioCommandFormat.h"
#include "BiquadDesign.h"
#include "CoreBench.h"

#include <kd520core/KdCore.h>

#include <QtCore/QThread>
#include <QtTest/QtTest>

#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <type_traits>

using namespace KdSdk;
using KdEmu::AudioCommandFormat;
using KdEmu::ConsoleEmulator;
using KdEmu::EmulatedUsbBackend;
using KdEmu::JournalEntry;

// Band lookups are tried with ints outside the bands; defined only while BAND has a fixed type.
static_assert(std::is_same_v<std::underlying_type_t<KdEffect::Equalizer::BAND>, int>);

// These declarations let the effect structs serve as QTest data columns, fetched with QFETCH like
// built-in types.
Q_DECLARE_METATYPE(KdEffect::Echo)
Q_DECLARE_METATYPE(KdEffect::Reverb)
Q_DECLARE_METATYPE(KdEffect::NoiseGate)
Q_DECLARE_METATYPE(KdEffect::DynamicRangeCompression)

namespace {
constexpr qint64 kMs = 1000000;

// A console whose audio processor refuses one chosen command code with a status
// byte, so a failure can be placed in the middle of a multi-command operation.
class RefusingConsole : public ConsoleEmulator {
public:
    // Zero refuses nothing, so command code 0 itself can never be refused.
    uint8_t refuse = 0;

protected:
    // Every other command gets its reply untouched; only the status byte is overwritten for the
    // chosen code.
    void handleAudioCommand(uint8_t command, const QByteArray &, uint8_t *reply) override
    {
        if (refuse && command == refuse)
            reply[4] = 0x21; // status 33
    }
};

struct Bench : CoreBenchT<RefusingConsole> {
    Bench()
    {
        attachDriver();
        // Settling after attaching keeps the start-up traffic out of the first trace(), so a fresh
        // Bench traces nothing, as defaultsAndRanges expects.
        settle();
    }

    // The audio commands sent since the last settle(), one short word each:
    // "85=01" for one-byte commands, "94 bits 03" for the echo/reverb block
    // (byte 18 holds the enable bits), "a3 band 2", else the bare code.
    QString trace() const
    {
        QStringList words;
        for (const JournalEntry &entry : console.journal(JournalEntry::AudioCommand)) {
            const auto *r = reinterpret_cast<const uchar *>(entry.data.constData());
            // Byte 2 is 6 only for one-byte commands, so it is checked before the code. A report
            // beginning fe 00 06 95 03 becomes "95=03".
            const QString code = QString::number(r[3], 16);
            if (r[2] == 6)
                words << QStringLiteral("%1=%2").arg(code).arg(r[4], 2, 16, QLatin1Char('0'));
            else if (r[3] == 0x94)
                words << QStringLiteral("94 bits %1").arg(r[18], 2, 16, QLatin1Char('0'));
            else if (r[3] == 0xA3)
                words << QStringLiteral("a3 band %1").arg(r[4]);
            else
                words << code;
        }
        return words.join(QStringLiteral(", "));
    }
    // Lower-case hex of the parameters the console last stored for that code, matching the
    // expected byte strings in the rows.
    QByteArray last(uchar command) const { return console.lastAudioParameters(command).toHex(); }

    // "echo+", "reverb-", "gate+", "drc+", "eq+" ...; returns the last result.
    int run(const QString &ops)
    {
        int rc = 0;
        // SkipEmptyParts makes an empty string run nothing and return 0, which rows with no setup
        // rely on.
        for (const QString &op : ops.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const bool on = op.endsWith(QLatin1Char('+'));
            // Anything not ending in '+' switches off, and the sign is cut before the name is
            // matched, so "drc-" looks up "drc".
            const QString name = op.left(op.size() - 1);
            if (name == "echo")
                rc = core->setEchoEnable(on);
            else if (name == "reverb")
                rc = core->setReverbEnable(on);
            else if (name == "gate")
                rc = core->setNoiseGateEnable(on);
            else if (name == "drc")
                rc = core->setDRCEnable(on);
            else if (name == "eq")
                rc = core->setEQEnable(on);
            else
                qFatal("unknown op %s", qPrintable(op));
        }
        // Each op overwrites rc, so an earlier failure is hidden when a later op succeeds.
        return rc;
    }
};

KdEffect::Equalizer band(int type, int frequency, int gain, double q)
{
    KdEffect::Equalizer eq;
    eq.type = type;
    eq.frequency = frequency;
    eq.gain = gain;
    eq.q = q;
    return eq;
}

// Flattening to doubles lets one QCOMPARE cover every member and print them all on a mismatch. The
// expected lists in the tests follow these orders.
QList<double> fields(const KdEffect::Echo &e)
{
    return { e.time, double(e.delay), double(e.gain), double(e.secondGain) };
}
QList<double> fields(const KdEffect::Reverb &r)
{
    return { r.time, r.roomSize, r.damp, r.mode, r.diffusion, r.density, double(r.gain), double(r.wetGain) };
}
QList<double> fields(const KdEffect::NoiseGate &g)
{
    return { double(g.openThreshold), double(g.closeThreshold), double(g.attackTime), double(g.attackDebonce),
        double(g.holdTime), double(g.releaseTime), g.wetRatio };
}
QList<double> fields(const KdEffect::DynamicRangeCompression &d)
{
    return { d.threshold, d.ratio, double(d.attackTime), double(d.releaseTime) };
}
QList<double> fields(const KdEffect::Equalizer &eq)
{
    return { double(eq.type), double(eq.frequency), double(eq.gain), eq.q };
}

// Reference filter design in long double, written from the published formulas.
using RefCoefficients = std::array<long double, 5>;
RefCoefficients referenceDesign(int type, long double f, long double g, long double Q)
{
    // V is the linear amplitude of |g| dB; for example, 6 dB gives about 2.0. K pre-warps f for
    // the 44100 Hz sample rate, so f = 11025 gives tan(pi/4) = 1.
    const long double V = std::pow(10.0L, std::fabs(g) / 20.0L);
    const long double K = std::tan(3.141592653589793238462643383279503L * f / 44100.0L);
    const long double K2 = K * K, s = std::sqrt(2.0L) * K, t = std::sqrt(2.0L * V) * K;
    // N is the a0 term shared by types 1, 2, 3, 7 and a boosting type 6. The shelves and a cut on
    // type 6 replace it in D.
    const long double N = 1 + K / Q + K2;
    RefCoefficients n {};
    long double D = N;
    switch (type) {
    case 1:
        n = { K2, 2 * K2, K2, 2 * (K2 - 1), 1 - K / Q + K2 };
        break;
    case 2:
        n = { 1, -2, 1, 2 * (K2 - 1), 1 - K / Q + K2 };
        break;
    case 3:
        n = { K / Q, 0, -K / Q, 2 * (K2 - 1), 1 - K / Q + K2 };
        break;
    case 4:
        // For a cut, the shelf and peaking cases swap the boost's numerator and denominator, so a
        // cut of |g| dB is the exact inverse of a boost of |g| dB.
        if (g >= 0) {
            D = 1 + s + K2;
            n = { 1 + t + V * K2, 2 * (V * K2 - 1), 1 - t + V * K2, 2 * (K2 - 1), 1 - s + K2 };
        } else {
            D = 1 + t + V * K2;
            n = { 1 + s + K2, 2 * (K2 - 1), 1 - s + K2, 2 * (V * K2 - 1), 1 - t + V * K2 };
        }
        break;
    case 5:
        if (g >= 0) {
            D = 1 + s + K2;
            n = { V + t + K2, 2 * (K2 - V), V - t + K2, 2 * (K2 - 1), 1 - s + K2 };
        } else {
            D = V + t + K2;
            n = { 1 + s + K2, 2 * (K2 - 1), 1 - s + K2, 2 * (K2 - V), V - t + K2 };
        }
        break;
    case 6:
        if (g >= 0) {
            n = { 1 + V * K / Q + K2, 2 * (K2 - 1), 1 - V * K / Q + K2, 2 * (K2 - 1), 1 - K / Q + K2 };
        } else {
            D = 1 + V * K / Q + K2;
            n = { 1 + K / Q + K2, 2 * (K2 - 1), 1 - K / Q + K2, 2 * (K2 - 1), 1 - V * K / Q + K2 };
        }
        break;
    case 7:
        n = { 1 + K2, 2 * (K2 - 1), 1 + K2, 2 * (K2 - 1), 1 - K / Q + K2 };
        break;
    }
    // Dividing by D makes a0 = 1, which magnitude() assumes. The array holds b0, b1, b2, a1, a2 in
    // that order.
    for (long double &v : n)
        v /= D;
    return n;
}

// |H(e^jw)| of a biquad with a0 = 1.
long double magnitude(const RefCoefficients &c, long double frequency)
{
    // At 0 Hz z1 is 1 and at 22050 Hz it is -1, which is how the tests read the DC and Nyquist
    // gains.
    const long double w = 2 * 3.141592653589793238462643383279503L * frequency / 44100.0L;
    const std::complex<long double> z1 = std::polar(1.0L, -w), z2 = z1 * z1;
    return std::abs((c[0] + c[1] * z1 + c[2] * z2) / (1.0L + c[3] * z1 + c[4] * z2));
}
} // namespace

// Every slot builds its own Bench, so stored effect values and the journal start fresh each time.
class TestEffects : public QObject {
    Q_OBJECT
private slots:
    void defaultsAndRanges();
    void echoReverbSwitches_data();
    void echoReverbSwitches();
    void echoReverbParameters_data();
    void echoReverbParameters();
    void noiseGateAndCompressor_data();
    void noiseGateAndCompressor();
    void equaliserSwitch_data();
    void equaliserSwitch();
    void equaliserBandChange_data();
    void equaliserBandChange();
    void peakingBandGolden();
    void equaliserBandLookup();
    void refusedInput_data();
    void refusedInput();
    void storedValuesSurviveFailedSend();
    void singleByteCommands_data();
    void singleByteCommands();
    void consoleRejectsWrongLength();
    void commandsWaitForTheInnerLock();
    void biquadMatchesReference_data();
    void biquadMatchesReference();
    void biquadGuards();
};

void TestEffects::defaultsAndRanges()
{
    Bench bench;
    KdEffect::Echo echo {};
    KdEffect::Reverb reverb {};
    KdEffect::NoiseGate gate {};
    KdEffect::DynamicRangeCompression first {}, second {};
    // The out values start as sentinels that differ from what the getters return, so a getter that
    // wrote nothing would fail.
    int gain = -1;
    bool on = true;

    QCOMPARE(bench.core->getEcho(echo), 0);
    QCOMPARE(fields(echo), (QList<double> { 45.0, 272, -12, -6 }));
    QCOMPARE(bench.core->getReverb(reverb), 0);
    QCOMPARE(fields(reverb), (QList<double> { 11.3, 23.13, 0.5, 0.5, 0.5, 0.0, 0, 0 }));
    QCOMPARE(bench.core->getNoiseGate(gate), 0);
    QCOMPARE(fields(gate), (QList<double> { -96, -96, 0, 0, 0, 0, 0.0 }));
    QCOMPARE(bench.core->getDRC(first, second, gain), 0);
    QCOMPARE(fields(first) + fields(second) + QList<double> { double(gain) },
        (QList<double> { -20.5, 1.6, 10, 100, -6.5, 0.3, 50, 1000, 0 }));
    for (int b = 0; b < 8; ++b) {
        // All four fields of the sentinel differ from the expected band, which proves each one is
        // written.
        KdEffect::Equalizer eq = band(5, 5, 5, 5);
        QCOMPARE(bench.core->getEQ(KdEffect::Equalizer::BAND(b), eq), 0);
        QCOMPARE(fields(eq), (QList<double> { 0, 10, 0, 0.7 }));
    }
    // Pointers to KdCorePrivate members are applied through core.data() because ->* needs a raw
    // pointer; every effect starts off.
    for (auto getter : { &KdCorePrivate::getEchoEnable, &KdCorePrivate::getReverbEnable,
             &KdCorePrivate::getNoiseGateEnable, &KdCorePrivate::getDRCEnable, &KdCorePrivate::getEQEnable }) {
        on = true;
        QCOMPARE((bench.core.data()->*getter)(on), 0);
        QVERIFY(!on);
    }

    QCOMPARE(bench.core->getEchoMin(echo), 0);
    QCOMPARE(fields(echo), (QList<double> { 1.99, 81, -96, -96 }));
    QCOMPARE(bench.core->getEchoMax(echo), 0);
    QCOMPARE(fields(echo), (QList<double> { 92.98, 272, 0, 0 }));
    QCOMPARE(bench.core->getReverbMin(reverb), 0);
    QCOMPARE(fields(reverb), (QList<double> { 0.7, 12.15, 0, 0, 0, 0, -96, -96 }));
    QCOMPARE(bench.core->getReverbMax(reverb), 0);
    QCOMPARE(fields(reverb), (QList<double> { 23.28, 23.13, 1, 1, 1, 1, 0, 0 }));
    QCOMPARE(bench.core->getNoiseGateMin(gate), 0);
    QCOMPARE(fields(gate), (QList<double> { -96, -96, 0, 0, 0, 0, 0.0 }));
    QCOMPARE(bench.core->getNoiseGateMax(gate), 0);
    QCOMPARE(fields(gate), (QList<double> { 0, 0, 20, 20, 200, 2000, 1.0 }));
    QCOMPARE(bench.core->getDRCMin(first, second, gain), 0);
    QCOMPARE(fields(first) + fields(second) + QList<double> { double(gain) },
        (QList<double> { -96.0, 1.0, 1, 1, -95.0, 0.0, 1, 1, 0 }));
    QCOMPARE(bench.core->getDRCMax(first, second, gain), 0);
    QCOMPARE(fields(first) + fields(second) + QList<double> { double(gain) },
        (QList<double> { -2.0, 7.9, 200, 1000, 0.0, 1.0, 200, 1000, 12 }));
    // The range getters keep the type 4 in the record and fill only frequency, gain and q.
    KdEffect::Equalizer eq = band(4, 0, 0, 0);
    QCOMPARE(bench.core->getEQMin(eq), 0);
    QCOMPARE(fields(eq), (QList<double> { 4, 10, -9, 0.1 })); // the caller's type stays
    QCOMPARE(bench.core->getEQMax(eq), 0);
    QCOMPARE(fields(eq), (QList<double> { 4, 20000, 9, 9.0 }));
    // None of these getters sends a command.
    QCOMPARE(bench.trace(), QString());
}

void TestEffects::echoReverbSwitches_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("refuse");
    QTest::addColumn<QString>("ops");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("trace");
    QTest::addColumn<bool>("echo");
    QTest::addColumn<bool>("reverb");

    // Echo and reverb share the 0x85 unit switch and the 0x94 block. As the traces show, echo sets
    // 02 in byte 18, reverb sets 01 and both set 03, and the unit switch is sent only when the
    // first effect turns on or the last turns off.
    QTest::newRow("echo on switches the unit on first")
        << "" << 0 << "echo+" << 0 << "85=01, 94 bits 02" << true << false;
    QTest::newRow("reverb on alone") << "" << 0 << "reverb+" << 0 << "85=01, 94 bits 01" << false << true;
    QTest::newRow("reverb joins echo: block only") << "echo+" << 0 << "reverb+" << 0 << "94 bits 03" << true << true;
    QTest::newRow("echo on again: block only") << "echo+" << 0 << "echo+" << 0 << "94 bits 02" << true << false;
    QTest::newRow("echo off, reverb stays") << "echo+ reverb+" << 0 << "echo-" << 0 << "94 bits 01" << false << true;
    QTest::newRow("last off switches the unit off") << "echo+" << 0 << "echo-" << 0 << "85=00" << false << false;
    // A refused unit switch returns -16 before the block is sent and leaves both flags as they
    // were.
    QTest::newRow("unit refused: nothing changes") << "" << 0x85 << "echo+" << -16 << "85=01" << false << false;
    // When the block is refused, the unit switch has already gone out, and the echo flag reads
    // back on despite the -16.
    QTest::newRow("block refused: bit follows request")
        << "" << 0x94 << "echo+" << -16 << "85=01, 94 bits 02" << true << false;
    QTest::newRow("unit off refused: bit follows request")
        << "reverb+" << 0x85 << "reverb-" << -16 << "85=00" << false << false;
}

void TestEffects::echoReverbSwitches()
{
    QFETCH(QString, setup);
    QFETCH(int, refuse);
    QFETCH(QString, ops);
    QFETCH(int, result);
    QFETCH(QString, trace);
    QFETCH(bool, echo);
    QFETCH(bool, reverb);

    Bench bench;
    // The setup must succeed on its own before any refusal is armed.
    QCOMPARE(bench.run(setup), 0);
    bench.settle();
    // Armed only after setup, so only the ops under test can be refused.
    bench.console.refuse = uchar(refuse);
    QCOMPARE(bench.run(ops), result);
    QCOMPARE(bench.trace(), trace);
    // Starting from the opposite value shows that the getter really wrote the flag.
    bool on = !echo;
    bench.core->getEchoEnable(on);
    QCOMPARE(on, echo);
    on = !reverb;
    bench.core->getReverbEnable(on);
    QCOMPARE(on, reverb);
    // Each audio command costs its 200 ms reply wait.
    QCOMPARE(bench.clock.takeWaits().size(), trace.split(", ").size());
}

void TestEffects::echoReverbParameters_data()
{
    QTest::addColumn<QString>("switches");
    QTest::addColumn<KdEffect::Echo>("echo");
    QTest::addColumn<KdEffect::Reverb>("reverb");
    QTest::addColumn<QByteArray>("parameters");

    // Bytes 4..24: gains, decays, damp, constants 0x40 / 0x4E 0x04 0x40, mode nibble
    // 0x10 at 13 and 24, enable bits at 18, delay and room size as 16-bit fields.
    QTest::newRow("defaults") << "" << KdEffect::Echo {} << KdEffect::Reverb {}
                              << QByteArray("40ff7fff407f80eb7f103f4e044000020000000010");
    // The minimum and maximum rows use the limits that getEchoMin/Max and getReverbMin/Max report,
    // so both ends of each range must be accepted and encoded.
    QTest::newRow("minimum") << "" << KdEffect::Echo { 1.99, 81, -96, -96 }
                             << KdEffect::Reverb { 0.7, 12.15, 0, 0, 0, 0, -96, -96 }
                             << QByteArray("00aa0000400000310010004e0440003b0800c80210");
    QTest::newRow("maximum, both on") << "echo+ reverb+" << KdEffect::Echo { 92.98, 272, 0, 0 }
                                      << KdEffect::Reverb { 23.28, 23.13, 1, 1, 1, 1, 0, 0 }
                                      << QByteArray("ffffffff40ff80feff10ff4e0440030200ff000010");
    QTest::newRow("echo decay clamps at zero") << "" << KdEffect::Echo { 1.99, 272, -96, -96 } << KdEffect::Reverb {}
                                               << QByteArray("00ff7fff400080007f103f4e044000020000000010");
}

void TestEffects::echoReverbParameters()
{
    QFETCH(QString, switches);
    QFETCH(KdEffect::Echo, echo);
    QFETCH(KdEffect::Reverb, reverb);
    QFETCH(QByteArray, parameters);

    Bench bench;
    QCOMPARE(bench.run(switches), 0);
    bench.settle();
    // Both are sent whether or not their effect is on.
    QCOMPARE(bench.core->setReverb(reverb), 0);
    QCOMPARE(bench.core->setEcho(echo), 0);
    // The block carries the enable bits of both effects, so it reads 00 with nothing on and 03
    // after "echo+ reverb+".
    const QString bits = switches.isEmpty() ? "00" : "03";
    QCOMPARE(bench.trace(), QString("94 bits %1, 94 bits %1").arg(bits));
    // The last block comes from setEcho yet carries the reverb values stored just before it, so
    // one packet holds both effects' settings.
    QCOMPARE(bench.last(0x94), parameters);
    KdEffect::Echo heldEcho;
    bench.core->getEcho(heldEcho);
    // The stored echo reads back exactly as given, unchanged by its encoding into the packet.
    QCOMPARE(fields(heldEcho), fields(echo));
}

void TestEffects::noiseGateAndCompressor_data()
{
    QTest::addColumn<QString>("effect");
    QTest::addColumn<KdEffect::NoiseGate>("gate");
    QTest::addColumn<KdEffect::DynamicRangeCompression>("first");
    QTest::addColumn<KdEffect::DynamicRangeCompression>("second");
    QTest::addColumn<int>("gain");
    QTest::addColumn<QByteArray>("parameters");

    // d2 is the second-stage default that getDRC reports, so the gate rows leave the compressor's
    // second stage as it starts.
    const KdEffect::DynamicRangeCompression d1 {}, d2 { -6.5, 0.3, 50, 1000 };
    QTest::newRow("gate defaults") << "gate" << KdEffect::NoiseGate {} << d1 << d2 << 0
                                   << QByteArray("00000000000000000000000000000000ff7fffffff7f");
    // thresholds 10^(dB/20) x 32767, times x 44.1 samples, reciprocals of attack and release
    QTest::newRow("gate custom") << "gate" << KdEffect::NoiseGate { -20, -30, 20, 5, 100, 1000, 0.5 } << d1 << d2 << 0
                                 << QByteArray("cc0c0c047203dc003a1144ac0000ff3f250036be0000");
    QTest::newRow("gate maximum") << "gate" << KdEffect::NoiseGate { 0, 0, 20, 20, 200, 2000, 1.0 } << d1 << d2 << 0
                                  << QByteArray("ff7fff7f72037203742288580100ff7f25001b5f0000");
    // threshold x 256, ratio x 4096, 7430 / (time + 1) per stage, then 10^(gain/20) x 16
    QTest::newRow("drc defaults") << "drc" << KdEffect::NoiseGate {} << d1 << d2 << 0
                                  << QByteArray("80eb9919a302490080f9cc049100070010");
    QTest::newRow("drc maximum") << "drc" << KdEffect::NoiseGate {}
                                 << KdEffect::DynamicRangeCompression { -2.0, 7.9, 200, 1000 }
                                 << KdEffect::DynamicRangeCompression { 0.0, 1.0, 200, 1000 } << 12
                                 << QByteArray("00fe667e2400070000000010240007003f");
    QTest::newRow("drc minimum") << "drc" << KdEffect::NoiseGate {}
                                 << KdEffect::DynamicRangeCompression { -96.0, 1.0, 1, 1 }
                                 << KdEffect::DynamicRangeCompression { -95.0, 0.0, 1, 1 } << 0
                                 << QByteArray("00a00010830e830e00a10000830e830e10");
}

// Parameters set while the effect is off are stored and not sent; the switch
// sends them; switching off sends the switch command with 0 and keeps them.
void TestEffects::noiseGateAndCompressor()
{
    QFETCH(QString, effect);
    QFETCH(KdEffect::NoiseGate, gate);
    QFETCH(KdEffect::DynamicRangeCompression, first);
    QFETCH(KdEffect::DynamicRangeCompression, second);
    QFETCH(int, gain);
    QFETCH(QByteArray, parameters);

    Bench bench;
    const bool isGate = effect == "gate";
    // 0x9E carries the gate parameters and 0x9F the compressor parameters; their on/off switches
    // are 0x9A and 0x9B, as the final trace shows.
    const uchar block = isGate ? 0x9E : 0x9F;
    auto set = [&] { return isGate ? bench.core->setNoiseGate(gate) : bench.core->setDRC(first, second, gain); };

    // While the effect is off, the setter only stores values, so nothing is traced.
    QCOMPARE(set(), 0);
    QCOMPARE(bench.trace(), QString());
    // Switching on sends just the parameter block, with no separate switch command.
    QCOMPARE(bench.run(effect + "+"), 0);
    QCOMPARE(bench.trace(), QString::number(block, 16));
    QCOMPARE(bench.last(block), parameters);

    bench.settle();
    QCOMPARE(set(), 0); // while on, every change is sent
    QCOMPARE(bench.run(effect + "-"), 0);
    QCOMPARE(set(), 0);
    QCOMPARE(bench.run(effect + "+"), 0);
    // For the gate this reads "9e, 9a=00, 9e": the set while on, the switch off, nothing for the
    // set while off, then the stored block on switching back on.
    QCOMPARE(bench.trace(), QString("%1, %2=00, %1").arg(QString::number(block, 16), isGate ? "9a" : "9b"));
    // The bytes match the earlier send, so the values stored while off are what went out.
    QCOMPARE(bench.last(block), parameters);
}

void TestEffects::equaliserSwitch_data()
{
    QTest::addColumn<bool>("enable");
    QTest::addColumn<int>("refuse");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("trace");

    // Bands are sent in band order after the three switches, although BAND_6 was set before
    // BAND_3. The trace counts bands from zero, so BAND_3 appears as "band 2".
    QTest::newRow("on: switches, then active bands in order")
        << true << 0 << 0 << "87=01, 88=01, 9c=01, a3 band 2, a3 band 5";
    QTest::newRow("off: switches only") << false << 0 << 0 << "87=00, 88=00, 9c=00";
    // The 0x88 switch is refused, so 0x9c and the bands are never sent and the call returns -16.
    QTest::newRow("stops at the first refused switch") << true << 0x88 << -16 << "87=01, 88=01";
    // Band commands follow switches that succeeded, and their refusal leaves the result at 0.
    QTest::newRow("refused bands do not fail the switch")
        << true << 0xA3 << 0 << "87=01, 88=01, 9c=01, a3 band 2, a3 band 5";
}

void TestEffects::equaliserSwitch()
{
    QFETCH(bool, enable);
    QFETCH(int, refuse);
    QFETCH(int, result);
    QFETCH(QString, trace);

    Bench bench;
    QCOMPARE(bench.core->setEQ(KdEffect::Equalizer::BAND_6, band(6, 1000, 3, 1.0)), 0);
    QCOMPARE(bench.core->setEQ(KdEffect::Equalizer::BAND_3, band(1, 8000, 0, 0.7)), 0);
    QCOMPARE(bench.trace(), QString()); // stored while the equaliser is off
    // Armed only after the bands are stored, so storing is never refused.
    bench.console.refuse = uchar(refuse);
    QCOMPARE(bench.core->setEQEnable(enable), result);
    QCOMPARE(bench.trace(), trace);
    bool on = !enable;
    bench.core->getEQEnable(on);
    QCOMPARE(on, enable); // the switch is held even when a command failed
}

void TestEffects::equaliserBandChange_data()
{
    QTest::addColumn<bool>("eqOn");
    QTest::addColumn<int>("oldType");
    QTest::addColumn<int>("newType");
    QTest::addColumn<QString>("trace");

    // A band command is sent only when the equaliser is on and the band is active before or after
    // the change; type 0 is off.
    QTest::newRow("equaliser off") << false << 0 << 6 << "";
    QTest::newRow("off band stays off") << true << 0 << 0 << "";
    // BAND_5 appears as "band 4" because the trace counts bands from zero.
    QTest::newRow("band switched on") << true << 0 << 6 << "a3 band 4";
    QTest::newRow("band changed") << true << 6 << 2 << "a3 band 4";
    QTest::newRow("band switched off") << true << 6 << 0 << "a3 band 4";
}

void TestEffects::equaliserBandChange()
{
    QFETCH(bool, eqOn);
    QFETCH(int, oldType);
    QFETCH(int, newType);
    QFETCH(QString, trace);

    Bench bench;
    QCOMPARE(bench.core->setEQ(KdEffect::Equalizer::BAND_5, band(oldType, 500, -4, 2.0)), 0);
    QCOMPARE(bench.run(eqOn ? "eq+" : "eq-"), 0);
    bench.settle();
    QCOMPARE(bench.core->setEQ(KdEffect::Equalizer::BAND_5, band(newType, 500, -4, 2.0)), 0);
    QCOMPARE(bench.trace(), trace);
    KdEffect::Equalizer held;
    bench.core->getEQ(KdEffect::Equalizer::BAND_5, held);
    QCOMPARE(held.type, newType);
    if (newType == 0 && !trace.isEmpty()) // off flag, exponent 0, zero coefficients
        QCOMPARE(bench.last(0xA3), QByteArray("04") + QByteArray(44, '0'));
}

void TestEffects::peakingBandGolden()
{
    Bench bench;
    QCOMPARE(bench.run("eq+"), 0);
    bench.settle();
    QCOMPARE(bench.core->setEQ(KdEffect::Equalizer::BAND_4, band(6, 1000, 0, 0.7)), 0);
    // band 3, on, P = 1, b0 = 0.5, then b1 = a1 and b2 = a2
    QCOMPARE(bench.last(0xA3), QByteArray("0301010000004083e2f68c4790363483e2f68c47903634"));
    AudioCommandFormat::EqBand decoded;
    QVERIFY(AudioCommandFormat::decodeEqBand(bench.console.lastAudioParameters(0xA3), decoded));
    // With 0 dB gain the numerator and denominator are equal. So b0 = 1 needs exponent 1 and is
    // stored as 0.5, which is 0x40000000 in Q31.
    QCOMPARE(decoded.exponent, 1);
    QCOMPARE(decoded.fixed[0], 0x40000000);
    QCOMPARE(decoded.fixed[1], decoded.fixed[3]);
    QCOMPARE(decoded.fixed[2], decoded.fixed[4]);
    // Worked from referenceDesign: at 1000 Hz, K = tan(pi x 1000 / 44100) ≈ 0.0714 and N ≈ 1.1070.
    // So a1 = 2(K² - 1) / N ≈ -1.7975 and a2 ≈ 0.8159, which the exponent halves to -0.8987 and
    // 0.4079.
    QVERIFY(std::fabs(decoded.fixed[1] / 2147483648.0 + 0.8987) < 1e-4);
    QVERIFY(std::fabs(decoded.fixed[2] / 2147483648.0 - 0.4079) < 1e-4);
}

void TestEffects::equaliserBandLookup()
{
    Bench bench;
    const KdEffect::Equalizer mine = band(3, 123, 4, 5.5);
    // Valid bands are 0 to 7, as the loop in defaultsAndRanges shows; 8, 9 and -1 fall outside and
    // return -9.
    for (int b : { 8, 9, -1 }) {
        KdEffect::Equalizer eq = mine;
        QCOMPARE(bench.core->getEQ(KdEffect::Equalizer::BAND(b), eq), -9);
        QCOMPARE(fields(eq), fields(mine)); // the caller's record is untouched
        QCOMPARE(bench.core->setEQ(KdEffect::Equalizer::BAND(b), mine), -9);
    }
    // BAND_8 is the last valid band; it is accepted and reads back unchanged.
    QCOMPARE(bench.core->setEQ(KdEffect::Equalizer::BAND_8, mine), 0);
    KdEffect::Equalizer eq;
    QCOMPARE(bench.core->getEQ(KdEffect::Equalizer::BAND_8, eq), 0);
    QCOMPARE(fields(eq), fields(mine));
}

void TestEffects::refusedInput_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("result");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // accepted limits (they are sent)
    QTest::newRow("echo time at minimum") << "echo.time" << 1.99 << 0;
    QTest::newRow("reverb time at maximum") << "reverb.time" << 23.28 << 0;
    QTest::newRow("gate release at maximum") << "gate.releaseTime" << 2000.0 << 0;
    QTest::newRow("drc gain at maximum") << "drc.gain" << 12.0 << 0;
    QTest::newRow("eq q at minimum") << "eq.q" << 0.1 << 0;
    // The row's band is type 7, so this row places a notch at the top of the frequency range.
    QTest::newRow("eq notch at 20 kHz") << "eq.frequency" << 20000.0 << 0;
    // refused
    QTest::newRow("echo time NaN") << "echo.time" << nan << -9;
    QTest::newRow("echo time zero") << "echo.time" << 0.0 << -9;
    QTest::newRow("echo delay below range") << "echo.delay" << 80.0 << -9;
    QTest::newRow("echo gain above 0 dB") << "echo.gain" << 1.0 << -9;
    QTest::newRow("reverb time infinite") << "reverb.time" << inf << -9;
    QTest::newRow("reverb time -1") << "reverb.time" << -1.0 << -9;
    QTest::newRow("reverb damp above 1") << "reverb.damp" << 1.5 << -9;
    QTest::newRow("reverb room NaN") << "reverb.roomSize" << nan << -9;
    QTest::newRow("gate attack -1") << "gate.attackTime" << -1.0 << -9;
    QTest::newRow("gate release above range") << "gate.releaseTime" << 2001.0 << -9;
    QTest::newRow("gate wet ratio NaN") << "gate.wetRatio" << nan << -9;
    QTest::newRow("drc first attack -1") << "drc.first.attackTime" << -1.0 << -9;
    QTest::newRow("drc first release -1") << "drc.first.releaseTime" << -1.0 << -9;
    QTest::newRow("drc first ratio -1") << "drc.first.ratio" << -1.0 << -9;
    QTest::newRow("drc second ratio NaN") << "drc.second.ratio" << nan << -9;
    QTest::newRow("drc second threshold above 0") << "drc.second.threshold" << 0.5 << -9;
    QTest::newRow("drc gain 13") << "drc.gain" << 13.0 << -9;
    QTest::newRow("eq type 8") << "eq.type" << 8.0 << -9;
    QTest::newRow("eq type -1") << "eq.type" << -1.0 << -9;
    QTest::newRow("eq q zero") << "eq.q" << 0.0 << -9;
    QTest::newRow("eq q NaN") << "eq.q" << nan << -9;
    QTest::newRow("eq q infinite") << "eq.q" << inf << -9;
    QTest::newRow("eq frequency above range") << "eq.frequency" << 22050.0 << -9;
    QTest::newRow("eq gain 10 dB") << "eq.gain" << 10.0 << -9;
}

// Every effect is switched on first, so an accepted value would be sent at once.
void TestEffects::refusedInput()
{
    QFETCH(QString, field);
    QFETCH(double, value);
    QFETCH(int, result);

    Bench bench;
    // Echo and reverb are not switched on here because their block is sent whether or not they are
    // on.
    QCOMPARE(bench.run("gate+ drc+ eq+"), 0);
    bench.settle();

    KdEffect::Echo echo;
    KdEffect::Reverb reverb;
    KdEffect::NoiseGate gate;
    // Only second gets explicit values, the defaults that getDRC reports; first keeps its
    // default-constructed ones.
    KdEffect::DynamicRangeCompression first, second { -6.5, 0.3, 50, 1000 };
    int gain = 0;
    // A type 7 band at 1000 Hz with q 0.7 is valid, so only the field the row changes can make the
    // call fail.
    KdEffect::Equalizer eq = band(7, 1000, 0, 0.7);
    const QString effect = field.section('.', 0, 0);
    const QString name = field.section('.', 1);
    // Converting NaN or infinity to int is undefined, so non-finite values become 0 for the int
    // fields; the NaN and infinity rows only target double fields.
    const int asInt = std::isfinite(value) ? int(value) : 0;
    if (name == "time")
        (effect == "echo" ? echo.time : reverb.time) = value;
    else if (name == "delay")
        echo.delay = asInt;
    else if (name == "gain")
        (effect == "echo" ? echo.gain : effect == "drc" ? gain : eq.gain) = asInt;
    else if (name == "damp")
        reverb.damp = value;
    else if (name == "roomSize")
        reverb.roomSize = value;
    else if (name == "attackTime")
        gate.attackTime = asInt;
    else if (name == "releaseTime")
        gate.releaseTime = asInt;
    else if (name == "wetRatio")
        gate.wetRatio = value;
    else if (name == "first.attackTime")
        first.attackTime = asInt;
    else if (name == "first.releaseTime")
        first.releaseTime = asInt;
    else if (name == "first.ratio")
        first.ratio = value;
    else if (name == "second.ratio")
        second.ratio = value;
    else if (name == "second.threshold")
        second.threshold = value;
    else if (name == "type")
        eq.type = asInt;
    else if (name == "q")
        eq.q = value;
    else if (name == "frequency")
        eq.frequency = asInt;
    else
        QFAIL("unknown field");

    // The held values of the row's effect, and the call that sets the row's record.
    std::function<QList<double>()> held;
    std::function<int()> set;
    QList<double> wanted;
    if (effect == "echo") {
        held = [&] {
            KdEffect::Echo e;
            bench.core->getEcho(e);
            return fields(e);
        };
        set = [&] { return bench.core->setEcho(echo); };
        wanted = fields(echo);
    } else if (effect == "reverb") {
        held = [&] {
            KdEffect::Reverb r;
            bench.core->getReverb(r);
            return fields(r);
        };
        set = [&] { return bench.core->setReverb(reverb); };
        wanted = fields(reverb);
    } else if (effect == "gate") {
        held = [&] {
            KdEffect::NoiseGate g;
            bench.core->getNoiseGate(g);
            return fields(g);
        };
        set = [&] { return bench.core->setNoiseGate(gate); };
        wanted = fields(gate);
    } else if (effect == "drc") {
        held = [&] {
            KdEffect::DynamicRangeCompression f, s;
            int g = 0;
            bench.core->getDRC(f, s, g);
            return fields(f) + fields(s) + QList<double> { double(g) };
        };
        set = [&] { return bench.core->setDRC(first, second, gain); };
        wanted = fields(first) + fields(second) + QList<double> { double(gain) };
    } else {
        held = [&] {
            KdEffect::Equalizer e;
            bench.core->getEQ(KdEffect::Equalizer::BAND_1, e);
            return fields(e);
        };
        set = [&] { return bench.core->setEQ(KdEffect::Equalizer::BAND_1, eq); };
        wanted = fields(eq);
    }
    // Taken before the call so that a refusal can be shown to leave the held values untouched.
    const QList<double> before = held();
    const int rc = set();
    QCOMPARE(rc, result);
    // Accepted values go out at once, since their effects are on or always sent, so an empty
    // journal marks exactly the refused rows.
    QCOMPARE(bench.console.journal().isEmpty(), result != 0); // refused values send nothing
    QCOMPARE(held(), rc == 0 ? wanted : before); // ...and change nothing held
}

void TestEffects::storedValuesSurviveFailedSend()
{
    Bench bench;
    QCOMPARE(bench.run("gate+"), 0);
    const KdEffect::NoiseGate gate { -10, -20, 5, 5, 50, 500, 0.25 };
    // The failed transfer makes setNoiseGate return -8, yet the values are still stored, as the
    // next lines show.
    bench.console.failNextTransfers(1);
    QCOMPARE(bench.core->setNoiseGate(gate), -8);
    KdEffect::NoiseGate held;
    bench.core->getNoiseGate(held);
    QCOMPARE(fields(held), fields(gate));
    bench.settle();
    // Switching on again without a new set resends the stored values.
    QCOMPARE(bench.run("gate+"), 0); // the next send carries them
    // The first two fields are the thresholds as 16-bit little-endian values. 10^(-10/20) x 32767
    // ≈ 10361.6 is sent as 10361 (0x2879), dropping the fraction, and -20 dB gives 3276 (0x0ccc).
    QCOMPARE(bench.last(0x9E).left(8), QByteArray("7928cc0c"));
}

void TestEffects::singleByteCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("report");

    // The last byte is the low byte of the sum of bytes 2 to 4: 06 + 95 + 03 = 9e.
    QTest::newRow("voice changer preset 3") << "voice" << 3 << QByteArray("fe000695039e");
    QTest::newRow("voice changer off") << "voice" << 0 << QByteArray("fe000695009b");
    QTest::newRow("system sound 7") << "sound" << 7 << QByteArray("fe00069807a5");
    // 06 + 98 + ff = 0x19d, of which only 9d is kept.
    QTest::newRow("system sound 255 wraps the checksum") << "sound" << 255 << QByteArray("fe000698ff9d");
}

void TestEffects::singleByteCommands()
{
    QFETCH(QString, command);
    QFETCH(int, value);
    QFETCH(QByteArray, report);

    Bench bench;
    const int rc = command == "voice" ? bench.core->setVoiceChanger(KdCore::VOICE_CHANGER(value))
                                      : bench.core->setSystemSoundPlay(uchar(value));
    QCOMPARE(rc, 0);
    const QList<JournalEntry> sent = bench.console.journal(JournalEntry::AudioCommand);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().data.left(6).toHex(), report);
    QVERIFY(sent.first().data.mid(6).count('\0') == 58); // the rest of the report is zero
}

void TestEffects::consoleRejectsWrongLength()
{
    Bench bench;
    // A well-formed packet (checksum right) whose length does not fit its command.
    QCOMPARE(bench.core->audioProcessorCommand(0x94, QByteArray(3, '\x01')), -1); // not acknowledged
    // The band record is 23 bytes, as in peakingBandGolden, so 24 is one too many.
    QCOMPARE(bench.core->audioProcessorCommand(0xA3, QByteArray(24, '\0')), -1);
    QCOMPARE(bench.console.journal(JournalEntry::Rejected).size(), 2);
    QVERIFY(bench.console.lastAudioParameters(0x94).isEmpty());
    // A fixed per-command length lets the console reject the packets above even though their
    // checksums are right.
    QCOMPARE(AudioCommandFormat::expectedLength(0x9E), 27);
}

void TestEffects::commandsWaitForTheInnerLock()
{
    Bench bench;
    bench.core->innerLock().lock(); // as the render thread does for one frame
    int rc = 1;
    QScopedPointer<QThread> worker(QThread::create([&] { rc = bench.core->setSystemSoundPlay(2); }));
    worker->start();
    // The worker is still blocked after 50 ms, and the empty journal shows that nothing went out
    // while the inner lock was held.
    QVERIFY(!worker->wait(50));
    QVERIFY(bench.console.journal().isEmpty());
    bench.core->innerLock().unlock();
    // A generous bound: the test only needs the worker to finish once the lock is free.
    QVERIFY(worker->wait(10000));
    QCOMPARE(rc, 0);
    QCOMPARE(bench.trace(), QString("98=02"));
    // tryLock succeeding shows that the command let go of the outer lock when it finished; the
    // lock is unlocked again to leave it as found.
    QVERIFY(bench.core->outerLock().tryLock()); // released again
    bench.core->outerLock().unlock();
}

void TestEffects::biquadMatchesReference_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("gain");
    QTest::addColumn<double>("q");

    // 7 types x 6 frequencies x 5 gains x 4 q values give 840 rows, covering both ends of the
    // frequency, gain and q ranges.
    for (int type = 1; type <= 7; ++type)
        for (int frequency : { 10, 120, 1000, 6000, 15000, 20000 })
            for (int gain : { -9, -3, 0, 5, 9 })
                for (double q : { 0.1, 0.7, 2.5, 9.0 })
                    QTest::addRow("type %d, %d Hz, %d dB, q %g", type, frequency, gain, q)
                        << type << frequency << gain << q;
}

// The encoded values equal a long double design within one least significant bit,
// and that design has the response its filter type promises.
void TestEffects::biquadMatchesReference()
{
    QFETCH(int, type);
    QFETCH(int, frequency);
    QFETCH(int, gain);
    QFETCH(double, q);

    // A sentinel, so an encode that never wrote the exponent shows up as a mismatch.
    int exponent = 99;
    BiquadDesign::FixedCoefficients fixed;
    QCOMPARE(BiquadDesign::encode(band(type, frequency, gain, q), exponent, fixed), 0);

    const RefCoefficients ref = referenceDesign(type, frequency, gain, q);
    long double largest = 0;
    for (long double c : ref)
        largest = std::max(largest, std::fabs(c));
    int refExponent = 0;
    // Normalises the largest coefficient into [0.5, 1). For example, 1.8 halves once to 0.9,
    // giving exponent 1, while 0.3 doubles once to 0.6, giving -1.
    while (largest >= 1) {
        largest /= 2;
        ++refExponent;
    }
    while (largest < 0.5L) {
        largest *= 2;
        --refExponent;
    }
    QCOMPARE(exponent, refExponent);
    for (size_t i = 0; i < 5; ++i) {
        // Dividing by 2^exponent and scaling by 2^31 gives the Q31 value. For b0 = 1 at exponent 1
        // that is 2^30, the 0x40000000 of peakingBandGolden.
        const long double expected = std::ldexp(ref[i], 31 - refExponent);
        // One unit of tolerance allows for rounding in the last bit.
        QVERIFY2(std::fabs(fixed[i] - expected) <= 1.0L,
            qPrintable(QString("coefficient %1: %2 vs %3").arg(i).arg(fixed[i]).arg(double(expected))));
    }

    // Here V keeps the sign of gain, so a cut gives V below 1, which is what the inverted cut
    // designs deliver.
    const long double V = std::pow(10.0L, gain / 20.0L);
    auto near
        = [](long double actual, long double wanted) { return std::fabs(actual - wanted) <= 1e-6L * wanted + 1e-9L; };
    switch (type) {
    case 1:
        QVERIFY(near(magnitude(ref, 0), 1));
        break;
    case 2:
        QVERIFY(near(magnitude(ref, 22050), 1));
        break;
    case 3:
        QVERIFY(near(magnitude(ref, frequency), 1));
        break;
    case 4:
        QVERIFY(near(magnitude(ref, 0), V));
        QVERIFY(near(magnitude(ref, 22050), 1));
        break;
    case 5:
        QVERIFY(near(magnitude(ref, 0), 1));
        QVERIFY(near(magnitude(ref, 22050), V));
        break;
    case 6:
        QVERIFY(near(magnitude(ref, frequency), V));
        break;
    case 7:
        QVERIFY(near(magnitude(ref, frequency), 0));
        break;
    }
}

void TestEffects::biquadGuards()
{
    BiquadDesign::Coefficients zeros {};
    int exponent = 5;
    QVERIFY(!BiquadDesign::scale(zeros, exponent)); // would halve or double forever
    BiquadDesign::Coefficients notFinite { 0.5, std::nan(""), 0, 0, 0 };
    QVERIFY(!BiquadDesign::scale(notFinite, exponent));
    BiquadDesign::Coefficients small { 0.001, -0.003, 0, 0, 0 };
    QVERIFY(BiquadDesign::scale(small, exponent));
    QCOMPARE(exponent, -8); // 0.003 x 2^8 = 0.768
    // scale rewrites the coefficients in place, all by the same power of two.
    QCOMPARE(small[1], -0.003 * 256);

    // Q31 scales by 2^31, so 0.5 becomes 0x40000000.
    QCOMPARE(BiquadDesign::toQ31(0.5), 0x40000000);
    QCOMPARE(BiquadDesign::toQ31(-0.5), -0x40000000);
    QCOMPARE(BiquadDesign::toQ31(0.0), 0);
    // 1.5 units rounds half away from zero to 2, and -1.5 units to -2.
    QCOMPARE(BiquadDesign::toQ31(1.5 / 2147483648.0), 2); // half away from zero
    QCOMPARE(BiquadDesign::toQ31(-1.5 / 2147483648.0), -2);
    // A value just under 1 would round to 2^31, one past the largest qint32, so it clamps; -1.0
    // maps exactly to the minimum.
    QCOMPARE(BiquadDesign::toQ31(1.0 - 1e-12), std::numeric_limits<qint32>::max()); // saturates
    QCOMPARE(BiquadDesign::toQ31(-1.0), std::numeric_limits<qint32>::min());

    BiquadDesign::FixedCoefficients fixed;
    // A q of 0 and a type of 8 are both refused with -9.
    QCOMPARE(BiquadDesign::encode(band(6, 1000, 0, 0.0), exponent, fixed), -9);
    QCOMPARE(BiquadDesign::encode(band(8, 1000, 0, 0.7), exponent, fixed), -9);
    // Type 0 is accepted and encodes to exponent 0 with five zero coefficients, the same zeros an
    // off band sends in equaliserBandChange.
    QCOMPARE(BiquadDesign::encode(band(0, 1000, 0, 0.7), exponent, fixed), 0);
    QCOMPARE(exponent, 0);
    QCOMPARE(fixed, (BiquadDesign::FixedCoefficients { 0, 0, 0, 0, 0 }));
}

// QTEST_GUILESS_MAIN provides a core application without a GUI.
QTEST_GUILESS_MAIN(TestEffects)
#include "tst_effects.moc"
