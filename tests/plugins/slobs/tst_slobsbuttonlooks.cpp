/*
 * Qt Test suite checking how the SLOBS buttons look and light up: face and page pictures, GIF
 * animation, stylesheet states, the page's placement table, hub light messages, family-wide
 * switches and grabbed screenshots. Each test builds a FakeFamily first. Views come from ViewPair,
 * which pairs a key face with its property page on one fake controller. Tests drive the views with
 * replyFace, replySetup or replyBoth, then check widgets found by object name. Kinds 1 to 5 are
 * faces and kind + 5 is the matching page, as the animation rows show. initTestCase must run
 * first: it installs the English catalogue and points settings and data at a temporary folder for
 * the whole run.
 */
#include "SlobsViewSupport.h"

#include "../../../scripts/GifWriter.h"
#include "settings/SettingsPathProvider.h"
#include "ui/ModalRunner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMovie>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

using namespace SlobsViewTest;

// Outside any namespace: the catalogues are a resource of the static library.
static void initLanguages()
{
    Q_INIT_RESOURCE(languages);
}

namespace {
// Saves what a test grabbed when SLOBS_GRAB_DIR names a folder, for a person to look at.
void keep(const QImage &image, const QString &name)
{
    StreamViewTest::keepGrab("SLOBS_GRAB_DIR", image, name);
}

using StreamViewTest::writeImage;

// Task names used to filter HubLog's records: kLevel for level messages, kColour for colour
// updates, and kAppControl for the surround-light status that Record and Stream faces send.
const QString kLevel = "remote.command.update.function.key.led.level";
const QString kColour = "remote.command.update.function.key.Image.Color";
const QString kAppControl = "remote.command.update.function.key.led.App.Control";
} // namespace

class TestSlobsButtonLooks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void gifFitsTheBox_data();
    void gifFitsTheBox();
    void animationGoesWithTheView_data();
    void animationGoesWithTheView();
    void stills();
    void looks();
    void pictureChoice();
    void pageGeometry_data();
    void pageGeometry();
    void lights();
    void surroundLights();
    void switchAcrossPages();
    void screenshots();

private:
    // Kept as a member because installTranslator does not take ownership, so the catalogue must
    // stay alive while later tests read translated texts.
    QTranslator m_english;
    // Removed with the test object; it holds the settings and data folders handed to
    // SettingsPathProvider.
    QTemporaryDir m_dir;
};

void TestSlobsButtonLooks::initTestCase()
{
    // The resource must be registered before the catalogue path below can be loaded.
    initLanguages();
    QVERIFY(m_english.load(":/languages/language_en_US.qm"));
    QCoreApplication::installTranslator(&m_english);
    // Files a plugin stores land under the temporary folder rather than the user's own settings.
    SettingsPathProvider::setCurrent(SettingsPathProvider(m_dir.filePath("settings"), m_dir.filePath("data")));
}

void TestSlobsButtonLooks::animationGoesWithTheView_data()
{
    // A face and a page of both Scene and Record; the page types are the face types plus 5.
    QTest::addColumn<int>("type");
    QTest::newRow("Scene face") << 1;
    QTest::newRow("Record face") << 2;
    QTest::newRow("Scene page") << 6;
    QTest::newRow("Record page") << 7;
}

void TestSlobsButtonLooks::animationGoesWithTheView()
{
    QFETCH(int, type);
    StreamViewTest::checkAnimationGoesWithTheView<SlobsFamily>(type);
}

void TestSlobsButtonLooks::gifFitsTheBox_data()
{
    QTest::addColumn<QSize>("gif");
    QTest::addColumn<QSize>("onFace");
    QTest::addColumn<QSize>("onPage");
    // Expected sizes keep the aspect and fit inside 150 x 108 on a face, and half that on a page.
    // Wide 300 x 100 scales by min(150/300, 108/100) = 0.5 to 150 x 50, then 75 x 25. Tall 100 x
    // 200 scales by min(1.5, 0.54) to 54 x 108, then 27 x 54.
    QTest::newRow("wide") << QSize(300, 100) << QSize(150, 50) << QSize(75, 25);
    QTest::newRow("tall") << QSize(100, 200) << QSize(54, 108) << QSize(27, 54);
    QTest::newRow("exact") << QSize(150, 108) << QSize(150, 108) << QSize(75, 54);
}

void TestSlobsButtonLooks::gifFitsTheBox()
{
    QFETCH(QSize, gif);
    QFETCH(QSize, onFace);
    QFETCH(QSize, onPage);
    StreamViewTest::checkGifFitsTheBox<SlobsFamily>(gif, QColor(49, 195, 162), onFace, onPage);
}

void TestSlobsButtonLooks::stills()
{
    // Created first, as in every test here, before any PluginSlobs is built.
    FakeFamily family;
    QTemporaryDir dir;
    PluginSlobs face;
    // A Record face that was never given a picture shows the record_off still and has no movie.
    face.init(buttonInfo(2, "f", ""));
    QVERIFY(face.deckWidget()->findChild<QLabel *>("base")->styleSheet().contains("mainpage_btn_slobs_record_off.png"));
    QVERIFY(!face.faceAnimation());
    QLabel label;
    // 300 x 100 covers the box at 324 x 108 and is cut to its middle.
    QImage wide(300, 100, QImage::Format_ARGB32);
    // Scaling by 108/100 gives 324 x 108. Keeping the middle 150 columns drops (324 - 150) / 2 =
    // 87 scaled columns, about 80 source columns, from each side. So the red band x < 60 vanishes
    // and column 2 shows blue.
    wide.fill(Qt::blue);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 60; ++x)
            wide.setPixel(x, y, qRgb(255, 0, 0)); // the left fifth is cut away
    wide.save(dir.filePath("wide.png"));
    face.updateLabelImage(&label, dir.filePath("wide.png"));
    QImage shown = label.pixmap(Qt::ReturnByValue).toImage();
    // Stills cover the whole box, unlike the wide row of gifFitsTheBox, which expects 150 x 50.
    QCOMPARE(shown.size(), QSize(150, 108));
    QCOMPARE(QColor(shown.pixel(2, 54)), QColor(Qt::blue));
    // 100 x 50 stays, centred.
    face.updateLabelImage(&label, writeImage(dir, "small.png", 100, 50, "PNG"));
    shown = label.pixmap(Qt::ReturnByValue).toImage();
    // Centred in 150 x 108, the picture starts at (25, 29). So (10, 10) lies in the transparent
    // margin and the box centre (75, 54) lies inside the picture.
    QCOMPARE(qAlpha(shown.pixel(10, 10)), 0);
    QCOMPARE(QColor(shown.pixel(75, 54)), QColor(200, 40, 40));
    // Two GIFs leave one animation; "GIF" in upper case is a still.
    face.updateLabelImage(&label, ":/images/mainpage_btn_slobs_record_on.gif");
    QPointer<QMovie> first = face.faceAnimation();
    face.updateLabelImage(&label, ":/images/mainpage_btn_slobs_stream_on.gif");
    // Delivering deferred deletions lets a movie released with deleteLater disappear before the
    // QPointer is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
    QVERIFY(face.faceAnimation());
    QCOMPARE(face.faceAnimation()->state(), QMovie::Running);
    // The copy holds real GIF data, so only the upper-case suffix decides that no movie is made.
    QFile::copy(":/images/mainpage_btn_slobs_record_on.gif", dir.filePath("upper.GIF"));
    face.updateLabelImage(&label, dir.filePath("upper.GIF"));
    QVERIFY(!face.faceAnimation());
    QVERIFY(!label.pixmap(Qt::ReturnByValue).isNull());
}

void TestSlobsButtonLooks::looks()
{
    FakeFamily family;
    ViewPair pair(1);
    PluginSlobs &face = *pair.face;
    auto *bk = face.deckWidget()->findChild<QLabel *>("baseBk");
    auto *title = face.deckWidget()->findChild<QLabel *>("labelTitle");
    // Plain text keeps a title from ever being read as rich text.
    QCOMPARE(title->textFormat(), Qt::PlainText);

    // Only closed: the normal look and level 100.
    face.onClosed();
    QVERIFY(bk->styleSheet().contains("mainpage_btn_disable.png"));
    face.buttonNormal(nullptr);
    QCOMPARE(bk->styleSheet(), QString("border:0px;background-color:#00000000;"));
    QCOMPARE(face.lightState(), 1);

    // Broken: buttonNormal changes nothing.
    pair.controller()->replyFace({ { "reply", "ObsConnectionState" }, { "ConnectionState", true } });
    QCOMPARE(bk->styleSheet(), QString("image: url(:/images/mainpage_btn_disable.png);"));
    QCOMPARE(title->styleSheet(),
        QString("color: rgb(102,102,102);     font-size: 25px;     border:0px;     background-color:#00000000;"));
    face.buttonNormal(nullptr);
    QCOMPARE(bk->styleSheet(), QString("image: url(:/images/mainpage_btn_disable.png);"));
    // State 3 belongs to the broken face, against 1 for a closed face or one without its source.
    QCOMPARE(face.lightState(), 3);

    // A Source face without its source stays disabled at level 100.
    ViewPair source(4);
    source.face->buttonNormal(nullptr);
    QVERIFY(source.face->deckWidget()->findChild<QLabel *>("baseBk")->styleSheet().contains("disable"));
    QCOMPARE(source.face->lightState(), 1);

    // The bars: a selected bar does nothing unless forced.
    auto *edit = pair.page->propertyInspectorWidget()->findChild<QLineEdit *>("EditTitle");
    // pushBtnSetOnImageScene is the On bar; orange marks it selected, and it turns grey after
    // onShowOffImage.
    auto *onBar = pair.page->propertyInspectorWidget()->findChild<QPushButton *>("pushBtnSetOnImageScene");
    QVERIFY(onBar->styleSheet().contains("rgb(255,153,0)"));
    edit->setText("typed");
    // Without the force flag the selected bar is not redrawn, so the typed title survives; with it
    // the title resets to On.
    pair.page->onShowOnImage();
    QCOMPARE(edit->text(), QString("typed"));
    pair.page->onShowOnImage(true);
    QCOMPARE(edit->text(), QString("On"));
    pair.page->onShowOffImage();
    QCOMPARE(edit->text(), QString("Off"));
    QVERIFY(onBar->styleSheet().contains("rgb(60,60,60)"));
}

void TestSlobsButtonLooks::pictureChoice()
{
    FakeFamily family;
    QTemporaryDir dir;
    ViewPair pair(2);
    // Selects the Off picture first, so the chosen file is stored as imageOff.
    pair.page->onShowOffImage(true);
    QSignalSpy sent(pair.page.get(), &StreamButtonView::eventSent);
    QString answer;
    // Gives a file only for the page's image filter and a non-empty answer; the empty list acts as
    // a cancelled dialog.
    ModalRunner::ScopedFileAnswerer files([&answer](const ModalRunner::FileRequest &r) {
        return r.filter == QString("Image Files(*.jpg *.png *.gif)") && !answer.isEmpty() ? QStringList { answer }
                                                                                          : QStringList();
    });
    // Cancelled: nothing.
    pair.page->onDialogboxImageEdit();
    QCOMPARE(sent.size(), 0);
    // A new picture: copied into the icon folder, shown, code 9.
    answer = writeImage(dir, "new.png", 150, 108, "PNG");
    pair.page->onDialogboxImageEdit();
    QCOMPARE(sent.size(), 1);
    const QJsonObject message = sent.first().first().toJsonObject();
    QCOMPARE(message.value("ChangedType").toInt(), 9);
    const QString stored = message.value("ImageOffFilename").toString();
    QVERIFY(!stored.isEmpty());
    // The path in the message is the one saved in the Record page's settings, type 7.
    QVERIFY(QFile::exists(stored));
    QCOMPARE(pair.page->settings(7).imageOff, stored);
    // The key face does nothing.
    pair.face->onDialogboxImageEdit();
    QCOMPARE(sent.size(), 1);
}

void TestSlobsButtonLooks::pageGeometry_data()
{
    // The message line sits lower the more selectors a page shows: 56 with none, 146 with two, 190
    // with three.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("messageTop");
    QTest::addColumn<QStringList>("combos");
    QTest::newRow("scene") << 1 << 146 << QStringList { "ComboCollection", "ComboScene" };
    QTest::newRow("record") << 2 << 56 << QStringList();
    QTest::newRow("stream") << 3 << 56 << QStringList();
    QTest::newRow("source") << 4 << 190 << QStringList { "ComboCollection", "ComboScene", "ComboSource" };
    QTest::newRow("audio") << 5 << 146 << QStringList { "ComboCollection", "ComboSource" };
}

void TestSlobsButtonLooks::pageGeometry()
{
    QFETCH(int, kind);
    QFETCH(int, messageTop);
    QFETCH(QStringList, combos);
    FakeFamily family;
    ViewPair pair(kind);
    PluginSlobs &page = *pair.page;
    QWidget *w = page.propertyInspectorWidget();
    // Returns a null QRect for a name absent from the table, so a missing entry fails the compare
    // instead of crashing.
    auto rectOf = [&page](const QString &name) {
        for (const PlacementTable::Entry &e : page.placementTable().entries())
            if (e.placement.name == name)
                return e.placement.rect;
        return QRect();
    };
    QCOMPARE(rectOf("base"), QRect(0, 0, 970, 228));
    QCOMPARE(rectOf("EditTitle"), QRect(286, 38, 344, 22));
    QCOMPARE(rectOf("labelMessage"), QRect(286, messageTop, 344, 22));
    QCOMPARE(rectOf("labelBtnImageScene"), QRect(108, 81, 75, 54));
    QCOMPARE(rectOf("pushBtnSetOffImageBaseScene"), QRect(81, 188, 36, 16));
    QCOMPARE(rectOf("pushBtnSetOnImageScene"), QRect(48, 194, 30, 4));
    // Both message lines share the place; the link lies above everything.
    QCOMPARE(page.placementTable().entries().last().placement.name, QString("labelMessage"));
    QCOMPARE(page.placementTable().entries().first().placement.name, QString("base"));
    // Only selectors visible to the page count, in child order, so combos hidden on this kind are
    // left out.
    const QStringList actual = [&] {
        QStringList out;
        for (QComboBox *c : w->findChildren<QComboBox *>())
            if (c->isVisibleTo(w))
                out << c->objectName();
        return out;
    }();
    QCOMPARE(actual, combos);
    for (const QString &name : combos) {
        auto *combo = w->findChild<QComboBox *>(name);
        // Each selector owns its delegate.
        QCOMPARE(combo->itemDelegate()->parent(), combo);
        // The selectors lie above the message line where they overlap it.
        QVERIFY(page.placementTable().find(combo));
    }
    // Only Record and Stream pages carry the swicthLed switch and the swicthWindow group, whose
    // layout must hold exactly three items.
    if (kind == 2 || kind == 3) {
        QCOMPARE(rectOf("swicthLed"), QRect(286, 186, 30, 22));
        QCOMPARE(rectOf("swicthWindow"), QRect(316, 186, 314, 22));
        QVERIFY(w->findChild<QGroupBox *>("swicthWindow")->layout());
        QCOMPARE(w->findChild<QGroupBox *>("swicthWindow")->layout()->count(), 3);
    }
    // A second build gives the same table.
    QList<QPair<QString, QRect>> first;
    // Snapshots names and rects, then redraws the same kind. An unchanged list shows that a redraw
    // replaces the table rather than adding to it.
    for (const PlacementTable::Entry &e : page.placementTable().entries())
        first << qMakePair(e.placement.name, e.placement.rect);
    if (kind == 1)
        page.drawSetupUI_Scene();
    else if (kind == 2)
        page.drawSetupUI_Record();
    else if (kind == 3)
        page.drawSetupUI_Stream();
    else if (kind == 4)
        page.drawSetupUI_Source();
    else
        page.drawSetupUI_Audio();
    QList<QPair<QString, QRect>> second;
    for (const PlacementTable::Entry &e : page.placementTable().entries())
        second << qMakePair(e.placement.name, e.placement.rect);
    QCOMPARE(second, first);
    // The placeholder preview before any picture: the scene one on scene, source and audio pages.
    PluginSlobs fresh;
    // A separate page of type kind + 5 that never received a picture.
    fresh.init(buttonInfo(kind + 5, "fresh", "x"));
    const QString preview = fresh.propertyInspectorWidget()->findChild<QLabel *>("labelBtnImageScene")->styleSheet();
    // Record and Stream use their own GIFs; Scene, Source and Audio all expect the scene one.
    const char *expected = kind == 2 ? "record_on.gif" : kind == 3 ? "stream_on.gif" : "scenes_on.gif";
    QVERIFY2(preview.contains(expected), qPrintable(preview));
}

void TestSlobsButtonLooks::lights()
{
    FakeFamily family;
    HubLog log;
    // A face alone: never opened, so nothing else moves its light.
    PluginSlobs face;
    face.init(buttonInfo(1, "lone", "", kindNames(1)));
    // On init the face sends level 0 first, then its colour.
    QTRY_COMPARE(log.levels("lone"), QList<int>({ 0 }));
    QTRY_VERIFY(log.tasks("lone").contains(kColour));
    QCOMPARE(log.tasks("lone").mid(0, 2), QStringList({ kLevel, kColour }));
    // Only a colour is sent again; the level list stays at the single 0.
    face.updateLED(false);
    QTRY_COMPARE(log.of(kColour, "lone").size(), 2);
    QCOMPARE(log.levels("lone"), QList<int>({ 0 }));
    face.buttonNormal(nullptr);
    // buttonNormal adds level 100 even though the face was never opened.
    QTRY_COMPARE(log.levels("lone"), QList<int>({ 0, 100 }));

    // A page sends nothing; a Record face never subscribes to the property display.
    ViewPair record(2, "rec");
    // QTRY because subscriptions reach the hub asynchronously.
    QTRY_COMPARE(log.hub.subscribers("remote.subject.functionkey.slot").size(), 3);
    QTRY_COMPARE(log.hub.subscribers("remote.subject.property.display").size(), 1);
    // No port or password to hear of, unlike the OBS Studio buttons.
    QCOMPARE(log.hub.subscribers("remote.subject.obs.websockets.info").size(), 0);
    // The page's updateLED must send nothing; the two uuid checks below confirm it.
    record.page->updateLED(true);
    // The slot push makes every subscribed face send its level again.
    const int before = log.levels("lone").size() + log.levels("rec").size();
    log.hub.sendSubjectMessage(
        "remote.subject.functionkey.slot", { { "task", "remote.command.query.functionkey.slot" } });
    // Two more levels, one per face.
    QTRY_COMPARE(log.levels("lone").size() + log.levels("rec").size(), before + 2);
    QCOMPARE(log.of(kLevel, record.page->uuid()).size(), 0);
    QCOMPARE(log.of(kColour, record.page->uuid()).size(), 0);

    // The property display locks and unlocks a Scene face.
    face.rccResponse({ { "task", "remote.command.query.property.display.item" }, { "id", "LEAVE_PROPERTY" } });
    QVERIFY(face.isLocked());
    face.rccResponse({ { "task", "remote.command.query.property.display.item" }, { "id", "lone" } });
    QVERIFY(!face.isLocked());
}

void TestSlobsButtonLooks::surroundLights()
{
    FakeFamily family;
    HubLog log;
    ViewPair record(2, "rec");
    ViewPair stream(3, "str");
    // Waits for both hub connections so the App.Control messages below reach the log.
    QTRY_VERIFY(record.face->hubClient().isConnected());
    QTRY_VERIFY(stream.face->hubClient().isConnected());
    record.face->updateLED_Flash();
    // A Record face whose state is off sends one status false message tagged SLOBS and RECORD.
    QTRY_COMPARE(log.of(kAppControl, "rec").size(), 1);
    const QJsonObject first = log.of(kAppControl, "rec").first();
    QCOMPARE(first.value("appName").toString(), QString("SLOBS"));
    QCOMPARE(first.value("functionName").toString(), QString("RECORD"));
    QCOMPARE(first.value("status").toBool(), false);
    // The Record switch off: nothing from Record faces, Stream unaffected.
    QrvPluginSlobs::slobsFamilyState().switchRecord = false;
    record.controller()->replyFace({ { "reply", "ButtonRecordState" }, { "RecordButtonState", true } });
    stream.controller()->replyFace({ { "reply", "ButtonStreamState" }, { "StreamButtonState", true } });
    QTRY_COMPARE(log.of(kAppControl, "str").size(), 1);
    QCOMPARE(log.of(kAppControl, "str").first().value("status").toBool(), true);
    // Still one: the switch kept the Record reply from sending a message.
    QCOMPARE(log.of(kAppControl, "rec").size(), 1);
    // A live Stream face that breaks tells the lights it stopped.
    stream.controller()->replyFace({ { "reply", "ObsConnectionState" }, { "ConnectionState", true } });
    QTRY_COMPARE(log.of(kAppControl, "str").size(), 2);
    QCOMPARE(log.of(kAppControl, "str").last().value("status").toBool(), false);
}

void TestSlobsButtonLooks::switchAcrossPages()
{
    FakeFamily family;
    ViewPair a(2), b(2), c(2);
    QSignalSpy sa(a.page.get(), &StreamButtonView::eventSent);
    QSignalSpy sb(b.page.get(), &StreamButtonView::eventSent);
    QSignalSpy sc(c.page.get(), &StreamButtonView::eventSent);
    // Unchecking on one page spreads through the family state to every Record page. Each page then
    // reports once, with LedUsing false in its payload.
    a.page->propertyInspectorWidget()->findChild<QCheckBox *>("swicthLed")->setChecked(false);
    for (ViewPair *p : { &a, &b, &c })
        QVERIFY(!p->page->propertyInspectorWidget()->findChild<QCheckBox *>("swicthLed")->isChecked());
    QCOMPARE(sa.size(), 1);
    QCOMPARE(sb.size(), 1);
    QCOMPARE(sc.size(), 1);
    QCOMPARE(sb.first().first().toJsonObject().value("payload").toObject().value("LedUsing"), QJsonValue(false));
    // Only the Record switch changes.
    QVERIFY(QrvPluginSlobs::slobsFamilyState().switchStream);
}

void TestSlobsButtonLooks::screenshots()
{
    FakeFamily family;
    for (int kind = 1; kind <= 5; ++kind) {
        ViewPair pair(kind);
        // Source and Audio faces stay disabled until an enabled state arrives, so they are
        // switched on before the normal grab.
        if (kind == 4)
            pair.controller()->replyFace(
                { { "reply", "ButtonSourceState" }, { "SourceButtonState", true }, { "Enabled", true } });
        if (kind == 5)
            pair.controller()->replyFace(
                { { "reply", "ButtonAudioState" }, { "AudioButtonState", true }, { "Enabled", true } });
        QImage normal = pair.face->deckWidget()->grab().toImage();
        keep(normal, QString("slobs_face%1_normal").arg(kind));
        QCOMPARE(normal.size(), QSize(150, 108));
        QJsonObject info;
        pair.face->buttonClicked(info);
        keep(pair.face->deckWidget()->grab().toImage(), QString("slobs_face%1_pressed").arg(kind));
        // replyBoth breaks the link on face and page at once.
        pair.controller()->replyBoth({ { "reply", "ObsConnectionState" }, { "ConnectionState", true } });
        QImage disabled = pair.face->deckWidget()->grab().toImage();
        keep(disabled, QString("slobs_face%1_disabled").arg(kind));
        // The disabled face must be darker at (20, 54) unless the normal one is already nearly
        // black there, grey below 40.
        QVERIFY2(qGray(disabled.pixel(20, 54)) < qGray(normal.pixel(20, 54)) || qGray(normal.pixel(20, 54)) < 40,
            qPrintable(QString::number(kind)));
        QImage page = pair.page->propertyInspectorWidget()->grab().toImage();
        keep(page, QString("slobs_page%1").arg(kind + 5));
        QCOMPARE(page.size(), QSize(970, 228));
        // The lower-right corner shows the page backdrop colour.
        QCOMPARE(QColor(page.pixel(900, 200)), QColor(40, 40, 40));
        // The title field shows above the page's backdrop.
        QCOMPARE(QColor(page.pixel(600, 45)), QColor(0x1e, 0x1e, 0x1e));
    }
}

QTEST_MAIN(TestSlobsButtonLooks)
#include "tst_slobsbuttonlooks.moc"
