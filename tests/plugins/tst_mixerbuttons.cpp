#include "ButtonConformance.h"

#include "plugins/QrvMixer/MaskedKeyFace.h"
#include "plugins/QrvMixer/PluginMixSwitch.h"
#include "plugins/QrvMixer/PluginMonitor.h"
#include "plugins/QrvMixer/PluginSwitchHotkeyProfile.h"
#include "plugins/QrvMixer/PluginSwitchMixerProfile.h"
#include "plugins/QrvMixer/WidgetPluginMixSwitch.h"
#include "settings/SettingsPathProvider.h"

#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>

namespace {
const char *const kMessage = "remote.command.subject.message";
const char *const kTriggered = "qrv.kd.plugin.event.app.triggered";

QJsonArray profiles(const QList<QPair<QString, QString>> &idTitles)
{
    QJsonArray list;
    for (const auto &p : idTitles)
        list.append(QJsonObject { { "id", p.first }, { "type", 0 }, { "title", p.second } });
    return list;
}

QStringList items(QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

QList<QJsonObject> framesOf(const ButtonFixture &f, const QString &task)
{
    QList<QJsonObject> frames;
    for (const QJsonObject &frame : f.forwarded)
        if (frame.value("task").toString() == task)
            frames << frame;
    return frames;
}
} // namespace

// The profile switches, the monitor and the mix switch against the real command hub, with a
// scripted application answering the forwarded commands.
class TestMixerButtons : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void profileListFollowsTheHub_data();
    void profileListFollowsTheHub();
    void profileSettingsAndPress_data();
    void profileSettingsAndPress();
    void monitorMaskAndPolling();
    void monitorPressAndTwoButtons();
    void monitorFaceGrab();
    void mixSwitchAnswers_data();
    void mixSwitchAnswers();
    void mixSwitchInvalidIgnoresKeys();

private:
    QTemporaryDir m_dir;
};

void TestMixerButtons::initTestCase()
{
    SettingsPathProvider::setCurrent(SettingsPathProvider(m_dir.filePath("settings"), m_dir.filePath("data")));
    DelegateGoogleAnalytics::getInstance()->setRecordingEnabled(true);
    // Injected: the application asks again once a second; here ten times as often.
    PluginMonitor::setRetryIntervalForTests(100);
}

void TestMixerButtons::init()
{
    DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();
}

void TestMixerButtons::profileListFollowsTheHub_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("kind");
    QTest::newRow("hotkey") << PluginSwitchHotkeyProfile::kCategory << "hotkey";
    QTest::newRow("mixer") << PluginSwitchMixerProfile::kCategory << "mixer";
}

void TestMixerButtons::profileListFollowsTheHub()
{
    QFETCH(QString, category);
    QFETCH(QString, kind);
    const QString query = "remote.command.query." + kind + ".profile";
    const QString subject = "remote.subject.switch." + kind + ".profile";
    ButtonFixture f;
    const auto answer = [&](const QJsonValue &success) {
        f.answers.insert(query, QJsonObject { { "task", query }, { "success", success } });
    };
    const auto push = [&](int queriesBefore) {
        f.hub.sendSubjectMessage(subject, QJsonObject { { "task", kMessage } });
        QTRY_COMPARE(f.forwardedTasks().count(query), queriesBefore + 1);
    };
    answer(profiles({ { "b", "Beta" }, { "a", "Alpha" }, { "c", "Same" }, { "d", "Same" } }));
    // Stored settings arrive before the list: nothing is selected until the list comes.
    const QJsonObject stored { { "profileId", "d" } };
    QVERIFY(f.create(category, "s", &stored));
    auto *box = f.page("s")->findChild<QComboBox *>("cbProfile");
    QCOMPARE(box->currentIndex(), -1);
    QTRY_COMPARE(items(box), QStringList({ "Beta", "Alpha", "Same", "Same" })); // the hub's order
    QCOMPARE(box->currentIndex(), 3); // told apart from its namesake by id

    // Renamed: the selection follows the id.
    answer(profiles({ { "b", "Beta" }, { "a", "Alpha" }, { "d", "Renamed" } }));
    push(1);
    QTRY_COMPARE(items(box), QStringList({ "Beta", "Alpha", "Renamed" }));
    QCOMPARE(box->currentText(), QString("Renamed"));

    // "success": null keeps the old list.
    answer(QJsonValue::Null);
    push(2);
    QTest::qWait(50);
    QCOMPARE(items(box), QStringList({ "Beta", "Alpha", "Renamed" }));

    // Deleted: the selection goes blank, nothing is saved, a press sends the empty id.
    f.sent.clear();
    answer(profiles({ { "b", "Beta" }, { "a", "Alpha" } }));
    push(3);
    QTRY_COMPARE(box->count(), 2);
    QCOMPARE(box->currentIndex(), -1);
    QVERIFY(f.sent.isEmpty());
    QCOMPARE(f.event("s", kTriggered).value("success").toString(), QString("test to show app trigger success message"));
    const QString update = "remote.command.update." + kind + ".profile";
    QTRY_COMPARE(framesOf(f, update).size(), 1);
    QCOMPARE(framesOf(f, update)[0], QJsonObject({ { "task", update }, { "profileId", "" } }));
    const auto executed = reports("ExecuteWidget");
    QCOMPARE(executed.size(), 1);
    QCOMPARE(executed[0].label, kind == "hotkey" ? QString("HotkeyProfileSwitch") : QString("MixerProfileSwitch"));
}

void TestMixerButtons::profileSettingsAndPress_data()
{
    profileListFollowsTheHub_data();
}

void TestMixerButtons::profileSettingsAndPress()
{
    QFETCH(QString, category);
    QFETCH(QString, kind);
    const QString query = "remote.command.query." + kind + ".profile";
    const QString update = "remote.command.update." + kind + ".profile";
    ButtonFixture f;
    // A press before any list: the empty id, whatever is stored.
    const QJsonObject stored { { "offTitle", "Go" }, { "onTitle", "Kept" }, { "onImagePath", "/on.png" },
        { "profileId", "a" } };
    QVERIFY(f.create(category, "p", &stored));
    QTRY_COMPARE(f.hub.subscribers("remote.subject.switch." + kind + ".profile").size(), 1);
    f.event("p", kTriggered);
    QTRY_COMPARE(framesOf(f, update).size(), 1);
    QCOMPARE(framesOf(f, update)[0].value("profileId").toString(), QString());
    QCOMPARE(f.face("p")->title(), QString("Go")); // the on pair is never drawn

    f.answers.insert(query, QJsonObject { { "task", query }, { "success", profiles({ { "a", "A" }, { "b", "B" } }) } });
    f.hub.sendSubjectMessage("remote.subject.switch." + kind + ".profile", QJsonObject { { "task", kMessage } });
    auto *box = f.page("p")->findChild<QComboBox *>("cbProfile");
    QTRY_COMPARE(box->currentText(), QString("A"));

    // A pick saves exactly the five keys at once; the next press sends the pick.
    f.sent.clear();
    box->setCurrentIndex(1);
    emit box->activated(1);
    QCOMPARE(f.sent.size(), 1);
    const QJsonObject payload = f.sent[0].value("event").toObject().value("payload").toObject();
    QCOMPARE(payload,
        QJsonObject({ { "offTitle", "Go" }, { "onTitle", "Kept" }, { "offImagePath", f.face("p")->imagePath() },
            { "onImagePath", "/on.png" }, { "profileId", "b" } }));
    f.event("p", kTriggered);
    QTRY_COMPARE(framesOf(f, update).size(), 2);
    QCOMPARE(framesOf(f, update)[1].value("profileId").toString(), QString("b"));
    // The pressed overlay follows key down and up only.
    f.event("p", "qrv.kd.plugin.event.key.down");
    QVERIFY(f.face("p")->isClicked());
    f.event("p", "qrv.kd.plugin.event.key.up");
    QVERIFY(!f.face("p")->isClicked());
}

void TestMixerButtons::monitorMaskAndPolling()
{
    ButtonFixture f;
    const QString query = "remote.command.query.monitor";
    f.answers.insert(query, QJsonObject { { "task", query }, { "error", "No device" } });
    QVERIFY(f.create(PluginMonitor::kCategory, "m"));
    auto *face = qobject_cast<MaskedKeyFace *>(f.face("m"));
    QVERIFY(face->isMasked());
    QTRY_VERIFY(f.forwardedTasks().count(query) >= 2); // polling has begun

    // One query per interval, also after pushes during polling (each push starts no new chain).
    const auto countOver = [&](int ms) {
        const int before = f.forwardedTasks().count(query);
        QTest::qWait(ms);
        return f.forwardedTasks().count(query) - before;
    };
    const int quiet = countOver(1000);
    // A loaded machine may poll less often, never more: the bound that matters is the upper one.
    QVERIFY2(quiet >= 2 && quiet <= 11, qPrintable(QString::number(quiet)));
    for (int i = 0; i < 3; ++i)
        f.hub.sendSubjectMessage("remote.subject.monitor", QJsonObject { { "task", kMessage } });
    QTest::qWait(150);
    const int afterPushes = countOver(1000);
    QVERIFY2(afterPushes >= 2 && afterPushes <= 11, qPrintable(QString::number(afterPushes)));
    QVERIFY(face->isMasked());

    // The first answer with "success" lifts the mask for good; a non-bool reads as off.
    f.answers.insert(query, QJsonObject { { "task", query }, { "success", "yes" } });
    QTRY_VERIFY(!face->isMasked());
    QCOMPARE(face->imagePath(), QString(":/images/mainpage_btn_kd_monitor_off.png"));
    f.answers.insert(query, QJsonObject { { "task", query }, { "error", "No device" } });
    f.hub.sendSubjectMessage("remote.subject.monitor", QJsonObject { { "task", kMessage } });
    QTest::qWait(300);
    QVERIFY(!face->isMasked());
}

void TestMixerButtons::monitorPressAndTwoButtons()
{
    ButtonFixture f;
    const QString query = "remote.command.query.monitor";
    // The application: keeps the monitor state, and pushes after every update.
    bool monitoring = false;
    f.answers.insert(query, QJsonObject { { "task", query }, { "error", "No device" } });
    QVERIFY(f.create(PluginMonitor::kCategory, "a"));
    QVERIFY(f.create(PluginMonitor::kCategory, "b"));
    QTRY_VERIFY(f.forwardedTasks().count(query) >= 2);

    // A press under the mask still inverts, sends the update and reports the new state.
    QCOMPARE(f.event("a", kTriggered).value("success").toString(), QString("test to show app trigger success message"));
    QTRY_VERIFY(f.forwardedTasks().contains("remote.command.update.monitor"));
    QCOMPARE(framesOf(f, "remote.command.update.monitor")[0],
        QJsonObject({ { "task", "remote.command.update.monitor" }, { "on", true } }));
    const auto executed = reports("ExecuteWidget");
    QCOMPARE(executed.size(), 1);
    QCOMPARE(executed[0].action, QString("PluginMixer"));
    QCOMPARE(executed[0].label, QString("Monitor"));
    QCOMPARE(executed[0].value, 1u);
    QVERIFY(qobject_cast<MaskedKeyFace *>(f.face("a"))->isMasked()); // nothing confirmed yet

    // With a console: one press on one button, both faces follow the application.
    f.answers.insert(query, QJsonObject { { "task", query }, { "success", monitoring } });
    QObject::connect(&f.hub, &RemoteCommandController::eventDidDispatch, [&](QWebSocket *, const QJsonObject &request) {
        if (request.value("task").toString() != "remote.command.update.monitor")
            return;
        monitoring = request.value("on").toBool();
        f.answers.insert(query, QJsonObject { { "task", query }, { "success", monitoring } });
        f.hub.sendSubjectMessage("remote.subject.monitor", QJsonObject { { "task", kMessage } });
    });
    QTRY_VERIFY(!qobject_cast<MaskedKeyFace *>(f.face("b"))->isMasked());
    QTRY_COMPARE(f.face("a")->imagePath(), QString(":/images/mainpage_btn_kd_monitor_off.png"));
    f.event("b", kTriggered);
    QTRY_VERIFY(monitoring);
    QTRY_COMPARE(f.face("a")->imagePath(), QString(":/images/mainpage_btn_kd_monitor_on.png"));
    QTRY_COMPARE(f.face("b")->imagePath(), QString(":/images/mainpage_btn_kd_monitor_on.png"));
    f.event("a", kTriggered);
    QTRY_VERIFY(!monitoring);
    QTRY_COMPARE(f.face("b")->imagePath(), QString(":/images/mainpage_btn_kd_monitor_off.png"));
}

void TestMixerButtons::monitorFaceGrab()
{
    ButtonFixture f;
    const QString query = "remote.command.query.monitor";
    f.answers.insert(query, QJsonObject { { "task", query }, { "error", "No device" } });
    QVERIFY(f.create(PluginMonitor::kCategory, "m"));
    ButtonKeyFace *face = f.face("m");
    // The face as it looks without a mask, for comparison.
    ButtonKeyFace plain("Plain");
    plain.setImage(":/images/mainpage_btn_kd_monitor_off.png");
    plain.setTitle("Monitor");
    const QImage unmasked = plain.grab().toImage();
    const QImage masked = face->grab().toImage();
    QCOMPARE(masked.size(), QSize(150, 108));
    // The mask darkens the picture: the glyph's bright pixels are gone.
    const QPoint glyph(75 - 24, 38); // on the headphones' band
    QVERIFY(qGray(unmasked.pixel(glyph)) > 110);
    QVERIFY(qGray(masked.pixel(glyph)) < qGray(unmasked.pixel(glyph)) - 40);

    f.answers.insert(query, QJsonObject { { "task", query }, { "success", false } });
    QTRY_VERIFY(!qobject_cast<MaskedKeyFace *>(face)->isMasked());
    QCOMPARE(face->grab().toImage(), unmasked);
}

void TestMixerButtons::mixSwitchAnswers_data()
{
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("valid");
    QTest::newRow("audience in dual mix") << QJsonObject { { "success", 1 }, { "mode", 1 } } << "Audience" << true;
    QTest::newRow("audience in single mix") << QJsonObject { { "success", 1 }, { "mode", 0 } } << "Audience" << false;
    QTest::newRow("2 is not the audience") << QJsonObject { { "success", 2 }, { "mode", 1 } } << "Creator" << true;
    QTest::newRow("mode missing reads single") << QJsonObject { { "success", 1 } } << "Audience" << false;
    QTest::newRow("no device") << QJsonObject { { "error", "No device" } } << "Creator" << false;
}

void TestMixerButtons::mixSwitchAnswers()
{
    QFETCH(QJsonObject, answer);
    QFETCH(QString, title);
    QFETCH(bool, valid);
    ButtonFixture f;
    const QString query = "remote.command.query.headphone.output";
    answer.insert("task", query);
    f.answers.insert(query, answer);
    QVERIFY(f.create(PluginMixSwitch::kCategory, "x"));
    auto *face = qobject_cast<MaskedKeyFace *>(f.face("x"));
    auto *page = qobject_cast<WidgetPluginMixSwitch *>(f.page("x"));
    QVERIFY(face->isMasked());
    QVERIFY(page->isHintVisible());
    QTRY_VERIFY(f.forwardedTasks().contains(query));
    // The face starts masked as "Creator": wait for the answer's whole state, not a part of it
    // the face had before the answer came.
    QTRY_VERIFY2(face->title() == title && face->isMasked() == !valid,
        qPrintable(QString("title %1, masked %2").arg(face->title()).arg(face->isMasked())));
    QCOMPARE(page->isHintVisible(), !valid);
    // Answers without "success" poll; answers with it do not.
    const int before = f.forwardedTasks().count(query);
    if (answer.contains("success")) {
        QTest::qWait(350);
        QCOMPARE(f.forwardedTasks().count(query), before);
    } else {
        QTRY_VERIFY(f.forwardedTasks().count(query) > before);
    }
}

void TestMixerButtons::mixSwitchInvalidIgnoresKeys()
{
    ButtonFixture f;
    const QString query = "remote.command.query.headphone.output";
    f.answers.insert(query, QJsonObject { { "task", query }, { "success", 0 }, { "mode", 0 } });
    QVERIFY(f.create(PluginMixSwitch::kCategory, "x"));
    QTRY_VERIFY(f.forwardedTasks().contains(query));
    QTest::qWait(50);
    ButtonKeyFace *face = f.face("x");
    QCOMPARE(f.event("x", "qrv.kd.plugin.event.key.down"), QJsonObject());
    QVERIFY(!face->isClicked());
    QCOMPARE(f.event("x", "qrv.kd.plugin.event.key.up"), QJsonObject());
    QCOMPARE(f.event("x", kTriggered), QJsonObject());
    QTest::qWait(100);
    QVERIFY(!f.forwardedTasks().contains("remote.command.update.headphone.output"));
    QVERIFY(reports("ExecuteWidget").isEmpty());

    // Dual mix: the press on "Creator" asks for the audience and reports 1.
    f.answers.insert(query, QJsonObject { { "task", query }, { "success", 0 }, { "mode", 1 } });
    f.hub.sendSubjectMessage("remote.subject.headphone.output", QJsonObject { { "task", kMessage } });
    QTRY_VERIFY(!qobject_cast<MaskedKeyFace *>(face)->isMasked());
    QCOMPARE(f.event("x", kTriggered).value("success").toString(), QString("test to show app trigger success message"));
    QTRY_COMPARE(framesOf(f, "remote.command.update.headphone.output").size(), 1);
    QCOMPARE(framesOf(f, "remote.command.update.headphone.output")[0].value("on"), QJsonValue(true));
    QCOMPARE(reports("ExecuteWidget").value(0).value, 1u);
    QCOMPARE(face->title(), QString("Creator")); // until the answer says otherwise
}

QTEST_MAIN(TestMixerButtons)
#include "tst_mixerbuttons.moc"
