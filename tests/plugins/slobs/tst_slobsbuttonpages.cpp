/*
 * Qt Test suite for the SLOBS property pages and faces as they talk to the controller. It covers
 * which list query a page asks first, and how selectors store, report and re-ask. It also covers
 * how link breaks and returns change messages, selectors and face looks, plus registration
 * messages, updates and renames. Views come from ViewPair on a FakeFamily; queries() lists each
 * question as request type and message id joined by a colon. Replies go in through replySetup for
 * pages and replyFace for faces, and the answer hook lets a test react while a request is being
 * sent. initTestCase installs the English catalogue first, since several checks compare translated
 * texts.
 */
#include "SlobsViewSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

using namespace SlobsViewTest;

// Outside any namespace: the catalogues are a resource of the static library.
static void initLanguages()
{
    Q_INIT_RESOURCE(languages);
}

namespace {
// Wraps each string as a one-member object under key, the shape the fake list replies use.
QJsonArray list(const QStringList &entries, const QString &key = "name")
{
    QJsonArray out;
    for (const QString &e : entries)
        out.append(QJsonObject { { key, e } });
    return out;
}

// Only the part before the first newline is displayed, as the lambda in storedNamesBeforeTheList
// takes and as the item text "Talk" in selectorHandlers shows.
const QString C1 = entry("Main", "c1"), C2 = entry("Talk", "c2");
const QString S1 = entry("Intro", "s1"), S2 = entry("Outro", "s2");
const QString I1 = entry("Camera", "i1"), I2 = entry("Screen", "i2");

// The three lists of a Source page, as the controller answers them.
QJsonObject source3(const QString &collection = C1, const QString &scene = S1, const QString &source = I1)
{
    // The defaults select the first collection, scene and source.
    return { { "reply", "GetSource3Lists" }, { "CollectionList", list({ C1, C2 }) }, { "SceneList", list({ S1, S2 }) },
        { "SourceList", list({ I1, I2 }) }, { "CollectionName", collection }, { "SceneName", scene },
        { "SourceName", source } };
}

// Filled by capture while it is installed as the message handler; goToSettings clears it first.
QStringList debugLines;
void capture(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    // Only debug output is kept; other types are dropped, not forwarded.
    if (type == QtDebugMsg)
        debugLines << text;
}

QComboBox *combo(PluginSlobs &page, const char *name)
{
    return page.propertyInspectorWidget()->findChild<QComboBox *>(name);
}
QString message(PluginSlobs &page)
{
    return page.propertyInspectorWidget()->findChild<QLabel *>("labelMessage")->text();
}
QString link(PluginSlobs &page)
{
    return page.propertyInspectorWidget()->findChild<QLabel *>("labelLinkMessage")->text();
}
} // namespace

// Registers QJsonObject so it can serve as a QTest data column in firstQuestions.
Q_DECLARE_METATYPE(QJsonObject)

class TestSlobsButtonPages : public QObject {
    Q_OBJECT
private slots:
    void storedNamesBeforeTheList_data();
    void storedNamesBeforeTheList();
    void initTestCase();
    void firstQuestions_data();
    void firstQuestions();
    void linkingAgain();
    void goToSettings();
    void selectorHandlers();
    void handlersWhileClosed();
    void presenceOfPages();
    void presenceOfFaces();
    void registration_data();
    void registration();
    void heldQuestionOnReturn();
    void processCheckCached();
    void updates();
    void renames();

private:
    // Kept as a member because installTranslator does not take ownership.
    QTranslator m_english;
};

void TestSlobsButtonPages::initTestCase()
{
    initLanguages();
    QVERIFY(m_english.load(":/languages/language_en_US.qm"));
    QCoreApplication::installTranslator(&m_english);
}

void TestSlobsButtonPages::firstQuestions_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QJsonObject>("names");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("stepwise");
    // Complete names ask the combined list query. An empty name makes the page stepwise; Scene
    // still asks its combined query, while Source and Audio start with the collection list alone.
    // Record pages ask nothing.
    QTest::newRow("scene complete") << 1 << kindNames(1) << "GetScene2Lists:91" << false;
    QTest::newRow("scene empty") << 1 << QJsonObject { { "CollectionName", "" }, { "SceneName", "" } }
                                 << "GetScene2Lists:91" << true;
    QTest::newRow("source complete") << 4 << kindNames(4) << "GetSource3Lists:92" << false;
    QTest::newRow("source without source")
        << 4 << QJsonObject { { "CollectionName", C1 }, { "SceneName", S1 }, { "SourceName", "" } }
        << "GetSceneCollectionList:30" << true;
    QTest::newRow("audio complete") << 5 << kindNames(5) << "GetAudio2Lists:93" << false;
    QTest::newRow("audio without collection")
        << 5 << QJsonObject { { "CollectionName", "" }, { "AudioName", "x" } } << "GetSceneCollectionList:30" << true;
    QTest::newRow("record") << 2 << QJsonObject() << "" << false;
}

void TestSlobsButtonPages::firstQuestions()
{
    QFETCH(int, kind);
    QFETCH(QJsonObject, names);
    QFETCH(QString, query);
    QFETCH(bool, stepwise);
    FakeFamily family;
    // False leaves out the page, which is built below once the answer hook is in place.
    ViewPair pair(kind, "f", names, false);
    // The flag is already set when the question leaves: the answer comes inside the call.
    bool flagAtAsk = !stepwise;
    PluginSlobs *page = nullptr;
    // Reads the page's stepwise flag when a request carrying request-type leaves. page stays null
    // until the new page exists, so earlier requests are ignored.
    pair.controller()->answer = [&](FakeStreamController *, const QJsonObject &r) {
        if (r.contains("request-type") && page)
            flagAtAsk = page->stepwise(kind + 5);
    };
    pair.page.reset(new PluginSlobs);
    page = pair.page.get();
    pair.page->setController(pair.face->controller());
    pair.page->init(buttonInfo(kind + 5, "p", "f", names));
    QStringList queries = pair.controller()->queries();
    queries.removeAll("GetRecordButtonState:71"); // the face's
    QCOMPARE(queries, query.isEmpty() ? QStringList() : QStringList { query });
    QCOMPARE(flagAtAsk, stepwise);
    QCOMPARE(pair.page->stepwise(kind + 5), stepwise);
    // The combined scene query carries the stored scene name.
    if (query.startsWith("GetScene2Lists"))
        QCOMPARE(pair.controller()->withMember("request-type").last().value("SceneName").toString(),
            names.value("SceneName").toString());
}

void TestSlobsButtonPages::linkingAgain()
{
    FakeFamily family;
    ViewPair scene(1);
    QLineEdit *edit = scene.page->propertyInspectorWidget()->findChild<QLineEdit *>("EditTitle");
    QLineEdit *backdrop = scene.page->propertyInspectorWidget()->findChild<QLineEdit *>("pageBackdrop");
    QVERIFY(backdrop->isVisibleTo(scene.page->propertyInspectorWidget()));
    QCOMPARE(backdrop->geometry(), QRect(0, 0, 970, 228));
    edit->setText("typed");
    // Linking again re-asks the lists and redraws the page, so the typed title returns to On.
    scene.page->linkSetup(nullptr, 6);
    QCOMPARE(scene.controller()->queries(), QStringList({ "GetScene2Lists:91", "GetScene2Lists:91" }));
    QCOMPARE(edit->text(), QString("On")); // redrawn
    // The backdrop lies lowest, the table's widgets above it.
    QCOMPARE(scene.page->propertyInspectorWidget()->children().indexOf(backdrop)
            < scene.page->propertyInspectorWidget()->children().indexOf(edit),
        true);

    ViewPair record(2);
    QWidget *window = record.page->propertyInspectorWidget()->findChild<QWidget *>("swicthWindow");
    QCOMPARE(window->layout()->count(), 3);
    // Linking a Record page again keeps three items in swicthWindow: the layout is refilled, not
    // grown.
    record.page->linkSetup(nullptr, 7);
    QCOMPARE(window->layout()->count(), 3);
    QVERIFY(record.page->propertyInspectorWidget()->findChild<QPushButton *>("pushBtnGoSetting")->isVisibleTo(window));
}

void TestSlobsButtonPages::goToSettings()
{
    FakeFamily family;
    HubLog log;
    ViewPair stream(3);
    ViewPair scene(1);
    QTRY_VERIFY(stream.page->hubClient().isConnected());
    debugLines.clear();
    // Turns debug output on for every category so the page's qDebug line reaches capture. The old
    // handler and filter are restored right after both calls.
    QLoggingCategory::CategoryFilter filter
        = QLoggingCategory::installFilter([](QLoggingCategory *category) { category->setEnabled(QtDebugMsg, true); });
    QtMessageHandler previous = qInstallMessageHandler(capture);
    stream.page->propertyInspectorWidget()->findChild<QPushButton *>("pushBtnGoSetting")->click();
    scene.page->onSwitchRefBtn_OpenSetup();
    qInstallMessageHandler(previous);
    QLoggingCategory::installFilter(filter);
    QVERIFY(debugLines.contains("[onSwitchRefBtn_OpenSetup][Stream]Open surround LED setup."));
    // One login-page request in total: the Stream button sends it, and the Scene page's call adds
    // none.
    QTRY_COMPARE(log.of("remote.command.update.setting.loginpage").size(), 1);
    // The short wait would catch a second, late request.
    QTest::qWait(50);
    QCOMPARE(log.of("remote.command.update.setting.loginpage").size(), 1);
}

void TestSlobsButtonPages::selectorHandlers()
{
    FakeFamily family;
    ViewPair scene(1);
    FakeStreamController *c = scene.controller();
    c->replySetup({ { "reply", "GetScene2Lists" }, { "CollectionList", list({ C1, C2 }) },
        { "SceneList", list({ S1, S2 }) }, { "CollectionName", C1 }, { "SceneName", S1 } });
    QComboBox *collections = combo(*scene.page, "ComboCollection");
    QCOMPARE(collections->count(), 2);
    QCOMPARE(collections->itemText(1), QString("Talk"));
    QSignalSpy sent(scene.page.get(), &StreamButtonView::eventSent);
    // Clears earlier requests so only those caused by the selection are counted.
    c->requests.clear();
    collections->setCurrentIndex(1);
    QCOMPARE(scene.page->settings(6).collection, C2);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().first().toJsonObject().value("ChangedType").toInt(), 2);
    QCOMPARE(sent.first().first().toJsonObject().value("payload").toObject().value("CollectionName").toString(), C2);
    QCOMPARE(c->requests.size(), 1);
    // The new scene list is asked for the new collection while the stored scene S1 is kept.
    QCOMPARE(c->requests.first(),
        QJsonObject({ { "request-type", "GetScene2Lists" }, { "message-id", "91" }, { "CollectionName", C2 },
            { "SceneName", S1 } }));
    // A row outside the list stores and sends nothing.
    sent.clear();
    c->requests.clear();
    scene.page->onCombolistChanged_Scene(-1);
    scene.page->onCombolistChanged_Scene(7);
    QCOMPARE(sent.size(), 0);
    QCOMPARE(c->requests.size(), 0);

    ViewPair source(4);
    source.controller()->replySetup(source3());
    QSignalSpy sourceSent(source.page.get(), &StreamButtonView::eventSent);
    source.controller()->requests.clear();
    // Changing the source reports code 18 and sends one payload request, but no list question.
    combo(*source.page, "ComboSource")->setCurrentIndex(1);
    QCOMPARE(sourceSent.size(), 1);
    QCOMPARE(sourceSent.first().first().toJsonObject().value("ChangedType").toInt(), 18);
    QCOMPARE(source.controller()->requests.size(), 1);
    QCOMPARE(source.controller()->requests.first().value("payload").toObject(),
        QJsonObject({ { "CollectionName", C1 }, { "SceneName", S1 }, { "SourceName", I2 } }));
    QVERIFY(source.controller()->queries().isEmpty());
}

void TestSlobsButtonPages::handlersWhileClosed()
{
    FakeFamily family;
    ViewPair scene(1);
    scene.controller()->replySetup({ { "reply", "GetScene2Lists" }, { "CollectionList", list({ C1, C2 }) },
        { "SceneList", list({ S1, S2 }) }, { "CollectionName", C1 }, { "SceneName", S1 } });
    scene.page->onClosed();
    QSignalSpy sent(scene.page.get(), &StreamButtonView::eventSent);
    scene.controller()->requests.clear();
    // A closed page still stores and reports the choice but asks the controller nothing.
    scene.page->onCombolistChanged_Collection(1);
    QCOMPARE(scene.page->settings(6).collection, C2);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(scene.controller()->requests.size(), 0);
}

void TestSlobsButtonPages::presenceOfPages()
{
    FakeFamily family;
    // Not yet opened: the wait text, selectors off, also after "ConnectionState" true.
    ViewPair waiting(4, "w", QJsonObject(), false);
    // Keeps this page from hearing of an opening, so it stays in the waiting state.
    waiting.controller()->announceOnFirstReconnect = false;
    waiting.makePage(4, kindNames(4));
    waiting.page->updateSetupUiDisplay();
    QCOMPARE(message(*waiting.page), QString("@Wait to connect to OBS plugin..."));
    QVERIFY(!combo(*waiting.page, "ComboCollection")->isEnabled());
    waiting.controller()->replySetup({ { "reply", "ObsConnectionState" }, { "ConnectionState", true } });
    QCOMPARE(message(*waiting.page), QString("@Wait to connect to OBS plugin..."));
    // No process scan happens before an opening.
    QCOMPARE(family.probe->scans, 0);

    // Opened, then broken: the launch text; the link line emptied only when nothing runs.
    ViewPair pair(1);
    QVERIFY(combo(*pair.page, "ComboScene")->isEnabled());
    pair.page->propertyInspectorWidget()->findChild<QLabel *>("labelLinkMessage")->setText("link");
    // While the probe reports the process running, the link line is left as it was.
    family.probe->running = QStringList { PluginSlobs::s_processName };
    pair.controller()->replySetup({ { "reply", "ObsConnectionState" }, { "ConnectionState", true } });
    QCOMPARE(message(*pair.page), QString("Launch Streamlabs OBS "));
    QCOMPARE(link(*pair.page), QString("link"));
    QVERIFY(!combo(*pair.page, "ComboScene")->isEnabled());
    // Clears the cached scan so the empty process list is read on the next break.
    PluginSlobs::resetRunningCheckForTests();
    family.probe->running.clear();
    pair.controller()->replySetup({ { "reply", "ObsConnectionState" }, { "ConnectionState", true } });
    QCOMPARE(link(*pair.page), QString());
    // Back: enabled, messages empty.
    pair.controller()->replySetup({ { "reply", "ObsConnectionState" }, { "ConnectionState", false } });
    QVERIFY(combo(*pair.page, "ComboScene")->isEnabled());
    QCOMPARE(message(*pair.page), QString());
}

void TestSlobsButtonPages::presenceOfFaces()
{
    FakeFamily family;
    ViewPair record(2);
    FakeStreamController *c = record.controller();
    auto *bk = record.face->deckWidget()->findChild<QLabel *>("baseBk");
    c->replyFace({ { "reply", "ButtonRecordState" }, { "RecordButtonState", true } });
    QVERIFY(record.face->settings(2).state);
    // A break clears the stored state and disables the face.
    c->replyFace({ { "reply", "ObsConnectionState" }, { "ConnectionState", true } });
    QVERIFY(!record.face->settings(2).state);
    QVERIFY(bk->styleSheet().contains("disable"));
    c->requests.clear();
    // Back: the opening, then the connection state.
    c->replyFace({ { "reply", "OBSonOpen" } });
    c->replyFace({ { "reply", "ObsConnectionState" }, { "ConnectionState", false } });
    QVERIFY(!bk->styleSheet().contains("disable"));
    // The return asks for the Record state again.
    QVERIFY(c->queries().contains("GetRecordButtonState:71"));

    // A Source face without its source stays disabled after the return.
    ViewPair source(4);
    source.controller()->replyFace({ { "reply", "ObsConnectionState" }, { "ConnectionState", true } });
    source.controller()->replyFace({ { "reply", "ObsConnectionState" }, { "ConnectionState", false } });
    QVERIFY(source.face->deckWidget()->findChild<QLabel *>("baseBk")->styleSheet().contains("disable"));

    // A Scene face whose create answer on return says "on" stays on.
    ViewPair scene(1);
    FakeStreamController *sc = scene.controller();
    sc->replyFace({ { "reply", "ObsConnectionState" }, { "ConnectionState", true } });
    // Answers the CreateWidgetButton sent on return with an on state, inside the same call.
    sc->answer = [](FakeStreamController *self, const QJsonObject &r) {
        if (r.contains("CreateWidgetButton"))
            self->replyFace({ { "reply", "ButtonSceneState" }, { "SceneButtonState", true } });
    };
    sc->replyFace({ { "reply", "OBSonOpen" } });
    sc->replyFace({ { "reply", "ObsConnectionState" }, { "ConnectionState", false } });
    QVERIFY(scene.face->settings(1).state);
    QCOMPARE(scene.face->deckWidget()->findChild<QLabel *>("labelTitle")->text(), QString("On"));
}

void TestSlobsButtonPages::registration_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("record") << 2;
    QTest::newRow("stream") << 3;
    QTest::newRow("scene") << 1;
}

void TestSlobsButtonPages::registration()
{
    QFETCH(int, kind);
    FakeFamily family;
    ViewPair pair(kind, "inst");
    const QList<QJsonObject> created = pair.controller()->withMember("CreateWidgetButton");
    // Two creations: the face's at index 0, the page's at index 1.
    QCOMPARE(created.size(), 2);
    // Every page, and Record and Stream faces, with no widget uuid and no payload.
    QCOMPARE(created[1],
        QJsonObject({ { "UUID", pair.page->uuid() }, { "WidgetUuid", "" }, { "CreateWidgetButton", kind + 5 } }));
    if (kind != 1)
        QCOMPARE(created[0], QJsonObject({ { "UUID", "inst" }, { "WidgetUuid", "" }, { "CreateWidgetButton", kind } }));
    else
        QVERIFY(created[0].contains("payload"));
}

void TestSlobsButtonPages::heldQuestionOnReturn()
{
    FakeFamily family;
    ViewPair pair(4);
    FakeStreamController *c = pair.controller();
    c->replySetup({ { "reply", "ObsConnectionState" }, { "ConnectionState", true } });
    c->requests.clear();
    // The opening comes first, while the connection still reads broken: the question waits.
    c->replySetup({ { "reply", "OBSonOpen" } });
    QVERIFY(c->queries().isEmpty());
    c->replySetup({ { "reply", "ObsConnectionState" }, { "ConnectionState", false } });
    // The held question goes out once the connection reads whole.
    QCOMPARE(c->queries(), QStringList({ "GetSource3Lists:92" }));
}

void TestSlobsButtonPages::processCheckCached()
{
    FakeFamily family;
    qint64 now = 1000;
    // A fixed clock puts both breaks at time 1000, so they share one scan.
    PluginSlobs::s_clock = [&now] { return now; };
    ViewPair a(1), b(4);
    for (ViewPair *p : { &a, &b })
        p->controller()->replySetup({ { "reply", "ObsConnectionState" }, { "ConnectionState", true } });
    QCOMPARE(family.probe->scans, 1);
    // 3001 later the cached result is no longer reused and a new break scans again.
    now += 3001;
    a.controller()->replySetup({ { "reply", "ObsConnectionState" }, { "ConnectionState", true } });
    QCOMPARE(family.probe->scans, 2);
}

void TestSlobsButtonPages::updates()
{
    FakeFamily family;
    // A Record page whose update has no "LedUsing": the switch goes off and code 10 reports it.
    ViewPair record(2);
    QSignalSpy sent(record.page.get(), &StreamButtonView::eventSent);
    QJsonObject info = buttonInfo(7, record.page->uuid(), record.id);
    // Without the payload there is no LedUsing, which the page takes as off.
    info.remove("payload");
    record.page->buttonUpdate(info);
    QVERIFY(!QrvPluginSlobs::slobsFamilyState().switchRecord);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().first().toJsonObject().value("ChangedType").toInt(), 10);

    // An Audio page changed while broken: UpdateWidgetButton, no query.
    ViewPair audio(5);
    FakeStreamController *c = audio.controller();
    c->replySetup({ { "reply", "ObsConnectionState" }, { "ConnectionState", true } });
    c->requests.clear();
    // Type 10 is the Audio page, kind 5 plus 5.
    QJsonObject changed = buttonInfo(
        10, audio.page->uuid(), audio.id, { { "CollectionName", C2 }, { "AudioName", entry("Desk", "a2") } });
    audio.page->buttonUpdate(changed);
    // While broken, the change is sent as an update but no list is asked for.
    QCOMPARE(c->withMember("UpdateWidgetButton").size(), 1);
    QVERIFY(c->queries().isEmpty());
    // JSON for another kind changes nothing.
    QJsonObject other = buttonInfo(6, "x", "y", kindNames(1));
    audio.page->buttonUpdate(other);
    QCOMPARE(audio.page->settings(10).collection, C2);
}

void TestSlobsButtonPages::renames()
{
    FakeFamily family;
    ViewPair pair(4);
    FakeStreamController *c = pair.controller();
    c->replySetup(source3());
    QSignalSpy sent(pair.page.get(), &StreamButtonView::eventSent);
    // A warning is set so the rename can be seen to clear the message and link lines.
    pair.page->propertyInspectorWidget()->findChild<QLabel *>("labelMessage")->setText("warning");
    c->requests.clear();
    // A new collection and a new scene in one rename: one query, with the old scene and source.
    QJsonObject renamed = buttonInfo(
        9, pair.page->uuid(), pair.id, { { "CollectionName", C2 }, { "SceneName", S2 }, { "SourceName", I1 } });
    // Both combos move, one query goes out with the new collection but the old scene S1 and source
    // I1, and no event is reported.
    pair.page->buttonUpdate_Rename(renamed);
    QCOMPARE(c->queries(), QStringList({ "GetSource3Lists:92" }));
    QCOMPARE(c->requests.first().value("CollectionName").toString(), C2);
    QCOMPARE(c->requests.first().value("SceneName").toString(), S1);
    QCOMPARE(c->requests.first().value("SourceName").toString(), I1);
    QCOMPARE(combo(*pair.page, "ComboCollection")->currentIndex(), 1);
    QCOMPARE(combo(*pair.page, "ComboScene")->currentIndex(), 1);
    QCOMPARE(sent.size(), 0);
    QCOMPARE(message(*pair.page), QString());
    QCOMPARE(link(*pair.page), QString());

    // A name missing from the list, or differing in case only: stored, selection kept.
    c->requests.clear();
    // "screen" differs from the listed "Screen" only in case.
    QJsonObject missing = buttonInfo(9, pair.page->uuid(), pair.id,
        { { "CollectionName", C2 }, { "SceneName", S2 }, { "SourceName", entry("screen", "i2") } });
    pair.page->buttonUpdate_Rename(missing);
    QCOMPARE(pair.page->settings(9).source, entry("screen", "i2"));
    // The selection stays on row 0, since no list entry matches exactly.
    QCOMPARE(combo(*pair.page, "ComboSource")->currentIndex(), 0);
    QCOMPARE(sent.size(), 0);
    QVERIFY(c->requests.isEmpty());
}

void TestSlobsButtonPages::storedNamesBeforeTheList_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("list");
    // Scene, Source and Audio, each against the three list modes the shared check takes: nine
    // rows.
    for (const int kind : { 1, 4, 5 })
        for (const char *list : { "never", "later", "without" })
            QTest::newRow(qPrintable(QStringLiteral("kind %1, list %2").arg(kind).arg(QLatin1String(list))))
                << kind << list;
}

void TestSlobsButtonPages::storedNamesBeforeTheList()
{
    QFETCH(int, kind);
    QFETCH(QString, list);
    StreamViewTest::checkStoredNamesBeforeTheList<SlobsFamily>(
        kind, list, [](const QString &entry) { return entry.section(QLatin1Char('\n'), 0, 0); });
}

QTEST_MAIN(TestSlobsButtonPages)
#include "tst_slobsbuttonpages.moc"
