/*
 * Tests the Spotify play/pause button: which tasks a trigger sends depending on where the player
 * is playing, and how successive triggers and early destruction affect its delayed play. It also
 * checks when the face masks itself for lack of a usable device, the settings envelope sent after
 * a device pick, and the property page's device list, warnings, timers and off-tab picture. Device
 * lists reach faces as SpotifyQueryDevices pushes, which fill the globals g_ComboboxDeviceIdList
 * and g_nDeviceCount. The harness records every task sent, and tests clear it before each step
 * they count.
 */
#include "../ButtonConformance.h"
#include "SpotifyHarness.h"

#include "plugins/Spotify/PluginSpotifyPlayPause.h"
#include "plugins/Spotify/WidgetIconPluginSpotifyPlayPause.h"
#include "plugins/Spotify/WidgetPropertyPluginSpotifyPlayPause.h"
#include "ui/IconFolder.h"
#include "ui/ModalRunner.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QSignalSpy>

namespace {
// Each device is named "Name " plus its id, which is how the page tests derive the names they
// expect in the combo box.
QJsonArray deviceList(const QStringList &ids)
{
    QJsonArray list;
    for (const QString &id : ids)
        list.append(QJsonObject { { "id", id }, { "name", "Name " + id } });
    return list;
}

QJsonObject playingOn(const QString &id, bool isPlaying)
{
    QJsonObject params { { "is_playing", isPlaying } };
    // A null id gives an empty device object rather than no key, so the push still carries a
    // device entry, just one without an id.
    params.insert("device", id.isNull() ? QJsonObject() : QJsonObject { { "id", id } });
    return params;
}

// A face reports itself unusable by showing the disabled overlay, so the tests read masking from
// its style.
bool masked(SpotifyKeyFace *face)
{
    return face->overlayStyle().contains("mainpage_btn_disable.png");
}

// A play/pause face signed in and chosen "chosen", with the devices listed.
std::unique_ptr<WidgetIconPluginSpotifyPlayPause> chosenFace(SpotifyHarness &h, const QStringList &listed)
{
    // Returns null at any failed step so callers can QVERIFY the result. Each wait is bounded by
    // qWaitFor's default timeout.
    auto face = std::make_unique<WidgetIconPluginSpotifyPlayPause>();
    QJsonObject s { { "uuid", "pp" }, { "DeviceName", "Name chosen" }, { "DeviceId", "chosen" } };
    face->showWidgetIconUi(s);
    if (!SpotifyHarness::ready(face.get()))
        return nullptr;
    h.authorise();
    if (!QTest::qWaitFor([&] { return face->state() == 1; }))
        return nullptr;
    h.push("SpotifyQueryDevices", deviceList(listed));
    // Waits until the global id list equals the pushed ids exactly, in the same order.
    if (!QTest::qWaitFor([&] { return g_ComboboxDeviceIdList == listed; }))
        return nullptr;
    return face;
}
} // namespace

// The play/pause button: its chosen device, its trigger and its page's device list.
class TestSpotifyPlayPause : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void triggerTable_data();
    void triggerTable();
    void twoTriggersAndAnEarlyDestruction();
    void usability();
    void playingWithoutDeviceCountsOnlyWithoutChoice();
    void envelopeAfterADevicePick();
    void pageFillsWithoutChoosing();
    void pageSelectionTable();
    void panelBeforeAnyChoice_data();
    void panelBeforeAnyChoice();
    void pageTimers();
    void pageOffTabPicture();
};

// Unlike the play-info tests there is no per-test clear. triggerTable clears the recorded reports
// itself.
void TestSpotifyPlayPause::initTestCase()
{
    DelegateGoogleAnalytics::getInstance()->setRecordingEnabled(true);
    ButtonPlugin::setCreateReportDelayForTests(40);
}

// A null pushedId means no playing push has arrived. Playing on the chosen device pauses, and
// paused on it plays. Playing elsewhere, or nothing known, first transfers playback to the chosen
// device and then plays.
void TestSpotifyPlayPause::triggerTable_data()
{
    QTest::addColumn<QString>("pushedId"); // null: no playing push yet
    QTest::addColumn<bool>("isPlaying");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("label");
    QTest::newRow("playing on the chosen")
        << "chosen" << true << QStringList { "SpotifyPause" } << "PluginSpotifyPause";
    QTest::newRow("paused on the chosen") << "chosen" << false << QStringList { "SpotifyPlay" } << "PluginSpotifyPlay";
    QTest::newRow("another device") << "other" << true << QStringList { "SpotifyTransferDevice", "SpotifyPlay" }
                                    << "PluginSpotifyPlay";
    QTest::newRow("none pushed yet") << QString() << false << QStringList { "SpotifyTransferDevice", "SpotifyPlay" }
                                     << "PluginSpotifyPlay";
}

void TestSpotifyPlayPause::triggerTable()
{
    QFETCH(QString, pushedId);
    QFETCH(bool, isPlaying);
    QFETCH(QStringList, sent);
    QFETCH(QString, label);
    SpotifyHarness h;
    DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();
    auto face = chosenFace(h, { "chosen", "other" });
    QVERIFY(face);
    // With the delegate attached, exeAction records an ExecuteWidget report whose label names the
    // action sent.
    face->SetDelegateGAPtr(DelegateGoogleAnalytics::getInstance());
    if (!pushedId.isNull()) {
        h.playing(playingOn(pushedId, isPlaying));
        // playingOnChosen is true only when the push says playing and its device id is the chosen
        // one.
        QTRY_COMPARE(face->playingOnChosen(), isPlaying && pushedId == "chosen");
    }
    QTRY_VERIFY(!masked(face.get()));
    h.tasks.clear();
    face->exeAction();
    QTRY_COMPARE(h.taskNames(), sent);
    // A transfer carries the chosen id as params.device_id.
    if (sent.first() == "SpotifyTransferDevice")
        QCOMPARE(h.tasks.first().value("params").toObject().value("device_id").toString(), QString("chosen"));
    QCOMPARE(reports("ExecuteWidget").last().label, label);
}

void TestSpotifyPlayPause::twoTriggersAndAnEarlyDestruction()
{
    SpotifyHarness h;
    auto face = chosenFace(h, { "chosen" });
    QVERIFY(face);
    // The first trigger sends a transfer and holds its play back. The second trigger works from
    // the state the first asked for rather than from a push.
    h.tasks.clear();
    // The second trigger steps from what the first asked for (playback moved to the chosen
    // device, playing): it pauses, and the first one's play, still waiting, is dropped.
    face->exeAction();
    face->exeAction();
    QTRY_COMPARE(h.taskNames(), QStringList({ "SpotifyTransferDevice", "SpotifyPause" }));
    // 700 ms is longer than the delay the held play would wait, so its absence shows it was
    // dropped, not just late.
    QTest::qWait(700);
    QCOMPARE(h.taskNames(), QStringList({ "SpotifyTransferDevice", "SpotifyPause" }));
    // The third plays where the first moved playback to.
    h.tasks.clear();
    face->exeAction();
    QTRY_COMPARE(h.taskNames(), QStringList { "SpotifyPlay" });
    // Pushes say what the player holds: playing on the chosen device, then on another.
    h.playing(playingOn("chosen", true));
    QTRY_VERIFY(face->playingOnChosen());
    h.playing(playingOn("other", true));
    QTRY_VERIFY(!face->playingOnChosen());
    h.tasks.clear();
    face->exeAction();
    QTRY_COMPARE(h.taskNames(), QStringList { "SpotifyTransferDevice" });
    // Destroying the face while its play is held cancels that play, and only the transfer is
    // recorded.
    face.reset(); // within 500 ms: no play
    QTest::qWait(700);
    QCOMPARE(h.taskNames(), QStringList { "SpotifyTransferDevice" });
}

// Checks when the face masks itself and when it reports zero devices through cantFindPlayerDevice.
void TestSpotifyPlayPause::usability()
{
    SpotifyHarness h;
    auto face = chosenFace(h, { "a", "chosen" });
    QVERIFY(face);
    QSignalSpy zero(face.get(), &SpotifyKeyFace::cantFindPlayerDevice);
    // Listed and no active player: usable.
    QTRY_VERIFY(!masked(face.get()));
    face->reconnectSpotify_OauthPass();
    // An active player while the chosen id is not listed: the mask, without "true".
    zero.clear();
    h.playing(playingOn("a", true));
    h.push("SpotifyQueryDevices", deviceList({ "a" }));
    QTRY_VERIFY(masked(face.get()));
    QVERIFY(!zero.contains(QVariantList { true }));
    // An empty list: count 0, the mask and "true".
    h.push("SpotifyQueryDevices", QJsonArray());
    // The device count reaching 0 is awaited before checking the signal, since both follow the
    // same push.
    QTRY_COMPARE(g_nDeviceCount, 0);
    QTRY_VERIFY(zero.contains(QVariantList { true }));
    // Several faces refill the list from one push to exactly its ids.
    WidgetIconPluginSpotifyPlayPause second;
    QVERIFY(SpotifyHarness::ready(&second));
    // Both faces handle this push, yet the list holds x and y exactly once, so each fill replaces
    // the shared list rather than appending to it.
    h.push("SpotifyQueryDevices", deviceList({ "x", "y" }));
    QTest::qWait(100);
    QCOMPARE(g_ComboboxDeviceIdList, QStringList({ "x", "y" }));
}

// A face with no DeviceId treats any playing push, even one without a device, as playing on its
// choice and shows its on pair. The face with a chosen id does not.
void TestSpotifyPlayPause::playingWithoutDeviceCountsOnlyWithoutChoice()
{
    SpotifyHarness h;
    auto chosen = chosenFace(h, { "chosen" });
    QVERIFY(chosen);
    WidgetIconPluginSpotifyPlayPause none;
    QVERIFY(SpotifyHarness::ready(&none));
    h.authorise();
    QVERIFY(QTest::qWaitFor([&] { return none.state() == 1; }));
    h.playing(QJsonObject { { "is_playing", true } });
    QTRY_VERIFY(none.playingOnChosen());
    QVERIFY(none.showsOnPair());
    QVERIFY(!chosen->playingOnChosen());
}

// Picking a device makes the face send a set.settings event wrapped in an event/target envelope.
// QJsonObject::keys returns keys in sorted order, so the expected lists are alphabetical.
void TestSpotifyPlayPause::envelopeAfterADevicePick()
{
    SpotifyHarness h;
    ButtonFixture f;
    QVERIFY(f.create(PluginSpotifyPlayPause::kCategory, "pp"));
    auto *face = qobject_cast<WidgetIconPluginSpotifyPlayPause *>(f.face("pp"));
    face->onDeviceChanged("Kitchen", "k1");
    const QJsonObject envelope = f.sent.last();
    QCOMPARE(envelope.keys(), QStringList({ "event", "target" }));
    const QJsonObject inner = envelope.value("event").toObject();
    QCOMPARE(inner.keys(), QStringList({ "payload", "type" }));
    QCOMPARE(inner.value("type").toString(), QString("qrv.kd.plugin.event.set.settings"));
    const QJsonObject payload = inner.value("payload").toObject();
    QCOMPARE(payload.keys(),
        QStringList({ "DeviceId", "DeviceName", "ImageOffFilename", "ImageOnFilename", "LedSwitch", "TitleTextOff",
            "TitleTextOn" }));
    QCOMPARE(payload.value("DeviceId").toString(), QString("k1"));
    // The payload carries every setting, with defaults filled in, such as the "Pause" off title,
    // not only the device fields.
    QCOMPARE(payload.value("TitleTextOff").toString(), QString("Pause"));
}

// A device-list response fills the combo box with names and selects index 0, but it never emits
// deviceChanged. Only user picks do.
void TestSpotifyPlayPause::pageFillsWithoutChoosing()
{
    SpotifyHarness h;
    WidgetPropertyPluginSpotifyPlayPause page("p");
    QSignalSpy changed(&page, &WidgetPropertyPluginSpotifyPlayPause::deviceChanged);
    page.OnDelegateSpotifyResponse(
        QJsonObject { { "task", "SpotifyQueryDevices" }, { "params", deviceList({ "d1", "d2" }) } });
    QCOMPARE(page.deviceNames(), QStringList({ "Name d1", "Name d2" }));
    QCOMPARE(page.currentDeviceIndex(), 0);
    QVERIFY(changed.isEmpty());
    QCOMPARE(page.warningText(), QString());
    // A refill never emits, even under the current selection.
    page.OnDelegateSpotifyResponse(
        QJsonObject { { "task", "SpotifyQueryDevices" }, { "params", deviceList({ "d3" }) } });
    QVERIFY(changed.isEmpty());
    // Not premium: the list empties and the premium warning shows.
    SpotifyHarness::storeAccount("free");
    page.OnDelegateSpotifyResponse(
        QJsonObject { { "task", "SpotifyQueryDevices" }, { "params", deviceList({ "d4" }) } });
    QVERIFY(page.deviceNames().isEmpty());
    QCOMPARE(page.warningText(), QString("LAB_SP_PREMIUM"));
    QVERIFY(page.isGotoLoginVisible());
    QVERIFY(changed.isEmpty());
}

void TestSpotifyPlayPause::pageSelectionTable()
{
    SpotifyHarness h;
    WidgetPropertyPluginSpotifyPlayPause page("p");
    QSignalSpy changed(&page, &WidgetPropertyPluginSpotifyPlayPause::deviceChanged);
    // The saved name matches d2's name but the id does not. A match is therefore made by id,
    // leaving the selection at -1 with the invalid-selection warning.
    QJsonObject s { { "DeviceName", "Name d2" }, { "DeviceId", "other-id" } };
    page.showWidgetUi(s, true);
    page.SpotifyStateChanged(1);
    page.setWarningZeroDevice(true); // the face's check: premium, nothing listed
    QCOMPARE(page.warningText(), QString("LAB_SP_SELECT_DEVICE"));
    page.OnDelegateSpotifyResponse(
        QJsonObject { { "task", "SpotifyQueryDevices" }, { "params", deviceList({ "d1", "d2" }) } });
    QCOMPARE(page.warningText(), QString("LAB_INVALID_SELECTION")); // the name matches, the id does not
    QCOMPARE(page.currentDeviceIndex(), -1);
    auto *combo = page.findChild<QComboBox *>("combolstSpotifyPlayDeviceList");
    combo->setCurrentIndex(1); // the user's pick
    QCOMPARE(changed.size(), 1);
    // deviceChanged carries the device id as its second argument.
    QCOMPARE(changed.last().at(1).toString(), QString("d2"));
    combo->setCurrentIndex(0);
    combo->setCurrentIndex(1); // the saved device again... after another pick: emits
    // Each pick that changes the index emits, even back to the saved device, giving three signals
    // for three changes.
    QCOMPARE(changed.size(), 3);
    // Setting the selection from the face selects index 1 and clears the warning without emitting.
    page.onUpdateDeviceComboboxSelected("Name d2", "d2");
    QCOMPARE(page.currentDeviceIndex(), 1);
    QCOMPARE(page.warningText(), QString());
    combo->setCurrentIndex(1); // the same index: nothing
    QCOMPARE(changed.size(), 3);
    // Reload before any greeting sends nothing.
    WidgetPropertyPluginSpotifyPlayPause fresh("q");
    h.tasks.clear();
    QTest::mouseClick(fresh.findChild<QPushButton *>("pushButtonRefresh"), Qt::LeftButton);
    QTest::qWait(50);
    QVERIFY(!h.taskNames().contains("SpotifyQueryDevices"));
}

// An empty stored object means a new button. A new button shows the select-device warning and no
// selection whether or not devices are listed. A stored device that is listed is selected with no
// warning, and one that is gone gives the invalid-selection warning.
void TestSpotifyPlayPause::panelBeforeAnyChoice_data()
{
    QTest::addColumn<QJsonObject>("stored"); // empty: a new button
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<int>("index");
    QTest::newRow("new button, devices listed")
        << QJsonObject() << QStringList { "d1", "d2" } << "LAB_SP_SELECT_DEVICE" << -1;
    QTest::newRow("new button, no device") << QJsonObject() << QStringList() << "LAB_SP_SELECT_DEVICE" << -1;
    QTest::newRow("stored device listed")
        << QJsonObject { { "DeviceName", "Name d2" }, { "DeviceId", "d2" } } << QStringList { "d1", "d2" } << "" << 1;
    QTest::newRow("stored device gone") << QJsonObject { { "DeviceName", "Name d9" }, { "DeviceId", "d9" } }
                                        << QStringList { "d1", "d2" } << "LAB_INVALID_SELECTION" << -1;
}

void TestSpotifyPlayPause::panelBeforeAnyChoice()
{
    QFETCH(QJsonObject, stored);
    QFETCH(QStringList, listed);
    QFETCH(QString, warning);
    QFETCH(int, index);
    SpotifyHarness h; // signed in, premium
    WidgetPropertyPluginSpotifyPlayPause page("pp");
    // What the button gives its page: a new one names no device.
    QJsonObject shown { { "DeviceName", "" }, { "DeviceId", "" } };
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
        shown.insert(it.key(), it.value());
    page.showWidgetUi(shown, !stored.isEmpty());
    page.SpotifyStateChanged(1);
    page.setWarningZeroDevice(true); // the face: no player device yet
    page.OnDelegateSpotifyResponse(QJsonObject { { "task", "SpotifyQueryDevices" }, { "params", deviceList(listed) } });
    QStringList names;
    for (const QString &id : listed)
        names << "Name " + id;
    QCOMPARE(page.deviceNames(), names);
    QCOMPARE(page.warningText(), warning);
    QCOMPARE(page.currentDeviceIndex(), index);
    // The face finds the device usable, or not: the page says the same.
    page.setWarningZeroDevice(true);
    QCOMPARE(page.warningText(), warning);
}

// The clock is injected so the stall limit can be stepped in milliseconds.
void TestSpotifyPlayPause::pageTimers()
{
    SpotifyHarness h;
    qint64 now = 0;
    WidgetPropertyPluginSpotifyPlayPause page("p");
    page.setClock([&now] { return now; });
    // The page asks for the authorisation state when it is created. Waiting for that lets later
    // counts start after it.
    QVERIFY(QTest::qWaitFor([&] { return h.taskNames().contains("SpotifyQueryAuthorizationState"); }));
    // Signed out: the reconnect timer asks only once a user id is stored.
    SpotifyHarness::signOut();
    page.SpotifyStateChanged(2);
    QVERIFY(page.reconnectTimer()->isActive());
    QCOMPARE(page.reconnectTimer()->interval(), 2000);
    h.tasks.clear();
    // Without a stored user id, a reconnect sends nothing and the 2000 ms timer keeps running.
    page.reconnectSpotify();
    QTest::qWait(50);
    QVERIFY(h.tasks.isEmpty());
    SpotifyHarness::storeAccount("premium");
    page.reconnectSpotify();
    QVERIFY(!page.reconnectTimer()->isActive());
    QTRY_COMPARE(h.taskNames(), QStringList { "SpotifyQueryAuthorizationState" });
    // In state 1 the stall timer asks once after 11 s without a playing push.
    page.SpotifyStateChanged(1);
    QVERIFY(page.stallTimer()->isActive());
    h.tasks.clear();
    // Nothing is asked at 10999 ms. At 11000 ms one query is sent and the stall timer stops, so
    // the third pass adds no second query.
    now += 10999;
    page.reconnectSpotify_OauthPass();
    now += 1;
    page.reconnectSpotify_OauthPass();
    page.reconnectSpotify_OauthPass();
    QVERIFY(!page.stallTimer()->isActive());
    QTRY_COMPARE(h.taskNames().count("SpotifyQueryAuthorizationState"), 1);
}

void TestSpotifyPlayPause::pageOffTabPicture()
{
    SpotifyHarness h;
    QDir().mkpath(IconFolder::path());
    WidgetPropertyPluginSpotifyPlayPause page("p");
    QSignalSpy on(&page, &SpotifyPropertyPage::imageDidChange);
    QSignalSpy off(&page, &SpotifyPropertyPage::imageOffDidChange);
    // Clicking the off-tab area makes the image edit act on the off image, so only
    // imageOffDidChange fires.
    QTest::mouseClick(page.findChild<QPushButton *>("offTabClickArea"), Qt::LeftButton);
    QImage picture(150, 108, QImage::Format_ARGB32);
    picture.fill(Qt::yellow);
    const QString chosen = h.dir.filePath("pause.png");
    picture.save(chosen);
    // While in scope, these answer the file request with the saved picture and press OK in any
    // dialog that opens, so the edit runs without user input.
    ModalRunner::ScopedFileAnswerer files([&](const ModalRunner::FileRequest &) { return QStringList { chosen }; });
    ModalRunner::ScopedDialogAnswerer builder(
        [](QDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>("btnOk"), Qt::LeftButton); });
    QTest::mouseClick(page.findChild<QPushButton *>("btnPluginImageEdit"), Qt::LeftButton);
    QVERIFY(on.isEmpty());
    QCOMPARE(off.size(), 1);
}

// QTEST_MAIN runs the private slots in declaration order. The moc include is needed for the
// Q_OBJECT class declared in this file.
QTEST_MAIN(TestSpotifyPlayPause)
#include "tst_spotifyplaypause.moc"
