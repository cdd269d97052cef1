/*
 * Qt Test suite that drives the OBS Studio button views, a settings page paired with a deck face,
 * through controller replies and hub events, then checks the queries sent, the events emitted, the
 * message shown and the usage records. Each test first builds a FakeFamily, then one or more
 * ViewPair objects whose controller records every outgoing request and can inject a reply into the
 * page, the face or both. initTestCase turns on usage recording and installs the English catalogue
 * so that message texts compare as plain English. init clears the recorded tracking before every
 * test function and data row, so usage() counts only the current one. Some tests also start a real
 * RemoteCommandController to see which Settings pages a view asks the hub to open.
 */
#include "ObsViewSupport.h"

#include "cloud/DelegateGoogleAnalytics.h"
#include "hub/RemoteCommandController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QWebSocket>

using namespace ObsViewTest;

// Outside any namespace: the catalogues are a resource of the static library.
static void initLanguages()
{
    // Registers the languages resource so that the ":/languages/..." path loaded in initTestCase
    // resolves.
    Q_INIT_RESOURCE(languages);
}

// Declares QJsonObject to the meta-type system, as several data tables below use it as a column
// type read back with QFETCH.
Q_DECLARE_METATYPE(QJsonObject)

namespace {
// Looks a selector up by object name inside the page's property inspector widget; findChild gives
// null when no such child exists, and callers dereference the result unchecked.
QComboBox *combo(PluginObsStudio &page, const char *name)
{
    return page.propertyInspectorWidget()->findChild<QComboBox *>(name);
}
// Turns each recorded eventSent emission into its ChangedType as text, in emission order, so
// QCOMPARE prints readable lists; an emission without ChangedType shows as "0", since toInt
// defaults to 0.
QStringList changes(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out << QString::number(args.first().toJsonObject().value("ChangedType").toInt());
    return out;
}
// Builds the list shape the replies carry, one object per name, e.g. names({"Main", "X"},
// "sc-name") gives [{"sc-name":"Main"}, {"sc-name":"X"}]; the default key is "name".
QJsonArray names(const QStringList &list, const QString &key = "name")
{
    QJsonArray out;
    for (const QString &n : list)
        out.append(QJsonObject { { key, n } });
    return out;
}
// Tracking data recorded by the analytics singleton since the last clear, which init performs
// before each test.
QList<DelegateGoogleAnalytics::TrackingData> usage()
{
    return DelegateGoogleAnalytics::getInstance()->recordedTrackingData();
}
} // namespace

// Stands in for the browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public slots:
    // Must be a slot, as QDesktopServices::setUrlHandler invokes it by name; each URL handed over
    // is appended in order.
    void open(const QUrl &url) { urls.append(url); }

public:
    QList<QUrl> urls;
};

// The Settings pages the hub is asked to open, in order.
static void recordSettingPages(RemoteCommandController &hub, QList<int> &pages)
{
    // The hub itself is the context object, so the connection ends with the hub; the lambda keeps
    // a reference to pages, so the list must outlive the hub. Only LaunchSettingPage dispatches
    // are kept, and their params.page number is appended.
    QObject::connect(
        &hub, &RemoteCommandController::eventDidDispatch, &hub, [&pages](QWebSocket *, const QJsonObject &r) {
            if (r.value("task").toString() == "LaunchSettingPage")
                pages << r.value("params").toObject().value("page").toInt();
        });
}

// QTest runs initTestCase before any other slot, whatever the declaration order, and init before
// each test function and each data row.
class TestObsButtonPages : public QObject {
    Q_OBJECT
private slots:
    void storedNamesBeforeTheList_data();
    void storedNamesBeforeTheList();
    void initTestCase()
    {
        // Without recording enabled, usage() would stay empty and the statistics checks could not
        // see anything.
        DelegateGoogleAnalytics::getInstance()->setRecordingEnabled(true);
        // The English texts, as the application installs them.
        initLanguages();
        // A failure here fails the whole run, since every compared message text depends on this
        // catalogue.
        QVERIFY(m_english.load(":/languages/language_en_US.qm"));
        // The translator is a member because it must stay alive while it is installed.
        QCoreApplication::installTranslator(&m_english);
    }
    void init() { DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData(); }
    void firstQuery_data();
    void firstQuery();
    void secondPlacementRaisesAndAsksAgain();
    void sendGate_data();
    void sendGate();
    void listHandlers();
    void messageRow_data();
    void messageRow();
    void goToButtons();
    void passwordStates_data();
    void passwordStates();
    void runningCheckIsShared();
    void runningCheckScansProc();
    void heldBackFirstQueryGoesOutOnReconnection();
    void run_data();
    void run();
    void updateAndRename();
    void dispatch_data();
    void dispatch();
    void fillRules();
    void nothingChosenIsNoWrongChoice_data();
    void nothingChosenIsNoWrongChoice();
    void chains();
    void combined();
    void silentAndListChanged();
    void statesAndStatistics();
    void renames();
    void reconnectionKeepsTheLiveState();

private:
    // Installed for the whole run by initTestCase.
    QTranslator m_english;
};

// Each row gives a view kind, the names stored on its button, the requests the page sends on
// creation (as type:id strings) and whether the page starts in its first-fill state. Complete rows
// use kindNames(kind). The scene page sends its combined query even with an empty collection,
// while the source and audio pages with a missing name start from the collection list instead.
void TestObsButtonPages::firstQuery_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QJsonObject>("names");
    QTest::addColumn<QStringList>("queries");
    QTest::addColumn<bool>("firstFill");
    QTest::newRow("scene complete") << 1 << kindNames(1) << QStringList { "GetScene2Lists:91" } << false;
    QTest::newRow("scene incomplete") << 1 << QJsonObject { { "CollectionName", "" }, { "SceneName", "S" } }
                                      << QStringList { "GetScene2Lists:91" } << true;
    QTest::newRow("source complete") << 4 << kindNames(4) << QStringList { "GetSource3Lists:92" } << false;
    QTest::newRow("source incomplete") << 4 << QJsonObject { { "CollectionName", "C" }, { "SceneName", "S" } }
                                       << QStringList { "GetSceneCollectionList:30" } << true;
    QTest::newRow("audio complete") << 5 << kindNames(5) << QStringList { "GetAudio2Lists:93" } << false;
    QTest::newRow("audio incomplete") << 5 << QJsonObject { { "CollectionName", "C" } }
                                      << QStringList { "GetSceneCollectionList:30" } << true;
    // Pages of these kinds ask nothing; their faces ask for the state on each usable look.
    QTest::newRow("record") << 2 << QJsonObject()
                            << (QStringList { "GetRecordButtonState:71", "GetRecordButtonState:71" }) << false;
    QTest::newRow("stream") << 3 << QJsonObject()
                            << (QStringList { "GetStreamButtonState:71", "GetStreamButtonState:71" }) << false;
}

// Checks what a freshly built pair asks the controller and whether the page considers itself in
// its first fill.
void TestObsButtonPages::firstQuery()
{
    QFETCH(int, kind);
    QFETCH(QJsonObject, names);
    QFETCH(QStringList, queries);
    QFETCH(bool, firstFill);
    FakeFamily family;
    // An empty names column is replaced by an object with a single unrelated key, so ViewPair
    // receives stored names that hold none of the kind's own keys.
    ViewPair pair(kind, "b", names.isEmpty() ? QJsonObject { { "x", "" } } : names);
    QCOMPARE(pair.controller()->queries(), queries);
    QCOMPARE(pair.page->firstFill(kind), firstFill);
    // For the scene page the first request carries the stored collection name unchanged; in the
    // "scene incomplete" row that is the empty string.
    if (kind == 1) {
        const QJsonObject q = pair.controller()->withMember("request-type").first();
        QCOMPARE(q.value("CollectionName").toString(), names.value("CollectionName").toString());
    }
}

// A second linkSetup on a page that is already placed must not lay its widgets out again:
// EditTitle keeps the geometry set by hand. The scene page queries again, two queries in all,
// while the record page adds neither caption rows nor queries.
void TestObsButtonPages::secondPlacementRaisesAndAsksAgain()
{
    FakeFamily family;
    ViewPair scene(1), record(2);
    QWidget *edit = scene.page->propertyInspectorWidget()->findChild<QWidget *>("EditTitle");
    const QRect before = edit->geometry();
    // Moved by hand: had linkSetup placed the widgets again, the comparison after it would see the
    // original geometry.
    edit->setGeometry(1, 1, 5, 5); // a placement would move it back
    scene.page->linkSetup(nullptr, 6);
    QCOMPARE(edit->geometry(), QRect(1, 1, 5, 5));
    QCOMPARE(scene.controller()->queries().size(), 2);
    Q_UNUSED(before)
    const int rows = record.page->propertyInspectorWidget()->findChildren<QLabel *>("labelSwitchCaption").size();
    const int queries = record.controller()->queries().size();
    record.page->linkSetup(nullptr, 7);
    QCOMPARE(record.page->propertyInspectorWidget()->findChildren<QLabel *>("labelSwitchCaption").size(), rows);
    QCOMPARE(record.controller()->queries().size(), queries);
}

// result is what sendObsRequest returns, and sent is whether a request reaches the controller. The
// connection state only decides whether a request goes out, still returning true, while an empty
// type or an id of "0" or "abc" returns false and sends nothing.
void TestObsButtonPages::sendGate_data()
{
    QTest::addColumn<QString>("state"); // connected, broken, unauthenticated, none
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("sent");
    QTest::newRow("connected") << "connected"
                               << "GetSceneList"
                               << "42" << true << true;
    QTest::newRow("broken") << "broken"
                            << "GetSceneList"
                            << "42" << true << false;
    QTest::newRow("unauthenticated") << "unauthenticated"
                                     << "GetSceneList"
                                     << "42" << true << false;
    QTest::newRow("no controller") << "none"
                                   << "GetSceneList"
                                   << "42" << true << false;
    QTest::newRow("empty type") << "connected"
                                << ""
                                << "42" << false << false;
    QTest::newRow("id 0") << "connected"
                          << "GetSceneList"
                          << "0" << false << false;
    QTest::newRow("id abc") << "connected"
                            << "GetSceneList"
                            << "abc" << false << false;
}

// Checks the gate in sendObsRequest between the page and its controller.
void TestObsButtonPages::sendGate()
{
    QFETCH(QString, state);
    QFETCH(QString, type);
    QFETCH(QString, id);
    QFETCH(bool, result);
    QFETCH(bool, sent);
    FakeFamily family;
    ViewPair pair(1);
    FakeStreamController *c = pair.controller();
    // In these replies ConnectionState true marks a broken link and AuthenticationFailState true a
    // refused sign-in; each row sets just one of the two.
    if (state == "broken" || state == "unauthenticated")
        c->replySetup({ { "reply", "ObsConnectionState" }, { "ConnectionState", state == "broken" },
            { "AuthenticationFailState", state == "unauthenticated" } });
    if (state == "none")
        pair.page->setController(nullptr);
    const int before = c->requests.size();
    QCOMPARE(pair.page->sendObsRequest(nullptr, type, id), result);
    QCOMPARE(c->requests.size() - before, sent ? 1 : 0);
    if (sent)
        QCOMPARE(c->requests.last(),
            QJsonObject({ { "request-type", "GetSceneList" }, { "message-id", "42" }, { "CollectionName", "Main" } }));
}

// Checks what each selector's handler stores, reports and queries, and what changes while the link
// is broken.
void TestObsButtonPages::listHandlers()
{
    FakeFamily family;
    ViewPair pair(1);
    FakeStreamController *c = pair.controller();
    // Fills the collection and scene selectors with two entries each, so that index 1 is Outro and
    // Other.
    pair.controller()->replySetup(
        { { "reply", "GetScene2Lists" }, { "CollectionName", "Main" }, { "SceneName", "Intro" },
            { "CollectionList", names({ "Main", "Other" }) }, { "SceneList", names({ "Intro", "Outro" }) } });
    QSignalSpy spy(pair.page.get(), &StreamButtonView::eventSent);
    // Cleared so that the counts below cover only the selector changes.
    c->requests.clear();
    // A new scene: currentIndexChanged and activated both run the handler.
    QComboBox *scenes = combo(*pair.page, "ComboScene");
    scenes->setCurrentIndex(1);
    emit scenes->activated(1);
    // Changing the index runs the handler once and the activated signal a second time, so there
    // are two events with code 3 and two UpdateWidgetButton requests, the last carrying the new
    // scene.
    QCOMPARE(changes(spy), QStringList({ "3", "3" }));
    QCOMPARE(c->withMember("UpdateWidgetButton").size(), 2);
    QCOMPARE(c->withMember("UpdateWidgetButton").last().value("payload").toObject(),
        QJsonObject({ { "CollectionName", "Main" }, { "SceneName", "Outro" } }));
    QCOMPARE(pair.page->settings(6).scene, QString("Outro"));
    // The shown one again: once.
    spy.clear();
    // Index 1 is already current, so currentIndexChanged does not fire and only activated runs the
    // handler.
    emit scenes->activated(1);
    QCOMPARE(changes(spy), QStringList({ "3" }));
    // A collection: stored, reported, then the combined query.
    spy.clear();
    c->requests.clear();
    combo(*pair.page, "ComboCollection")->setCurrentIndex(1);
    // A new collection is stored and reported once with code 2, then the combined scene query goes
    // out for Other.
    QCOMPARE(changes(spy), QStringList({ "2" }));
    QCOMPARE(c->queries(), QStringList({ "GetScene2Lists:91" }));
    QCOMPARE(c->requests.last().value("CollectionName").toString(), QString("Other"));
    // While broken: stored and reported, not queried.
    c->replySetup({ { "reply", "ObsConnectionState" }, { "ConnectionState", true } });
    spy.clear();
    c->requests.clear();
    combo(*pair.page, "ComboCollection")->setCurrentIndex(0);
    QCOMPARE(pair.page->settings(6).collection, QString("Main"));
    QCOMPARE(changes(spy), QStringList({ "2" }));
    QCOMPARE(c->queries(), QStringList());

    // The Source page reports an empty source, an empty collection not (each selector shows
    // its stored name first).
    ViewPair source(4);
    QSignalSpy sourceSpy(source.page.get(), &StreamButtonView::eventSent);
    QComboBox *sources = combo(*source.page, "ComboSource");
    sources->addItem("");
    sources->setCurrentIndex(sources->count() - 1);
    QCOMPARE(changes(sourceSpy), QStringList({ "18" }));
    sourceSpy.clear();
    QComboBox *collections = combo(*source.page, "ComboCollection");
    collections->addItem("");
    collections->setCurrentIndex(collections->count() - 1);
    QCOMPARE(changes(sourceSpy), QStringList());
}

// For each message number: the expected text, label width and whether the go-to button shows. The
// label is 318 wide beside the button (numbers 3 and 7) and 344 without it.
void TestObsButtonPages::messageRow_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("button");
    QTest::newRow("1") << 1 << "Launch OBS Studio" << 344 << false;
    QTest::newRow("2") << 2 << "" << 344 << false;
    QTest::newRow("3") << 3 << "Please set up OBS Websockets Authentication." << 318 << true;
    QTest::newRow("5") << 5 << "Invalid selection, please try again." << 344 << false;
    QTest::newRow("7") << 7 << "OBS Authentication failed. Please delete and reset again." << 318 << true;
}

// Shows each message, then message 6 over it, and checks how 6 changes the label, the button and
// the stored number.
void TestObsButtonPages::messageRow()
{
    QFETCH(int, number);
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(bool, button);
    FakeFamily family;
    ViewPair pair(1);
    QWidget *page = pair.page->propertyInspectorWidget();
    QLabel *message = page->findChildren<QLabel *>("labelMessage").first();
    QPushButton *go = page->findChild<QPushButton *>("buttonMessage");
    pair.page->updatePropertyMessageData(number, false);
    QCOMPARE(message->text(), text);
    QCOMPARE(message->width(), width);
    QCOMPARE(go->isVisibleTo(page), button);
    QCOMPARE(pair.page->messageNumber(), number);
    // 6 keeps the text and number, hides the button, gives the width back; over 5 it clears.
    pair.page->updatePropertyMessageData(6, false);
    QCOMPARE(go->isVisibleTo(page), false);
    QCOMPARE(message->width(), 344);
    QCOMPARE(pair.page->messageNumber(), number == 5 ? 4 : number);
    QCOMPARE(message->text(), number == 5 ? QString() : text);
}

// Uses a real hub to see which Settings page each button press asks for; QTRY_VERIFY waits until
// the page's hub client has connected.
void TestObsButtonPages::goToButtons()
{
    FakeFamily family;
    RemoteCommandController hub;
    QVERIFY(hub.init());
    QList<int> pages;
    recordSettingPages(hub, pages);
    ViewPair pair(2);
    QTRY_VERIFY(pair.page->hubClient().isConnected());
    QPushButton *go = pair.page->propertyInspectorWidget()->findChild<QPushButton *>("buttonMessage");
    // The released signals are emitted directly, so every press runs its handler whether or not
    // the button is visible; five presses yield only three launches, so not every message leads to
    // a page.
    for (int number : { 3, 7, 5, 4 }) {
        pair.page->updatePropertyMessageData(number, false);
        emit go->released();
    }
    emit pair.page->propertyInspectorWidget()->findChild<QPushButton *>("pushBtnSwitchPoint")->released();
    // QTRY_COMPARE waits for the hub to dispatch the requests, which arrive asynchronously over
    // the socket.
    QTRY_COMPARE(pages, QList<int>({ 3, 4, 5 }));
    // An entry is stored, without a password: a second one cannot be added, so the arrow
    // leads to the list that holds the entry.
    pair.page->rccResponse({ { "task", "remote.command.update.obs.websockets.info" },
        { "params", QJsonObject { { "port", 4455 }, { "password", "" } } } });
    pair.page->updatePropertyMessageData(3, false);
    emit go->released();
    // The same message 3 that led to page 3 above now leads to page 4, because an entry is stored.
    QTRY_COMPARE(pages, QList<int>({ 3, 4, 5, 4 }));
    // The tutorial link opens through the desktop.
    UrlCatcher catcher;
    // Routes https URLs to catcher.open instead of a browser, so opening the link can be observed
    // without side effects.
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    pair.page->updatePropertyMessageData(2, true);
    QLabel *link = pair.page->propertyInspectorWidget()->findChildren<QLabel *>("labelMessage").last();
    QVERIFY(link->openExternalLinks());
    // Pulls the first href target out of the label's rich text.
    const QRegularExpressionMatch href = QRegularExpression("href=\"([^\"]+)\"").match(link->text());
    QVERIFY(href.hasMatch());
    QDesktopServices::openUrl(QUrl(href.captured(1)));
    QCOMPARE(catcher.urls.size(), 1);
    QCOMPARE(catcher.urls.first().scheme(), QString("https"));
    QDesktopServices::unsetUrlHandler("https");
}

// Rows pair what the hub reports about the stored settings with what the connection receives and
// what the page shows. A port of -1 leads the arrow to page 3 and a stored port to page 4, while
// the waiting rows show no arrow at all.
void TestObsButtonPages::passwordStates_data()
{
    // told: what the hub tells the keys of the stored OBS WebSockets settings (port -1 and
    // "0": no entry at all, as the settings store gives it). asked: OBS Studio asks for a
    // password and the connector has none to give, or it refused the one given; otherwise
    // the sign-in has not begun (it waits for the keyring).
    QTest::addColumn<QJsonObject>("told");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("password"); // what the connection signs in with ("": none)
    // final: the last passwordFinal value handed to the controller. Both port -1 rows expect true,
    // even the one whose passwordFinal was false.
    QTest::addColumn<bool>("final");
    QTest::addColumn<int>("arrow"); // the settings page the arrow opens, 0: no arrow
    const QString setUp = "Please set up OBS Websockets Authentication.";
    const QString refused = "OBS Authentication failed. Please delete and reset again.";
    const QString waiting = "Waiting for the keyring to give the OBS password.";
    QTest::newRow("no entry in the settings: never set")
        << QJsonObject { { "port", -1 }, { "password", "0" }, { "passwordFinal", true } } << true << setUp << "" << true
        << 3;
    QTest::newRow("no entry, the keyring not answered yet: never set")
        << QJsonObject { { "port", -1 }, { "password", "" }, { "passwordFinal", false } } << true << setUp << "" << true
        << 3;
    QTest::newRow("an entry without a password: never set")
        << QJsonObject { { "port", 4455 }, { "password", "" }, { "passwordFinal", true } } << true << setUp << ""
        << true << 4;
    QTest::newRow("a password refused") << QJsonObject { { "port", 4455 }, { "password", "wrong" },
        { "passwordFinal", true } } << true
                                        << refused << "wrong" << true << 4;
    QTest::newRow("the keyring not answered yet, nothing in memory")
        << QJsonObject { { "port", 4455 }, { "password", "" }, { "passwordFinal", false } } << false << waiting << ""
        << false << 0;
    QTest::newRow("the keyring not answered yet, an older password in memory")
        << QJsonObject { { "port", 4455 }, { "password", "old" }, { "passwordFinal", false } } << false << waiting
        << "old" << false << 0;
}

// What the page says of the password is the true case, and its arrow leads where that case
// is mended: set one up, or replace the entry that holds the refused one.
void TestObsButtonPages::passwordStates()
{
    // Reads one row: the hub's report, whether OBS Studio asked for a password, the expected text,
    // password, finality and arrow.
    QFETCH(QJsonObject, told);
    QFETCH(bool, asked);
    QFETCH(QString, text);
    QFETCH(QString, password);
    QFETCH(bool, final);
    QFETCH(int, arrow);
    FakeFamily family;
    // Lists "obs" as running, so the page's running check finds OBS Studio and moves on to the
    // password state.
    family.probe->running = QStringList { "obs" };
    RemoteCommandController hub;
    QVERIFY(hub.init());
    QList<int> pages;
    recordSettingPages(hub, pages);
    ViewPair pair(1);
    QTRY_VERIFY(pair.page->hubClient().isConnected());
    const QJsonObject frame { { "task", "remote.command.update.obs.websockets.info" }, { "params", told } };
    // Face and page each keep their own copy of the hub's report, so both receive the same frame.
    pair.face->rccResponse(frame);
    pair.page->rccResponse(frame);
    // A row that asked reports a refused sign-in on a link that is not broken; a row that did not
    // ask reports a broken link.
    pair.controller()->replyBoth(
        { { "reply", "ObsConnectionState" }, { "ConnectionState", !asked }, { "AuthenticationFailState", asked } });

    // The last password and finality handed to the controller show what the connection would sign
    // in with.
    QCOMPARE(pair.controller()->passwords.last(), password);
    QCOMPARE(pair.controller()->finals.last(), final);
    QWidget *page = pair.page->propertyInspectorWidget();
    QCOMPARE(page->findChildren<QLabel *>("labelMessage").first()->text(), text);
    QPushButton *go = page->findChild<QPushButton *>("buttonMessage");
    QCOMPARE(go->isVisibleTo(page), arrow != 0);
    if (arrow) {
        emit go->released();
        QTRY_COMPARE(pages, QList<int> { arrow });
    }
}

// Checks that the running check is shared between views for 3000 ms and that the message follows
// the running, connection and password states.
void TestObsButtonPages::runningCheckIsShared()
{
    FakeFamily family;
    qint64 now = 1000;
    // The page reads time through s_clock, so this lambda lets the test move time by changing now.
    PluginObsStudio::s_clock = [&now] { return now; };
    ViewPair a(1), b(2);
    a.controller()->replyBoth({ { "reply", "ObsConnectionState" }, { "ConnectionState", true } });
    const int scans = family.probe->scans;
    QVERIFY(scans >= 1);
    b.controller()->replyBoth({ { "reply", "ObsConnectionState" }, { "ConnectionState", true } });
    // View b asks within the same millisecond as a, so it reuses the earlier answer and the probe
    // is not scanned again.
    QCOMPARE(family.probe->scans, scans); // within 3000 ms: the shared answer
    // 3001 ms later the shared answer has expired, so the next update scans once more, and with
    // nothing listed as running the page shows message 1.
    now += 3001;
    a.page->updateSetupUiDisplay(false);
    QCOMPARE(family.probe->scans, scans + 1);
    QCOMPARE(a.page->messageNumber(), 1);
    // Running, connection broken: the tutorial; authentication failed without password: 3.
    family.probe->running = QStringList { "obs" };
    now += 3001;
    a.page->updateSetupUiDisplay(false);
    QCOMPARE(a.page->messageNumber(), 2);
    // A refused sign-in with no password stored gives message 3.
    a.controller()->replySetup({ { "reply", "ObsConnectionState" }, { "AuthenticationFailState", true } });
    QCOMPARE(a.page->messageNumber(), 3);
    // Stored settings without a password: OBS Studio asks for one that is not set (nothing is
    // tried with an empty one), so the page still asks to set it up.
    a.page->rccResponse({ { "task", "remote.command.update.obs.websockets.info" },
        { "params", QJsonObject { { "port", 4455 }, { "password", "" } } } });
    now += 3001;
    a.page->updateSetupUiDisplay(false);
    QCOMPARE(a.page->messageNumber(), 3);
    // A stored password refused: the failure, and setting it again.
    a.page->rccResponse({ { "task", "remote.command.update.obs.websockets.info" },
        { "params", QJsonObject { { "port", 4455 }, { "password", "wrong" } } } });
    // No clock step is needed here: the report of a refused stored password changes the message to
    // 7 at once.
    QCOMPARE(a.page->messageNumber(), 7);
}

// Runs copies of the sleep program under made-up names to check that ProcProcessProbe matches
// whole process names.
void TestObsButtonPages::runningCheckScansProc()
{
    const QString sleepProgram = QStandardPaths::findExecutable("sleep");
    // Without a sleep program nothing can be started, so the test is skipped rather than failed.
    if (sleepProgram.isEmpty())
        QSKIP("no sleep program");
    // Names of this run's own (a streamer may run the suite with OBS Studio open), short enough
    // for a process name; the first holds the second, so a match must be the whole name.
    const QString pid = QString::number(QCoreApplication::applicationPid());
    // With pid 4242 the names are "jobs4242" and "obs4242", and the second appears inside the
    // first from its second letter on.
    const QString jobsName = QStringLiteral("jobs") + pid;
    const QString obsName = QStringLiteral("obs") + pid;
    QTemporaryDir dir;
    ProcProcessProbe probe;
    // Each copy takes its name from its file, so the running process carries that name.
    for (const QString &name : { jobsName, obsName }) {
        const QString copy = dir.filePath(name);
        QVERIFY(QFile::copy(sleepProgram, copy));
        // The copies must be executable by their owner for QProcess to start them.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner);
    }
    QProcess jobs;
    jobs.start(dir.filePath(jobsName), { "30" });
    QVERIFY(jobs.waitForStarted());
    // QTRY because the new process may take a moment to show up to the probe.
    QTRY_VERIFY(probe.isRunning(jobsName));
    // jobs<pid> running, whose name contains obs<pid>, must not count as obs<pid> running.
    QVERIFY(!probe.isRunning(obsName));
    QProcess obs;
    obs.start(dir.filePath(obsName), { "30" });
    QVERIFY(obs.waitForStarted());
    QTRY_VERIFY(probe.isRunning(obsName));
    // Both processes would otherwise sleep on for 30 seconds after the test.
    jobs.kill();
    obs.kill();
    jobs.waitForFinished();
    obs.waitForFinished();
}

// Checks that the first query held back during an outage goes out exactly once when the link
// returns.
void TestObsButtonPages::heldBackFirstQueryGoesOutOnReconnection()
{
    FakeFamily family;
    ViewPair pair(1);
    FakeStreamController *c = pair.controller();
    // The link breaks before any lists arrive.
    c->replyBoth({ { "reply", "ObsConnectionState" }, { "ConnectionState", true } });
    c->requests.clear();
    // A reconnection: the opening first, the connection state after.
    c->replyBoth({ { "reply", "OBSonOpen" } });
    // The opening alone sends nothing; the page waits for the connection state.
    QCOMPARE(c->queries(), QStringList());
    c->replyBoth({ { "reply", "ObsConnectionState" }, { "ConnectionState", false } });
    // The state saying the link works releases the held combined query.
    QCOMPARE(c->queries(), QStringList({ "GetScene2Lists:91" }));
    c->replyBoth({ { "reply", "ObsConnectionState" }, { "ConnectionState", false } });
    // A repeated state report does not send the query a second time.
    QCOMPARE(c->queries().size(), 1); // once
}

// The RunWidgetButton request each kind's face sends on a press. Scene and audio add a payload
// whose keys are the stored names prefixed with the button info name, while record and stream send
// none.
void TestObsButtonPages::run_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QJsonObject>("expected");
    QTest::newRow("scene") << 1
                           << QJsonObject { { "UUID", "b" }, { "WidgetUuid", "" }, { "RunWidgetButton", 1 },
                                  { "payload",
                                      QJsonObject { { "SceneButtonInfo_CollectionName", "Main" },
                                          { "SceneButtonInfo_SceneName", "Intro" } } } };
    QTest::newRow("record") << 2 << QJsonObject { { "UUID", "b" }, { "WidgetUuid", "" }, { "RunWidgetButton", 2 } };
    QTest::newRow("stream") << 3 << QJsonObject { { "UUID", "b" }, { "WidgetUuid", "" }, { "RunWidgetButton", 3 } };
    QTest::newRow("audio") << 5
                           << QJsonObject { { "UUID", "b" }, { "WidgetUuid", "" }, { "RunWidgetButton", 5 },
                                  { "payload",
                                      QJsonObject { { "AudioButtonInfo_CollectionName", "Main" },
                                          { "AudioButtonInfo_SourceName", "Mic" } } } };
}

// Presses the face's button and checks the run request, the usage record and that a failed sign-in
// blocks the press.
void TestObsButtonPages::run()
{
    QFETCH(int, kind);
    QFETCH(QJsonObject, expected);
    FakeFamily family;
    ViewPair pair(kind, "b");
    FakeStreamController *c = pair.controller();
    // The face records usage only through the delegate it is given here.
    pair.face->SetDelegateGAPtr(DelegateGoogleAnalytics::getInstance());
    QJsonObject info = buttonInfo(kind, "b", "", kindNames(kind));
    // An audio face ignores presses until a ButtonAudioState reply marks it enabled.
    if (kind == 5) {
        pair.face->buttonRun(info); // not enabled: nothing
        QCOMPARE(c->withMember("RunWidgetButton").size(), 0);
        c->replyFace({ { "reply", "ButtonAudioState" }, { "Enabled", true } });
    }
    pair.face->buttonRun(info);
    QCOMPARE(c->withMember("RunWidgetButton"), QList<QJsonObject>({ expected }));
    // Only the scene press records usage, one ExecuteWidget event.
    QCOMPARE(usage().size(), kind == 1 ? 1 : 0);
    if (kind == 1)
        QCOMPARE(usage().first().category, QString("ExecuteWidget"));
    // Broken or unauthenticated: nothing.
    c->replyFace({ { "reply", "ObsConnectionState" }, { "AuthenticationFailState", true } });
    pair.face->buttonRun(info);
    QCOMPARE(c->withMember("RunWidgetButton").size(), 1);
}

// Checks buttonUpdate for unchanged, changed and foreign info, the record LED switch, and
// buttonUpdate_Rename on the source page.
void TestObsButtonPages::updateAndRename()
{
    FakeFamily family;
    ViewPair pair(4, "b");
    FakeStreamController *c = pair.controller();
    c->requests.clear();
    QJsonObject info = buttonInfo(9, pair.page->uuid(), "b", kindNames(4));
    // Info equal to what the page holds sends nothing at all.
    pair.page->buttonUpdate(info); // the same: nothing
    QCOMPARE(c->requests.size(), 0);
    QJsonObject lightNames = kindNames(4);
    lightNames.insert("SourceName", "Light");
    info = buttonInfo(9, pair.page->uuid(), "b", lightNames);
    // A new source name is sent as an update carrying the full set of names, followed by the
    // combined source query for the stored scene.
    pair.page->buttonUpdate(info);
    QCOMPARE(c->withMember("UpdateWidgetButton").size(), 1);
    QCOMPARE(c->withMember("UpdateWidgetButton").first().value("payload").toObject(), lightNames);
    QCOMPARE(c->queries(), QStringList({ "GetSource3Lists:92" }));
    QCOMPARE(c->requests.last().value("SceneName").toString(), QString("Intro"));
    // A type that is not the view's: ignored.
    QJsonObject other = buttonInfo(6, "x", "b", kindNames(1), "Z");
    // Info of another type is ignored, so the page's title stays "On".
    pair.page->buttonUpdate(other);
    QCOMPARE(pair.page->settings(9).title, QString("On"));

    // LedUsing false: switch and box off, kind 10 reported, no usage event.
    ViewPair record(2);
    QSignalSpy spy(record.page.get(), &StreamButtonView::eventSent);
    QJsonObject led = buttonInfo(7, record.page->uuid(), record.id);
    led.insert("payload", QJsonObject { { "LedUsing", false } });
    record.page->buttonUpdate(led);
    QCOMPARE(QrvPluginObsStudio::obsFamilyState().switchRecord, false);
    QCOMPARE(record.page->propertyInspectorWidget()->findChild<QCheckBox *>("swicthLed")->isChecked(), false);
    QCOMPARE(changes(spy), QStringList({ "10" }));
    QCOMPARE(usage().size(), 0);

    // Rename: query "30", selection without handlers, a missing name leaves it, message 4.
    c->replySetup({ { "reply", "GetSource3Lists" }, { "CollectionName", "Main" }, { "SceneName", "Intro" },
        { "SourceName", "Light" }, { "CollectionList", names({ "Main", "B" }) },
        { "SceneList", names({ "Intro", "Two" }) }, { "SourceList", names({ "Light", "Cam" }) } });
    pair.page->updatePropertyMessageData(5, false);
    QSignalSpy renameSpy(pair.page.get(), &StreamButtonView::eventSent);
    c->requests.clear();
    // The rename names B and Two, which the lists hold, and Gone, which they do not.
    QJsonObject renamed = buttonInfo(
        9, pair.page->uuid(), "b", { { "CollectionName", "B" }, { "SceneName", "Two" }, { "SourceName", "Gone" } });
    pair.page->buttonUpdate_Rename(renamed);
    // The rename asks for the collection list again, selects the listed names without running the
    // handlers, leaves Light shown for the missing Gone, and stores Gone.
    QCOMPARE(c->queries(), QStringList({ "GetSceneCollectionList:30" }));
    QCOMPARE(combo(*pair.page, "ComboScene")->currentText(), QString("Two"));
    QCOMPARE(combo(*pair.page, "ComboSource")->currentText(), QString("Light"));
    QCOMPARE(pair.page->settings(9).source, QString("Gone"));
    QCOMPARE(renameSpy.size(), 0);
    // The message 5 set just before the rename is replaced by 4.
    QCOMPARE(pair.page->messageNumber(), 4);
}

// type is a view type: kindOf gives the kind for the ViewPair and isPageType picks page or face.
// Replies meant for another view type and malformed texts must do nothing; only the scene lists on
// a scene page act.
void TestObsButtonPages::dispatch_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("acts");
    // Serialises a reply object to the text that onMessage receives.
    const auto t = [](const QJsonObject &o) { return FakeStreamController::text(o); };
    QTest::newRow("scene list on a record page")
        << 7 << t({ { "reply", "GetSceneList" }, { "SceneList", names({ "A" }) } }) << false;
    QTest::newRow("record state on a stream face")
        << 3 << t({ { "reply", "ButtonRecordState" }, { "RecordButtonState", true } }) << false;
    QTest::newRow("scene rename on an audio face")
        << 5 << t({ { "reply", "EventSceneRename" }, { "newSceneName", "N" } }) << false;
    QTest::newRow("not an object") << 6 << "[1,2]" << false;
    QTest::newRow("empty") << 6 << "{}" << false;
    QTest::newRow("reply not text") << 6 << t({ { "reply", 5 } }) << false;
    QTest::newRow("scene lists on a scene page")
        << 6
        << t({ { "reply", "GetScene2Lists" }, { "CollectionName", "Main" }, { "SceneName", "Intro" },
               { "CollectionList", names({ "Main" }) }, { "SceneList", names({ "Intro" }) } })
        << true;
}

// Feeds raw text to one view's onMessage and checks whether it acted at all.
void TestObsButtonPages::dispatch()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(bool, acts);
    FakeFamily family;
    ViewPair pair(StreamButtonView::kindOf(type));
    PluginObsStudio &view = StreamButtonView::isPageType(type) ? *pair.page : *pair.face;
    QSignalSpy spy(&view, &StreamButtonView::eventSent);
    const int requests = pair.controller()->requests.size();
    const int analytics = usage().size();
    view.onMessage(text);
    // Acting means any emitted event, any new request or any new usage record; their sum above
    // zero must equal acts.
    QCOMPARE(spy.size() + pair.controller()->requests.size() - requests + usage().size() - analytics > 0, acts);
}

// Checks how list replies fill the selectors on a scene page, and what is stored or reported.
void TestObsButtonPages::fillRules()
{
    FakeFamily family;
    ViewPair pair(1);
    FakeStreamController *c = pair.controller();
    QSignalSpy spy(pair.page.get(), &StreamButtonView::eventSent);
    c->requests.clear();
    // A duplicate: the second occurrence, nothing reported.
    c->replySetup(
        { { "reply", "GetSceneCollectionList" }, { "CollectionList", names({ "Main", "X", "Main" }, "sc-name") } });
    QCOMPARE(combo(*pair.page, "ComboCollection")->currentIndex(), 2);
    QCOMPARE(spy.size(), 0);
    // A request follows only while the page is still in its first fill.
    QCOMPARE(c->requests.size(), pair.page->firstFill(1) ? 1 : 0);
    // An empty list with the created flag set: no message, and the stored choice stays.
    QVERIFY(pair.page->isCreated());
    // An empty list with the created flag set changes nothing and leaves message 4.
    c->replySetup({ { "reply", "GetSceneCollectionList" }, { "CollectionList", QJsonArray() } });
    QCOMPARE(pair.page->settings(6).collection, QString("Main"));
    QCOMPARE(pair.page->messageNumber(), 4);
    QCOMPARE(spy.size(), 0);
    // End of first fill on a list without the stored scene: message 4 and the flag cleared,
    // then 5; the page never stores a first entry it picked in its place.
    pair.page->settings(6).scene = "Gone";
    c->replySetup({ { "reply", "GetSceneList" }, { "SceneList", names({ "A" }) } });
    QVERIFY(!pair.page->isCreated());
    QCOMPARE(pair.page->messageNumber(), 4);
    QCOMPARE(pair.page->settings(6).scene, QString("Gone"));
    QCOMPARE(combo(*pair.page, "ComboScene")->currentIndex(), -1);
    QCOMPARE(spy.size(), 0);
    c->replySetup({ { "reply", "GetSceneList" }, { "SceneList", names({ "A" }) } });
    QCOMPARE(pair.page->messageNumber(), 5);
    QCOMPARE(pair.page->settings(6).scene, QString("Gone"));
    QCOMPARE(spy.size(), 0);
    // The page's choice is never replaced by the list's first entry, so no update reaches the
    // controller.
    QCOMPARE(c->withMember("UpdateWidgetButton").size(), 0);
    // Only a page without a scene takes the first entry, as a new button does.
    pair.page->settings(6).scene.clear();
    // With no stored scene, the first entry A is taken and reported with code 3.
    c->replySetup({ { "reply", "GetSceneList" }, { "SceneList", names({ "A" }) } });
    QCOMPARE(pair.page->settings(6).scene, QString("A"));
    QCOMPARE(changes(spy), QStringList({ "3" }));
    // A reply that carries an error instead of its list changes nothing.
    pair.page->settings(6).scene = "Kept";
    c->replySetup({ { "reply", "GetSceneList" }, { "error", "not ready" } });
    QCOMPARE(pair.page->settings(6).scene, QString("Kept"));
}

// Each row is a page kind, the answer to its opening query with an empty list for the kind's own
// name, and a later reply that lists one.
void TestObsButtonPages::nothingChosenIsNoWrongChoice_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QJsonObject>("first"); // the answer to the page's opening query
    QTest::addColumn<QJsonObject>("then"); // what OBS Studio tells later
    const QJsonArray none;
    QTest::newRow("scene page: a collection without scenes, then scenes")
        << 1
        << QJsonObject { { "reply", "GetScene2Lists" }, { "CollectionName", "Main" }, { "SceneName", "" },
               { "CollectionList", names({ "Main" }) }, { "SceneList", none } }
        << QJsonObject { { "reply", "GetSceneList" }, { "SceneList", names({ "Intro", "Outro" }) } };
    QTest::newRow("source page: a scene without items, then items")
        << 4
        << QJsonObject { { "reply", "GetSource3Lists" }, { "CollectionName", "Main" }, { "SceneName", "Intro" },
               { "SourceName", "" }, { "CollectionList", names({ "Main" }) }, { "SceneList", names({ "Intro" }) },
               { "SourceList", none } }
        << QJsonObject { { "reply", "ObsSourceListChanged" }, { "CollectionName", "Main" }, { "SceneName", "Intro" },
               { "SourceList", names({ "Logo" }) } };
    QTest::newRow("audio page: no audio source, then one")
        << 5
        << QJsonObject { { "reply", "GetAudio2Lists" }, { "CollectionName", "Main" }, { "AudioName", "" },
               { "CollectionList", names({ "Main" }) }, { "AudioList", none } }
        << QJsonObject { { "reply", "ObsAudioListChanged" }, { "CollectionName", "Main" },
               { "AudioList", names({ "Mic" }) } };
}

// A new key's page takes what OBS Studio lists for a name nothing was chosen for yet (a list
// that was empty at the opening and is not any more) and says nothing is wrong: only a chosen
// name the lists lack is a wrong choice.
void TestObsButtonPages::nothingChosenIsNoWrongChoice()
{
    // Checks that a page with nothing chosen takes the later list's entry silently, yet still
    // reports a chosen name the lists lack.
    QFETCH(int, kind);
    QFETCH(QJsonObject, first);
    QFETCH(QJsonObject, then);
    FakeFamily family;
    // Stored names with one unrelated key, so the page holds no name of its own kind.
    ViewPair pair(kind, "fresh", QJsonObject { { "Unrelated", "" } });
    QWidget *page = pair.page->propertyInspectorWidget();
    QLabel *message = page->findChildren<QLabel *>("labelMessage").first();
    pair.controller()->replySetup(first);
    // settings(kind + 5) holds the page's stored names; the collection is taken from the opening
    // answer.
    QCOMPARE(pair.page->settings(kind + 5).collection, QString("Main"));
    QVERIFY2(message->text().isEmpty(), qPrintable(message->text()));
    pair.controller()->replySetup(then);
    QVERIFY2(message->text().isEmpty(), qPrintable(message->text()));
    const auto &set = pair.page->settings(kind + 5);
    // The kind's own name was filled from the later list: scene for kind 1, source for kind 4,
    // audio otherwise.
    QVERIFY(!(kind == 1 ? set.scene : kind == 4 ? set.source : set.audio).isEmpty());
    // A chosen name the next list lacks is still told.
    pair.controller()->replySetup(
        { { "reply", "GetSceneCollectionList" }, { "CollectionList", names({ "Other" }, "sc-name") } });
    QCOMPARE(pair.page->messageNumber(), 5);
}

// With a controller that answers each request at once, checks that linkSetup walks the chain of
// list queries.
void TestObsButtonPages::chains()
{
    FakeFamily family;
    ViewPair source(4, "s", QJsonObject { { "CollectionName", "Main" } });
    FakeStreamController *c = source.controller();
    // Replies synchronously inside the request, so each answer can trigger the next query before
    // linkSetup returns.
    c->answer = [](FakeStreamController *self, const QJsonObject &r) {
        const QString type = r.value("request-type").toString();
        if (type == "GetSceneCollectionList")
            self->replySetup({ { "reply", type }, { "CollectionList", names({ "Main" }, "sc-name") } });
        else if (type == "GetSceneList")
            self->replySetup({ { "reply", type }, { "SceneList", names({ "Intro" }) } });
        else if (type == "GetSourceList")
            self->replySetup({ { "reply", type }, { "SourceList", names({ "Camera" }) } });
        else if (type == "GetAudioList")
            self->replySetup({ { "reply", type }, { "AudioList", names({ "Mic" }) } });
    };
    c->requests.clear();
    source.page->linkSetup(nullptr, 9);
    // The source page goes from the collection list to the scene list to the source list, ends its
    // first fill and stores the first source, Camera.
    QCOMPARE(c->queries(), QStringList({ "GetSceneCollectionList:30", "GetSceneList:42", "GetSourceList:44" }));
    QVERIFY(!source.page->firstFill(4));
    QCOMPARE(source.page->settings(9).source, QString("Camera"));

    ViewPair audio(5, "a", QJsonObject { { "CollectionName", "Main" } });
    audio.controller()->answer = c->answer;
    audio.controller()->requests.clear();
    audio.page->linkSetup(nullptr, 10);
    // The audio page skips the scene list: collection list, then audio list, storing Mic.
    QCOMPARE(audio.controller()->queries(), QStringList({ "GetSceneCollectionList:30", "GetAudioList:42" }));
    QCOMPARE(audio.page->settings(10).audio, QString("Mic"));
}

// Checks the combined scene reply when it matches, when the controller has settled elsewhere, on a
// user's collection pick and on empty or failed replies.
void TestObsButtonPages::combined()
{
    FakeFamily family;
    ViewPair pair(1);
    FakeStreamController *c = pair.controller();
    QSignalSpy spy(pair.page.get(), &StreamButtonView::eventSent);
    c->requests.clear();
    const QJsonObject same { { "reply", "GetScene2Lists" }, { "CollectionName", "Main" }, { "SceneName", "Intro" },
        { "CollectionList", names({ "Main" }) }, { "SceneList", names({ "Intro" }) } };
    // A reply matching the page's names reports nothing, sends one update and clears the created
    // flag.
    c->replySetup(same);
    QCOMPARE(spy.size(), 0);
    QCOMPARE(c->withMember("UpdateWidgetButton").size(), 1);
    QVERIFY(!pair.page->isCreated());
    // The controller settled on another scene (the page's is gone): the page keeps its own,
    // selects nothing, says so, and tells the controller its choice again.
    QJsonObject changed = same;
    changed.insert("SceneName", "Outro");
    changed.insert("SceneList", names({ "Outro" }));
    c->requests.clear();
    // The controller reports Outro and the list lacks Intro: the page keeps Intro, selects
    // nothing, shows 5 and sends Intro back in an update.
    c->replySetup(changed);
    QCOMPARE(spy.size(), 0);
    QCOMPARE(pair.page->settings(6).scene, QString("Intro"));
    QCOMPARE(combo(*pair.page, "ComboScene")->currentIndex(), -1);
    QCOMPARE(pair.page->messageNumber(), 5);
    QCOMPARE(c->withMember("UpdateWidgetButton").last().value("payload").toObject().value("SceneName").toString(),
        QString("Intro"));
    // Also when the settled scene is listed beside the page's own.
    changed.insert("SceneList", names({ "Intro", "Outro" }));
    c->replySetup(changed);
    QCOMPARE(spy.size(), 0);
    QCOMPARE(combo(*pair.page, "ComboScene")->currentText(), QString("Intro"));
    // The user's own pick of a collection takes the controller's first scene there.
    c->answer = [](FakeStreamController *self, const QJsonObject &r) {
        if (r.value("request-type").toString() == "GetScene2Lists")
            self->replySetup({ { "reply", "GetScene2Lists" }, { "CollectionName", "Other" }, { "SceneName", "Stage" },
                { "CollectionList", names({ "Main", "Other" }) }, { "SceneList", names({ "Stage" }) } });
    };
    c->replySetup({ { "reply", "GetScene2Lists" }, { "CollectionName", "Main" }, { "SceneName", "Intro" },
        { "CollectionList", names({ "Main", "Other" }) }, { "SceneList", names({ "Intro" }) } });
    spy.clear();
    // Picking Other stores it, takes Stage from the answer and reports codes 2 and then 6.
    combo(*pair.page, "ComboCollection")->setCurrentIndex(1);
    QCOMPARE(pair.page->settings(6).collection, QString("Other"));
    QCOMPARE(pair.page->settings(6).scene, QString("Stage"));
    QCOMPARE(changes(spy), QStringList({ "2", "6" }));
    // From here replies are injected directly again.
    c->answer = nullptr;
    pair.page->settings(6).scene = "Outro";
    // Empty caches or an error: nothing at all.
    spy.clear();
    c->requests.clear();
    for (const QJsonObject &bad :
        { QJsonObject { { "reply", "GetScene2Lists" }, { "CollectionName", "" }, { "SceneName", "" } },
            QJsonObject { { "reply", "GetScene2Lists" }, { "error", "x" }, { "CollectionList", names({ "A" }) } } })
        c->replySetup(bad);
    QCOMPARE(spy.size(), 0);
    QCOMPARE(c->requests.size(), 0);
    // An empty-names reply and an error reply send no event and no request, and leave the stored
    // scene as it is.
    QCOMPARE(pair.page->settings(6).scene, QString("Outro"));
}

// Checks list-changed replies on a source page that must keep its choices without reporting.
void TestObsButtonPages::silentAndListChanged()
{
    FakeFamily family;
    ViewPair pair(4);
    FakeStreamController *c = pair.controller();
    QSignalSpy spy(pair.page.get(), &StreamButtonView::eventSent);
    c->requests.clear();
    // A scene list for another collection does not touch the stored scene.
    c->replySetup({ { "reply", "ObsSceneListChanged_SourceSetup" }, { "CollectionName", "Other" },
        { "SceneList", names({ "Z" }) } });
    QCOMPARE(pair.page->settings(9).scene, QString("Intro"));
    // The page's scene gone from the list: kept, nothing selected, nothing said.
    c->replySetup({ { "reply", "ObsSceneListChanged_SourceSetup" }, { "CollectionName", "Main" },
        { "SceneList", names({ "Z", "Y" }) } });
    QCOMPARE(pair.page->settings(9).scene, QString("Intro"));
    QCOMPARE(combo(*pair.page, "ComboScene")->currentIndex(), -1);
    QCOMPARE(spy.size(), 0);
    QCOMPARE(c->requests.size(), 0);
    // A source list without the page's source: kept, message 5, no update to the controller.
    c->replySetup({ { "reply", "ObsSourceListChanged" }, { "CollectionName", "Main" }, { "SceneName", "Intro" },
        { "SourceList", names({ "Countdown", "Logo" }) } });
    QCOMPARE(pair.page->settings(9).source, QString("Camera"));
    QCOMPARE(pair.page->messageNumber(), 5);
    QCOMPARE(spy.size(), 0);
    QCOMPARE(c->requests.size(), 0);
    // Lists that could not be read say so.
    c->replySetup({ { "reply", "ObsSourceListChanged" }, { "CollectionName", "Main" }, { "SceneName", "Intro" },
        { "SourceList", QJsonArray() }, { "ListsUnreadable", true } });
    QCOMPARE(pair.page->messageNumber(), 8);
    QCOMPARE(pair.page->settings(9).source, QString("Camera"));
    // A source list for another scene is ignored.
    c->replySetup({ { "reply", "ObsSourceListChanged" }, { "CollectionName", "Main" }, { "SceneName", "Other" },
        { "SourceList", names({ "Q" }) } });
    QCOMPARE(pair.page->settings(9).source, QString("Camera"));
}

// Checks record and audio state replies on the faces and the usage they record.
void TestObsButtonPages::statesAndStatistics()
{
    FakeFamily family;
    qint64 now = 0;
    PluginObsStudio::s_clock = [&now] { return now; };
    ViewPair record(2);
    record.face->SetDelegateGAPtr(DelegateGoogleAnalytics::getInstance());
    FakeStreamController *c = record.controller();
    // An initial off state records nothing.
    c->replyFace({ { "reply", "ButtonRecordState" }, { "RecordButtonState", false } });
    QCOMPARE(usage().size(), 0);
    c->replyFace({ { "reply", "ButtonRecordState" }, { "RecordButtonState", true } });
    c->replyFace({ { "reply", "ButtonRecordState" }, { "RecordButtonState", true } });
    // The repeated on state is recorded once, labelled Record.
    QCOMPARE(usage().size(), 1);
    QCOMPARE(usage().first().label, QString("Record"));
    QCOMPARE(record.face->deckWidget()->findChild<QLabel *>("labelTitle")->text(), QString("On"));
    now += 65000;
    // Stopping 65000 ms later records a RecordDuration of 65, the elapsed time in whole seconds.
    c->replyFace({ { "reply", "ButtonRecordState" }, { "RecordButtonState", false } });
    QCOMPARE(usage().size(), 2);
    QCOMPARE(usage().last().category, QString("RecordTime"));
    QCOMPARE(usage().last().label, QString("RecordDuration"));
    QCOMPARE(usage().last().value, 65u);

    ViewPair audio(5);
    audio.face->SetDelegateGAPtr(DelegateGoogleAnalytics::getInstance());
    audio.controller()->replyFace(
        { { "reply", "ButtonAudioState" }, { "AudioButtonState", true }, { "Enabled", false } });
    // A disabled audio face shows a background style containing "disable".
    QVERIFY(audio.face->deckWidget()->findChild<QLabel *>("baseBk")->styleSheet().contains("disable"));
    DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();
    // One reply records two events, Audio and then SetAudioState with label Off.
    audio.controller()->replyFace({ { "reply", "GA_RunAudio_OnOff" }, { "State", true } });
    QCOMPARE(usage().size(), 2);
    QCOMPARE(usage()[0].label, QString("Audio"));
    QCOMPARE(usage()[1].category, QString("SetAudioState"));
    QCOMPARE(usage()[1].label, QString("Off"));
}

// Each row is a kind, a rename reply, the member holding the new name, that name and the code the
// face must report.
void TestObsButtonPages::renames()
{
    FakeFamily family;
    struct Row {
        int kind;
        QString reply, member, value;
        int code;
    };
    for (const Row &row : { Row { 1, "EventSceneRename", "newSceneName", "N", 34 },
             Row { 4, "EventSceneRename", "newSceneName", "N", 37 },
             Row { 4, "EventSourceRename", "newSourceName", "M", 36 },
             Row { 5, "EventSourceRename", "newSourceName", "M", 39 } }) {
        ViewPair pair(row.kind);
        QSignalSpy spy(pair.face.get(), &StreamButtonView::eventSent);
        pair.controller()->replyFace({ { "reply", row.reply }, { row.member, row.value } });
        // Exactly one event per rename, with the row's code, and its payload's first value is the
        // new name.
        QCOMPARE(changes(spy), QStringList({ QString::number(row.code) }));
        const QJsonObject payload = spy.first().first().toJsonObject().value("payload").toObject();
        QCOMPARE(payload.begin().value().toString(), row.value);
    }
}

// Checks that a reconnection restores the face's live state rather than the copy saved during the
// outage.
void TestObsButtonPages::reconnectionKeepsTheLiveState()
{
    FakeFamily family;
    ViewPair pair(1);
    FakeStreamController *c = pair.controller();
    c->replyFace({ { "reply", "ButtonSceneState" }, { "SceneButtonState", true } });
    // The outage, reported twice: the saved copy is false by then.
    c->replyBoth({ { "reply", "ObsConnectionState" }, { "ConnectionState", true } });
    c->replyBoth({ { "reply", "ObsConnectionState" }, { "ConnectionState", true } });
    // Two outage reports in a row leave the saved state false.
    QCOMPARE(pair.face->settings(1).state, false);
    // The return: opening, the create request answered with the live state, then the state.
    c->answer = [](FakeStreamController *self, const QJsonObject &r) {
        if (r.value("CreateWidgetButton").toInt() == 1)
            self->replyFace({ { "reply", "ButtonSceneState" }, { "SceneButtonState", true } });
    };
    c->requests.clear();
    c->replyBoth({ { "reply", "OBSonOpen" } });
    c->replyBoth({ { "reply", "ObsConnectionState" }, { "ConnectionState", false } });
    // The state from the create answer wins, the title shows On, and the scene page's combined
    // query goes out.
    QCOMPARE(pair.face->settings(1).state, true);
    QCOMPARE(pair.face->deckWidget()->findChild<QLabel *>("labelTitle")->text(), QString("On"));
    QVERIFY(c->queries().contains("GetScene2Lists:91"));
}

// Nine rows: kinds 1, 4 and 5, each with list "never", "later" or "without".
void TestObsButtonPages::storedNamesBeforeTheList_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("list");
    for (const int kind : { 1, 4, 5 })
        for (const char *list : { "never", "later", "without" })
            QTest::newRow(qPrintable(QStringLiteral("kind %1, list %2").arg(kind).arg(QLatin1String(list))))
                << kind << list;
}

void TestObsButtonPages::storedNamesBeforeTheList()
{
    QFETCH(int, kind);
    QFETCH(QString, list);
    // Runs the shared check for the OBS family; the lambda hands each name back unchanged.
    StreamViewTest::checkStoredNamesBeforeTheList<ObsFamily>(kind, list, [](const QString &name) { return name; });
}

// QTEST_MAIN builds the application the widgets need; the moc include is required by the Q_OBJECT
// classes defined in this file.
QTEST_MAIN(TestObsButtonPages)
#include "tst_obsbuttonpages.moc"
