#include "../FullProfiles.h"
#include "../pluginhost/TestPlugin.h"
#include "ProfileTestSupport.h"

#include "cloud/DelegateGoogleAnalytics.h"
#include "device/KdStrings.h"
#include "pluginhost/KdOrvelPluginSystem.h"
#include "profiles/KdProfileController.h"
#include "profiles/MixerProfileController.h"
#include "profiles/PluginTaskCommand.h"
#include "settings/PlistSettingsFormat.h"
#include "settings/SettingsPathProvider.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QJsonArray>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/inotify.h>
#include <unistd.h>

// The profile stores at the sizes their users reach: a burst of changes writes the file once, the
// largest files the product lets a user make are read back whole, and a change the file has no
// room for is refused with the file kept.

namespace {

using namespace ProfileTestSupport;

const PluginTaskCommand cmd;
const QString kHotkeyFile = QStringLiteral("KdHotkeyProfiles.plist");

// Counts the writes into the profile files (every write passes the format's fault hook).
class WriteCounter {
public:
    WriteCounter()
    {
        PlistSettingsFormat::setWriteFaults([this](const QString &file) {
            if (QFileInfo(file).fileName().startsWith(kHotkeyFile))
                m_hotkey.ref();
            return PlistSettingsFormat::WriteFault();
        });
    }
    ~WriteCounter() { PlistSettingsFormat::setWriteFaults(nullptr); }
    int hotkey() const { return m_hotkey.loadAcquire(); }
    void reset() { m_hotkey.storeRelease(0); }

private:
    QAtomicInt m_hotkey;
};

// Counts the reads of one file, whoever reads it (the kernel tells); an opening that only checks
// what the file is reads nothing.
class ReadCounter {
public:
    explicit ReadCounter(const QString &file)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(file).constData(), IN_ACCESS);
    }
    ~ReadCounter()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool valid() const { return m_fd >= 0; }
    // The reads since the last call.
    int take()
    {
        int reads = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;)
            for (char *at = buffer; at < buffer + n;
                 at += sizeof(inotify_event) + reinterpret_cast<inotify_event *>(at)->len)
                reads += (reinterpret_cast<inotify_event *>(at)->mask & IN_ACCESS) ? 1 : 0;
        return reads;
    }

private:
    int m_fd;
};

// A settings folder of its own, and a plug-in host: the real one (with the product's button
// families) or one whose type-text keys are test plug-ins that hand their settings over as they
// come up, as the real key does.
struct Store {
    QTemporaryDir dir;
    KdOrvelPluginSystem testHost;
    std::unique_ptr<KdProfileController> controller;

    Store()
    {
        SettingsPathProvider::setCurrent(SettingsPathProvider(dir.path()));
        testHost.init();
        testHost.registerPluginClass(FullProfiles::textCategory(), [](const QString &) {
            auto plugin = std::make_unique<TestPlugin>();
            plugin->onInit = [](TestPlugin &self) {
                self.send(KdPluginEvent::kSetSettings, self.initData.value("payload").toObject());
            };
            return std::unique_ptr<KDPlugin>(std::move(plugin));
        });
    }
    QString file() const { return dir.filePath(kHotkeyFile); }
    bool start(bool realHost)
    {
        controller
            = realHost ? std::make_unique<KdProfileController>() : std::make_unique<KdProfileController>(&testHost);
        return controller->init();
    }
    QJsonObject run(const QJsonObject &request) { return runTask(*controller, request); }
    QJsonArray list() { return run(cmd.queryWidgetsProfiles()).value("success").toArray(); }
};

// The ids and payloads of every key of every profile the file holds, in order.
struct FileContent {
    QStringList profileIds;
    QList<QList<QByteArray>> payloads;
};

FileContent readHotkeyFile(const QString &path)
{
    FileContent content;
    QSettings s(path, PlistSettingsFormat::format());
    s.beginGroup("ProfileGroup");
    const int count = s.beginReadArray("ProfileArray");
    for (int i = 0; i < count; ++i) {
        s.setArrayIndex(i);
        content.profileIds.append(s.value("profile_id").toString());
        QList<QByteArray> payloads;
        const int keys = s.beginReadArray("plugins");
        for (int j = 0; j < keys; ++j) {
            s.setArrayIndex(j);
            payloads.append(s.value("payload").toByteArray());
        }
        s.endArray();
        content.payloads.append(payloads);
    }
    return content;
}

QByteArray compactPayload(int profile, int key)
{
    return QJsonDocument(FullProfiles::fullTextPayload(profile * FullProfiles::kKeysPerProfile + key))
        .toJson(QJsonDocument::Compact);
}

// Holds every write of the hotkey file at its start until the test lets them go (or it ends).
struct HeldWrites {
    QSemaphore started;
    QSemaphore proceed;
    QAtomicInt held;
    HeldWrites()
    {
        PlistSettingsFormat::setWriteFaults([this](const QString &file) {
            if (QFileInfo(file).fileName().startsWith(kHotkeyFile)) {
                held.ref();
                started.release();
                // Only a write that holds the window's thread outlives this: the test fails then.
                proceed.tryAcquire(1, 20000);
                held.deref();
            }
            return PlistSettingsFormat::WriteFault();
        });
    }
    ~HeldWrites()
    {
        proceed.release(100);
        PlistSettingsFormat::setWriteFaults(nullptr);
    }
};

} // namespace

class TestProfileStore : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void burstWritesTheFileOnce_data();
    void burstWritesTheFileOnce();
    void handOversOfOneMomentWrittenOnceAndAtTheEnd();
    void largestHotkeyFileReadBackWhole();
    void largestMixerFileReadBackWhole();
    void changePastTheCapRefusedWithTheFileKept();
    void largeSaveHoldsNeitherTheWindowNorTheQuit();
    void refusedAfterTheAnswerIsUndoneAndTold_data();
    void refusedAfterTheAnswerIsUndoneAndTold();
};

void TestProfileStore::initTestCase()
{
    DelegateGoogleAnalytics::getInstance()->setRecordingEnabled(false);
}

void TestProfileStore::burstWritesTheFileOnce_data()
{
    QTest::addColumn<bool>("realHost");
    QTest::addColumn<QString>("burst");
    QTest::newRow("start, the product's keys") << true << "start";
    QTest::newRow("switch, the product's keys") << true << "switch";
    QTest::newRow("start") << false << "start";
    QTest::newRow("switch") << false << "switch";
    QTest::newRow("reset to the default keys") << false << "restore";
    QTest::newRow("copy") << false << "copy";
}

void TestProfileStore::burstWritesTheFileOnce()
{
    QFETCH(bool, realHost);
    QFETCH(QString, burst);
    Store store;
    const QStringList ids = FullProfiles::writeFullHotkeyProfiles(store.file(), 3);
    QCOMPARE(ids.size(), 3);
    WriteCounter writes;
    QVERIFY(store.start(realHost));
    if (burst == "start") {
        QVERIFY2(writes.hotkey() <= 1, qPrintable(QString::number(writes.hotkey())));
    } else {
        writes.reset();
        QJsonObject request = cmd.switchWidgetsProfile(ids.at(1));
        if (burst == "restore")
            request = cmd.restoreWidgetsProfile(ids.at(0));
        else if (burst == "copy")
            request = cmd.copyWidgetsProfile(ids.at(2), "copied");
        ReadCounter reads(store.file());
        QVERIFY(reads.valid());
        QVERIFY2(store.run(request).contains("success"), qPrintable(burst));
        QVERIFY2(writes.hotkey() == 1, qPrintable(QString::number(writes.hotkey())));
        // The file is the one the store read: its save does not read it whole again first.
        QCOMPARE(reads.take(), 0);
    }
    // Nothing is lost: the next start finds what the burst made.
    const FileContent before = readHotkeyFile(store.file());
    store.controller.reset();
    QCOMPARE(readHotkeyFile(store.file()).profileIds, before.profileIds);
    QCOMPARE(before.profileIds.size(), burst == "copy" ? 4 : 3);
    QCOMPARE(before.payloads.value(1).size(), FullProfiles::kKeysPerProfile);
    QCOMPARE(before.payloads.value(1).value(7), compactPayload(1, 7));
    QSettings saved(store.file(), PlistSettingsFormat::format());
    QCOMPARE(saved.value("App Info/RecentUsedHotkeyProfileId").toString(), ids.at(burst == "switch" ? 1 : 0));
}

void TestProfileStore::handOversOfOneMomentWrittenOnceAndAtTheEnd()
{
    Store store;
    const QStringList ids = FullProfiles::writeFullHotkeyProfiles(store.file(), 1);
    QList<QPointer<TestPlugin>> live;
    store.testHost.registerPluginClass(FullProfiles::textCategory(), [&live](const QString &) {
        auto plugin = std::make_unique<TestPlugin>();
        live.append(plugin.get());
        return std::unique_ptr<KDPlugin>(std::move(plugin));
    });
    QVERIFY(store.start(false));
    QCOMPARE(live.size(), FullProfiles::kKeysPerProfile);
    WriteCounter writes;
    for (int i = 0; i < 10; ++i)
        live.at(i)->send(KdPluginEvent::kSetSettings, json(qPrintable(QString(R"({"n":%1})").arg(i))));
    QTRY_COMPARE(writes.hotkey(), 1);
    QCOMPARE(readHotkeyFile(store.file()).payloads.value(0).value(9), QByteArray(R"({"n":9})"));

    // Handed over just before the end: the end writes it.
    live.at(3)->send(KdPluginEvent::kSetSettings, json(R"({"last":true})"));
    store.controller.reset();
    QCOMPARE(readHotkeyFile(store.file()).payloads.value(0).value(3), QByteArray(R"({"last":true})"));
}

void TestProfileStore::largestHotkeyFileReadBackWhole()
{
    Store store;
    const QStringList ids = FullProfiles::writeFullHotkeyProfiles(store.file(), FullProfiles::kMostProfiles);
    QCOMPARE(ids.size(), FullProfiles::kMostProfiles);
    QVERIFY(store.start(false));
    QCOMPARE(store.list().size(), FullProfiles::kMostProfiles);
    // A change makes the store write the whole file itself.
    QVERIFY(store.run(cmd.updateWidgetsProfileTitle(ids.last(), "renamed")).contains("success"));
    store.controller.reset();

    const FileContent content = readHotkeyFile(store.file());
    QCOMPARE(content.profileIds, ids);
    for (int i = 0; i < ids.size(); ++i) {
        QCOMPARE(content.payloads.at(i).size(), FullProfiles::kKeysPerProfile);
        for (int j = 0; j < FullProfiles::kKeysPerProfile; ++j)
            if (content.payloads.at(i).at(j) != compactPayload(i, j))
                QFAIL(qPrintable(QString("profile %1, key %2 differs").arg(i).arg(j)));
    }
    QVERIFY(QDir(store.dir.path()).entryList({ "*.damaged-*" }).isEmpty());
}

void TestProfileStore::largestMixerFileReadBackWhole()
{
    QTemporaryDir dir;
    SettingsPathProvider::setCurrent(SettingsPathProvider(dir.path()));
    const QString path = dir.filePath("KdMixerProfiles.plist");
    {
        MixerProfileController first;
        QVERIFY(first.init(QJsonObject()));
    }
    QVERIFY(FullProfiles::growMixerProfiles(path, FullProfiles::kMostProfiles));
    QStringList ids;
    {
        MixerProfileController store;
        QVERIFY(store.init(QJsonObject()));
        QJsonObject list;
        store.queryProfileList(list);
        for (const QJsonValue &profile : list.value("success").toArray())
            ids.append(profile.toObject().value("id").toString());
        QCOMPARE(ids.size(), FullProfiles::kMostProfiles);
        // The store writes the whole file itself.
        QJsonObject reply;
        store.updateProfileTitle(QJsonObject { { "id", ids.last() }, { "title", "renamed" } }, reply);
        QVERIFY(reply.contains("success"));
    }
    MixerProfileController again;
    QVERIFY(again.init(QJsonObject()));
    QJsonObject list;
    again.queryProfileList(list);
    QStringList readBack;
    for (const QJsonValue &profile : list.value("success").toArray())
        readBack.append(profile.toObject().value("id").toString());
    QCOMPARE(readBack, ids);
    QJsonObject content;
    again.queryProfileContent(ids.at(500), content);
    QCOMPARE(content.value("success").toObject().value("title").toString(), FullProfiles::textOf(32, 501));
    QVERIFY(QDir(dir.path()).entryList({ "*.damaged-*" }).isEmpty());
}

void TestProfileStore::changePastTheCapRefusedWithTheFileKept()
{
    // As many full profiles as the file's cap holds, measured on files of the store's own shape:
    // every profile takes the same bytes but for its index, written in each of its entries.
    Store store;
    const auto sizeWith = [&store](int count) {
        FullProfiles::writeFullHotkeyProfiles(store.file(), count);
        return QFileInfo(store.file()).size();
    };
    const qint64 two = sizeWith(2);
    const qint64 oneDigit = (sizeWith(4) - two) / 2;
    const qint64 perDigit = (sizeWith(14) - sizeWith(12)) / 2 - oneDigit;
    const auto digits = [](int n) { return qint64(QString::number(n).size()); };
    const qint64 cap = PlistSettingsFormat::maxFileBytes(kHotkeyFile);
    const auto grown = [&](qint64 size, int count) {
        return size + oneDigit + (digits(count) - 1) * perDigit + digits(count) - digits(count - 1);
    };
    int fitting = 0;
    qint64 size = two - 2 * oneDigit; // the file with none, its count of one digit
    while (grown(size, fitting + 1) <= cap)
        size = grown(size, ++fitting);
    const QStringList ids = FullProfiles::writeFullHotkeyProfiles(store.file(), fitting);
    QCOMPARE(QFileInfo(store.file()).size(), size);
    QCOMPARE(ids.size(), fitting);
    QVERIFY(store.start(false));
    QCOMPARE(store.list().size(), fitting);
    store.controller->flushSaves();

    // A copy of a full profile has no room: refused and told (after its answer: the window does
    // not wait for the write of so large a file); the "+" button still has room.
    QVERIFY(!store.controller->hasRoomForCopyOf(ids.first()));
    QVERIFY(store.controller->profilesWithoutRoomToCopy().contains(ids.first()));
    QVERIFY(store.controller->hasRoomForNewProfile());
    const QByteArray before = fileBytes(store.file());
    QSignalSpy told(store.controller.get(), SIGNAL(storeFull(QList<KdProfileController::Change>)));
    QVERIFY(store.run(cmd.copyWidgetsProfile(ids.first(), "copy")).contains("success"));
    QTRY_COMPARE_WITH_TIMEOUT(told.size(), 1, 120000);
    QCOMPARE(told.first().first().value<QList<KdProfileController::Change>>(),
        QList<KdProfileController::Change> { KdProfileController::Change::CopyOfProfile });
    QCOMPARE(store.list().size(), fitting);
    QVERIFY(fileBytes(store.file()) == before);
    store.controller.reset();
    QVERIFY(fileBytes(store.file()) == before);
    QVERIFY(QDir(store.dir.path()).entryList({ "*.damaged-*" }).isEmpty());
}

void TestProfileStore::largeSaveHoldsNeitherTheWindowNorTheQuit()
{
    // A store of some megabytes: its writes are held at their start until the test lets them go.
    Store store;
    const QStringList ids = FullProfiles::writeFullHotkeyProfiles(store.file(), 8);
    QVERIFY(QFileInfo(store.file()).size() > 1 << 20);
    QVERIFY(store.start(false));
    store.controller->flushSaves();
    HeldWrites writes;

    // The task answers while its write is under way; the window's thread goes on meanwhile.
    QVERIFY(store.run(cmd.updateWidgetsProfileTitle(ids.first(), "first")).contains("success"));
    QTRY_VERIFY_WITH_TIMEOUT(writes.started.available() > 0, 20000);
    QCOMPARE(writes.held.loadAcquire(), 1);
    QCOMPARE(store.list().size(), 8);
    QVERIFY(store.run(cmd.updateWidgetsProfileTitle(ids.last(), "second")).contains("success"));
    QCOMPARE(writes.held.loadAcquire(), 1);

    // The quit waits for the writes: the file holds both changes after it, and nothing else.
    writes.proceed.release(100);
    store.controller.reset();
    QCOMPARE(writes.held.loadAcquire(), 0);
    QSettings saved(store.file(), PlistSettingsFormat::format());
    QCOMPARE(saved.value("ProfileGroup/ProfileArray/1/title").toString(), QString("first"));
    QCOMPARE(saved.value("ProfileGroup/ProfileArray/8/title").toString(), QString("second"));
    QCOMPARE(readHotkeyFile(store.file()).profileIds, ids);
    QVERIFY(QDir(store.dir.path()).entryList({ "*.damaged-*", "*.lock" }, QDir::Files | QDir::Hidden).isEmpty());
}

void TestProfileStore::refusedAfterTheAnswerIsUndoneAndTold_data()
{
    using Change = KdProfileController::Change;
    QTest::addColumn<QString>("change");
    QTest::addColumn<Change>("told");
    QTest::addColumn<bool>("shownAgain");
    QTest::newRow("+, the new profile chosen") << "new" << Change::NewProfile << true;
    QTest::newRow("copy") << "copy" << Change::CopyOfProfile << true;
    QTest::newRow("rename") << "rename" << Change::ProfileName << true;
    QTest::newRow("a button's settings, handed over") << "settings" << Change::KeySettings << false;
}

void TestProfileStore::refusedAfterTheAnswerIsUndoneAndTold()
{
    using Change = KdProfileController::Change;
    QFETCH(QString, change);
    QFETCH(Change, told);
    QFETCH(bool, shownAgain);
    // A store of some megabytes, 200 bytes under its cap: each of these changes takes it past.
    Store store;
    const QStringList ids = FullProfiles::writeFullHotkeyProfiles(store.file(), 8);
    QVERIFY(QFileInfo(store.file()).size() > 1 << 20);
    QList<QPointer<TestPlugin>> live;
    store.testHost.registerPluginClass(FullProfiles::textCategory(), [&live](const QString &) {
        auto plugin = std::make_unique<TestPlugin>();
        live.append(plugin.get());
        return std::unique_ptr<KDPlugin>(std::move(plugin));
    });
    QVERIFY(store.start(false));
    store.controller->flushSaves();
    QCOMPARE(live.size(), FullProfiles::kKeysPerProfile);
    const QByteArray before = fileBytes(store.file());
    PlistSettingsFormat::setHotkeyCapForTests(before.size() + 200);
    // Its writes are held at their start until the test lets them go.
    const auto noCap = qScopeGuard([] { PlistSettingsFormat::setHotkeyCapForTests(0); });
    HeldWrites writes;
    QSignalSpy toldSpy(store.controller.get(), SIGNAL(storeFull(QList<KdProfileController::Change>)));
    QSignalSpy shownSpy(store.controller.get(), SIGNAL(storeRevertedToFile()));

    // The change is answered at once; its write starts after, and is held.
    const QString longText = FullProfiles::textOf(400, 7);
    if (change == "new") {
        const QString id = successOf(*store.controller, cmd.createWidgetsProfile("new")).value("id").toString();
        QVERIFY(!id.isEmpty());
        QVERIFY(store.run(cmd.switchWidgetsProfile(id)).contains("success"));
    } else if (change == "copy") {
        QVERIFY(store.run(cmd.copyWidgetsProfile(ids.at(1), "copy")).contains("success"));
    } else if (change == "rename") {
        QVERIFY(store.run(cmd.updateWidgetsProfileTitle(ids.first(), longText)).contains("success"));
    } else {
        QJsonObject settings = FullProfiles::fullTextPayload(0);
        settings.insert("Title", longText);
        live.first()->send(KdPluginEvent::kSetSettings, settings);
    }
    QCOMPARE(writes.held.loadAcquire(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(writes.started.available() > 0, 20000);
    // The window's thread goes on while the write is under way.
    QCOMPARE(writes.held.loadAcquire(), 1);
    QCOMPARE(store.list().size(), change == "settings" || change == "rename" ? 8 : 9);
    QVERIFY(toldSpy.isValid());
    QCOMPARE(toldSpy.size(), 0);

    // Refused: the store, the current profile and its buttons are back to what the file holds.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("has no room for"));
    writes.proceed.release(100);
    QTRY_COMPARE_WITH_TIMEOUT(toldSpy.size(), 1, 20000);
    QCOMPARE(toldSpy.first().first().value<QList<Change>>(), QList<Change> { told });
    QCOMPARE(shownSpy.size(), shownAgain ? 1 : 0);
    QStringList listed;
    for (const QJsonValue &profile : store.list())
        listed << profile.toObject().value("id").toString();
    QCOMPARE(listed, ids);
    QCOMPARE(store.list().first().toObject().value("title").toString(), FullProfiles::textOf(32, 0));
    QCOMPARE(successOf(*store.controller, cmd.recentUsedWidgetsProfile()).value("id").toString(), ids.first());
    const QJsonObject content = successOf(*store.controller, cmd.queryWidgetsProfileContent(ids.first()));
    QCOMPARE(content.value("widget").toArray().size() + content.value("function_key").toArray().size(),
        FullProfiles::kKeysPerProfile);
    for (const QJsonValue &key : content.value("widget").toArray())
        QVERIFY(store.testHost.hasPluginInstance(key.toObject().value("id").toString()));
    // The button that handed its settings over is told the stored ones again, and keeps them.
    if (change == "settings") {
        QVERIFY(live.first());
        QCOMPARE(live.first()->events.last().value("event").toObject().value("payload").toObject(),
            FullProfiles::fullTextPayload(0));
        const int events = live.first()->events.size();
        live.first()->askForSettings();
        QTRY_VERIFY(live.first()->events.size() > events);
        QCOMPARE(live.first()->events.last().value("event").toObject().value("payload").toObject(),
            FullProfiles::fullTextPayload(0));
    }
    // The file keeps what it held, and the quit writes nothing else into it.
    QVERIFY(fileBytes(store.file()) == before);
    store.controller.reset();
    QVERIFY(fileBytes(store.file()) == before);
}

QTEST_MAIN(TestProfileStore)
#include "tst_profilestore.moc"
