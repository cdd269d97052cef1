/*
 * Drives the Streamlabs setup pages and button faces by feeding replies through a fake controller,
 * then checks selectors, stored names, the message label and the change events sent. ViewPair
 * builds a face and a page for a kind on one FakeStreamController: replySetup feeds the page,
 * replyFace the face, and a QSignalSpy on eventSent collects the ChangedType codes. Kinds here are
 * 1 Scene, 2 Record, 3 Stream, 4 Source and 5 Audio, and a page's settings are read as
 * settings(kind + 5). The English catalogue is installed first so the warning text can be compared
 * with kWarn.
 */
#include "SlobsViewSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

using namespace SlobsViewTest;

// Outside any namespace: the catalogues are a resource of the static library.
static void initLanguages()
{
    // Registers the languages resource, which must happen before the catalogue is loaded from it.
    Q_INIT_RESOURCE(languages);
}

namespace {
// Wraps each string as an object under key; name by default, sc-name for collection lists.
QJsonArray list(const QStringList &entries, const QString &key = "name")
{
    QJsonArray out;
    for (const QString &e : entries)
        out.append(QJsonObject { { key, e } });
    return out;
}

// Pairs built without settings hold collection C1, scene S1 and source I1, as the tests below
// expect.
const QString C1 = entry("Main", "c1"), C2 = entry("Talk", "c2");
const QString S1 = entry("Intro", "s1"), S2 = entry("Outro", "s2");
const QString I1 = entry("Camera", "i1"), I2 = entry("Screen", "i2");
// The English text the page shows when a chosen name is missing from a list.
const QString kWarn = "Invalid selection, please try again.";

// Finds a selector by object name inside the page's property inspector.
QComboBox *combo(PluginSlobs &page, const char *name)
{
    return page.propertyInspectorWidget()->findChild<QComboBox *>(name);
}
QString message(PluginSlobs &page)
{
    return page.propertyInspectorWidget()->findChild<QLabel *>("labelMessage")->text();
}
// The ChangedType of each eventSent emission, in emission order, read from its first argument.
QList<int> codes(const QSignalSpy &spy)
{
    QList<int> out;
    for (const QList<QVariant> &args : spy)
        out << args.first().toJsonObject().value("ChangedType").toInt();
    return out;
}
} // namespace

Q_DECLARE_METATYPE(QJsonObject)

class TestSlobsButtonReplies : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void refill_data();
    void refill();
    void sceneListOnScenePage();
    void nothingChosenIsNoWrongChoice_data();
    void nothingChosenIsNoWrongChoice();
    void scene2ListsAlwaysReports();
    void sceneListChangeIsSilent();
    void otherSceneIgnored();
    void errorsChangeNothing_data();
    void errorsChangeNothing();
    void unreadableListsAreTold_data();
    void unreadableListsAreTold();
    void unreadableStaysToldUntilReadable();
    void chains_data();
    void chains();
    void collectionListEvents();
    void faceStates();
    void renames_data();
    void renames();

private:
    QTranslator m_english;
};

void TestSlobsButtonReplies::initTestCase()
{
    initLanguages();
    // Fails unless initLanguages made the resource path available.
    QVERIFY(m_english.load(":/languages/language_en_US.qm"));
    QCoreApplication::installTranslator(&m_english);
}

void TestSlobsButtonReplies::refill_data()
{
    // Columns: the listed entries, the stored source, the expected selected index, the source
    // afterwards, the codes sent, and whether the warning shows.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QList<int>>("sent");
    QTest::addColumn<bool>("warned");
    const QString dup = entry("Camera", "i9");
    QTest::newRow("found") << QStringList { I1, I2 } << I2 << 1 << I2 << QList<int>() << false;
    // Two identical entries both match; the later, index 1, is selected.
    QTest::newRow("two equal entries: the later") << QStringList { I1, I1 } << I1 << 1 << I1 << QList<int>() << false;
    // Equal display parts are different entries. A stored name the list lacks is kept, with
    // nothing selected and the user warned: the page never stores a first entry in its place.
    QTest::newRow("display part only") << QStringList { I1, dup } << QString("Camera") << -1 << QString("Camera")
                                       << QList<int>() << true;
    QTest::newRow("no match") << QStringList { I1, I2 } << entry("Gone", "g") << -1 << entry("Gone", "g")
                              << QList<int>() << true;
    QTest::newRow("empty list") << QStringList() << I1 << -1 << I1 << QList<int>() << true;
    // Only a page without a source takes the first entry; nothing chosen is no wrong choice.
    QTest::newRow("nothing stored") << QStringList { I1, I2 } << QString() << 0 << I1 << QList<int>({ 18 }) << false;
}

void TestSlobsButtonReplies::refill()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, stored);
    QFETCH(int, current);
    QFETCH(QString, after);
    QFETCH(QList<int>, sent);
    QFETCH(bool, warned);
    FakeFamily family;
    // A source page with id f whose stored source is the row's value.
    ViewPair pair(4, "f", { { "CollectionName", C1 }, { "SceneName", S1 }, { "SourceName", stored } });
    // Created (the opening registered the page): "warn" still warns.
    QSignalSpy spy(pair.page.get(), &StreamButtonView::eventSent);
    // Drops the opening's requests so only this reply's UpdateWidgetButton is counted.
    pair.controller()->requests.clear();
    pair.controller()->replySetup({ { "reply", "ObsSourceListChanged" }, { "CollectionName", C1 }, { "SceneName", S1 },
        { "SourceList", list(entries) } });
    QComboBox *sources = combo(*pair.page, "ComboSource");
    QCOMPARE(sources->currentIndex(), current);
    QCOMPARE(pair.page->settings(9).source, after);
    QCOMPARE(pair.page->sourceNames(), entries);
    for (int i = 0; i < entries.size(); ++i)
        QCOMPARE(sources->itemText(i), entries[i].section('\n', 0, 0));
    QCOMPARE(codes(spy), sent);
    QCOMPARE(message(*pair.page) == kWarn, warned);
    // Reported to the controller only when the name changed.
    QCOMPARE(pair.controller()->withMember("UpdateWidgetButton").size(), after == stored ? 0 : 1);
}

void TestSlobsButtonReplies::sceneListOnScenePage()
{
    FakeFamily family;
    ViewPair pair(1);
    // A freshly opened page still carries its created flag.
    QVERIFY(pair.page->isCreated());
    QLabel *msg = pair.page->propertyInspectorWidget()->findChild<QLabel *>("labelMessage");
    msg->setText("old");
    const QJsonObject reply { { "reply", "GetSceneList" }, { "SceneList", list({ S2 }) } };
    pair.controller()->replySetup(reply);
    // Created and no match: both labels cleared, the flag cleared, no warning; the stored
    // scene stays.
    QCOMPARE(msg->text(), QString());
    QVERIFY(!pair.page->isCreated());
    QCOMPARE(pair.page->settings(6).scene, S1);
    // The same reply once the created flag is cleared now warns.
    pair.page->settings(6).scene = S1;
    pair.controller()->replySetup(reply);
    QCOMPARE(msg->text(), kWarn);
}

void TestSlobsButtonReplies::nothingChosenIsNoWrongChoice_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QJsonObject>("reply"); // the answer to the page's opening query
    QTest::addColumn<QStringList>("then"); // later lists for the name left unchosen
    QTest::newRow("scene page: a collection without scenes")
        << 1
        << QJsonObject { { "reply", "GetScene2Lists" }, { "CollectionList", list({ C1 }) },
               { "SceneList", QJsonArray() }, { "CollectionName", C1 }, { "SceneName", "" } }
        << QStringList { "GetSceneList", "SceneList", S1 };
    QTest::newRow("source page: a scene without items")
        << 4
        << QJsonObject { { "reply", "GetSource3Lists" }, { "CollectionList", list({ C1 }) },
               { "SceneList", list({ S1 }) }, { "SourceList", QJsonArray() }, { "CollectionName", C1 },
               { "SceneName", S1 }, { "SourceName", "" } }
        << QStringList { "GetSourceList", "SourceList", I1 };
    QTest::newRow("audio page: no audio source")
        << 5
        << QJsonObject { { "reply", "GetAudio2Lists" }, { "CollectionList", list({ C1 }) },
               { "AudioList", QJsonArray() }, { "CollectionName", C1 }, { "AudioName", "" } }
        << QStringList { "GetAudioList", "AudioList", I1 };
}

// A new key's page takes what Streamlabs lists for a name nothing was chosen for yet and says
// nothing is wrong: only a chosen name the lists lack is a wrong choice.
void TestSlobsButtonReplies::nothingChosenIsNoWrongChoice()
{
    QFETCH(int, kind);
    QFETCH(QJsonObject, reply);
    QFETCH(QStringList, then);
    FakeFamily family;
    // The settings hold none of the names, so collection, scene, source and audio are all
    // unchosen.
    ViewPair pair(kind, "fresh", QJsonObject { { "Unrelated", "" } });
    pair.controller()->replySetup(reply);
    // Kind 1 reads settings(6), 4 reads settings(9), 5 reads settings(10); each takes C1 from the
    // reply.
    QCOMPARE(pair.page->settings(kind + 5).collection, C1);
    QCOMPARE(message(*pair.page), QString());
    // A later one-entry list for the still-unchosen name raises no warning either.
    pair.controller()->replySetup({ { "reply", then.at(0) }, { then.at(1), list({ then.at(2) }) } });
    QCOMPARE(message(*pair.page), QString());
}

void TestSlobsButtonReplies::scene2ListsAlwaysReports()
{
    FakeFamily family;
    ViewPair pair(1);
    QSignalSpy spy(pair.page.get(), &StreamButtonView::eventSent);
    pair.controller()->requests.clear();
    const QJsonObject same { { "reply", "GetScene2Lists" }, { "CollectionList", list({ C1, C2 }) },
        { "SceneList", list({ S1, S2 }) }, { "CollectionName", C1 }, { "SceneName", S1 } };
    pair.controller()->replySetup(same);
    // A reply matching the stored names still reports once to the controller, sends no change
    // event, and clears the created flag.
    QCOMPARE(pair.controller()->withMember("UpdateWidgetButton").size(), 1);
    QVERIFY(codes(spy).isEmpty());
    QVERIFY(!pair.page->isCreated());
    // The controller settled on other names: the page keeps its own, reports nothing and
    // tells the controller its choice again.
    QJsonObject other = same;
    other.insert("SceneName", S2);
    pair.controller()->replySetup(other);
    QVERIFY(codes(spy).isEmpty());
    QCOMPARE(pair.page->settings(6).scene, S1);
    QCOMPARE(combo(*pair.page, "ComboScene")->currentText(), QString("Intro"));
    QCOMPARE(pair.controller()
                 ->withMember("UpdateWidgetButton")
                 .last()
                 .value("payload")
                 .toObject()
                 .value("SceneName")
                 .toString(),
        S1);
    // A page without a scene yet takes the controller's.
    pair.page->settings(6).scene.clear();
    pair.controller()->replySetup(other);
    // Only the empty scene takes S2, and code 6 is sent for it.
    QCOMPARE(codes(spy), QList<int>({ 6 }));
    QCOMPARE(pair.page->settings(6).scene, S2);
}

void TestSlobsButtonReplies::sceneListChangeIsSilent()
{
    FakeFamily family;
    ViewPair pair(1);
    QSignalSpy spy(pair.page.get(), &StreamButtonView::eventSent);
    pair.controller()->requests.clear();
    // S1 is absent from the new list: nothing selected, yet no event, no request and no warning,
    // unlike the same miss in refill.
    pair.controller()->replySetup({ { "reply", "ObsSceneListChanged_SceneSetup" }, { "CollectionName", C1 },
        { "SceneList", list({ S2, entry("Third", "s3") }) } });
    QCOMPARE(pair.page->settings(6).scene, S1);
    QCOMPARE(combo(*pair.page, "ComboScene")->currentIndex(), -1);
    QVERIFY(codes(spy).isEmpty());
    QVERIFY(pair.controller()->requests.isEmpty());
    QCOMPARE(message(*pair.page), QString());
}

void TestSlobsButtonReplies::otherSceneIgnored()
{
    FakeFamily family;
    ViewPair pair(4);
    // A source list for S2 while the page's scene is S1 is not applied.
    pair.controller()->replySetup({ { "reply", "ObsSourceListChanged" }, { "CollectionName", C1 }, { "SceneName", S2 },
        { "SourceList", list({ I2 }) } });
    QCOMPARE(pair.page->settings(9).source, I1);
    // The selector still shows the stored name alone.
    QCOMPARE(combo(*pair.page, "ComboSource")->count(), 1);
    QCOMPARE(combo(*pair.page, "ComboSource")->itemText(0), QString("Camera"));
}

void TestSlobsButtonReplies::errorsChangeNothing_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QJsonObject>("reply");
    QTest::newRow("source list with error")
        << 4 << QJsonObject { { "reply", "GetSourceList" }, { "error", "SceneName" } };
    QTest::newRow("scene 2 lists, no collections")
        << 1 << QJsonObject { { "reply", "GetScene2Lists" }, { "CollectionList", QJsonArray() } };
    QTest::newRow("source 3 lists, no collections")
        << 4 << QJsonObject { { "reply", "GetSource3Lists" }, { "CollectionList", QJsonArray() } };
    QTest::newRow("audio 2 lists, no collections")
        << 5 << QJsonObject { { "reply", "GetAudio2Lists" }, { "CollectionList", QJsonArray() } };
    // The empty object stands for the case of text that is not JSON.
    QTest::newRow("not JSON") << 4 << QJsonObject();
}

void TestSlobsButtonReplies::errorsChangeNothing()
{
    QFETCH(int, kind);
    QFETCH(QJsonObject, reply);
    FakeFamily family;
    ViewPair pair(kind);
    QSignalSpy spy(pair.page.get(), &StreamButtonView::eventSent);
    pair.controller()->requests.clear();
    const PluginSlobs::SettingsSet before = pair.page->settings(kind + 5);
    // Malformed text cannot be built as an object, so it is emitted as raw text through
    // eventSentToSetup.
    if (reply.isEmpty())
        emit pair.controller()->eventSentToSetup("{not json");
    else
        pair.controller()->replySetup(reply);
    const PluginSlobs::SettingsSet &after = pair.page->settings(kind + 5);
    QCOMPARE(after.collection, before.collection);
    QCOMPARE(after.scene, before.scene);
    QCOMPARE(after.source, before.source);
    QCOMPARE(after.audio, before.audio);
    // Neither a change event nor a request follows any of these replies.
    QVERIFY(spy.isEmpty());
    QVERIFY(pair.controller()->requests.isEmpty());
}

void TestSlobsButtonReplies::unreadableListsAreTold_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QJsonObject>("reply");
    const QJsonArray none;
    QTest::newRow("scene 2 lists") << 1
                                   << QJsonObject { { "reply", "GetScene2Lists" },
                                          { "CollectionList", list({ C1, C2 }) }, { "SceneList", none },
                                          { "CollectionName", C1 }, { "SceneName", "" } };
    QTest::newRow("source 3 lists") << 4
                                    << QJsonObject { { "reply", "GetSource3Lists" }, { "CollectionList", list({ C1 }) },
                                           { "SceneList", none }, { "SourceList", none }, { "CollectionName", C1 },
                                           { "SceneName", "" }, { "SourceName", "" } };
    QTest::newRow("audio 2 lists") << 5
                                   << QJsonObject { { "reply", "GetAudio2Lists" }, { "CollectionList", list({ C1 }) },
                                          { "AudioList", none }, { "CollectionName", C1 }, { "AudioName", "" } };
    QTest::newRow("scene list") << 1 << QJsonObject { { "reply", "GetSceneList" }, { "SceneList", none } };
    QTest::newRow("source list, no such scene")
        << 4 << QJsonObject { { "reply", "GetSourceList" }, { "error", "SceneName" } };
    QTest::newRow("audio list") << 5 << QJsonObject { { "reply", "GetAudioList" }, { "AudioList", none } };
    QTest::newRow("source list changed") << 4
                                         << QJsonObject { { "reply", "ObsSourceListChanged" }, { "CollectionName", C1 },
                                                { "SceneName", S1 }, { "SourceList", none } };
}

void TestSlobsButtonReplies::unreadableListsAreTold()
{
    QFETCH(int, kind);
    QFETCH(QJsonObject, reply);
    FakeFamily family;
    ViewPair pair(kind);
    QSignalSpy spy(pair.page.get(), &StreamButtonView::eventSent);
    const PluginSlobs::SettingsSet before = pair.page->settings(kind + 5);
    // The same answer from lists that were read: a choice they lack (the second time, once
    // the page's opening is past); an error says nothing.
    pair.controller()->replySetup(reply);
    pair.controller()->replySetup(reply);
    // Error rows, such as a source list for a missing scene, leave the message empty instead of
    // warning.
    QCOMPARE(message(*pair.page), reply.contains("error") ? QString() : kWarn);
    // Marked unreadable: the page says the lists could not be read, and keeps every name.
    reply.insert("ListsUnreadable", true);
    pair.controller()->replySetup(reply);
    // The unreadable text replaces the warning, and no change event is sent.
    QCOMPARE(message(*pair.page), StreamButtonView::listsUnreadableText());
    const PluginSlobs::SettingsSet &after = pair.page->settings(kind + 5);
    QCOMPARE(after.collection, before.collection);
    QCOMPARE(after.scene, before.scene);
    QCOMPARE(after.source, before.source);
    QCOMPARE(after.audio, before.audio);
    QVERIFY(codes(spy).isEmpty());
}

void TestSlobsButtonReplies::unreadableStaysToldUntilReadable()
{
    FakeFamily family;
    ViewPair pair(1);
    const QString unreadable = StreamButtonView::listsUnreadableText();
    QJsonObject reply { { "reply", "GetScene2Lists" }, { "CollectionList", list({ C1, C2 }) },
        { "SceneList", QJsonArray() }, { "CollectionName", C1 }, { "SceneName", "" }, { "ListsUnreadable", true } };
    pair.controller()->replySetup(reply);
    QCOMPARE(message(*pair.page), unreadable);
    // A break and the return: still told.
    pair.controller()->replySetup({ { "reply", "ObsConnectionState" }, { "ConnectionState", true } });
    pair.controller()->replySetup({ { "reply", "ObsConnectionState" }, { "ConnectionState", false } });
    // Connection state changes do not clear the unreadable message.
    QCOMPARE(message(*pair.page), unreadable);
    // Lists that could be read, with the page's scene: nothing to say.
    reply.remove("ListsUnreadable");
    reply.insert("SceneList", list({ S1, S2 }));
    reply.insert("SceneName", S1);
    // A readable list containing the page's scene clears the message and keeps S1.
    pair.controller()->replySetup(reply);
    QCOMPARE(message(*pair.page), QString());
    QCOMPARE(pair.page->settings(6).scene, S1);
}

void TestSlobsButtonReplies::chains_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("queries");
    QTest::newRow("source") << 4 << QStringList { "GetSceneCollectionList:30", "GetSceneList:42", "GetSourceList:44" };
    QTest::newRow("audio") << 5 << QStringList { "GetSceneCollectionList:30", "GetAudioList:42" };
}

void TestSlobsButtonReplies::chains()
{
    QFETCH(int, kind);
    QFETCH(QStringList, queries);
    FakeFamily family;
    // Created without the page yet, so the answer hook is in place before makePage opens it.
    ViewPair pair(kind, "f", QJsonObject { { "CollectionName", "" } }, false);
    // The fake answers every list query inside the request, like the real controller.
    pair.controller()->answer = [](FakeStreamController *c, const QJsonObject &r) {
        const QString type = r.value("request-type").toString();
        if (type == "GetSceneCollectionList")
            c->replySetup({ { "reply", type }, { "CollectionList", list({ C1, C2 }, "sc-name") } });
        else if (type == "GetSceneList")
            c->replySetup({ { "reply", type }, { "SceneList", list({ S1, S2 }) } });
        else if (type == "GetSourceList")
            c->replySetup({ { "reply", type }, { "SourceList", list({ I1, I2 }) } });
        else if (type == "GetAudioList")
            c->replySetup({ { "reply", type }, { "AudioList", list({ entry("Mic", "a1") }) } });
    };
    pair.makePage(kind, QJsonObject { { "CollectionName", "" } });
    // queries() lists the requests in order as type:number; the source page chains collection,
    // scene and source lists, the audio page collection and audio lists.
    QCOMPARE(pair.controller()->queries(), queries);
    // The scene query carries the collection just stored.
    if (kind == 4) {
        // The second request, the scene list query, carries C1, the first collection taken from
        // the reply.
        QCOMPARE(pair.controller()->withMember("request-type")[1].value("CollectionName").toString(), C1);
        QCOMPARE(pair.page->settings(9).source, I1);
        QVERIFY(!pair.page->stepwise(9));
    } else {
        QCOMPARE(pair.page->settings(10).audio, entry("Mic", "a1"));
    }
    // Collection entries arrived under sc-name; item 1 shows Talk, the display part of C2.
    QCOMPARE(combo(*pair.page, "ComboCollection")->itemText(1), QString("Talk"));
}

void TestSlobsButtonReplies::collectionListEvents()
{
    FakeFamily family;
    ViewPair scene(1), source(4), audio(5);
    QSignalSpy spy(scene.page.get(), &StreamButtonView::eventSent);
    scene.controller()->replySetup(
        { { "reply", "ObsCollectionListChanged_SceneSetup" }, { "CollectionList", list({ C2 }, "sc-name") } });
    // The stored collection went: kept, nothing selected, warned, nothing stored.
    QCOMPARE(scene.page->settings(6).collection, C1);
    QCOMPARE(combo(*scene.page, "ComboCollection")->currentIndex(), -1);
    QVERIFY(codes(spy).isEmpty());
    QCOMPARE(message(*scene.page), kWarn);
    // Only the collection selector is rebuilt: the scene one still shows the stored name alone.
    QCOMPARE(combo(*scene.page, "ComboScene")->count(), 1);
    QCOMPARE(combo(*scene.page, "ComboScene")->itemText(0), QString("Intro"));
    // The other pages' events do not reach the scene page.
    source.controller()->replySetup(
        { { "reply", "ObsCollectionListChanged_SourceSetup" }, { "CollectionList", list({ C1 }, "sc-name") } });
    QCOMPARE(source.page->settings(9).collection, C1);
    QVERIFY(!source.page->stepwise(9));
    audio.controller()->replySetup(
        { { "reply", "ObsCollectionListChanged_AudioSetup" }, { "CollectionList", list({ C1, C2 }, "sc-name") } });
    // The Audio page rebuilds its collection selector from both entries.
    QCOMPARE(combo(*audio.page, "ComboCollection")->count(), 2);
}

void TestSlobsButtonReplies::faceStates()
{
    FakeFamily family;
    ViewPair source(4);
    // The face's background and title labels, found by object name in its deck widget.
    auto *bk = source.face->deckWidget()->findChild<QLabel *>("baseBk");
    auto *title = source.face->deckWidget()->findChild<QLabel *>("labelTitle");
    source.controller()->replyFace(
        { { "reply", "ButtonSourceState" }, { "SourceButtonState", true }, { "Enabled", false } });
    // The state's look first, then disabled.
    QCOMPARE(title->text(), QString("On"));
    // A disabled face carries "disable" in the background style sheet, and an enabled one does
    // not.
    QVERIFY(bk->styleSheet().contains("disable"));
    source.controller()->replyFace(
        { { "reply", "ButtonSourceState" }, { "SourceButtonState", false }, { "Enabled", true } });
    QCOMPARE(title->text(), QString("Off"));
    QVERIFY(!bk->styleSheet().contains("disable"));

    // A Record state at a Stream face changes nothing.
    ViewPair stream(3);
    auto *streamTitle = stream.face->deckWidget()->findChild<QLabel *>("labelTitle");
    stream.controller()->replyFace({ { "reply", "ButtonRecordState" }, { "RecordButtonState", true } });
    QCOMPARE(streamTitle->text(), QString("Off"));
    // The Stream face's own state stays false, then its matching reply turns it On.
    QVERIFY(!stream.face->settings(3).state);
    stream.controller()->replyFace({ { "reply", "ButtonStreamState" }, { "StreamButtonState", true } });
    QCOMPARE(streamTitle->text(), QString("On"));
}

void TestSlobsButtonReplies::renames_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("member");
    const QString n = entry("New", "n1");
    // Columns: the face's kind, the rename reply, the expected code (0 for none) and the payload
    // member that carries the new name.
    QTest::newRow("collection, scene face")
        << 1 << QJsonObject { { "reply", "EventCollectionRename" }, { "newCollectionName", n } } << 35
        << "CollectionName";
    QTest::newRow("collection, source face")
        << 4 << QJsonObject { { "reply", "EventCollectionRename" }, { "newCollectionName", n } } << 38
        << "CollectionName";
    QTest::newRow("collection, audio face")
        << 5 << QJsonObject { { "reply", "EventCollectionRename" }, { "newCollectionName", n } } << 41
        << "CollectionName";
    QTest::newRow("scene, scene face") << 1 << QJsonObject { { "reply", "EventSceneRename" }, { "newSceneName", n } }
                                       << 34 << "SceneName";
    QTest::newRow("scene, source face") << 4 << QJsonObject { { "reply", "EventSceneRename" }, { "newSceneName", n } }
                                        << 37 << "SceneName";
    QTest::newRow("source, source face") << 4
                                         << QJsonObject { { "reply", "EventSourceRename" }, { "newSourceName", n } }
                                         << 36 << "SourceName";
    // A source rename on an Audio face is reported under AudioName.
    QTest::newRow("source, audio face") << 5 << QJsonObject { { "reply", "EventSourceRename" }, { "newSourceName", n } }
                                        << 39 << "AudioName";
    // Record and Stream faces ignore renames, marked by code 0 and no member.
    QTest::newRow("collection, record face")
        << 2 << QJsonObject { { "reply", "EventCollectionRename" }, { "newCollectionName", n } } << 0 << "";
    QTest::newRow("scene, stream face") << 3 << QJsonObject { { "reply", "EventSceneRename" }, { "newSceneName", n } }
                                        << 0 << "";
}

void TestSlobsButtonReplies::renames()
{
    QFETCH(int, kind);
    QFETCH(QJsonObject, reply);
    QFETCH(int, code);
    QFETCH(QString, member);
    FakeFamily family;
    ViewPair pair(kind, "f");
    // Renames are reported by the face, so the spy watches the face, not the page.
    QSignalSpy spy(pair.face.get(), &StreamButtonView::eventSent);
    pair.controller()->replyFace(reply);
    if (code == 0) {
        QVERIFY(spy.isEmpty());
        return;
    }
    QCOMPARE(codes(spy), QList<int>({ code }));
    // The event names its button by the pair's id f in ID, and the payload holds the new entry.
    QCOMPARE(spy.first().first().toJsonObject().value("ID").toString(), QString("f"));
    QCOMPARE(
        spy.first().first().toJsonObject().value("payload").toObject().value(member).toString(), entry("New", "n1"));
}

// Generates main for this test object.
QTEST_MAIN(TestSlobsButtonReplies)
#include "tst_slobsbuttonreplies.moc"
