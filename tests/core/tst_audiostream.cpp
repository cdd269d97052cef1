/*
 * Tests AudioRingBuffer and AudioStream against a fake audio system whose time is driven by a
 * manual test clock. Before each test, init installs a fresh clock and fake as the global
 * instances, so any stream opened during the test talks to the fake. The tests check the ring's
 * overflow and underflow rules, that playback starts at half a ring and plays silence on underrun,
 * and the capture-side drift correction. They also check render buffer resizing, open and stop
 * failure codes, optional keeping of played audio, and a three-minute run with two devices on
 * different clocks.
 */
#include "AudioRingBuffer.h"
#include "AudioStream.h"
#include "FakeAudioSystem.h"
#include "KdClock.h"

#include <QtTest/QtTest>

#include <cstring>
#include <memory>

using namespace KdSdk;
using KdEmulator::FakeAudioSystem;

namespace {
// Ten blocks; half of it, 10240 bytes, is the level at which playback starts and around which
// capture correction works.
constexpr int kRing = 20480;
// 2048 bytes is 512 frames of one-channel 4-byte float samples.
constexpr int kBlock = 2048;

// Each block is filled with a single byte, so fetched data shows which stored block it came from.
QByteArray block(char fill, int length = kBlock)
{
    QByteArray bytes(length, fill);
    return bytes;
}
} // namespace

class TestAudioStream : public QObject {
    Q_OBJECT
private:
    // Owned here, created in init and destroyed in cleanup, so every test starts from a fresh
    // clock.
    std::unique_ptr<TestClock> m_clock;
    std::unique_ptr<FakeAudioSystem> m_fake;

    // A one-channel device of the given direction on the fake, 32-bit float samples.
    AudioObjectID addDevice(int inputs, int outputs, double clockRate = 0)
    {
        // The uid carries the channel counts, so an input device and an output device added in the
        // same test get different uids.
        FakeAudioSystem::DeviceSpec spec;
        spec.name = "dev";
        spec.uid = QString("dev:%1:%2").arg(inputs).arg(outputs);
        spec.inputChannels = inputs;
        spec.outputChannels = outputs;
        const AudioObjectID id = m_fake->addDevice(spec);
        // A zero rate keeps the fake's default clock; only a positive rate overrides it.
        if (clockRate > 0)
            m_fake->setClockRate(id, clockRate);
        return id;
    }
    // Returns null if either the open or the start returns nonzero, so callers QVERIFY the pointer
    // before using it.
    std::unique_ptr<AudioStream> startedStream(AudioDevice::DEVICE_TYPE type, AudioObjectID id)
    {
        auto stream = std::make_unique<AudioStream>(type, id);
        if (stream->openDevice() != 0 || stream->startStream() != 0)
            return nullptr;
        return stream;
    }

private slots:
    // QtTest runs this before every test function; the clock is handed to the fake before the fake
    // is installed globally.
    void init()
    {
        m_clock = std::make_unique<TestClock>();
        m_fake = std::make_unique<FakeAudioSystem>();
        m_fake->setManualClock(m_clock.get());
        KdClock::setInstance(m_clock.get());
        AudioSystem::setInstance(m_fake.get());
    }
    // The global instances are cleared before the objects they point to are destroyed, so no
    // global is left pointing at freed memory.
    void cleanup()
    {
        AudioSystem::setInstance(nullptr);
        KdClock::setInstance(nullptr);
        m_fake.reset();
        m_clock.reset();
    }

    // Ten blocks fill the ring exactly; the eleventh keeps the size at kRing by discarding the
    // oldest block.
    void ringOverflowDropsTheOldest()
    {
        AudioRingBuffer ring(kRing);
        for (int i = 0; i < kRing / kBlock; ++i)
            QCOMPARE(ring.store(block(char('a' + i)).constData(), kBlock), kBlock);
        QCOMPARE(ring.currentSize(), kRing);
        ring.store(block('z').constData(), kBlock);
        QCOMPARE(ring.currentSize(), kRing);
        QByteArray out(kBlock, '\0');
        QCOMPARE(ring.fetch(out.data(), kBlock), kBlock);
        QCOMPARE(out, block('b')); // 'a' was dropped
    }

    // Fetch is all or nothing: asking for 2048 bytes with only 1000 held returns 0, leaves the
    // output untouched and keeps all 1000 bytes.
    void ringFetchOfMoreThanHeldTakesNothing()
    {
        AudioRingBuffer ring(kRing);
        ring.store(block('x', 1000).constData(), 1000);
        QByteArray out(kBlock, '?');
        QCOMPARE(ring.fetch(out.data(), kBlock), 0);
        QCOMPARE(out, QByteArray(kBlock, '?'));
        QCOMPARE(ring.currentSize(), 1000);
    }

    // Trace: four blocks (8192) give silence; a fifth brings the ring to 10240, which starts
    // playback but still yields silence; the next fetch takes one block (down to 8192); four more
    // empty the ring; after that, fetches return zeros.
    void playbackIsSilentUntilHalfFullAndOnUnderrun()
    {
        auto stream = startedStream(AudioDevice::OUTPUT, addDevice(0, 1));
        QVERIFY(stream);
        AudioRingBuffer ring(kRing);
        stream->bindRingBuffer(&ring);
        QByteArray out(kBlock, '?');
        for (int i = 0; i < 4; ++i)
            ring.store(block('s').constData(), kBlock);
        stream->fetchProcess(0, out.data(), kBlock); // 8192 held: silence, nothing taken
        QCOMPARE(out, QByteArray(kBlock, '\0'));
        QCOMPARE(ring.currentSize(), 8192);
        ring.store(block('s').constData(), kBlock);
        out.fill('?');
        stream->fetchProcess(0, out.data(), kBlock); // 10240: starts, still silence this time
        QCOMPARE(out, QByteArray(kBlock, '\0'));
        QCOMPARE(ring.currentSize(), 10240);
        stream->fetchProcess(0, out.data(), kBlock);
        QCOMPARE(out, block('s'));
        QCOMPARE(ring.currentSize(), 8192);
        for (int i = 0; i < 4; ++i)
            stream->fetchProcess(0, out.data(), kBlock);
        QCOMPARE(ring.currentSize(), 0);
        out.fill('?');
        stream->fetchProcess(0, out.data(), kBlock); // underrun: silence, not the last block again
        QCOMPARE(out, QByteArray(kBlock, '\0'));
    }

    // Held is the ring level before the second store, sinceMs is the time since the first store,
    // and stored is what that store adds. For 12288, a block above half, one 4-byte frame is
    // dropped (2044). For 8192 the last frame is repeated (2052). At exactly half, or within 200
    // ms, the block is stored unchanged.
    void captureCorrectsDrift_data()
    {
        QTest::addColumn<int>("held");
        QTest::addColumn<qint64>("sinceMs");
        QTest::addColumn<int>("stored");
        QTest::newRow("above half drops the last sample") << 12288 << qint64(300) << 2044;
        QTest::newRow("below half repeats the last sample") << 8192 << qint64(300) << 2052;
        QTest::newRow("at half stores the block") << 10240 << qint64(300) << 2048;
        QTest::newRow("within 200 ms stores the block") << 12288 << qint64(200) << 2048;
    }
    void captureCorrectsDrift()
    {
        QFETCH(int, held);
        QFETCH(qint64, sinceMs);
        QFETCH(int, stored);
        auto stream = startedStream(AudioDevice::INPUT, addDevice(1, 0));
        QVERIFY(stream);
        QCOMPARE(stream->format().mBytesPerFrame, 4u);
        AudioRingBuffer ring(kRing);
        stream->bindRingBuffer(&ring);
        for (int i = 0; i < 5; ++i)
            ring.store(block('h').constData(), kBlock);
        QByteArray first = block('f');
        stream->storeProcess(0, first.data(), kBlock); // at half: the store side starts its timer
        // With held at 12288 this drains nothing, since the first store already lifted the ring to
        // that level.
        QByteArray drain(ring.currentSize() - held, '\0');
        QCOMPARE(ring.fetch(drain.data(), drain.size()), drain.size());
        if (held > ring.currentSize()) {
            const QByteArray pad(held - ring.currentSize(), 'p');
            ring.store(pad.constData(), pad.size());
        }
        QCOMPARE(ring.currentSize(), held);
        m_clock->advanceNs(sinceMs * 1000000);
        QByteArray data = block('d');
        // The last frame is marked, so a repeat ends the ring with LASTLAST and a drop leaves the
        // filler byte as the tail.
        std::memcpy(data.data() + kBlock - 4, "LAST", 4);
        stream->storeProcess(0, data.data(), kBlock);
        // The difference is exactly the number of bytes this one storeProcess call added.
        QCOMPARE(ring.currentSize() - held, stored);
        QByteArray all(ring.currentSize(), '\0');
        ring.fetch(all.data(), all.size());
        if (stored == 2052)
            QCOMPARE(all.right(8), QByteArray("LASTLAST"));
        else if (stored == 2044)
            QCOMPARE(all.right(4), QByteArray("dddd"));
    }

    // One clock on both sides, blocks leaving two at a time: a single store sees the ring
    // at half or a block above it, yet no sample may be dropped or repeated.
    void unevenCallbacksWithoutDriftKeepEverySample()
    {
        auto stream = startedStream(AudioDevice::INPUT, addDevice(1, 0));
        QVERIFY(stream);
        AudioRingBuffer ring(kRing);
        stream->bindRingBuffer(&ring);
        // 512 float frames per 2048-byte block.
        constexpr int kFrames = kBlock / 4;
        // Samples are numbered consecutively from 1, so any dropped, repeated or missing sample
        // breaks the step of one that fetch checks.
        float next = 1;
        auto store = [&] {
            QVector<float> samples(kFrames);
            for (float &sample : samples)
                sample = next++;
            stream->storeProcess(0, reinterpret_cast<char *>(samples.data()), kBlock);
        };
        for (int i = 0; i < 6; ++i)
            store(); // the sixth finds the ring half full and starts the correction timer
        float expected = 1;
        int wrong = 0;
        auto fetch = [&] {
            QVector<float> samples(kFrames);
            if (ring.fetch(reinterpret_cast<char *>(samples.data()), kBlock) != kBlock)
                samples.fill(0);
            for (float sample : samples) {
                wrong += sample == expected ? 0 : 1; // a dropped or repeated sample, a gap
                expected = sample + 1;
            }
        };
        // Per pair the level goes 12288, then 14336 after the store, then 10240 after the two
        // fetches, then 12288 again. Each store therefore sees half or one block above it.
        for (int pair = 0; pair < 1000; ++pair) { // about 21 s
            store();
            // 512 frames at 48 kHz is 10666666 ns, so a pair advances about 21.3 ms and 1000 pairs
            // advance about 21 s.
            m_clock->advanceNs(kFrames * 1000000000LL / 48000);
            fetch();
            fetch();
            store();
            m_clock->advanceNs(kFrames * 1000000000LL / 48000);
        }
        QCOMPARE(wrong, 0);
        // Stores and fetches balance within each pair, so the ring ends at the six blocks it
        // started with.
        QCOMPARE(ring.currentSize(), 6 * kBlock);
    }

    void newBlockLengthReallocatesRenderBuffers()
    {
        const AudioObjectID id = addDevice(1, 0);
        // The generator yields frame + 1, so captured samples must read 1, 2, 3, and so on if no
        // frame is lost or repeated around the size change.
        m_fake->setInputGenerator(id, [](int, qint64 frame) { return float(frame + 1); });
        auto stream = startedStream(AudioDevice::INPUT, id);
        QVERIFY(stream);
        AudioRingBuffer ring(1 << 20);
        stream->bindRingBuffer(&ring);
        m_fake->advance(12 * 1000000); // one cycle of 512 frames
        QCOMPARE(ring.currentSize(), 512 * 4);
        // Zero means the fake accepted the new buffer frame size.
        QCOMPARE(m_fake->setBufferFrameSize(id, 128), 0);
        m_fake->advance(10 * 1000000); // one cycle of 128 frames, due before the change
        // 640 contiguous frames in the ring show that the stream delivered the shorter cycle in
        // full after resizing its buffers.
        QCOMPARE(ring.currentSize(), (512 + 128) * 4);
        QVector<float> samples(640);
        ring.fetch(reinterpret_cast<char *>(samples.data()), 640 * 4);
        for (int i = 0; i < 640; ++i)
            QCOMPARE(samples[i], float(i + 1));
    }

    // When unit initialisation fails, open returns -1 and no unit is kept; close then returns -1
    // and start returns -4.
    void failedOpenLeavesNoUnit()
    {
        const AudioObjectID id = addDevice(0, 1);
        m_fake->setFailure(FakeAudioSystem::FailInitializeUnit, id);
        AudioStream stream(AudioDevice::OUTPUT, id);
        QCOMPARE(stream.openDevice(), -1);
        QCOMPARE(stream.getUnit(), 0u);
        QCOMPARE(m_fake->unitCount(), 0);
        QCOMPARE(stream.closeDevice(), -1);
        QCOMPARE(stream.startStream(), -4);
    }

    // A failed stop returns -5 and keeps the ring bound. Once the failure is cleared, a second
    // stop returns 0, unbinds the ring and leaves no running unit.
    void stopUnbindsAndStopFailureIsReported()
    {
        const AudioObjectID id = addDevice(0, 1);
        auto stream = startedStream(AudioDevice::OUTPUT, id);
        QVERIFY(stream);
        AudioRingBuffer ring(kRing);
        stream->bindRingBuffer(&ring);
        m_fake->setFailure(FakeAudioSystem::FailStopUnit, id);
        QCOMPARE(stream->stopStream(), -5);
        QCOMPARE(stream->ringCount(), 1);
        m_fake->setFailure(FakeAudioSystem::FailStopUnit, id, false);
        QCOMPARE(stream->stopStream(), 0);
        QCOMPARE(stream->ringCount(), 0);
        QCOMPARE(m_fake->runningUnitCount(id), 0);
    }

    // What is played is kept for the tests that ask; a long run that never asks (OrvelHub on
    // the emulated console) must not keep the last seconds of every channel of every device.
    void playedAudioIsKeptOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("kept") << true;
        QTest::newRow("not kept") << false;
    }
    void playedAudioIsKeptOnlyWhenAsked()
    {
        QFETCH(bool, keep);
        m_fake->setKeepPlayed(keep);
        // Two output channels; takePlayed returns one vector per channel in both rows, and the
        // vectors are empty when keeping is off.
        const AudioObjectID id = addDevice(0, 2);
        auto stream = startedStream(AudioDevice::OUTPUT, id);
        QVERIFY(stream);
        m_fake->advance(30 * 1000000); // a few cycles
        const QVector<QVector<float>> played = m_fake->takePlayed(id);
        QCOMPARE(played.size(), 2);
        QCOMPARE(played.first().isEmpty(), !keep);
    }

    // Two device threads on different clocks, 48005 Hz capture into 48000 Hz
    // playback, for three minutes of virtual time: the capture side must shed the
    // surplus one sample at a time, at most every 200 ms, and keep the ring near half.
    void threadedDriftRun()
    {
        // The capture device runs 5 Hz fast, a surplus of 5 samples per second, or 900 over 180 s.
        const AudioObjectID capture = addDevice(1, 0, 48005);
        const AudioObjectID playback = addDevice(0, 1, 48000);
        m_fake->setInputGenerator(capture, [](int, qint64 frame) { return float(frame + 1); });
        // Tracks the playback side. Drops are seen as a step of 2 between consecutive values and
        // repeats as a step of 0. minDropGap is measured in captured sample numbers.
        struct Check {
            float last = 0;
            qint64 played = 0;
            qint64 firstSound = -1;
            int drops = 0;
            int repeats = 0;
            int anomalies = 0;
            qint64 lastDropAt = -1;
            qint64 minDropGap = 1LL << 40;
        } check;
        m_fake->setOutputSink(playback, [&check](int, const float *samples, int frames) {
            for (int i = 0; i < frames; ++i, ++check.played) {
                const float value = samples[i];
                // The leading zeros are the silence played before the ring reached half; counting
                // starts at the first nonzero sample.
                if (check.firstSound < 0) {
                    if (value == 0)
                        continue;
                    check.firstSound = check.played;
                    check.last = value;
                    continue;
                }
                const float step = value - check.last;
                if (step == 2) {
                    ++check.drops;
                    if (check.lastDropAt >= 0)
                        check.minDropGap = qMin(check.minDropGap, qint64(value) - check.lastDropAt);
                    check.lastDropAt = qint64(value);
                } else if (step == 0) {
                    ++check.repeats;
                } else if (step != 1) {
                    ++check.anomalies;
                }
                check.last = value;
            }
        });
        auto in = startedStream(AudioDevice::INPUT, capture);
        auto out = startedStream(AudioDevice::OUTPUT, playback);
        QVERIFY(in && out);
        // One ring shared by both streams: capture stores into it and playback fetches from it.
        AudioRingBuffer ring(kRing);
        in->bindRingBuffer(&ring);
        out->bindRingBuffer(&ring);
        int minLevel = kRing, maxLevel = 0;
        const qint64 seconds = 180;
        // 1800 steps of 100 ms make 180 s. The level is sampled only after the first 1.1 s, so the
        // initial fill is not counted.
        for (qint64 step = 0; step < seconds * 10; ++step) {
            m_fake->advance(100 * 1000000);
            if (step > 10) {
                minLevel = qMin(minLevel, ring.currentSize());
                maxLevel = qMax(maxLevel, ring.currentSize());
            }
        }
        in->stopStream();
        out->stopStream();
        // 5 × 512 frames is 5 blocks, which is 10240 bytes or half the ring.
        QVERIFY(check.firstSound >= 5 * 512); // silence until half a ring was captured
        QCOMPARE(check.anomalies, 0); // nothing lost but corrected samples, no underrun
        const int net = check.drops - check.repeats;
        // Some surplus shed, never more than one sample per 200 ms.
        QVERIFY2(net > 0 && net <= 5 * int(seconds), qPrintable(QString("net drops %1").arg(net)));
        // 200 ms at 48005 Hz is 9601 samples; the bound leaves one 512-frame block of slack.
        QVERIFY2(check.minDropGap >= 9601 - 512, qPrintable(QString("gap %1").arg(check.minDropGap)));
        // Uncorrected, the surplus alone would lift the ring past half + 2 blocks.
        QVERIFY2(minLevel >= kRing / 2 - 2 * kBlock && maxLevel <= kRing / 2 + 2 * kBlock,
            qPrintable(QString("level %1..%2").arg(minLevel).arg(maxLevel)));
    }
};

// Runs the tests with a QCoreApplication, without any GUI.
QTEST_GUILESS_MAIN(TestAudioStream)
#include "tst_audiostream.moc"
