#include "PulseFixture.h"
#include "SoundClips.h"

#include "platform/LinuxSoundPlayer.h"
#include "platform/PulseClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
constexpr int kRate = 48000;

// A stereo 16-bit WAV of a 440 Hz tone at `amplitude` (0..1).
QByteArray toneWav(double seconds, double amplitude)
{
    const int frames = int(seconds * kRate);
    QByteArray pcm(frames * 4, Qt::Uninitialized);
    auto *samples = reinterpret_cast<qint16 *>(pcm.data());
    for (int i = 0; i < frames; ++i) {
        const auto value = qint16(std::lround(amplitude * 32767 * std::sin(2 * M_PI * 440 * i / kRate)));
        samples[2 * i] = qToLittleEndian(value);
        samples[2 * i + 1] = qToLittleEndian(value);
    }
    QByteArray wav;
    auto u32 = [&wav](quint32 v) { wav.append(reinterpret_cast<const char *>(&(v = qToLittleEndian(v))), 4); };
    auto u16 = [&wav](quint16 v) { wav.append(reinterpret_cast<const char *>(&(v = qToLittleEndian(v))), 2); };
    wav.append("RIFF");
    u32(36 + pcm.size());
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(2);
    u32(kRate);
    u32(kRate * 4);
    u16(4);
    u16(16);
    wav.append("data");
    u32(quint32(pcm.size()));
    wav.append(pcm);
    return wav;
}

bool pactl(const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(5000) || process.exitCode() != 0)
        return false;
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

// Records a sink's monitor while it lives; peak() reads what arrived.
class MonitorRecorder {
public:
    explicit MonitorRecorder(const QString &sink)
    {
        m_process.start(QStringLiteral("parec"),
            { QStringLiteral("-d"), sink + QStringLiteral(".monitor"), QStringLiteral("--format=s16le"),
                QStringLiteral("--channels=2"), QStringLiteral("--rate=48000"), QStringLiteral("--raw"),
                QStringLiteral("--latency-msec=20") });
        m_process.waitForStarted(3000);
        // Recording has begun once the first (silent) samples come; a short clip played before
        // that, while parec still connects on a loaded machine, would not be heard.
        QElapsedTimer timer;
        timer.start();
        while (m_data.isEmpty() && m_process.state() == QProcess::Running && timer.elapsed() < 10000) {
            m_process.waitForReadyRead(50);
            m_data += m_process.readAllStandardOutput();
        }
    }
    ~MonitorRecorder()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    // The largest sample so far, 0..1.
    double peak()
    {
        m_data += m_process.readAllStandardOutput();
        const auto *samples = reinterpret_cast<const qint16 *>(m_data.constData());
        int peak = 0;
        for (int i = 0; i < m_data.size() / 2; ++i)
            peak = std::max(peak, std::abs(int(qFromLittleEndian(samples[i]))));
        return peak / 32767.0;
    }
    void settle(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            m_process.waitForReadyRead(20);
            m_data += m_process.readAllStandardOutput();
        }
    }

private:
    QProcess m_process;
    QByteArray m_data;
};

QStringList sinkInputs()
{
    QByteArray output;
    pactl({ QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs") }, &output);
    return QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace

class TestSoundPlayer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void deviceListByName();
    void playsOnChosenDevice_data();
    void playsOnChosenDevice();
    void stopMeansNoFinished();
    void volumeScalesAmplitude();
    void failuresAreReported_data();
    void failuresAreReported();
    void destroyingEndsTheStream();
    void transportNeedsASound();
    void shortClipsAreHeardAndFinish_data();
    void shortClipsAreHeardAndFinish();
    void longFileKeepsMemoryBounded();
    void playsUnderTheEmulatedConsole();

private:
    QTemporaryDir m_dir;
    QString m_clip;
    QList<quint32> m_modules;
};

void TestSoundPlayer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_clip = m_dir.filePath(QStringLiteral("tone.wav"));
    QFile clip(m_clip);
    QVERIFY(clip.open(QIODevice::WriteOnly));
    clip.write(toneWav(0.6, 0.5));
    clip.close();
    // Two boards whose name order differs from their description order.
    PulseClient client(QStringLiteral("test"));
    for (const auto &sink : { std::make_pair("sbA", "Zeta board"), std::make_pair("sbB", "Alpha board") }) {
        const qint64 module = client.loadModule(QStringLiteral("module-null-sink"),
            QStringLiteral("sink_name=%1 rate=48000 channels=2 sink_properties=\"device.description='%2'\"")
                .arg(QLatin1String(sink.first), QLatin1String(sink.second)));
        QVERIFY2(module >= 0, qPrintable(client.lastError()));
        m_modules << quint32(module);
    }
    QVERIFY(pactl({ QStringLiteral("set-default-sink"), QStringLiteral("sbA") }));
}

// The player lets its decoder and output go with deleteLater; no event loop runs
// between test functions, so they are deleted here, or their streams would outlive the test.
void TestSoundPlayer::cleanup()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestSoundPlayer::cleanupTestCase()
{
    PulseClient client(QStringLiteral("test"));
    for (quint32 module : qAsConst(m_modules))
        client.unloadModule(module);
    // Qt's PulseAudio plug-in watches the server's devices on a thread of its own and
    // tears its connection down at exit without stopping that thread first: let the
    // removal notices of the boards arrive now, not while the process exits.
    QTest::qWait(500);
}

void TestSoundPlayer::deviceListByName()
{
    LinuxSoundPlayer player;
    QMap<QString, QString> devices;
    devices.insert(QStringLiteral("kept"), QStringLiteral("the map is not emptied"));
    player.getDeviceList(devices);
    QCOMPARE(devices.value(QStringLiteral("sbA")), QStringLiteral("Zeta board"));
    QCOMPARE(devices.value(QStringLiteral("sbB")), QStringLiteral("Alpha board"));
    QVERIFY(devices.contains(QStringLiteral("kept")));
    const QStringList keys = devices.keys();
    QVERIFY(keys.indexOf(QStringLiteral("sbA")) < keys.indexOf(QStringLiteral("sbB"))); // by name
}

void TestSoundPlayer::playsOnChosenDevice_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("deviceFirst");
    QTest::addColumn<QString>("heardOn");
    QTest::addColumn<QString>("silentOn");
    QTest::newRow("sbB, chosen before the file") << "sbB" << true << "sbB"
                                                 << "sbA";
    QTest::newRow("sbB, chosen after the file") << "sbB" << false << "sbB"
                                                << "sbA";
    QTest::newRow("empty id: the default sink") << "" << true << "sbA"
                                                << "sbB";
    QTest::newRow("unknown id: the default sink") << "from-a-mac-profile" << true << "sbA"
                                                  << "sbB";
}

void TestSoundPlayer::playsOnChosenDevice()
{
    QFETCH(QString, device);
    QFETCH(bool, deviceFirst);
    QFETCH(QString, heardOn);
    QFETCH(QString, silentOn);

    MonitorRecorder heard(heardOn);
    MonitorRecorder silent(silentOn);
    LinuxSoundPlayer player;
    QSignalSpy finished(&player, &SoundPlayer::finished);
    QSignalSpy failed(&player, &SoundPlayer::failed);
    if (deviceFirst)
        player.setOutputDevice(device);
    player.setFile(m_clip);
    if (!deviceFirst)
        player.setOutputDevice(device);
    player.play();
    QVERIFY(finished.wait(10000));
    heard.settle(300);
    silent.settle(50);
    QCOMPARE(finished.size(), 1);
    QVERIFY(failed.isEmpty());
    QVERIFY2(heard.peak() > 0.3, qPrintable(QString::number(heard.peak())));
    QVERIFY2(silent.peak() < 0.01, qPrintable(QString::number(silent.peak())));
    QTest::qWait(300);
    QCOMPARE(finished.size(), 1); // once

    // Played again from its start, without decoding again.
    player.play();
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.size(), 2);
}

void TestSoundPlayer::stopMeansNoFinished()
{
    LinuxSoundPlayer player;
    player.setOutputDevice(QStringLiteral("sbB"));
    QSignalSpy finished(&player, &SoundPlayer::finished);
    player.setFile(m_clip);
    player.play();
    QTest::qWait(150);
    QVERIFY(player.isPlaying());
    player.stop();
    QTest::qWait(900); // past the clip's natural end
    QVERIFY(finished.isEmpty());
    QVERIFY2(sinkInputs().isEmpty(), qPrintable(sinkInputs().join('\n')));
}

void TestSoundPlayer::volumeScalesAmplitude()
{
    double peaks[2] = {};
    const int volumes[2] = { 100, 50 };
    for (int i = 0; i < 2; ++i) {
        MonitorRecorder heard(QStringLiteral("sbB"));
        LinuxSoundPlayer player;
        player.setOutputDevice(QStringLiteral("sbB"));
        QSignalSpy finished(&player, &SoundPlayer::finished);
        player.setFile(m_clip);
        player.setVolume(volumes[i]);
        player.play();
        QVERIFY(finished.wait(10000));
        heard.settle(300);
        peaks[i] = heard.peak();
    }
    QVERIFY2(peaks[0] > 0.4, qPrintable(QString::number(peaks[0])));
    const double ratio = peaks[1] / peaks[0];
    QVERIFY2(ratio > 0.4 && ratio < 0.6, qPrintable(QString::number(ratio)));
}

void TestSoundPlayer::failuresAreReported_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("missing file") << "missing.wav" << QByteArray();
    QTest::newRow("text named .mp3") << "notes.mp3" << QByteArray("these are not sounds\n").repeated(50);
}

void TestSoundPlayer::failuresAreReported()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    const QString path = m_dir.filePath(name);
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    MonitorRecorder heard(QStringLiteral("sbB"));
    LinuxSoundPlayer player;
    player.setOutputDevice(QStringLiteral("sbB"));
    QSignalSpy finished(&player, &SoundPlayer::finished);
    QSignalSpy failed(&player, &SoundPlayer::failed);
    player.setFile(path);
    player.play();
    QVERIFY(failed.wait(10000));
    QTest::qWait(200);
    heard.settle(100);
    QCOMPARE(failed.size(), 1);
    QVERIFY(finished.isEmpty());
    QVERIFY(!player.isPlaying());
    QVERIFY(heard.peak() < 0.01);
}

void TestSoundPlayer::destroyingEndsTheStream()
{
    auto player = std::make_unique<LinuxSoundPlayer>();
    player->setOutputDevice(QStringLiteral("sbB"));
    player->setFile(m_clip);
    player->play();
    QTRY_VERIFY_WITH_TIMEOUT(!sinkInputs().isEmpty(), 5000);
    player.reset();
    QTRY_VERIFY_WITH_TIMEOUT(sinkInputs().isEmpty(), 3000);
}

// Volume and transport act on a loaded sound only; the device belongs to the player.
void TestSoundPlayer::transportNeedsASound()
{
    LinuxSoundPlayer player;
    QSignalSpy finished(&player, &SoundPlayer::finished);
    player.setVolume(10);
    player.play();
    player.pause();
    player.resume();
    player.stop();
    QVERIFY(!player.isPlaying());
    QVERIFY(sinkInputs().isEmpty());
    player.setOutputDevice(QStringLiteral("sbB"));
    player.setFile(m_clip);
    QCOMPARE(player.outputDevice(), QStringLiteral("sbB"));
    player.setFile(m_clip);
    QCOMPARE(player.outputDevice(), QStringLiteral("sbB")); // survives setFile
    // A volume set before any file did not stick: the clip plays at full volume.
    MonitorRecorder heard(QStringLiteral("sbB"));
    player.play();
    QVERIFY(finished.wait(10000));
    heard.settle(300);
    QVERIFY2(heard.peak() > 0.4, qPrintable(QString::number(heard.peak())));
}

void TestSoundPlayer::shortClipsAreHeardAndFinish_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("plays"); // each further play starts when the last finished, as a loop does
    QTest::newRow("0.05 s") << 0.05 << 1;
    QTest::newRow("0.1 s") << 0.1 << 1;
    QTest::newRow("0.2 s") << 0.2 << 1;
    QTest::newRow("0.1 s, looped three times") << 0.1 << 3;
}

void TestSoundPlayer::shortClipsAreHeardAndFinish()
{
    QFETCH(double, seconds);
    QFETCH(int, plays);
    const QString path = m_dir.filePath(QStringLiteral("short-%1.wav").arg(seconds));
    QFile clip(path);
    QVERIFY(clip.open(QIODevice::WriteOnly));
    clip.write(toneWav(seconds, 0.5));
    clip.close();

    LinuxSoundPlayer player;
    player.setOutputDevice(QStringLiteral("sbB"));
    QSignalSpy finished(&player, &SoundPlayer::finished);
    player.setFile(path);
    for (int play = 1; play <= plays; ++play) {
        MonitorRecorder heard(QStringLiteral("sbB"));
        player.play();
        QVERIFY2(finished.wait(5000), qPrintable(QStringLiteral("play %1 never finished").arg(play)));
        QCOMPARE(finished.size(), play);
        QVERIFY(!player.isPlaying());
        heard.settle(200);
        QVERIFY2(heard.peak() > 0.3, qPrintable(QStringLiteral("play %1: peak %2").arg(play).arg(heard.peak())));
    }
    QVERIFY(sinkInputs().isEmpty());
}

// The sound is decoded while it plays: an hour-long file adds little to the process
// however far decoding could run ahead. The bench program measures the same over longer.
void TestSoundPlayer::longFileKeepsMemoryBounded()
{
    const QString path = m_dir.filePath(QStringLiteral("hour.wav"));
    QVERIFY(SoundClips::writeHourLongWav(path));
    MonitorRecorder heard(QStringLiteral("sbB"));
    LinuxSoundPlayer player;
    player.setOutputDevice(QStringLiteral("sbB"));
    QSignalSpy failed(&player, &SoundPlayer::failed);
    const qint64 before = SoundClips::residentBytes();
    QVERIFY(before > 0);
    player.setFile(path);
    player.play();
    qint64 most = before;
    QElapsedTimer playing;
    playing.start();
    // Until it is heard (a null sink may take a while to start a stream) and for at least
    // as long as decoding the whole file to memory would take to pass the bound.
    while ((playing.elapsed() < 1500 || heard.peak() <= 0.3) && playing.elapsed() < 10000) {
        QTest::qWait(50);
        most = std::max(most, SoundClips::residentBytes());
    }
    QVERIFY(failed.isEmpty());
    QVERIFY(player.isPlaying());
    QVERIFY2(heard.peak() > 0.3, qPrintable(QString::number(heard.peak())));
    const double addedMb = (most - before) / 1048576.0;
    QVERIFY2(addedMb < 32, qPrintable(QStringLiteral("%1 MB added").arg(addedMb)));
    player.stop();
    QFile::remove(path);
}

// Under umockdev's preload library (the emulated console's run), where Qt's ALSA device
// list aborts the process: a child of this program plays one clip there.
void TestSoundPlayer::playsUnderTheEmulatedConsole()
{
#ifndef ORVEL_CONSOLE_PATH
    QSKIP("no orvel-console in this build (umockdev is not installed)");
#else
    const QString marker = m_dir.filePath(QStringLiteral("child-started"));
    MonitorRecorder heard(QStringLiteral("sbB"));
    QProcess console;
    console.setProcessChannelMode(QProcess::ForwardedChannels);
    // No commands: the end of a pipe would end the run, /dev/null leaves it to the child.
    console.setStandardInputFile(QProcess::nullDevice());
    console.start(QStringLiteral(ORVEL_CONSOLE_PATH),
        { QStringLiteral("--"), QCoreApplication::applicationFilePath(), QStringLiteral("--play-once"), m_clip,
            QStringLiteral("sbB"), marker });
    QVERIFY(console.waitForStarted(5000));
    QVERIFY(console.waitForFinished(60000));
    if (console.exitCode() == 2 && !QFile::exists(marker))
        QSKIP("umockdev cannot run here");
    QCOMPARE(console.exitStatus(), QProcess::NormalExit);
    QCOMPARE(console.exitCode(), 0);
    heard.settle(300);
    QVERIFY2(heard.peak() > 0.3, qPrintable(QString::number(heard.peak())));
#endif
}

// The child of playsUnderTheEmulatedConsole: plays the clip on the sink to its end.
int playOnce(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    QFile(arguments.value(4)).open(QIODevice::WriteOnly);
    int result = 1;
    {
        LinuxSoundPlayer player;
        QEventLoop loop;
        QObject::connect(&player, &SoundPlayer::finished, &loop, [&] {
            result = 0;
            loop.quit();
        });
        QObject::connect(&player, &SoundPlayer::failed, &loop, &QEventLoop::quit);
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        player.setOutputDevice(arguments.value(3));
        player.setFile(arguments.value(2));
        player.play();
        loop.exec();
    }
    std::fflush(nullptr);
    std::_Exit(result);
}

int main(int argc, char **argv)
{
    if (argc == 5 && qstrcmp(argv[1], "--play-once") == 0)
        return playOnce(argc, argv);
    if (const int skip = PulseFixture::skipWithoutDaemon())
        return skip;
    QCoreApplication app(argc, argv);
    int result = 0;
    {
        TestSoundPlayer test;
        result = QTest::qExec(&test, argc, argv);
    }
    // Every object of ours is gone here. Qt 5's PulseAudio plug-in frees its connection
    // in a static destructor while its own thread may still dispatch a server notice
    // (libpulse then aborts in pdispatch.c); that teardown is not what this test checks.
    std::fflush(nullptr);
    std::_Exit(result);
}

#include "tst_soundplayer.moc"
