/*
 * Checks end to end that pressing a sound-board player makes its sound on the output device stored
 * in its settings. The test writes a 1.5 s tone as a WAV file into a temporary folder, loads a
 * null sink through PulseClient and creates the player with that clip and sink. It then records
 * the sink's monitor with parec and presses the button, and it passes once the loudest recorded
 * sample goes above 0.2 of full scale. main returns the fixture's skip code when no sound daemon
 * runs.
 */
#include "../platform/PulseFixture.h"
#include "ButtonConformance.h"

#include "platform/PulseClient.h"
#include "plugins/QrvMixer/PluginSoundBoardPlayer.h"
#include "settings/SettingsPathProvider.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
// A stereo 16-bit 48 kHz WAV of a 440 Hz tone.
QByteArray toneWav(double seconds, double amplitude)
{
    const int rate = 48000;
    // frames is truncated toward zero. At 48000 Hz, 1.5 s gives 72000 frames, and each frame holds
    // two 16-bit samples, so the buffer is 288000 bytes.
    const int frames = int(seconds * rate);
    QByteArray pcm(frames * 4, Qt::Uninitialized);
    auto *samples = reinterpret_cast<qint16 *>(pcm.data());
    for (int i = 0; i < frames; ++i) {
        // With amplitude 0.5 the largest sample is lround(0.5 * 32767) = 16384, about half of full
        // scale, well above the 0.2 the test waits for.
        const auto value = qint16(std::lround(amplitude * 32767 * std::sin(2 * M_PI * 440 * i / rate)));
        samples[2 * i] = qToLittleEndian(value);
        samples[2 * i + 1] = qToLittleEndian(value);
    }
    QByteArray wav("RIFF");
    const auto u32 = [&wav](quint32 v) { wav.append(reinterpret_cast<const char *>(&(v = qToLittleEndian(v))), 4); };
    const auto u16 = [&wav](quint16 v) { wav.append(reinterpret_cast<const char *>(&(v = qToLittleEndian(v))), 2); };
    // The RIFF size counts everything after this field: 4 bytes of "WAVE", 24 of the fmt chunk, 8
    // of the data header and the samples. For the 1.5 s tone that is 36 + 288000.
    u32(36 + pcm.size());
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(2);
    u32(rate);
    u32(rate * 4);
    u16(4);
    u16(16);
    wav.append("data");
    u32(quint32(pcm.size()));
    return wav + pcm;
}

// Records a sink's monitor while it lives; peak() is the loudest sample so far, 0..1.
class MonitorRecorder {
public:
    explicit MonitorRecorder(const QString &sink)
    {
        m_process.start("parec", { "-d", sink + ".monitor", "--format=s16le", "--channels=2", "--rate=48000",
                                     "--raw", "--latency-msec=20" });
        m_process.waitForStarted(3000);
    }
    ~MonitorRecorder()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    double peak()
    {
        // m_data keeps every byte read since the start, and each call rescans all of it, so the
        // value never drops between polls. An odd trailing byte is left out until its pair
        // arrives.
        m_data += m_process.readAllStandardOutput();
        const auto *samples = reinterpret_cast<const qint16 *>(m_data.constData());
        int peak = 0;
        for (int i = 0; i < m_data.size() / 2; ++i)
            peak = std::max(peak, std::abs(int(qFromLittleEndian(samples[i]))));
        return peak / 32767.0;
    }

private:
    QProcess m_process;
    QByteArray m_data;
};
} // namespace

// A press of a sound-board player is heard on the output device chosen for it.
class TestSoundBoardHeard : public QObject {
    Q_OBJECT
private slots:
    void pressIsHeardOnTheChosenSink();
};

void TestSoundBoardHeard::pressIsHeardOnTheChosenSink()
{
    QTemporaryDir dir;
    SettingsPathProvider::setCurrent(SettingsPathProvider(dir.filePath("settings"), dir.filePath("data")));
    const QString clip = dir.filePath("tone.wav");
    QFile file(clip);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(toneWav(1.5, 0.5));
    file.close();
    PulseClient client("test");
    const qint64 module = client.loadModule("module-null-sink", "sink_name=sbBoard rate=48000 channels=2");
    QVERIFY2(module >= 0, qPrintable(client.lastError()));
    {
        // The fixture lives in this block so that every button it made is destroyed before the
        // sink is unloaded.
        ButtonFixture f;
        const QJsonObject stored { { "filePath", clip }, { "output", "sbBoard" } };
        QVERIFY(f.create(PluginSoundBoardPlayer::kCategory, "p", &stored));
        // The press is sent only after the player has exactly one subscription on the hub for its
        // stop subject.
        QTRY_COMPARE(f.hub.subscribers("remote.subject.sound.board.stop").size(), 1);
        MonitorRecorder heard("sbBoard");
        QCOMPARE(f.event("p", "qrv.kd.plugin.event.app.triggered").value("success").toString(),
            QString("test to show app trigger success message"));
        QTRY_VERIFY_WITH_TIMEOUT(heard.peak() > 0.2, 8000);
        f.event("p", "qrv.kd.plugin.event.app.triggered"); // stops
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    client.unloadModule(quint32(module));
    QTest::qWait(300);
}

int main(int argc, char **argv)
{
    if (const int skip = PulseFixture::skipWithoutDaemon())
        return skip;
    QApplication app(argc, argv);
    int result = 0;
    {
        TestSoundBoardHeard test;
        result = QTest::qExec(&test, argc, argv);
    }
    // As the player's own test: Qt's PulseAudio plug-in may abort in its static teardown.
    std::fflush(nullptr);
    std::_Exit(result);
}

#include "tst_soundboardheard.moc"
