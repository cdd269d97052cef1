/*
 * Tests the background worker that applies mixer and effect posts to the stored profiles and
 * settings, and the slot store that merges those posts. The Fixture points the settings path at a
 * temporary folder, creates the settings file, starts the plug-in host and profile controller,
 * remembers the recently used mixer profile id, and clears the analytics record. Most tests build
 * a ProfileControllerThread inside a block and post through taskReceived. Leaving the block
 * destroys the worker, and they then read the result back from disk or the shared store. The
 * recorded analytics events act as a trace of which writes the worker made and in what order.
 */
#include "ProfileTestSupport.h"

#include "cloud/DelegateGoogleAnalytics.h"
#include "settings/CommonSettingController.h"
#include "pluginhost/KdOrvelPluginSystem.h"
#include "profiles/KdProfileController.h"
#include "profiles/MixerProfileController.h"
#include "profiles/PluginTaskCommand.h"
#include "profiles/ProfileControllerThread.h"
#include "profiles/ProfileTaskSlots.h"
#include "settings/SettingsPathProvider.h"
#include "device/KdEffectMetaTypes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using ProfileTestSupport::fileBytes;
using ProfileTestSupport::runTask;

using Post = QPair<int, QVariant>;

// Wraps a brace list into a QVariant holding a QVariantList, so data rows can write post payloads
// inline.
QVariant list(std::initializer_list<QVariant> values)
{
    return QVariantList(values);
}

// Renders a task as "code:values" with list items joined by commas. A payload that is an effect
// record gives an empty list, so its type name stands in, as in "4:KdEffect::Echo".
QString describe(const ProfileTaskSlots::Task &task)
{
    QStringList parts;
    const QVariantList values = task.value.toList();
    for (const QVariant &value : values)
        parts.append(value.toString());
    // For an invalid payload (code -1 in the data) the list is empty and typeName() is used; such
    // posts are rejected, so describe never sees them.
    return QString("%1:%2").arg(task.code).arg(values.isEmpty() ? task.value.typeName() : parts.join(','));
}

// The worker is handed this same singleton, so anything it writes can be read back here on the
// main thread.
CommonSettingController *store()
{
    return CommonSettingController::getInstance();
}

// A settings folder with the settings file, the real plug-in host and a started profile controller.
struct Fixture {
    // Members are destroyed in reverse order, so the controller goes before the host and the
    // temporary folder; dir must stay first.
    QTemporaryDir dir;
    KdOrvelPluginSystem host;
    std::unique_ptr<KdProfileController> controller;
    QString profileId;
    const PluginTaskCommand cmd;

    Fixture()
    {
        // Must come before the settings file, host and controller are created, so that every file
        // they touch lands in the temporary folder.
        SettingsPathProvider::setCurrent(SettingsPathProvider(dir.path()));
        store()->createCommonSettingsFile();
        DelegateGoogleAnalytics::getInstance()->setRecordingEnabled(true);
        host.init();
        controller = std::make_unique<KdProfileController>(&host);
        controller->init();
        // Holds an empty string if the query reply has no "success" object; mixerPostsReachTheFile
        // checks for that.
        profileId = run(cmd.queryRcentUsedMixerProfile()).value("success").toObject().value("id").toString();
        DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();
    }
    QJsonObject run(const QJsonObject &request) { return runTask(*controller, request); }
    QString mixerFile() const { return dir.filePath("KdMixerProfiles.plist"); }
    QString settingsFile() const { return SettingsPathProvider::current().settingsFilePath(); }
    // The profile as the file holds it now.
    QJsonObject stored(const QString &id) const
    {
        MixerProfileController reloaded;
        reloaded.init(QJsonObject());
        QJsonObject reply;
        reloaded.queryProfileContent(id, reply);
        return reply.value("success").toObject();
    }
    QStringList events() const
    {
        QStringList lines;
        for (const auto &event : DelegateGoogleAnalytics::getInstance()->recordedTrackingData())
            lines.append(event.action + "|" + event.label);
        return lines;
    }
};

// QJsonArray::at on a missing index gives an undefined value, so an absent deck yields an empty
// object and later lookups read 0 or false.
QJsonObject deckOf(const QJsonObject &profile, int deck)
{
    return profile.value("decks").toArray().at(deck).toObject();
}

QJsonObject knobOf(const QJsonObject &profile, int deck, int knob)
{
    return deckOf(profile, deck).value("knobs").toArray().at(knob).toObject();
}

} // namespace

class TestProfileWorker : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void slotsKeepLatestPerAddress_data();
    void slotsKeepLatestPerAddress();
    void mixerPostsReachTheFile();
    void knobTurnedToZeroStoresVolumeBeforeMute();
    void effectPostsReachTheSettings();
    void malformedPostsWriteNothing_data();
    void malformedPostsWriteNothing();
    void destroyedWhileWaitingOrJustStarted();
    void controllerDestroyedFirstStopsTheWorker();
    void workerAndMainThreadShareTheStore();
};

void TestProfileWorker::initTestCase()
{
    // Redirects QStandardPaths to test locations, and the application name is set before any path
    // is looked up.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName("OrvelHub");
}

// Each row gives posts as (code, payload) and the tasks take() should hand back, as describe()
// strings. Rows show one slot per code 1 deck (profile, deck), per code 2 or 3 knob (profile,
// deck, knob), per code 5 preset, per code 8 (preset, band), and a single slot for codes 4, 6 and
// 7.
void TestProfileWorker::slotsKeepLatestPerAddress_data()
{
    QTest::addColumn<QList<Post>>("posts");
    QTest::addColumn<QStringList>("replayed");

    QList<Post> tenPosts;
    // Volumes 1 to 10 go to the same knob, so only the last, 10, survives.
    for (int volume = 1; volume <= 10; ++volume)
        tenPosts.append({ 2, list({ "P", 0, 3, volume }) });
    QTest::newRow("ten posts of one knob") << tenPosts << QStringList { "2:P,0,3,10" };
    QTest::newRow("two knobs of one deck") << QList<Post> { { 2, list({ "P", 0, 0, 40 }) },
        { 2, list({ "P", 0, 1, 50 }) }, { 2, list({ "P", 0, 0, 41 }) } }
                                           << QStringList { "2:P,0,0,41", "2:P,0,1,50" };
    QTest::newRow("one knob of two decks and two profiles") << QList<Post> {
        { 3, list({ "P", 0, 2, true }) }, { 3, list({ "P", 1, 2, false }) }, { 3, list({ "Q", 0, 2, false }) }
    } << QStringList { "3:P,0,2,true", "3:P,1,2,false", "3:Q,0,2,false" };
    // Deck 1 is posted at 10, then deck 0, then deck 1 at 30; the update replaces deck 1 in its
    // first place, so it stays ahead of deck 0.
    QTest::newRow("deck volumes per deck") << QList<Post> { { 1, list({ "P", 1, 10 }) }, { 1, list({ "P", 0, 20 }) },
        { 1, list({ "P", 1, 30 }) } } << QStringList { "1:P,1,30", "1:P,0,20" };
    // Codes posted as 7, 3, 2, 5, 1 come back as 1, 2, 3, 5, 7, whatever order they were posted
    // in.
    QTest::newRow("replayed in code order") << QList<Post> { { 7, list({ 1, 2, 3 }) }, { 3, list({ "P", 0, 0, true }) },
        { 2, list({ "P", 0, 0, 0 }) }, { 5, list({ 1, 9 }) },
        { 1, list({ "P", 0, 5 }) } } << QStringList { "1:P,0,5", "2:P,0,0,0", "3:P,0,0,true", "5:1,9", "7:1,2,3" };
    // Effect records are compared by type name only, so this row shows that one slot remains per
    // code, not which echo or gate won; the compressor list shows the later one.
    QTest::newRow("one echo, one gate, one compressor")
        << QList<Post> { { 4, QVariant::fromValue(KdEffect::Echo { 1, 100, -1, -6 }) },
               { 4, QVariant::fromValue(KdEffect::Echo { 2, 100, -2, -6 }) },
               { 6, QVariant::fromValue(KdEffect::NoiseGate {}) }, { 6, QVariant::fromValue(KdEffect::NoiseGate {}) },
               { 7, list({ 0, 0, 1 }) }, { 7, list({ 0, 0, 2 }) } }
        << QStringList { "4:KdEffect::Echo", "6:KdEffect::NoiseGate", "7:0,0,2" };
    QTest::newRow("reverb per preset") << QList<Post> { { 5, list({ 0, "a" }) }, { 5, list({ 1, "b" }) },
        { 5, list({ 0, "c" }) } } << QStringList { "5:0,c", "5:1,b" };
    QTest::newRow("equaliser per preset and band") << QList<Post> { { 8, list({ 0, 1, "a" }) },
        { 8, list({ 0, 2, "b" }) }, { 8, list({ 1, 1, "c" }) }, { 8, list({ 0, 1, "d" }) } }
                                                   << QStringList { "8:0,1,d", "8:0,2,b", "8:1,1,c" };
    // Codes 0, 9 and -1 are refused and leave nothing pending.
    QTest::newRow("codes outside 1 to 8")
        << QList<Post> { { 0, list({ "P", 0, 1 }) }, { 9, list({ "P", 0, 1 }) }, { -1, QVariant() } } << QStringList {};
}

void TestProfileWorker::slotsKeepLatestPerAddress()
{
    QFETCH(QList<Post>, posts);
    QFETCH(QStringList, replayed);
    ProfileTaskSlots pending;
    for (const Post &post : posts)
        QCOMPARE(pending.post(post.first, post.second), post.first >= 1 && post.first <= 8);
    QCOMPARE(pending.isEmpty(), replayed.isEmpty());
    QStringList taken;
    for (const ProfileTaskSlots::Task &task : pending.take())
        taken.append(describe(task));
    QCOMPARE(taken, replayed);
    // take() empties the store, so a second take returns nothing.
    QVERIFY(pending.isEmpty());
    QVERIFY(pending.take().isEmpty());
}

void TestProfileWorker::mixerPostsReachTheFile()
{
    Fixture f;
    const QString id = f.profileId;
    QVERIFY(!id.isEmpty());
    {
        ProfileControllerThread worker(f.controller.get(), store());
        // Ten volumes for deck 0 knob 0 may be merged before the worker wakes; the file must still
        // end at 20.
        for (int volume = 11; volume <= 20; ++volume)
            worker.taskReceived(nullptr, 2, list({ id, 0, 0, volume }));
        worker.taskReceived(nullptr, 2, list({ id, 0, 1, 77 }));
        worker.taskReceived(nullptr, 2, list({ id, 1, 0, 66 }));
        worker.taskReceived(nullptr, 3, list({ id, 1, 5, true }));
        worker.taskReceived(nullptr, 1, list({ id, 1, 33 }));
        // Destruction takes everything posted before it.
    }
    const QJsonObject profile = f.stored(id);
    QCOMPARE(knobOf(profile, 0, 0).value("volume").toInt(), 20);
    QCOMPARE(knobOf(profile, 0, 1).value("volume").toInt(), 77);
    QCOMPARE(knobOf(profile, 1, 0).value("volume").toInt(), 66);
    QCOMPARE(knobOf(profile, 1, 5).value("muted").toBool(), true);
    QCOMPARE(deckOf(profile, 1).value("volume").toInt(), 33);
    // The last update the worker made for a knob is the last value posted for it.
    const QStringList events = f.events();
    QVERIFY(events.contains("Update Deck Volume|33"));
    QVERIFY(events.contains("Update Knob Volume|20"));
    QVERIFY(events.count("Update Knob Volume|20") == 1);
}

void TestProfileWorker::knobTurnedToZeroStoresVolumeBeforeMute()
{
    Fixture f;
    {
        ProfileControllerThread worker(f.controller.get(), store());
        // As the console posts a knob turned to 0: the mute right after the volume.
        worker.taskReceived(nullptr, 3, list({ f.profileId, 0, 4, false }));
        worker.taskReceived(nullptr, 2, list({ f.profileId, 0, 4, 0 }));
        worker.taskReceived(nullptr, 3, list({ f.profileId, 0, 4, true }));
    }
    const QJsonObject knob = knobOf(f.stored(f.profileId), 0, 4);
    QCOMPARE(knob.value("volume").toInt(), 0);
    QCOMPARE(knob.value("muted").toBool(), true);
    const QStringList events = f.events();
    const int volume = events.lastIndexOf("Update Knob Volume|0");
    const int mute = events.lastIndexOf("Mute Knob|4");
    // On failure the message lists all recorded events, to show the actual order.
    QVERIFY2(volume >= 0 && mute > volume, qPrintable(events.join(", ")));
}

void TestProfileWorker::effectPostsReachTheSettings()
{
    Fixture f;
    const KdEffect::Equalizer band { 6, 1200, -4, 1.5 };
    {
        ProfileControllerThread worker(f.controller.get(), store());
        worker.taskReceived(nullptr, 4, QVariant::fromValue(KdEffect::Echo { 9.5, 200, -30, -6 }));
        worker.taskReceived(
            nullptr, 5, list({ 2, QVariant::fromValue(KdEffect::Reverb { 3, 15, 0.25, 1, 0.5, 0.75, -4, -1 }) }));
        worker.taskReceived(nullptr, 6, QVariant::fromValue(KdEffect::NoiseGate { -40, -50, 5, 1, 100, 300, 0.5 }));
        worker.taskReceived(nullptr, 7,
            list({ QVariant::fromValue(KdEffect::DynamicRangeCompression { -90, 2, 3, 4 }),
                QVariant::fromValue(KdEffect::DynamicRangeCompression { -12, 0.5, 20, 100 }), 9 }));
        worker.taskReceived(nullptr, 8, list({ 3, 4, QVariant::fromValue(band) }));
    }
    KdEffect::Echo echo;
    store()->getEcho(echo);
    QCOMPARE(echo.time, 9.5);
    QCOMPARE(echo.delay, 200);
    KdEffect::Reverb reverb;
    store()->getReverb(2, reverb);
    QCOMPARE(reverb.roomSize, 15.0);
    QCOMPARE(reverb.gain, -4);
    KdEffect::NoiseGate gate;
    store()->getNoiseGate(gate);
    QCOMPARE(gate.releaseTime, 300);
    KdEffect::DynamicRangeCompression first, second;
    int gain = 0;
    store()->getDRC(first, second, gain);
    QCOMPARE(first.threshold, -90.0);
    QCOMPARE(second.attackTime, 20);
    QCOMPARE(gain, 9);
    KdEffect::Equalizer read;
    store()->getEQ(3, 4, read);
    QCOMPARE(read.frequency, 1200);
    QCOMPARE(read.q, 1.5);
}

void TestProfileWorker::malformedPostsWriteNothing_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("code 0") << 0 << list({ "ID", 0, 50 });
    QTest::newRow("code 9") << 9 << list({ "ID", 0, 50 });
    QTest::newRow("deck volume without volume") << 1 << list({ "ID", 0 });
    QTest::newRow("knob mute without flag") << 3 << list({ "ID", 0, 1 });
    QTest::newRow("echo as a list") << 4 << list({ 1, 2, 3 });
    QTest::newRow("reverb without record") << 5 << list({ 1 });
    QTest::newRow("reverb of texts") << 5 << list({ 1, "x" });
    QTest::newRow("compressor of texts") << 7 << list({ "a", "b", 5 });
    QTest::newRow("compressor without gain") << 7
                                             << list({ QVariant::fromValue(KdEffect::DynamicRangeCompression {}),
                                                    QVariant::fromValue(KdEffect::DynamicRangeCompression {}) });
    QTest::newRow("band without record") << 8 << list({ 0, 1 });
}

void TestProfileWorker::malformedPostsWriteNothing()
{
    QFETCH(int, code);
    QFETCH(QVariant, value);
    Fixture f;
    QVariantList values = value.toList();
    // "ID" stands in the data because the real profile id exists only once the Fixture has run.
    if (!values.isEmpty() && values.first() == QVariant("ID"))
        values.first() = f.profileId;
    const QByteArray mixerBefore = fileBytes(f.mixerFile());
    const QByteArray settingsBefore = fileBytes(f.settingsFile());
    // Both files must exist and be non-empty, or comparing their bytes afterwards would prove
    // nothing.
    QVERIFY(!mixerBefore.isEmpty() && !settingsBefore.isEmpty());
    {
        ProfileControllerThread worker(f.controller.get(), store());
        // toList() of a payload that is not a list is empty, in which case the payload is posted
        // unchanged.
        worker.taskReceived(nullptr, code, values.isEmpty() ? value : QVariant(values));
    }
    QCOMPARE(fileBytes(f.mixerFile()), mixerBefore);
    QCOMPARE(fileBytes(f.settingsFile()), settingsBefore);
}

void TestProfileWorker::destroyedWhileWaitingOrJustStarted()
{
    Fixture f;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 20; ++i) {
        // Each worker is destroyed right after it starts, so the stop request can arrive before
        // the thread has begun waiting.
        ProfileControllerThread justStarted(f.controller.get(), store());
    }
    ProfileControllerThread withoutController(nullptr, store());
    withoutController.taskReceived(nullptr, 2, list({ f.profileId, 0, 0, 5 })); // stores nothing

    auto waiting = std::make_unique<ProfileControllerThread>(f.controller.get(), store());
    waiting->taskReceived(nullptr, 2, list({ f.profileId, 0, 2, 42 }));
    // Let it write and go back to waiting (the file is read only once the worker is gone).
    QTRY_VERIFY(f.events().contains("Update Knob Volume|42"));
    // The short pause lets the worker finish and block again, so the reset below exercises waking
    // a waiting thread; isRunning shows it has not exited.
    QTest::qWait(50);
    QVERIFY(waiting->isRunning());
    waiting.reset();
    QCOMPARE(knobOf(f.stored(f.profileId), 0, 2).value("volume").toInt(), 42);
    // A worker that missed its wake-up would hang here; a prompt one takes milliseconds.
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
}

void TestProfileWorker::controllerDestroyedFirstStopsTheWorker()
{
    Fixture f;
    // As an owner that made the controller first: its children are deleted in that order.
    auto owner = std::make_unique<QObject>();
    auto *controller = new KdProfileController(&f.host, owner.get());
    QVERIFY(controller->init());
    auto *worker = new ProfileControllerThread(controller, store(), owner.get());
    QPointer<ProfileControllerThread> watched(worker);
    bool stoppedBeforeControllerWent = false;
    // The direct connection runs the lambda inside the controller's destruction, where it checks
    // that the worker thread has already finished.
    connect(
        controller, &KdProfileController::destroying, this,
        [&] { stoppedBeforeControllerWent = watched && watched->isFinished(); }, Qt::DirectConnection);

    worker->taskReceived(nullptr, 2, list({ f.profileId, 1, 3, 61 }));
    // Deletes the controller and then the worker; QPointer turns null once the worker object is
    // gone.
    owner.reset();
    QVERIFY(stoppedBeforeControllerWent);
    QVERIFY(!watched);
    // What was posted before the controller went is in the file.
    QCOMPARE(knobOf(f.stored(f.profileId), 1, 3).value("volume").toInt(), 61);
}

void TestProfileWorker::workerAndMainThreadShareTheStore()
{
    Fixture f;
    QStringList copies;
    {
        ProfileControllerThread worker(f.controller.get(), store());
        for (int i = 1; i <= 30; ++i) {
            // i % 2 picks the deck and i % 6 the knob, so deck 0 last gets 30 and deck 1 gets 29.
            worker.taskReceived(nullptr, 2, list({ f.profileId, i % 2, i % 6, i }));
            worker.taskReceived(nullptr, 1, list({ f.profileId, i % 2, i }));
            const QJsonObject copy = f.run(f.cmd.copyMixerProfile(f.profileId, QString("Copy %1").arg(i)));
            copies.append(copy.value("success").toObject().value("id").toString());
            QVERIFY(f.run(f.cmd.queryMixerProfileContent(f.profileId)).contains("success"));
            if (i % 3 == 0)
                QVERIFY(f.run(f.cmd.deleteMixerProfile(copies.takeFirst())).contains("success"));
        }
    }
    const QJsonObject profile = f.stored(f.profileId);
    QCOMPARE(deckOf(profile, 0).value("volume").toInt(), 30);
    QCOMPARE(deckOf(profile, 1).value("volume").toInt(), 29);
    QCOMPARE(knobOf(profile, 0, 0).value("volume").toInt(), 30);
    // Knob 5 on deck 1 is hit for i = 5, 11, 17, 23 and 29, so 29 is last; knob 0 on deck 0 last
    // gets i = 30.
    QCOMPARE(knobOf(profile, 1, 5).value("volume").toInt(), 29);
    // There are 30 copies and 10 deletions (every third i), leaving 20 in copies, so 21 profiles
    // including the original.
    QCOMPARE(f.run(f.cmd.queryMixerProfiles()).value("success").toArray().size(), 1 + copies.size());
}

// The moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestProfileWorker)
#include "tst_profileworker.moc"
