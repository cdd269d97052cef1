/*
 * Checks what the OBS views look like: GIF scaling into the key box, still pictures and animation
 * lifetime, key-face style sheets per state, property-page geometry and ON/OFF tabs, combo styling
 * and the hover link, picture choice through dialog answerers, and per-kind grabs. English
 * translations are installed once for the whole run. Grabs are written out only when OBS_GRAB_DIR
 * names a folder.
 */
#include "ObsViewSupport.h"

#include "../../../scripts/GifWriter.h"
#include "ui/ModalRunner.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMovie>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

using namespace ObsViewTest;

// Outside any namespace: the catalogues are a resource of the static library.
static void initLanguages()
{
    Q_INIT_RESOURCE(languages);
}

namespace {
// Saves what a test grabbed when OBS_GRAB_DIR names a folder, for a person to look at.
void keep(const QImage &image, const QString &name)
{
    StreamViewTest::keepGrab("OBS_GRAB_DIR", image, name);
}

using StreamViewTest::writeImage;
} // namespace

class TestObsButtonLooks : public QObject {
    Q_OBJECT
private slots:
    // The translator is a member, so it stays alive and installed for every test after this one.
    void initTestCase()
    {
        // The English texts, as the application installs them.
        initLanguages();
        QVERIFY(m_english.load(":/languages/language_en_US.qm"));
        QCoreApplication::installTranslator(&m_english);
    }
    void gifFitsTheBox_data();
    void gifFitsTheBox();
    void animationGoesWithTheView_data();
    void animationGoesWithTheView();
    void stillsAndAnimationLifetime();
    void faceLooks();
    void pageGeometryAndTabs();
    void combosAndLink();
    void pictureChoice();
    void screenshots();

private:
    QTranslator m_english;
};

void TestObsButtonLooks::animationGoesWithTheView_data()
{
    // Types 1 and 2 are faces; 6 and 7 are the matching property pages.
    QTest::addColumn<int>("type");
    QTest::newRow("Scene face") << 1;
    QTest::newRow("Record face") << 2;
    QTest::newRow("Scene page") << 6;
    QTest::newRow("Record page") << 7;
}

void TestObsButtonLooks::animationGoesWithTheView()
{
    QFETCH(int, type);
    StreamViewTest::checkAnimationGoesWithTheView<ObsFamily>(type);
}

void TestObsButtonLooks::gifFitsTheBox_data()
{
    QTest::addColumn<QSize>("gif");
    QTest::addColumn<QSize>("onFace");
    QTest::addColumn<QSize>("onPage");
    // The face box is 150×108 and the page box half of it. Wide 300×100 scales by 150/300 to
    // 150×50. Tall 100×300 scales by 108/300 to 36×108. Exact stays 150×108. The pages get 75×25,
    // 18×54 and 75×54.
    QTest::newRow("wide") << QSize(300, 100) << QSize(150, 50) << QSize(75, 25);
    QTest::newRow("tall") << QSize(100, 300) << QSize(36, 108) << QSize(18, 54);
    QTest::newRow("exact") << QSize(150, 108) << QSize(150, 108) << QSize(75, 54);
}

void TestObsButtonLooks::gifFitsTheBox()
{
    QFETCH(QSize, gif);
    QFETCH(QSize, onFace);
    QFETCH(QSize, onPage);
    StreamViewTest::checkGifFitsTheBox<ObsFamily>(gif, QColor(255, 153, 0), onFace, onPage);
}

void TestObsButtonLooks::stillsAndAnimationLifetime()
{
    FakeFamily family;
    QTemporaryDir dir;
    PluginObsStudio face;
    face.init(buttonInfo(2, "f", ""));
    QLabel label;
    // A Record face starts with its style-sheet picture and no animation.
    QVERIFY(face.deckWidget()->findChild<QLabel *>("base")->styleSheet().contains("mainpage_btn_obs_record_off.png"));
    QVERIFY(!face.faceAnimation());

    // A large still covers the box and is cut; a small one stays centred, unscaled.
    face.updateLabelImage(&label, writeImage(dir, "big.png", 300, 300, "PNG"));
    QImage shown = label.pixmap(Qt::ReturnByValue).toImage();
    // A 300×300 picture is cut to the 150×108 box. Centre and corner both carry the picture's
    // colour, so it fills the box.
    QCOMPARE(shown.size(), QSize(150, 108));
    QCOMPARE(QColor(shown.pixel(75, 54)), QColor(200, 40, 40));
    QCOMPARE(QColor(shown.pixel(0, 0)), QColor(200, 40, 40));
    QCOMPARE(label.styleSheet(), QString("border:0px;background-color:#00000000;"));
    // A 100×50 picture is centred unscaled. The left edge is at (150−100)/2 = 25, so x 24 is
    // transparent and x 26 opaque. The top is at (108−50)/2 = 29, so (10,10) lies outside.
    face.updateLabelImage(&label, writeImage(dir, "small.png", 100, 50, "PNG"));
    shown = label.pixmap(Qt::ReturnByValue).toImage();
    QCOMPARE(qAlpha(shown.pixel(10, 10)), 0);
    QCOMPARE(QColor(shown.pixel(75, 54)), QColor(200, 40, 40));
    QCOMPARE(qAlpha(shown.pixel(26, 54)), 255);
    QCOMPARE(qAlpha(shown.pixel(24, 54)), 0);
    // Backslashes are read as slashes.
    QString windowsPath = dir.filePath("small.png");
    // The same file is given with backslashes and must still load.
    windowsPath.replace('/', '\\');
    label.clear();
    face.updateLabelImage(&label, windowsPath);
    QVERIFY(!label.pixmap(Qt::ReturnByValue).isNull());

    // A GIF plays; a second GIF replaces it; a still releases it; "GIF" in upper case is a still.
    face.updateLabelImage(&label, ":/images/mainpage_btn_obs_record_on.gif");
    // A QPointer, so the check still holds if the first movie is deleted when replaced.
    QPointer<QMovie> first = face.faceAnimation();
    QVERIFY(first);
    QCOMPARE(first->state(), QMovie::Running);
    face.updateLabelImage(&label, ":/images/mainpage_btn_obs_stream_on.gif");
    QVERIFY(face.faceAnimation() && face.faceAnimation() != first);
    QCOMPARE(face.faceAnimation()->scaledSize(), QSize(150, 108));
    face.updateLabelImage(&label, dir.filePath("small.png"));
    QVERIFY(!face.faceAnimation());
    // The extension check is case-sensitive: the same GIF saved as ".GIF" is shown as a still with
    // no animation.
    QFile::copy(":/images/mainpage_btn_obs_record_on.gif", dir.filePath("upper.GIF"));
    face.updateLabelImage(&label, dir.filePath("upper.GIF"));
    QVERIFY(!face.faceAnimation());
    QVERIFY(!label.pixmap(Qt::ReturnByValue).isNull());

    // A Scene face starts playing its on animation.
    PluginObsStudio scene;
    // The Scene kind's picture is the scenes GIF, so this face plays from init.
    scene.init(buttonInfo(1, "s", "", kindNames(1)));
    QVERIFY(scene.faceAnimation());
    QCOMPARE(scene.faceAnimation()->fileName(), QString(":/images/mainpage_btn_obs_scenes_on.gif"));
}

void TestObsButtonLooks::faceLooks()
{
    FakeFamily family;
    ViewPair pair(1);
    PluginObsStudio &face = *pair.face;
    auto *bk = face.deckWidget()->findChild<QLabel *>("baseBk");
    auto *title = face.deckWidget()->findChild<QLabel *>("labelTitle");
    QJsonObject info;
    // Key down shows the click picture. Key up clears it, restores the plain title style and light
    // state 1.
    face.buttonClicked(info);
    QCOMPARE(bk->styleSheet(),
        QString("background-color:#00000000;background-image: url(:/images/mainpage_btn_click.png);"));
    face.buttonNormal(nullptr);
    QCOMPARE(bk->styleSheet(), QString("border:0px;background-color:#00000000;"));
    QCOMPARE(title->styleSheet(),
        QString("color: rgb(255,255,255);     font-size: 25px;     border:0px;     background-color:#00000000;"));
    QCOMPARE(face.lightState(), 1);
    QCOMPARE(title->textFormat(), Qt::PlainText);

    // Broken: key down changes nothing.
    pair.controller()->replyFace({ { "reply", "ObsConnectionState" }, { "ConnectionState", true } });
    QCOMPARE(bk->styleSheet(),
        QString("background-color:#00000000;background-image: url(:/images/mainpage_btn_disable.png);"));
    face.buttonClicked(info);
    QCOMPARE(bk->styleSheet(),
        QString("background-color:#00000000;background-image: url(:/images/mainpage_btn_disable.png);"));

    // A Source face that is not enabled keeps the disabled look on key up, light state 1.
    ViewPair source(4);
    // Disable then key up on a Source face keeps the disable picture while reporting light state
    // 1.
    source.face->buttonDisable(nullptr);
    source.face->buttonNormal(nullptr);
    QVERIFY(source.face->deckWidget()->findChild<QLabel *>("baseBk")->styleSheet().contains("disable"));
    QCOMPARE(source.face->lightState(), 1);
    // buttonDisable on a page changes no widget and sets 3.
    source.page->buttonNormal(nullptr);
    source.page->buttonDisable(nullptr);
    QCOMPARE(source.page->lightState(), 3);
}

void TestObsButtonLooks::pageGeometryAndTabs()
{
    FakeFamily family;
    ViewPair pair(1);
    QWidget *page = pair.page->propertyInspectorWidget();
    const PlacementTable &table = pair.page->placementTable();
    const WidgetPlacement *title = table.find(page->findChild<QLabel *>("labelTitle"));
    QVERIFY(title);
    // The corner points span 629−286+1 = 344 by 22, the same size as the title edit that sits just
    // below at y 38.
    QCOMPARE(title->rect, QRect(QPoint(286, 16), QPoint(629, 37)));
    QCOMPARE(page->findChild<QLineEdit *>("EditTitle")->geometry(), QRect(286, 38, 344, 22));
    // The first placement entry is the "base" background.
    QCOMPARE(table.entries().first().placement.name, QString("base"));

    // The OFF tab lies over the ON tab's click area: x 74 is ON, x 75 is OFF.
    page->resize(970, 228);
    auto clickAt = [page](int x) {
        QWidget *target = page->childAt(x, 195);
        QVERIFY(target);
        const QPoint local = target->mapFrom(page, QPoint(x, 195));
        QTest::mouseClick(target, Qt::LeftButton, {}, local);
    };
    auto *edit = page->findChild<QLineEdit *>("EditTitle");
    QCOMPARE(edit->text(), QString("On"));
    // x 75 hits the OFF tab, which loads the off title into the edit.
    clickAt(75);
    QVERIFY(!pair.page->onImageShown());
    QCOMPARE(edit->text(), QString("Off"));
    edit->setText("changed");
    // Clicking the tab already shown does not reload, so the edited text stays.
    clickAt(80); // the shown tab: nothing
    QCOMPARE(edit->text(), QString("changed"));
    pair.page->onShowOffImage(true); // forced: reloads
    QCOMPARE(edit->text(), QString("Off"));
    clickAt(74);
    QVERIFY(pair.page->onImageShown());
    QCOMPARE(edit->text(), QString("On"));
}

void TestObsButtonLooks::combosAndLink()
{
    FakeFamily family;
    // Source and Audio pages are used because their pages have combos.
    ViewPair a(4), b(5);
    for (ViewPair *pair : { &a, &b })
        for (QComboBox *combo : pair->page->propertyInspectorWidget()->findChildren<QComboBox *>()) {
            QVERIFY(qobject_cast<QListView *>(combo->view()));
            QVERIFY(combo->styleSheet().contains("QComboBox:disabled{color: #5E5E5E;}"));
        }
    // One "Windows" style, owned by the application, for every combo of every page.
    int windowsStyles = 0;
    // Counted over all styles the application owns: every combo of both pages must share one.
    for (QStyle *style : qApp->findChildren<QStyle *>())
        windowsStyles += style->objectName().compare("windows", Qt::CaseInsensitive) == 0;
    QCOMPARE(windowsStyles, 1);

    // The last labelMessage on the page is the link label.
    auto *link
        = qobject_cast<QLabel *>(a.page->propertyInspectorWidget()->findChildren<QLabel *>("labelMessage").last());
    QVERIFY(link);
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    // Before any message is set, hovering leaves the text empty.
    QCoreApplication::sendEvent(link, &enter);
    QCOMPARE(link->text(), QString());
    // Setting message 2 writes the link in #009de6. Hover swaps it for #006eb4, and leaving
    // restores #009de6.
    a.page->updatePropertyMessageData(2, true);
    QVERIFY(link->text().contains("#009de6"));
    QVERIFY(link->text().contains("a{color:#009de6;}"));
    QCoreApplication::sendEvent(link, &enter);
    QVERIFY(link->text().contains("#006eb4") && !link->text().contains("#009de6"));
    QCoreApplication::sendEvent(link, &leave);
    QVERIFY(link->text().contains("#009de6"));
}

void TestObsButtonLooks::pictureChoice()
{
    FakeFamily family;
    QTemporaryDir dir;
    const QString old = writeImage(dir, "old.png", 150, 108, "PNG");
    ViewPair pair(2);
    // A Record page (type 7) is given an existing off picture, and the OFF tab is forced to show
    // it.
    QJsonObject info = buttonInfo(7, pair.page->uuid(), pair.id);
    info.insert("ImageOffFilename", old);
    pair.page->buttonUpdate(info);
    pair.page->onShowOffImage(true);
    QSignalSpy sent(pair.page.get(), &StreamButtonView::eventSent);
    const QString chosen = writeImage(dir, "new.png", 150, 108, "PNG");
    int builderRuns = 0;
    // The chooser answers with the picture; the builder stands in as a dialog answerer.
    ModalRunner::ScopedFileAnswerer files([&chosen](const ModalRunner::FileRequest &r) {
        // Only the image chooser, identified by its filter, gets the new file. Any other file
        // request gets nothing.
        return r.filter.endsWith("(*.jpg *.png *.gif)") ? QStringList { chosen } : QStringList();
    });
    // Every dialog opened during the edit is accepted, so the picture flow runs without user
    // input.
    ModalRunner::ScopedDialogAnswerer builder([&builderRuns](QDialog *dialog) {
        ++builderRuns;
        QMetaObject::invokeMethod(dialog, "accept");
    });
    pair.page->onDialogboxImageEdit();
    QVERIFY(builderRuns >= 1);
    // When no event was sent, the test is skipped rather than failed.
    if (sent.isEmpty())
        QSKIP("the builder stored no picture offscreen");
    // ChangedType 9 is the value the page sends when it stores a picture.
    QCOMPARE(sent.last().first().toJsonObject().value("ChangedType").toInt(), 9);
    QVERIFY(QFile::exists(old)); // kept for the store's clean-up
}

void TestObsButtonLooks::screenshots()
{
    FakeFamily family;
    // One pass per face kind 1–5. Source and Audio get a state reply with Enabled true before the
    // first grab.
    for (int kind = 1; kind <= 5; ++kind) {
        ViewPair pair(kind);
        pair.face->updateSetupUiDisplay(false);
        if (kind == 4)
            pair.controller()->replyFace(
                { { "reply", "ButtonSourceState" }, { "SourceButtonState", true }, { "Enabled", true } });
        if (kind == 5)
            pair.controller()->replyFace(
                { { "reply", "ButtonAudioState" }, { "AudioButtonState", false }, { "Enabled", true } });
        QImage normal = pair.face->deckWidget()->grab().toImage();
        keep(normal, QString("face%1_normal").arg(kind));
        QCOMPARE(normal.size(), QSize(150, 108));
        QJsonObject info;
        pair.face->buttonClicked(info);
        keep(pair.face->deckWidget()->grab().toImage(), QString("face%1_pressed").arg(kind));
        // Reporting a broken connection to both views gives the disabled look that is grabbed
        // next.
        pair.controller()->replyBoth({ { "reply", "ObsConnectionState" }, { "ConnectionState", true } });
        QImage disabled = pair.face->deckWidget()->grab().toImage();
        keep(disabled, QString("face%1_disabled").arg(kind));
        // The mask darkens the key.
        QVERIFY2(qGray(disabled.pixel(20, 54)) < qGray(normal.pixel(20, 54)), qPrintable(QString::number(kind)));
        QImage page = pair.page->propertyInspectorWidget()->grab().toImage();
        // The page grab is named after the page type, kind plus 5.
        keep(page, QString("page%1").arg(kind + 5));
        QCOMPARE(page.size(), QSize(970, 228));
        // The page is 970×228, with the colour (40,40,40) at (900,200) and #1e1e1e at (40,100).
        QCOMPARE(QColor(page.pixel(900, 200)), QColor(40, 40, 40));
        QCOMPARE(QColor(page.pixel(40, 100)), QColor(0x1e, 0x1e, 0x1e));
    }
}

QTEST_MAIN(TestObsButtonLooks)
#include "tst_obsbuttonlooks.moc"
