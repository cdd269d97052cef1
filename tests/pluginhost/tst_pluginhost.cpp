/*
 * Checks KdOrvelPluginSystem's create, event, delete and widget-query paths against replies, event
 * order and object lifetimes. Every test builds a HostFixture that initialises the host, registers
 * a TestPlugin creator for each supported category, and records each instance through a QPointer
 * so a deleted one reads as null. The host's eventSent goes into `forwarded` and then into the
 * optional `application` callback, which may call back into the host while the emission is still
 * running. Assign `setup` before creating so it applies to the next instances. Deferred deletions
 * are run explicitly with flushDeferredDeletes.
 */
#include "TestPlugin.h"

#include "pluginhost/KdOrvelPluginSystem.h"
#include "pluginhost/PluginEvent.h"
#include "device/KdStrings.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Used for plain creations because it is in supportedCategoryList after init, so the fixture has
// registered a TestPlugin creator for it.
const QString kHotkey = KdPluginCategory::kSystemHotkey;

// The Undefined default leaves the "id" key out entirely, which differs from an empty string or a
// number; freshIdWhenNoneGiven relies on all three. For example, request(kHotkey, 42) gives
// {"category": kHotkey, "id": 42}.
QJsonObject request(const QString &category, const QJsonValue &id = QJsonValue(QJsonValue::Undefined))
{
    QJsonObject r { { "category", category } };
    if (!id.isUndefined())
        r.insert("id", id);
    return r;
}

// Runs pending deleteLater calls without an event loop, so a QPointer to an instance whose
// deletion was deferred becomes null right after this returns.
void flushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A host whose every supported category builds a TestPlugin, and a stand-in for the profile
// controller that sees the host's eventSent.
struct HostFixture {
    // Shared by every TestPlugin through the pointer passed at construction. The tests compare
    // entries shaped "id:init", "id:<event type>" and "id:destroyed".
    QStringList journal;
    // QPointers become null when the host destroys an instance, which is how the tests prove that
    // nothing survived. find skips the null entries.
    QVector<QPointer<TestPlugin>> made;
    // Runs on each new plug-in before the creator hands it to the host, and so before the host
    // calls init. Tests use it to set initResult, onInit or withFace.
    std::function<void(TestPlugin &)> setup;
    // Called for each eventSent after it has been appended to `forwarded`. It may delete instances
    // or send events into the host during the emission.
    std::function<void(const QJsonObject &)> application;
    QVector<QJsonObject> forwarded;
    // Last, so that the instances it still owns go before what they write to.
    KdOrvelPluginSystem host;

    // init must come first because supportedCategoryList is empty before init, so the loop would
    // register nothing.
    HostFixture()
    {
        host.init();
        for (const QString &category : host.supportedCategoryList())
            host.registerPluginClass(category, [this](const QString &) {
                auto plugin = std::make_unique<TestPlugin>(&journal);
                if (setup)
                    setup(*plugin);
                // Recorded before the host sees the instance, so `made` also tracks instances the
                // host discards when their init fails.
                made.append(plugin.get());
                return std::unique_ptr<KDPlugin>(std::move(plugin));
            });
        // No context object is given, so the connection lasts as long as `host`. Because `host` is
        // declared last, it is destroyed before the vectors this lambda writes to.
        QObject::connect(&host, &KdInterfacePluginSystem::eventSent, [this](const QJsonObject &event) {
            forwarded.append(event);
            if (application)
                application(event);
        });
    }

    // Starts from an empty reply, so the result holds only what the host wrote.
    QJsonObject create(const QJsonObject &req)
    {
        QJsonObject reply;
        host.createPluginInstance(req, reply);
        return reply;
    }
    // Returns the first live instance whose id matches, or nullptr if none was made or it has been
    // deleted.
    TestPlugin *find(const QString &id)
    {
        for (const auto &p : qAsConst(made))
            if (p && p->id() == id)
                return p;
        return nullptr;
    }
};
} // namespace

// Each slot builds its own fixture or host, so no instance or journal entry carries over between
// tests.
class TestPluginHost : public QObject {
    Q_OBJECT
private slots:
    void createReplies_data();
    void createReplies();
    void freshIdWhenNoneGiven_data();
    void freshIdWhenNoneGiven();
    void liveDuplicateIdAnsweredWithItsId();
    void settingsDeliveredAfterInit_data();
    void settingsDeliveredAfterInit();
    void settingsAskedDuringInitGetNoAnswer();
    void reentrantSettingsAnswerArrivesBeforeEmitReturns();
    void deleteOneSaysFarewellFirst();
    void deleteAllSendsNothing();
    void targetedAndBroadcastEvents();
    void deleteFromInsideOwnCallIsDeferred_data();
    void deleteFromInsideOwnCallIsDeferred();
    void setSettingsOnlyForOwnId_data();
    void setSettingsOnlyForOwnId();
    void widgetQueries();
    void initTwiceAndTreeBeforeInit();
    void baseClassDefaultsForward();
};

// In "none" mode the category is re-registered with an empty std::function; in "null" mode its
// creator returns an empty pointer. Both are expected to give the same reply as an init that
// returns false. Categories that are unknown, only a prefix, differ in case, or are empty get the
// 404 reply.
void TestPluginHost::createReplies_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("classMode"); // "test", "none" (no class registered), "null" (creator yields nothing)
    QTest::addColumn<bool>("initResult");
    QTest::addColumn<QJsonObject>("expected");
    QTest::addColumn<bool>("live");

    // The 404 rows expect no "prior" key, so the host replaces the whole reply. In the failure and
    // success rows the caller's keys stay and the host adds its own.
    const QJsonObject notFound { { "error", 404 } };
    const QJsonObject failed { { "prior", 1 }, { "error", "Failed to initialize plugin" } };
    QTest::newRow("created") << kHotkey << "test" << true << QJsonObject { { "prior", 1 }, { "id", "abc" } } << true;
    QTest::newRow("unknown category") << "com.quorvex.system.nothing"
                                      << "test" << true << notFound << false;
    QTest::newRow("group identifier") << "com.quorvex.system"
                                      << "test" << true << notFound << false;
    QTest::newRow("case differs") << "com.quorvex.quorvexMixer.eq"
                                  << "test" << true << notFound << false;
    QTest::newRow("empty category") << ""
                                    << "test" << true << notFound << false;
    QTest::newRow("init fails") << kHotkey << "test" << false << failed << false;
    QTest::newRow("class not built yet") << QString(KdPluginCategory::kVidorraScene) << "none" << true << failed
                                         << false;
    QTest::newRow("creator yields nothing")
        << QString(KdPluginCategory::kSlobsRecord) << "null" << true << failed << false;
}

void TestPluginHost::createReplies()
{
    QFETCH(QString, category);
    QFETCH(QString, classMode);
    QFETCH(bool, initResult);
    QFETCH(QJsonObject, expected);
    QFETCH(bool, live);

    HostFixture f;
    // Captures initResult by reference, which holds because the fixture dies at the end of this
    // function.
    f.setup = [&](TestPlugin &p) { p.initResult = initResult; };
    // The fixture has already registered every supported category, so these calls must replace its
    // creator for the row to fail as expected.
    if (classMode == "none")
        f.host.registerPluginClass(category, {});
    else if (classMode == "null")
        f.host.registerPluginClass(category, [](const QString &) { return std::unique_ptr<KDPlugin>(); });

    QJsonObject reply { { "prior", 1 } };
    f.host.createPluginInstance(request(category, "abc"), reply);
    QCOMPARE(reply, expected);
    // Also checks that the 404 is stored as a JSON number, not as text.
    if (expected.value("error").isDouble())
        QVERIFY(reply.value("error").isDouble());
    // TestPlugin has a widget by default, so a non-null widget here means the instance is
    // registered.
    QCOMPARE(f.host.queryPluginWidget("abc") != nullptr, live);
    if (!live) {
        // A failed creation leaves no trace: the object is gone and saw no event.
        for (const auto &p : qAsConst(f.made))
            QVERIFY(!p);
        // No "qrv." entry means no event at all, the after-init settings event included, reached
        // the discarded instance.
        QVERIFY(!f.journal.join(' ').contains("qrv."));
    }
}

// Three shapes that all count as "no id given": a missing key, an empty string and a non-string
// value.
void TestPluginHost::freshIdWhenNoneGiven_data()
{
    QTest::addColumn<QJsonValue>("id");
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("empty") << QJsonValue("");
    QTest::newRow("not a text") << QJsonValue(42);
}

void TestPluginHost::freshIdWhenNoneGiven()
{
    QFETCH(QJsonValue, id);
    HostFixture f;
    const QJsonObject reply = f.create(request(kHotkey, id));
    const QString made = reply.value("id").toString();
    QVERIFY(
        QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$").match(made).hasMatch());
    QCOMPARE(reply.keys(), QStringList { "id" });
    QVERIFY(f.host.queryPluginWidget(made));
    QCOMPARE(f.made.first()->id(), made);
    // A second request with the same unusable id gets a different generated id, so the id does not
    // come from the input.
    QVERIFY(f.create(request(kHotkey, id)).value("id").toString() != made);
}

// The id check runs before the category check. A live id is answered with that id even when the
// category is unsupported, no instance is built, and the existing one hears nothing.
void TestPluginHost::liveDuplicateIdAnsweredWithItsId()
{
    HostFixture f;
    f.create(request(kHotkey, "dup"));
    TestPlugin *first = f.made.first();
    const int eventsBefore = first->events.size();

    QJsonObject reply;
    f.host.createPluginInstance(request("com.quorvex.not.supported", "dup"), reply);
    QCOMPARE(reply, (QJsonObject { { "id", "dup" } }));
    QCOMPARE(f.made.size(), 1);
    QCOMPARE(first->events.size(), eventsBefore);
    QCOMPARE(f.host.queryPluginWidget("dup"), &first->face);
}

// Init data gets "payload" only when the request carries one, and a non-object payload becomes {}.
// A "preset" reaches the init data but not the settings event. The event's payload mirrors the
// init payload.
void TestPluginHost::settingsDeliveredAfterInit_data()
{
    QTest::addColumn<QJsonObject>("req");
    QTest::addColumn<QJsonObject>("expectedInitData");
    QTest::addColumn<QJsonObject>("expectedEvent");

    const QJsonObject plain { { "type", "qrv.kd.plugin.event.did.receive.settings" } };
    QJsonObject withPayload = plain;
    withPayload.insert("payload", QJsonObject { { "a", 1 } });
    QJsonObject emptyPayload = plain;
    emptyPayload.insert("payload", QJsonObject());

    QTest::newRow("no payload") << request(kHotkey, "p") << QJsonObject()
                                << QJsonObject { { "target", "p" }, { "event", plain } };
    QJsonObject r = request(kHotkey, "p");
    r.insert("payload", QJsonObject { { "a", 1 } });
    QTest::newRow("payload") << r << QJsonObject { { "payload", QJsonObject { { "a", 1 } } } }
                             << QJsonObject { { "target", "p" }, { "event", withPayload } };
    r = request(kHotkey, "p");
    r.insert("payload", "not an object");
    QTest::newRow("payload not an object") << r << QJsonObject { { "payload", QJsonObject() } }
                                           << QJsonObject { { "target", "p" }, { "event", emptyPayload } };
    r = request(kHotkey, "p");
    r.insert("preset", QJsonObject { { "b", 2 } });
    QTest::newRow("preset") << r << QJsonObject { { "preset", QJsonObject { { "b", 2 } } } }
                            << QJsonObject { { "target", "p" }, { "event", plain } };
}

void TestPluginHost::settingsDeliveredAfterInit()
{
    QFETCH(QJsonObject, req);
    QFETCH(QJsonObject, expectedInitData);
    QFETCH(QJsonObject, expectedEvent);

    HostFixture f;
    f.create(req);
    TestPlugin *p = f.made.first();
    QCOMPARE(p->initData, expectedInitData);
    QCOMPARE(p->events, QVector<QJsonObject> { expectedEvent });
    // The order in the journal shows the settings event is sent only after init has returned.
    QCOMPARE(f.journal, (QStringList { "p:init", "p:qrv.kd.plugin.event.did.receive.settings" }));
}

// The instance asks for settings inside its own init, before it is registered. The application's
// immediate answer is therefore refused as an invalid target. The plug-in ends up with only the
// host's after-init settings event, which carries no payload object.
void TestPluginHost::settingsAskedDuringInitGetNoAnswer()
{
    HostFixture f;
    QJsonObject answerReply;
    f.application = [&](const QJsonObject &event) {
        if (PluginEvent::type(event) == KdPluginEvent::kGetSettings)
            f.host.sentEvent(PluginEvent::make(PluginEvent::target(event), KdPluginEvent::kDidReceiveSettings,
                                 QJsonObject { { "stored", true } }),
                answerReply);
    };
    // onInit runs from inside the plug-in's init, so the request is emitted while creation is
    // still in progress.
    f.setup = [](TestPlugin &p) { p.onInit = [](TestPlugin &self) { self.askForSettings(); }; };
    f.create(request(kHotkey, "early"));

    // The only emission is the settings request; the host's after-init settings event goes to the
    // plug-in, not out through eventSent.
    QCOMPARE(f.forwarded.size(), 1);
    QCOMPARE(answerReply, (QJsonObject { { "error", "The target is invalid" } }));
    QCOMPARE(f.made.first()->events.size(), 1);
    QVERIFY(!PluginEvent::payload(f.made.first()->events.first()).isObject());
}

// Once the instance is registered, an answer sent synchronously from inside the eventSent handler
// reaches the plug-in before askForSettings returns.
void TestPluginHost::reentrantSettingsAnswerArrivesBeforeEmitReturns()
{
    HostFixture f;
    const QJsonObject stored { { "url", "https://example.org" } };
    f.application = [&](const QJsonObject &event) {
        if (PluginEvent::type(event) != KdPluginEvent::kGetSettings)
            return;
        QJsonObject reply;
        f.host.sentEvent(
            PluginEvent::make(PluginEvent::target(event), KdPluginEvent::kDidReceiveSettings, stored), reply);
    };
    f.create(request(kHotkey, "r"));
    TestPlugin *p = f.made.first();
    // Drops the after-init settings event so the size check counts only the answer.
    p->events.clear();

    p->askForSettings();
    // The answer is already there when the emission returns.
    QCOMPARE(p->events.size(), 1);
    QCOMPARE(PluginEvent::payload(p->events.first()).toObject(), stored);
    // The request went out unchanged, with the versions plug-ins add.
    const QJsonObject sent = f.forwarded.first().value("event").toObject();
    // The forwarded request carries the SDKVersion and AppVersion fields, both "1.0.0".
    QCOMPARE(sent.value("SDKVersion").toString(), QString("1.0.0"));
    QCOMPARE(sent.value("AppVersion").toString(), QString("1.0.0"));
    QCOMPARE(f.forwarded.first().value("target").toString(), QString("r"));
}

// Deleting one instance sends it the will-remove event and destroys it at once, with no flush
// needed. The reply names the id, the other instance is untouched, and a second delete of the same
// id reports "No such plugin".
void TestPluginHost::deleteOneSaysFarewellFirst()
{
    HostFixture f;
    f.create(request(kHotkey, "a"));
    f.create(request(kHotkey, "b"));
    f.journal.clear();

    QJsonObject reply;
    f.host.deletePluginInstance("a", reply);
    QCOMPARE(reply, (QJsonObject { { "success", QJsonObject { { "id", "a" } } } }));
    QCOMPARE(f.journal, (QStringList { "a:qrv.will.remove", "a:destroyed" }));
    QVERIFY(!f.host.queryPluginWidget("a"));
    QVERIFY(f.host.queryPluginWidget("b"));

    reply = QJsonObject();
    f.host.deletePluginInstance("a", reply);
    QCOMPARE(reply, (QJsonObject { { "error", "No such plugin" } }));
}

// deleteAllPlugins sends no will-remove event and destroys instances in ascending id order, a b c,
// even though they were created as c a b.
void TestPluginHost::deleteAllSendsNothing()
{
    HostFixture f;
    for (const char *id : { "c", "a", "b" })
        f.create(request(kHotkey, id));
    f.journal.clear();

    f.host.deleteAllPlugins();
    QCOMPARE(f.journal, (QStringList { "a:destroyed", "b:destroyed", "c:destroyed" }));
    for (const char *id : { "a", "b", "c" }) {
        QVERIFY(!f.host.queryPluginWidget(id));
        QVERIFY(!f.host.queryPluginPropertyWidget(id));
    }
}

void TestPluginHost::targetedAndBroadcastEvents()
{
    HostFixture f;
    f.setup = [](TestPlugin &p) {
        // Each handler appends its own id to the shared reply's "seen", so the final string shows
        // which instances ran and in what order.
        p.onEvent = [](TestPlugin &self, const QJsonObject &, QJsonObject &reply) {
            reply.insert("seen", reply.value("seen").toString() + self.id());
        };
    };
    for (const char *id : { "c", "a", "b" })
        f.create(request(kHotkey, id));
    f.journal.clear();

    QJsonObject reply;
    // An unknown target gets an error reply and reaches no instance, so the journal stays empty.
    f.host.sentEvent(PluginEvent::make("zz", KdPluginEvent::kKeyDown), reply);
    QCOMPARE(reply, (QJsonObject { { "error", "The target is invalid" } }));
    QVERIFY(f.journal.isEmpty());

    reply = QJsonObject();
    f.host.sentEvent(PluginEvent::make("b", KdPluginEvent::kKeyDown), reply);
    QCOMPARE(reply, (QJsonObject { { "seen", "b" } }));

    // An empty target reaches every live plug-in once, in ascending id order, with one reply.
    f.journal.clear();
    reply = QJsonObject();
    f.host.sentEvent(PluginEvent::make("", KdPluginEvent::kDeviceDidConnect), reply);
    QCOMPARE(reply, (QJsonObject { { "seen", "abc" } }));
    QCOMPARE(f.journal.size(), 3);
    QVERIFY(f.journal.first().startsWith("a:"));

    // A plug-in that removes a later one during a broadcast: the removed one is skipped.
    f.find("a")->onEvent = [&f](TestPlugin &, const QJsonObject &, QJsonObject &) {
        QJsonObject dropped;
        f.host.deletePluginInstance("c", dropped);
    };
    reply = QJsonObject();
    f.host.sentEvent(PluginEvent::make("", KdPluginEvent::kDeviceDidDisconnect), reply);
    QCOMPARE(reply, (QJsonObject { { "seen", "b" } }));
}

// Three ways an instance gets removed while its own code is on the call stack.
void TestPluginHost::deleteFromInsideOwnCallIsDeferred_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("delete while handling its event") << "received";
    QTest::newRow("delete while it emits") << "emitting";
    QTest::newRow("delete all while handling its event") << "all";
}

// The host unregisters the instance at once but defers destroying it. The QPointer stays valid
// until the deferred deletes run, and after unregistering the instance's sends no longer reach the
// application.
void TestPluginHost::deleteFromInsideOwnCallIsDeferred()
{
    QFETCH(QString, how);
    HostFixture f;
    f.create(request(kHotkey, "self"));
    QPointer<TestPlugin> p = f.made.first();
    bool aliveAfterReturn = false;

    // The application removes the plug-in as soon as it hears from it.
    f.application = [&](const QJsonObject &) {
        QJsonObject reply;
        if (how == "all")
            f.host.deleteAllPlugins();
        else
            f.host.deletePluginInstance("self", reply);
    };
    // Reacts only to key-down, so the settings events the instance receives do not start the chain
    // again.
    p->onEvent = [&](TestPlugin &self, const QJsonObject &event, QJsonObject &) {
        if (PluginEvent::type(event) != KdPluginEvent::kKeyDown)
            return;
        // The send goes out through eventSent to `application`, which deletes this instance while
        // this handler is still running.
        self.send(KdPluginEvent::kGetSettings);
        // Still inside its own call: the object must still be there.
        self.events.append(QJsonObject { { "after", true } });
        aliveAfterReturn = true;
    };

    // Here the deletion is set off by the instance's own send, made outside any event delivery.
    if (how == "emitting") {
        p->send(KdPluginEvent::kGetSettings);
        p->events.append(QJsonObject { { "after", true } });
        aliveAfterReturn = true;
    } else {
        QJsonObject reply;
        f.host.sentEvent(PluginEvent::make("self", KdPluginEvent::kKeyDown), reply);
    }

    QVERIFY(aliveAfterReturn);
    // Unregistered at once, deleted once the stack has unwound.
    QVERIFY(!f.host.queryPluginWidget("self"));
    QVERIFY(p);
    QJsonObject reply;
    f.host.deletePluginInstance("self", reply);
    QCOMPARE(reply.value("error").toString(), QString("No such plugin"));
    // It no longer reaches the application.
    const int forwarded = f.forwarded.size();
    // The unregistered instance is still alive, but its send is no longer forwarded.
    p->send(KdPluginEvent::kGetSettings);
    QCOMPARE(f.forwarded.size(), forwarded);

    flushDeferredDeletes();
    QVERIFY(!p);
    // A single delete sends one will-remove event; deleteAllPlugins sends none.
    QCOMPARE(f.journal.filter(":qrv.will.remove").size(), how == "all" ? 0 : 1);
}

// A SetSettings coming from an instance is forwarded only when its target equals the sender's id.
// An empty or missing target, or the id of another live instance, is dropped.
void TestPluginHost::setSettingsOnlyForOwnId_data()
{
    QTest::addColumn<QJsonValue>("target");
    QTest::addColumn<bool>("forwarded");
    QTest::newRow("own id") << QJsonValue("mine") << true;
    QTest::newRow("another live instance") << QJsonValue("other") << false;
    QTest::newRow("empty target") << QJsonValue("") << false;
    QTest::newRow("no target") << QJsonValue(QJsonValue::Undefined) << false;
}

void TestPluginHost::setSettingsOnlyForOwnId()
{
    QFETCH(QJsonValue, target);
    QFETCH(bool, forwarded);
    HostFixture f;
    f.create(request(kHotkey, "mine"));
    f.create(request(kHotkey, "other"));

    QJsonObject envelope
        = PluginEvent::fromPlugin(target.toString(), KdPluginEvent::kSetSettings, QJsonObject { { "k", 1 } });
    // fromPlugin always writes a target, so the key is removed to test the case where it is
    // absent.
    if (target.isUndefined())
        envelope.remove("target");
    if (!forwarded)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[SetSettings\\] dropped"));
    f.find("mine")->send(envelope);
    QCOMPARE(f.forwarded, forwarded ? QVector<QJsonObject> { envelope } : QVector<QJsonObject> {});

    // Other event types pass whatever they name.
    const QJsonObject ask = PluginEvent::fromPlugin("other", KdPluginEvent::kGetSettings);
    f.forwarded.clear();
    f.find("mine")->send(ask);
    QCOMPARE(f.forwarded, QVector<QJsonObject> { ask });
}

// The main widget and the property widget are queried separately. An instance without a main
// widget still answers with its property page, and an unknown id gives null for both.
void TestPluginHost::widgetQueries()
{
    HostFixture f;
    f.setup = [](TestPlugin &p) { p.withFace = false; };
    f.create(request(kHotkey, "faceless"));
    QVERIFY(!f.host.queryPluginWidget("faceless"));
    QCOMPARE(f.host.queryPluginPropertyWidget("faceless"), &f.made.first()->page);
    QVERIFY(!f.host.queryPluginWidget("nobody"));
    QVERIFY(!f.host.queryPluginPropertyWidget("nobody"));
}

// Before init, queryAllPluginCategory clears even keys the caller put there, the category list is
// empty, and creation gets 404. A second init returns true and produces the same tree and the same
// 49 categories, with nothing doubled.
void TestPluginHost::initTwiceAndTreeBeforeInit()
{
    KdOrvelPluginSystem host;
    QJsonObject tree { { "stale", true } };
    host.queryAllPluginCategory(tree);
    QVERIFY(tree.isEmpty());
    QVERIFY(host.supportedCategoryList().isEmpty());
    QJsonObject reply;
    host.createPluginInstance(request(kHotkey, "x"), reply);
    QCOMPARE(reply, (QJsonObject { { "error", 404 } }));

    QVERIFY(host.init());
    host.queryAllPluginCategory(tree);
    QCOMPARE(tree.keys(), (QStringList { "V2", "built_in" }));
    QVERIFY(host.init());
    QJsonObject again;
    host.queryAllPluginCategory(again);
    QCOMPARE(again, tree);
    QCOMPARE(host.supportedCategoryList().size(), 49);
}

// Overrides only the one-argument init and the two-argument eventReceived.
class MinimalPlugin : public KDPlugin {
    Q_OBJECT
public:
    using KDPlugin::eventReceived;
    using KDPlugin::init;
    // Stores the id only. Test 514 shows the base class's two-argument init reaches this override.
    bool init(const QString &id) override
    {
        m_id = id;
        return true;
    }
    // The base class's three-argument eventReceived forwards here, as test 518 checks with a
    // version-2 request.
    void eventReceived(const QJsonObject &event, QJsonObject &reply) override
    {
        received.append(event);
        reply.insert("success", "handled");
    }
    QWidget *pluginWidget() override { return nullptr; }
    QWidget *propertyWidget() override { return nullptr; }
    QVector<QJsonObject> received;
};

// Builds the instance with creatorOf, gives it a payload that MinimalPlugin never reads, and
// checks that targeted events and base-class overloads still reach its two overrides.
void TestPluginHost::baseClassDefaultsForward()
{
    KdOrvelPluginSystem host;
    host.init();
    host.registerPluginClass(kHotkey, KdOrvelPluginSystem::creatorOf<MinimalPlugin>());
    QJsonObject req = request(kHotkey, "m");
    req.insert("payload", QJsonObject { { "a", 1 } });
    QJsonObject reply;
    host.createPluginInstance(req, reply);
    QCOMPARE(reply, (QJsonObject { { "id", "m" } }));

    // The widget query is null here, so reach the instance through a broadcast.
    QJsonObject broadcast;
    host.sentEvent(PluginEvent::make("m", KdPluginEvent::kKeyUp), broadcast);
    QCOMPARE(broadcast, (QJsonObject { { "success", "handled" } }));

    // This instance is made directly, not through the host, so its category stays empty.
    MinimalPlugin direct;
    // Calls through the base interface so the base implementation of the two-argument overload
    // runs and passes the id on.
    QVERIFY(static_cast<KDPlugin &>(direct).init("d", QJsonObject { { "preset", QJsonObject() } }));
    QCOMPARE(direct.id(), QString("d"));
    QJsonObject v2reply;
    const QJsonObject rpc { { "jsonrpc", "2.0" }, { "method", "plugin.key.down" } };
    static_cast<KDPlugin &>(direct).eventReceived(rpc, v2reply, 2);
    QCOMPARE(direct.received, QVector<QJsonObject> { rpc });
    QCOMPARE(v2reply.value("success").toString(), QString("handled"));
    QVERIFY(direct.category().isEmpty());
}

QTEST_MAIN(TestPluginHost)
#include "tst_pluginhost.moc"
