/*
 * Tests AudioMixer against a fake audio system, a fake virtual-device driver reached over a local
 * port, and a manual clock. init installs fresh fakes as the process-wide instances, points the
 * driver control at the fake driver, adds the console and one unrelated device, and drains the
 * log. cleanup undoes this in reverse and restores the defaults. Waits on the clock stand for the
 * mixer's sleeps, so readiness polling can be checked without real delays. The tests cover which
 * devices are requested, routing, offered formats, the version file, rate settling and teardown.
 */
#include "AudioMixer.h"
#include "FakeAudioSystem.h"
#include "FakeVirtualDriver.h"
#include "KdClock.h"
#include "LogCapture.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

using namespace KdSdk;
using KdEmulator::FakeAudioSystem;
using KdEmulator::FakeVirtualDriver;

namespace {
// Vendor and product ids passed to every create() and used to build virtual device uids.
constexpr quint16 kVendor = 0x1209;
constexpr quint16 kProduct = 0x0520;
// Virtual device names are derived from this console name.
const QString kConsoleName = QStringLiteral("Orvel KD520");
} // namespace

class TestAudioMixer : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestClock> m_clock;
    std::unique_ptr<FakeAudioSystem> m_fake;
    std::unique_ptr<FakeVirtualDriver> m_driver;
    std::unique_ptr<QTemporaryDir> m_dir;
    // The mixer's debug lines are what is checked here; installed after the test
    // framework's own message handler so it sees them first.
    std::unique_ptr<LogCapture> m_log;
    AudioObjectID m_console = 0;

    // Returns and clears the captured lines, so each check sees only what came after the previous
    // take.
    QStringList takeLog() { return m_log->take(); }

    // A virtual device as the driver would publish it, without asking the driver.
    void addVirtual(int index)
    {
        // Publishes the device as the driver would, so the mixer finds it already present and does
        // not request it.
        FakeAudioSystem::DeviceSpec spec;
        spec.name = AudioMixer::virtualDeviceName(index, kConsoleName);
        spec.uid = FakeVirtualDriver::publishedUid(AudioMixer::virtualDeviceUid(kVendor, kProduct, QString(), index));
        spec.modelUid = FakeVirtualDriver::modelUid();
        spec.inputChannels = spec.outputChannels = 2;
        spec.bitsPerChannel = 32;
        spec.bitDepths = { 32 };
        spec.isFloat = true;
        spec.loopback = true;
        m_fake->addDevice(spec);
    }
    // Looks the device up by the uid the driver would publish for that index.
    AudioObjectID virtualId(int index) const
    {
        return m_fake->findDevice(
            FakeVirtualDriver::publishedUid(AudioMixer::virtualDeviceUid(kVendor, kProduct, QString(), index)));
    }
    QList<int> driverCommands() const
    {
        QList<int> commands;
        for (const auto &request : m_driver->requests())
            commands.append(request.command);
        return commands;
    }
    // Takes and clears the clock's recorded waits and turns nanoseconds into whole milliseconds;
    // 100000000 ns becomes 100.
    QList<qint64> sleepsMs()
    {
        QList<qint64> sleeps;
        for (const auto &wait : m_clock->takeWaits())
            sleeps.append(wait.ns / 1000000);
        return sleeps;
    }
    // The console plus the six virtual devices, which must all settle on the same rate.
    QList<AudioObjectID> allDevices() const
    {
        QList<AudioObjectID> ids { m_console };
        for (int index = 0; index < 6; ++index)
            ids.append(virtualId(index));
        return ids;
    }

private slots:
    void initTestCase()
    {
        m_log = std::make_unique<LogCapture>();
        // Lets QSignalSpy store AudioFormat arguments of audioFormatChanged.
        qRegisterMetaType<KdSdk::AudioFormat>("KdSdk::AudioFormat");
    }
    void cleanupTestCase() { m_log.reset(); }
    void init()
    {
        m_clock = std::make_unique<TestClock>();
        m_fake = std::make_unique<FakeAudioSystem>();
        // The fake audio system advances with the test clock, not with real time.
        m_fake->setManualClock(m_clock.get());
        KdClock::setInstance(m_clock.get());
        AudioSystem::setInstance(m_fake.get());
        m_driver = std::make_unique<FakeVirtualDriver>(m_fake.get());
        QVERIFY(m_driver->start(0));
        // Every driver control created after this talks to the fake driver's port.
        VirtualDriverControl::setDefaultPort(m_driver->port());
        // Generous: a driver that answers may answer late on a busy machine; only the silent
        // driver's test waits the whole time, and it sets a short wait of its own.
        VirtualDriverControl::setDefaultReplyWaitMs(10000);
        m_dir = std::make_unique<QTemporaryDir>();
        // Each test reads its own version file in a fresh directory; none exists unless a test
        // writes one.
        AudioMixer::setDriverVersionFile(m_dir->filePath("version"));

        FakeAudioSystem::DeviceSpec console;
        console.name = kConsoleName;
        console.uid = QStringLiteral("usb-audio:1209:0520:SN0001:1");
        console.modelUid = QStringLiteral("Orvel KD520:1209:0520");
        console.inputChannels = console.outputChannels = 6;
        console.channelLayouts = { 2 };
        // Six channels each way; the mixer maps them onto its stereo virtual devices.
        m_console = m_fake->addDevice(console);
        // An unrelated device that must never be picked.
        FakeAudioSystem::DeviceSpec other = console;
        other.name = "Webcam";
        other.uid = "usb-audio:046d:0825:X:1";
        other.modelUid = "Webcam:046d:0825";
        m_fake->addDevice(other);
        // Drops setup lines so tests see only the mixer's output.
        takeLog();
    }
    void cleanup()
    {
        // The driver goes first because it was built on the fake system, which is released after
        // the global instances are cleared.
        m_driver.reset();
        AudioSystem::setInstance(nullptr);
        KdClock::setInstance(nullptr);
        m_fake.reset();
        m_clock.reset();
        // Puts the defaults back for later test functions.
        VirtualDriverControl::setDefaultPort(VirtualDriverControl::kDefaultPort);
        VirtualDriverControl::setDefaultReplyWaitMs(VirtualDriverControl::kDefaultReplyWaitMs);
    }

    void createAsksOnlyForMissingDevices_data()
    {
        QTest::addColumn<QList<int>>("present");
        QTest::newRow("none present") << QList<int>();
        QTest::newRow("two present") << QList<int>({ 1, 4 });
        QTest::newRow("all present") << QList<int>({ 0, 1, 2, 3, 4, 5 });
    }
    // Only missing indexes are requested, one command 1 each, in index order.
    void createAsksOnlyForMissingDevices()
    {
        QFETCH(QList<int>, present);
        for (int index : present)
            addVirtual(index);
        AudioMixer mixer;
        QCOMPARE(mixer.create(kVendor, kProduct, QString(), false), 0);
        QStringList expectedUids, expectedNames;
        for (int index = 0; index < 6; ++index) {
            if (present.contains(index))
                continue;
            expectedUids << AudioMixer::virtualDeviceUid(kVendor, kProduct, QString(), index);
            expectedNames << AudioMixer::virtualDeviceName(index, kConsoleName);
        }
        QStringList uids, names;
        for (const auto &request : m_driver->requests()) {
            QCOMPARE(request.command, 1);
            uids << request.uid;
            names << request.name;
        }
        QCOMPARE(uids, expectedUids);
        QCOMPARE(names, expectedNames);
        if (!expectedUids.isEmpty()) {
            // A uid is vendor and product in hex, an empty serial and the index; the first missing
            // index here is always 0.
            QCOMPARE(uids.first(), QString("1209:0520::%1").arg(present.contains(0) ? 2 : 0));
            QCOMPARE(names.first(), QString("Creator Mix (Orvel KD520)"));
        }
        // Ready at the first test, 100 ms after the requests.
        QCOMPARE(sleepsMs(), QList<qint64>({ 100 }));
        const QStringList log = takeLog();
        QVERIFY(log.contains("Virtual device is ready"));
        QVERIFY(log.filter("not ready").isEmpty());
        m_fake->waitForNotifications();
        // Eight running units: the console in both directions plus the six virtual devices.
        QCOMPARE(m_fake->runningUnitCount(), 8); // console both ways and the six devices
    }

    void silentDriverFailsAfterPollingAndTearsDown()
    {
        m_driver->setSilent(true);
        m_driver->setPublishRate(48000);
        AudioMixer mixer;
        m_driver->stop();
        FakeVirtualDriver silent; // answers nothing and publishes nothing
        QVERIFY(silent.start(0));
        silent.setSilent(true);
        // Only this mixer's control is redirected to the silent driver, with a 50 ms reply wait so
        // the test stays short.
        mixer.control().setPort(silent.port());
        mixer.control().setReplyWaitMs(50);
        // Ten polls, each after a 100 ms wait, find nothing, so create() gives -6.
        QCOMPARE(mixer.create(kVendor, kProduct, QString(), false), -6);
        QStringList expected;
        for (int attempt = 0; attempt < 10; ++attempt)
            expected << QString("Virtual device is not ready(%1)").arg(attempt);
        const QStringList log = takeLog();
        QCOMPARE(log.filter("ready"), expected);
        QVERIFY(log.contains("failed to get virtual device"));
        QVERIFY(log.contains("failed to init all device"));
        QCOMPARE(sleepsMs(), QList<qint64>({ 100, 100, 100, 100, 100, 100, 100, 100, 100, 100 }));
        // The driver reads on its own thread, and a silent one answers nothing the mixer could
        // have waited for: the last request may still be on its way.
        QVERIFY(silent.waitForRequests(12, 5000));
        QList<int> commands;
        for (const auto &request : silent.requests())
            commands << request.command;
        QCOMPARE(commands, QList<int>({ 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2 }));
        QCOMPARE(m_fake->listenerCount(), 0);
        QCOMPARE(m_fake->unitCount(), 0);
        // Sends nothing more, since everything was already removed.
        mixer.destory(); // nothing left to remove
        QCOMPARE(silent.requests().size(), 12);
    }

    void missingConsoleDeviceGivesMinusTwo()
    {
        m_fake->removeDevice(m_console);
        AudioMixer mixer;
        // No console device means -2 and no request to the driver at all.
        QCOMPARE(mixer.create(kVendor, kProduct, QString(), false), -2);
        QVERIFY(takeLog().contains("failed to create virtual device"));
        QVERIFY(m_driver->requests().isEmpty());
    }

    void withoutAnAudioSystemTheConsoleOpensAtOnce()
    {
        AudioSystem::setInstance(nullptr);
        AudioMixer mixer;
        // Without an audio system create() succeeds at once, with no driver traffic and no waits,
        // but there are no formats to report.
        QCOMPARE(mixer.create(kVendor, kProduct, QString(), false), 0);
        QVERIFY(m_driver->requests().isEmpty());
        QVERIFY(sleepsMs().isEmpty());
        QList<KdSdk::AudioFormat> formats;
        QVERIFY(mixer.getAudioFormats(formats) < 0);
    }

    void routesChannelsBothWays()
    {
        // Console capture channel c always yields c + 1.
        m_fake->setInputGenerator(m_console, [](int channel, qint64) { return float(channel + 1); });
        AudioMixer mixer;
        QCOMPARE(mixer.create(kVendor, kProduct, QString(), false), 0);
        m_fake->waitForNotifications();
        const float fromApps[3][2] = { { 10, 11 }, { 20, 21 }, { 30, 31 } };
        for (int k = 0; k < 3; ++k) {
            const auto values = fromApps[k];
            m_fake->setInputGenerator(
                virtualId(3 + k), [values](int channel, qint64) { return values[qBound(0, channel, 1)]; });
        }
        // Runs 300 ms of simulated audio through the mixer.
        m_fake->advance(300 * 1000000LL);
        // Console capture channels two by two into the three mixes.
        for (int k = 0; k < 3; ++k) {
            const auto played = m_fake->takePlayed(virtualId(k));
            QCOMPARE(played.size(), 2);
            for (int channel = 0; channel < 2; ++channel) {
                QVERIFY(!played[channel].isEmpty());
                // Mix k gets console channels 2k and 2k+1; for k = 1 the last values are 3 and 4.
                QCOMPARE(played[channel].last(), float(2 * k + channel + 1));
                QVERIFY(!played[channel].contains(12345.0f)); // never a stale buffer
            }
        }
        // What applications play into System, Game and Chat reaches console channels 0-1, 2-3, 4-5.
        const auto console = m_fake->takePlayed(m_console);
        QCOMPARE(console.size(), 6);
        for (int channel = 0; channel < 6; ++channel) {
            // Console channel c plays mix c / 2, side c % 2; channel 5 gets 31, from Chat.
            QCOMPARE(console[channel].last(), fromApps[channel / 2][channel % 2]);
            QVERIFY(console[channel].startsWith(0.0f)); // silence until the ring is half full
            QVERIFY(!console[channel].contains(12345.0f));
        }
    }

    void formatsForTheApplication()
    {
        AudioMixer mixer;
        QCOMPARE(mixer.create(kVendor, kProduct, QString(), false), 0);
        QList<KdSdk::AudioFormat> formats;
        QCOMPARE(mixer.getAudioFormats(formats), 0);
        // 3 rates x 2 depths, each offered in two channel layouts: one entry per rate and depth.
        QCOMPARE(formats.size(), 6);
        QCOMPARE(formats[1].sampleRate, 44100u);
        QCOMPARE(formats[1].bitsPerSample, quint8(24));
        QCOMPARE(formats[1].channels, quint8(2));
        KdSdk::AudioFormat wanted;
        mixer.getAudioFormat(wanted);
        // The format the mixer asks for by default is 48000 Hz, 24-bit, stereo.
        QCOMPARE(wanted.sampleRate, 48000u);
        QCOMPARE(wanted.bitsPerSample, quint8(24));
        QCOMPARE(wanted.channels, quint8(2));
    }

    void driverVersionComesFromTheVersionFile_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("version");
        // The first line is used, with the spaces around it trimmed.
        QTest::newRow("present") << " 1.4.2 \nextra"
                                 << "1.4.2";
        QTest::newRow("absent") << QString() << QString();
    }
    void driverVersionComesFromTheVersionFile()
    {
        QFETCH(QString, content);
        QFETCH(QString, version);
        if (!content.isNull())
            QVERIFY(FakeVirtualDriver::writeVersionFile(m_dir->filePath("version"), content));
        m_fake->removeDevice(m_console); // read even when creating fails
        AudioMixer mixer;
        mixer.create(kVendor, kProduct, QString(), false);
        // The sentinel shows that the getter overwrites the value even when no file exists,
        // leaving a null string.
        QString read = "unset";
        mixer.getDriverVersion(read);
        QCOMPARE(read, version);
    }

    void ratesSettleOnTheWantedRate_data()
    {
        QTest::addColumn<double>("publishRate");
        QTest::addColumn<int>("newRate");
        QTest::addColumn<bool>("fromOutside");
        QTest::addColumn<int>("writes");
        QTest::addColumn<int>("emitted");
        // writes counts format writes; emitted counts audioFormatChanged signals, one of which
        // always comes from create().
        QTest::newRow("devices published at another rate") << 44100.0 << 0 << false << 6 << 1;
        QTest::newRow("application keeps the rate") << 48000.0 << 48000 << false << 0 << 1;
        QTest::newRow("application picks a new rate") << 48000.0 << 96000 << false << 7 << 2;
        QTest::newRow("console changed from outside") << 48000.0 << 44100 << true << 13 << 2;
    }
    void ratesSettleOnTheWantedRate()
    {
        QFETCH(double, publishRate);
        QFETCH(int, newRate);
        QFETCH(bool, fromOutside);
        QFETCH(int, writes);
        QFETCH(int, emitted);
        m_driver->setPublishRate(publishRate);
        AudioMixer mixer;
        QSignalSpy spy(&mixer, &AudioMixer::audioFormatChanged);
        QCOMPARE(mixer.create(kVendor, kProduct, QString(), false), 0);
        m_fake->waitForNotifications();
        QCOMPARE(spy.size(), 1);
        const int before = m_fake->physicalFormatWrites();
        double expected = 48000;
        if (fromOutside) {
            m_fake->setSampleRateFromOutside(m_console, newRate); // undone back to the wanted rate
        } else if (newRate) {
            KdSdk::AudioFormat format;
            format.sampleRate = quint32(newRate);
            QCOMPARE(mixer.setAudioFormat(format), 0);
            expected = newRate;
        }
        m_fake->waitForNotifications();
        // Six writes made during create() are not in the count when the devices were published at
        // another rate, so they are added back here; those are the six virtual devices moved to
        // 48000.
        QCOMPARE(m_fake->physicalFormatWrites() - before + (publishRate != 48000 ? 6 : 0), writes);
        QCOMPARE(spy.size(), emitted);
        // The last signal carries the rate everything settled on.
        QCOMPARE(spy.last().first().value<KdSdk::AudioFormat>().sampleRate, quint32(expected));
        for (AudioObjectID id : allDevices())
            QCOMPARE(m_fake->sampleRate(id), expected);
        QCOMPARE(m_fake->runningUnitCount(), 8);
    }

    void destroyRemovesListenersAndDevices()
    {
        auto mixer = std::make_unique<AudioMixer>();
        QCOMPARE(mixer->create(kVendor, kProduct, QString(), false), 0);
        m_fake->waitForNotifications();
        // Seven listeners while running: the console plus the six virtual devices.
        QCOMPARE(m_fake->listenerCount(), 7);
        m_driver->clearRequests();
        mixer.reset();
        QCOMPARE(m_fake->listenerCount(), 0);
        QCOMPARE(m_fake->unitCount(), 0);
        // Destruction asks the driver to remove each of the six devices.
        QCOMPARE(driverCommands(), QList<int>({ 2, 2, 2, 2, 2, 2 }));
        QVERIFY(m_driver->publishedUids().isEmpty());
        // A change after the mixer is gone reaches nobody.
        m_fake->setSampleRateFromOutside(m_console, 44100);
        m_fake->waitForNotifications();
        // With no listener left, the outside change stays at 44100 instead of being set back.
        QCOMPARE(m_fake->sampleRate(m_console), 44100.0);
    }

    void formatChangeRacingDestroyIsSafe()
    {
        // Notifications keep arriving while the mixer is torn down on another thread.
        for (int round = 0; round < 5; ++round) {
            auto mixer = std::make_unique<AudioMixer>();
            QCOMPARE(mixer->create(kVendor, kProduct, QString(), false), 0);
            // The change is queued, so its notification may still be in flight while the mixer is
            // destroyed below.
            m_fake->setSampleRateFromOutside(m_console, round % 2 ? 48000 : 44100);
            mixer.reset();
            m_fake->waitForNotifications();
            // Every listener is gone even when a notification raced the teardown.
            QCOMPARE(m_fake->listenerCount(), 0);
            // Puts the console back at 48000 before the next round.
            m_fake->setSampleRateFromOutside(m_console, 48000);
            m_fake->waitForNotifications();
        }
    }
};

QTEST_GUILESS_MAIN(TestAudioMixer)
#include "tst_audiomixer.moc"
