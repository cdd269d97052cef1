/*
 * Checks the JSON requests made by PluginTaskCommand against hand-written expected objects, using
 * a Qt data-driven test. builders_data calls each builder on one default-constructed
 * PluginTaskCommand and parses the expected literal with the json helper. It stores both objects
 * as one named row. builders then runs once per row and compares the two objects, so each row
 * fixes one builder's task string and its exact param layout.
 */
#include "profiles/PluginTaskCommand.h"

#include <QJsonDocument>
#include <QtTest>

namespace {
// Turns an expected literal into an object; a malformed literal stops the whole run through qFatal
// rather than giving an empty object, so a typo in the table cannot pass for a builder fault. A
// top-level array would parse without error, but object() would then return an empty object.
QJsonObject json(const char *text)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad expected JSON in the table: %s", text);
    return document.object();
}
} // namespace

// Because of Q_OBJECT and the private slots, moc registers builders as a test function, and QtTest
// uses builders_data as its data source through the "_data" suffix.
class TestPluginTaskCommand : public QObject {
    Q_OBJECT
private slots:
    void builders_data();
    void builders();
};

// The whole request is compared, so a missing, extra or differently typed key fails the row
// (1 against "1", false against a missing key, an object against a string).
void TestPluginTaskCommand::builders_data()
{
    // These column names and types must match the QFETCH lines in builders; a mismatch fails at
    // run time, not at compile time.
    QTest::addColumn<QJsonObject>("built");
    QTest::addColumn<QJsonObject>("expected");

    // One const builder serves every row, so each call only returns a fresh object and no row
    // depends on the calls made before it.
    const PluginTaskCommand c;
    // Each row needs only a name, the builder call and the expected literal; the literal is parsed
    // here, when the row is added.
    const auto row = [](const char *name, const QJsonObject &built, const char *expected) {
        QTest::newRow(name) << built << json(expected);
    };
    row("query plug-in category", c.queryPluginCategory(),
        R"({"task":"profile.controller.task.query.plugin.category"})");
    row("query profiles", c.queryWidgetsProfiles(), R"({"task":"profile.controller.task.query.profiles"})");
    // Creating and copying a widget profile share one task. createWidgetsProfile("Stream") sends
    // an empty source, while copyWidgetsProfile("p1", "Copy") puts "p1" in source and "Copy" in
    // target.title.
    row("create widget profile", c.createWidgetsProfile("Stream"),
        R"({"task":"profile.controller.task.create.widget.profile","param":{"source":"","target":{"title":"Stream"}}})");
    row("copy widget profile", c.copyWidgetsProfile("p1", "Copy"),
        R"({"task":"profile.controller.task.create.widget.profile","param":{"source":"p1","target":{"title":"Copy"}}})");
    row("profile content", c.queryWidgetsProfileContent("p1"),
        R"({"task":"profile.controller.task.query.profile.content","param":{"id":"p1"}})");
    row("rename", c.updateWidgetsProfileTitle("p1", ""),
        R"({"task":"profile.controller.task.update.hotkey.profile.title","param":{"id":"p1","title":""}})");
    row("switch", c.switchWidgetsProfile("p1"),
        R"({"task":"profile.controller.task.switch.hotkey.profile","param":{"id":"p1"}})");
    row("delete", c.deleteWidgetsProfile("p1"),
        R"({"task":"profile.controller.task.delete.widget.profile","param":{"id":"p1"}})");
    row("recent", c.recentUsedWidgetsProfile(),
        R"({"task":"profile.controller.task.query.recent.used.hotkey.profile"})");
    row("restore", c.restoreWidgetsProfile("p1"),
        R"({"task":"profile.controller.task.restore.hotkey.profile.title","param":{"id":"p1"}})");
    // The arguments map out of order: createPlugin("g", category, "hotkey", "widget", 2, 3, -1)
    // puts "g" in group_id, sets id to an empty string, and keeps the negative y of -1 as it is.
    row("create plug-in", c.createPlugin("g", "com.quorvex.system.hotkey", "hotkey", "widget", 2, 3, -1),
        R"({"task":"profile.controller.task.create.plugin","param":{"id":"","category":"com.quorvex.system.hotkey",
            "type":"hotkey","slot":"widget","group_id":"g","page":2,"x":3,"y":-1}})");
    row("read plug-in", c.readPlugin("i1"), R"({"task":"profile.controller.task.query.plugin","param":{"id":"i1"}})");
    // A move also sends group_id even when it is empty: ("i1", "", "function_key", 0, 1, 1)
    // becomes id i1, group_id "", slot function_key, page 0, x 1, y 1.
    row("move plug-in", c.updatePlugin("i1", "", "function_key", 0, 1, 1),
        R"({"task":"profile.controller.task.update.plugin.slot","param":{"id":"i1","group_id":"","slot":"function_key",
            "page":0,"x":1,"y":1}})");
    row("delete plug-in", c.deletePlugin("i1"),
        R"({"task":"profile.controller.task.delete.plugin","param":{"id":"i1"}})");
    // Every event row uses the sent.event.to.plugin task and differs only in target and event; of
    // these rows, only the triggered event carries a payload.
    row("triggered", c.execPluginTask("i1"),
        R"({"task":"profile.controller.task.sent.event.to.plugin","param":{"target":"i1",
            "event":{"type":"qrv.kd.plugin.event.app.triggered","payload":"private_data"}}})");
    row("key down", c.keyDownEvent("i1"),
        R"({"task":"profile.controller.task.sent.event.to.plugin","param":{"target":"i1",
            "event":{"type":"qrv.kd.plugin.event.key.down"}}})");
    row("key up", c.keyUpEvent("i1"),
        R"({"task":"profile.controller.task.sent.event.to.plugin","param":{"target":"i1",
            "event":{"type":"qrv.kd.plugin.event.key.up"}}})");
    // The device events here target an empty string, and setLanguageEvent takes no target at all,
    // so it also writes target "" and puts language as an integer next to type.
    row("device connected", c.deviceDidConnect(""),
        R"({"task":"profile.controller.task.sent.event.to.plugin","param":{"target":"",
            "event":{"type":"qrv.kd.plugin.event.device.did.connect"}}})");
    row("device disconnected", c.deviceDidDisconnect(""),
        R"({"task":"profile.controller.task.sent.event.to.plugin","param":{"target":"",
            "event":{"type":"qrv.kd.plugin.event.device.did.disconnect"}}})");
    row("language", c.setLanguageEvent(1),
        R"({"task":"profile.controller.task.sent.event.to.plugin","param":{"target":"",
            "event":{"type":"qrv.set.language","language":1}}})");
    row("mixer profiles", c.queryMixerProfiles(), R"({"task":"profile.controller.task.query.mixer.profiles"})");
    row("create mixer profile", c.createMixerProfile("Mix"),
        R"({"task":"profile.controller.task.create.mixer.profile","param":{"source":"","target":{"title":"Mix"}}})");
    row("copy mixer profile", c.copyMixerProfile("m1", "Mix"),
        R"({"task":"profile.controller.task.create.mixer.profile","param":{"source":"m1","target":{"title":"Mix"}}})");
    row("mixer content", c.queryMixerProfileContent("m1"),
        R"({"task":"profile.controller.task.query.mixer.profile.content","param":{"id":"m1"}})");
    row("mixer rename", c.updateMixerProfileTitle("m1", "T"),
        R"({"task":"profile.controller.task.update.mixer.profile.title","param":{"id":"m1","title":"T"}})");
    // Both mic rows share one task; each row carries only the key for its own setting, 48V as a
    // boolean or micGain as an integer.
    row("48 V", c.setMixerMic48V("m1", true),
        R"({"task":"profile.controller.task.update.mixer.profile.mic.param","param":{"id":"m1","48V":true}})");
    row("mic gain", c.setMixerMicGain("m1", 30),
        R"({"task":"profile.controller.task.update.mixer.profile.mic.param","param":{"id":"m1","micGain":30}})");
    // Deck rows send volume, muted or both under one task. The combined call takes muted before
    // volume, as in ("m1", 0, true, 0), which gives muted true and volume 0.
    row("deck volume", c.updateMixerDeckVolume("m1", 1, 70),
        R"({"task":"profile.controller.task.update.mixer.profile.deck.parameters",
            "param":{"id":"m1","deck":1,"volume":70}})");
    row("deck muted", c.updateMixerDeckMuted("m1", 0, false),
        R"({"task":"profile.controller.task.update.mixer.profile.deck.parameters",
            "param":{"id":"m1","deck":0,"muted":false}})");
    row("deck muted and volume", c.updateMixerDeckMutedAndVolume("m1", 0, true, 0),
        R"({"task":"profile.controller.task.update.mixer.profile.deck.parameters",
            "param":{"id":"m1","deck":0,"muted":true,"volume":0}})");
    // Knob rows add category after deck: updateMixerKnobVolume("m1", 1, 5, 40) gives deck 1,
    // category 5 and volume 40.
    row("knob volume", c.updateMixerKnobVolume("m1", 1, 5, 40),
        R"({"task":"profile.controller.task.update.mixer.profile.knob.parameters",
            "param":{"id":"m1","deck":1,"category":5,"volume":40}})");
    row("knob muted", c.updateMixerKnobMuted("m1", 1, 0, true),
        R"({"task":"profile.controller.task.update.mixer.profile.knob.parameters",
            "param":{"id":"m1","deck":1,"category":0,"muted":true}})");
    row("knob monitor", c.updateMixerKnobMonitor("m1", 0, 2, true),
        R"({"task":"profile.controller.task.update.mixer.profile.knob.parameters",
            "param":{"id":"m1","deck":0,"category":2,"monitor":true}})");
    row("knob muted and volume", c.updateMixerKnobMutedAndVolume("m1", 0, 3, false, 100),
        R"({"task":"profile.controller.task.update.mixer.profile.knob.parameters",
            "param":{"id":"m1","deck":0,"category":3,"muted":false,"volume":100}})");
    row("remove mixer profile", c.deleteMixerProfile("m1"),
        R"({"task":"profile.controller.task.remove.mixer.profile","param":{"id":"m1"}})");
    row("mixer mode", c.queryMixerMode("m1"),
        R"({"task":"profile.controller.task.query.profile.mixer.mode","param":{"id":"m1"}})");
    row("set mixer mode", c.updateMixerProfileMode("m1", 1),
        R"({"task":"profile.controller.task.update.profile.mixer.mode","param":{"id":"m1","mode":1}})");
    row("mixer output", c.queryMixerOutput("m1"),
        R"({"task":"profile.controller.task.query.profile.mixer.output","param":{"id":"m1"}})");
    row("set mixer output", c.updateMixerProfileOutput("m1", 0),
        R"({"task":"profile.controller.task.update.profile.mixer.output","param":{"id":"m1","output":0}})");
    row("set recent mixer", c.updateRcentUsedMixerProfile("m1"),
        R"({"task":"profile.controller.task.update.recent.used.mixer.profile","param":{"id":"m1"}})");
    row("recent mixer", c.queryRcentUsedMixerProfile(),
        R"({"task":"profile.controller.task.query.recent.used.mixer.profile"})");
}

void TestPluginTaskCommand::builders()
{
    // QFETCH declares locals named after the columns and fills them from the current row.
    QFETCH(QJsonObject, built);
    QFETCH(QJsonObject, expected);
    // On failure the message prints the built request in compact JSON, so it can be read against
    // the row's literal.
    QVERIFY2(built == expected, QJsonDocument(built).toJson(QJsonDocument::Compact).constData());
}

// The generated main runs the tests without creating any application object, so the builders must
// work without one.
QTEST_APPLESS_MAIN(TestPluginTaskCommand)
#include "tst_plugintaskcommand.moc"
