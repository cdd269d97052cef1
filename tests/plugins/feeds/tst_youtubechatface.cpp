/*
 * Tests WidgetChatboxIcon without a web engine. Batches enter through updateChatboxContent, and
 * tests read back the escaped HTML in chatLines and document, the banner and its timer. A
 * FakeHttpServer route serves pictures. A ChatboxSessionManager, rebuilt in each init, holds the
 * map from picture address to file that the face consults. A known address renders at once. An
 * unknown one is downloaded first, holding its batch, and any batch after it, until the download
 * is done.
 */
#include "FakeHttpServer.h"
#include "plugins/feeds/AssetDownloader.h"
#include "plugins/feeds/ChatboxSessionManager.h"
#include "plugins/feeds/FeedWebView.h"
#include "plugins/feeds/WidgetChatboxIcon.h"
#include "plugins/feeds/WidgetChatboxStatus.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>

namespace {
QJsonObject text(const QString &payload)
{
    return { { "type", "text" }, { "payload", payload } };
}
QJsonObject img(const QString &payload)
{
    return { { "type", "img" }, { "payload", payload } };
}
QJsonObject entry(const QJsonArray &id, const QJsonArray &message)
{
    return { { "id", id }, { "message", message } };
}
// The exact HTML the face emits per line: a name span in the line's colour and a message span in
// white, each 20px.
QString line(const QString &colour, const QString &name, const QString &message)
{
    return QStringLiteral("<div style=\"text-align: left\"><span style=\"font-size: 20px; color: %1\">%2</span><span "
                          "style=\"font-size: 20px; color: #ffffff\";>: %3</span></div>")
        .arg(colour, name, message);
}
// Name colours: the first line is orange and then the colour alternates line by line.
const QString kOrange = "#ff9900";
const QString kYellow = "#d8d828";
} // namespace

// The YouTube chat face without a web engine: rendering of batches, pictures, the kept lines
// and the banner.
class TestYoutubeChatFace : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void linesAreExactAndEscaped_data();
    void linesAreExactAndEscaped();
    void nameColourAlternatesAcrossBatchesAndLoads();
    void knownPicturesRenderAtOnce();
    void picturesDownloadThenRenderInArrivalOrder();
    void faceDeletedWhilePicturesDownload();
    void keepsTheLastHundredLines();
    void bannerStates_data();
    void bannerStates();
    void helloBannerHidesAfterASecondExtended();
    void grabShowsTheOrangeName();

private:
    FakeHttpServer m_fixture;
    std::unique_ptr<ChatboxSessionManager> m_sessions;
    // Picture addresses on the fixture server. The img route at 618 answers any name with a short
    // body typed image/png.
    QUrl picture(const QString &name) const { return m_fixture.baseUrl().toString() + "/img/" + name; }
};

void TestYoutubeChatFace::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    FeedWebView::setEnabledForTests(false);
    // Lets AssetDownloader fetch from the loopback fixture server.
    AssetDownloader::setLoopbackAllowedForTests(true);
    QVERIFY(m_fixture.listen());
    m_fixture.addRoute("img", "GET", "/img/(.*)", [](const FakeHttpRequest &r) {
        return FakeHttpResponse::text("png " + r.captures.value(0).toUtf8(), 200, "image/png");
    });
}

void TestYoutubeChatFace::init()
{
    // The old manager is destroyed before the new one is built, so only one exists at a time; port
    // 0 takes any free port.
    m_sessions.reset();
    m_sessions = std::make_unique<ChatboxSessionManager>(0);
    // Clears recorded requests and faults, so request counts and delays are per test.
    m_fixture.clearRequests();
    m_fixture.clearFaults();
}

void TestYoutubeChatFace::linesAreExactAndEscaped_data()
{
    QTest::addColumn<QJsonArray>("id");
    QTest::addColumn<QJsonArray>("message");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("body");
    QTest::newRow("plain") << QJsonArray { text("Ann") } << QJsonArray { text("hi") } << "Ann"
                           << "hi";
    QTest::newRow("markup in a name shows literally")
        << QJsonArray { text("<b>x</b>") } << QJsonArray { text("a & \"b\"") } << "&lt;b&gt;x&lt;/b&gt;"
        << "a &amp; &quot;b&quot;";
    // Entries with an unknown or missing type add nothing to the name or the message.
    QTest::newRow("unknown types are ignored")
        << QJsonArray { QJsonObject { { "type", "svg" }, { "payload", "<svg/>" } }, text("Bo") }
        << QJsonArray { QJsonObject { { "payload", "none" } }, text("yo") } << "Bo"
        << "yo";
    QTest::newRow("empty message") << QJsonArray { text("C") } << QJsonArray {} << "C"
                                   << "";
}

void TestYoutubeChatFace::linesAreExactAndEscaped()
{
    QFETCH(QJsonArray, id);
    QFETCH(QJsonArray, message);
    QFETCH(QString, name);
    QFETCH(QString, body);
    WidgetChatboxIcon face;
    face.updateChatboxContent(QJsonArray { entry(id, message) });
    QCOMPARE(face.chatLines(), QStringList { line(kOrange, name, body) });
    QCOMPARE(face.document(),
        "<html><body style=\"background-color: #101010\">" + line(kOrange, name, body) + "</body></html>");
    // Shown as plain text, the escaped markup reads literally.
    if (QTest::currentDataTag() == QByteArray("markup in a name shows literally"))
        QVERIFY(face.textDisplay()->toPlainText().contains("<b>x</b>: a & \"b\""));
}

void TestYoutubeChatFace::nameColourAlternatesAcrossBatchesAndLoads()
{
    WidgetChatboxIcon face;
    const QJsonObject one = entry({ text("n") }, { text("m") });
    // Two entries in one batch, then one more: orange, yellow, orange. The toggle runs across
    // batches.
    face.updateChatboxContent({ one, one });
    face.updateChatboxContent({ one });
    QCOMPARE(
        face.chatLines(), (QStringList { line(kOrange, "n", "m"), line(kYellow, "n", "m"), line(kOrange, "n", "m") }));
    face.loadUrl(QUrl("https://www.youtube.com/live_chat?v=1"));
    QVERIFY(face.chatLines().isEmpty());
    QCOMPARE(face.document(), WidgetChatboxIcon::kEmptyDocument);
    face.updateChatboxContent({ one });
    QCOMPARE(face.chatLines(), QStringList { line(kYellow, "n", "m") }); // the toggle carries on
    face.updateChatboxContent(QJsonArray {}); // an empty batch sets the document again
    QCOMPARE(face.chatLines().size(), 1);
}

void TestYoutubeChatFace::knownPicturesRenderAtOnce()
{
    // Preloads the address with a file name containing quotes. They are escaped in the src
    // attribute, and no request is made.
    m_sessions->insertUrlAndFilename(picture("known.png"), "/tmp/known \"1\".png");
    WidgetChatboxIcon face;
    face.updateChatboxContent({ entry({ img(picture("known.png").toString()), text("A") }, { text("x") }) });
    QCOMPARE(face.chatLines(), QStringList { line(kOrange, "<img src=\"/tmp/known &quot;1&quot;.png\"></img>A", "x") });
    QCOMPARE(m_fixture.requests().size(), 0);
}

void TestYoutubeChatFace::picturesDownloadThenRenderInArrivalOrder()
{
    // With this fault on the img route the slow picture is still downloading when the second batch
    // arrives, which waitingBatches confirms.
    m_fixture.setFault("img", FakeHttpFault { 0, 300, false, false, false, false, false, -1, true });
    m_sessions->insertUrlAndFilename(picture("known.png"), "/tmp/known.png");
    WidgetChatboxIcon face;
    QSignalSpy rendered(&face, &WidgetChatboxIcon::contentRendered);
    const QString slow = picture("slow.png").toString();
    face.updateChatboxContent({ entry({ img(slow), text("first") }, { img(slow) }) });
    QVERIFY(face.chatLines().isEmpty()); // waits for its pictures
    face.updateChatboxContent({ entry({ img(picture("known.png").toString()), text("second") }, {}) });
    QCOMPARE(face.waitingBatches(), 2); // the second waits behind the first
    QTRY_COMPARE(rendered.count(), 2);
    QCOMPARE(face.chatLines().size(), 2);
    QVERIFY(face.chatLines()[0].contains("first"));
    QVERIFY(face.chatLines()[1].contains("second"));
    QCOMPARE(m_fixture.requests().size(), 2); // the same address twice in a batch: asked twice
    // The downloaded file is recorded in the session manager's map and used as the picture's src.
    const QString file = m_sessions->urlToFilename(QUrl(slow));
    QVERIFY(!file.isEmpty());
    QVERIFY(face.chatLines()[0].contains(QString("<img src=\"%1\"></img>").arg(file)));
}

void TestYoutubeChatFace::faceDeletedWhilePicturesDownload()
{
    m_fixture.setFault("img", FakeHttpFault { 0, 200, false, false, false, false, false, -1, true });
    // QPointer becomes null when the face is deleted, which the check at 719 relies on.
    QPointer<WidgetChatboxIcon> face = new WidgetChatboxIcon;
    face->updateChatboxContent({ entry({ img(picture("gone.png").toString()) }, {}) });
    delete face;
    QTest::qWait(400); // the download ends after its face: nothing to render, nothing breaks
    QVERIFY(!face);
}

void TestYoutubeChatFace::keepsTheLastHundredLines()
{
    WidgetChatboxIcon face;
    QJsonArray batch;
    // kMaxLines + 5 numbered lines plus "last" make kMaxLines + 6. The oldest six, 0 to 5, are
    // dropped, so the first kept line is 6.
    for (int i = 0; i < WidgetChatboxIcon::kMaxLines + 5; ++i)
        batch.append(entry({ text(QString::number(i)) }, { text("m") }));
    face.updateChatboxContent(batch);
    face.updateChatboxContent({ entry({ text("last") }, { text("m") }) });
    QCOMPARE(face.chatLines().size(), WidgetChatboxIcon::kMaxLines);
    QVERIFY(face.chatLines().first().contains(">6</span>"));
    QVERIFY(face.chatLines().last().contains(">last</span>"));
}

void TestYoutubeChatFace::bannerStates_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("info");
    QTest::addColumn<bool>("refreshHint");
    QTest::newRow("0 reset") << 0 << "LAB_CONNECTING" << false;
    QTest::newRow("1 query") << 1 << "LAB_CONNECTING" << false;
    QTest::newRow("2 select") << 2 << "LAB_SELECT_ACCOUNT" << false;
    QTest::newRow("3 no stream") << 3 << "LAB_WAITING_STREAM" << true;
    QTest::newRow("4 online") << 4 << "LAB_HELLO_CHAT" << false;
}

void TestYoutubeChatFace::bannerStates()
{
    QFETCH(int, state);
    QFETCH(QString, info);
    QFETCH(bool, refreshHint);
    WidgetChatboxIcon face;
    // A new face is in state 1 and shows LAB_CONNECTING.
    QCOMPARE(face.banner()->infoText(), QString("LAB_CONNECTING")); // state 1 at construction
    // Hidden first, so the check at 759 proves that setState shows the banner again for every
    // state.
    face.banner()->hide();
    face.setState(WidgetChatboxIcon::State(state));
    QCOMPARE(int(face.currentState()), state);
    QCOMPARE(face.banner()->infoText(), info);
    QCOMPARE(face.banner()->refreshHintShown(), refreshHint);
    QVERIFY(!face.banner()->isHidden());
    // Only the online state starts the banner timer.
    QCOMPARE(face.bannerTimer()->isActive(), state == 4);
}

void TestYoutubeChatFace::helloBannerHidesAfterASecondExtended()
{
    WidgetChatboxIcon face;
    face.setState(WidgetChatboxIcon::STATE_ONLINE);
    QCOMPARE(face.bannerTimer()->interval(), 1000);
    QTest::qWait(300);
    face.setState(WidgetChatboxIcon::STATE_ONLINE); // a second call starts the second over
    QVERIFY(face.bannerTimer()->remainingTime() > 800);
    QVERIFY(!face.banner()->isHidden());
    // Fires the timeout directly: the banner hides and the timer stays stopped.
    QMetaObject::invokeMethod(face.bannerTimer(), "timeout");
    QVERIFY(face.banner()->isHidden());
    QVERIFY(!face.bannerTimer()->isActive());
    face.setState(WidgetChatboxIcon::STATE_NO_STREAM); // a later state keeps its banner
    QVERIFY(!face.banner()->isHidden());
    QVERIFY(!face.bannerTimer()->isActive());
}

void TestYoutubeChatFace::grabShowsTheOrangeName()
{
    WidgetChatboxIcon face;
    face.updateChatboxContent({ entry({ text("ORANGE NAME WWWW") }, { text("hello") }) });
    face.banner()->hide();
    const QImage image = face.grab().toImage();
    // Counts orange-like pixels in the top 60 rows. #ff9900 is red 255, green 153, blue 0, inside
    // these bounds, while white text and the #101010 background are outside them.
    int orange = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            orange += c.red() > 200 && c.green() > 110 && c.green() < 190 && c.blue() < 60;
        }
    // More than 20 such pixels are needed; the count is printed on failure.
    QVERIFY2(orange > 20, qPrintable(QString::number(orange)));
    QVERIFY(face.textDisplay()->toPlainText().startsWith("ORANGE NAME WWWW: hello"));
}

QTEST_MAIN(TestYoutubeChatFace)
#include "tst_youtubechatface.moc"
