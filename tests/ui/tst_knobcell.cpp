// The knob dial: ring angles, painted colours, the looks and the click report.
#include "UiTestSupport.h"
#include "ui/WidgetKnobCell.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

// One English catalogue is installed for all slots in initTestCase, and m_home lives as long as
// the test object.
class TestKnobCell : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void arcAngles_data();
    void arcAngles();
    void ringColours_data();
    void ringColours();
    void settersIgnoreInvalidValues();
    void looks_data();
    void looks();
    void clickReportsAndFocuses();
    void namePictures();

private:
    UiTestHome m_home;
    QTranslator m_english; // the channel names are compared with the catalogue's texts
};

// This runs once before the first slot, and the catalogue is never removed.
void TestKnobCell::initTestCase()
{
    QVERIFY(m_english.load(QStringLiteral(":/languages/language_en_US.qm")));
    QCoreApplication::installTranslator(&m_english);
}

// Angles are in sixteenths of a degree, as Qt's arc drawing uses. Spans are negative, so they run
// clockwise from 225 degrees (lower left) over 270 degrees. At value 50 the used part spans -135;
// the free part starts at 225 - 135 = 90, the top, and spans the remaining -135. At 100 the free
// part starts at -45 with span 0.
void TestKnobCell::arcAngles_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("usedSpan");
    QTest::addColumn<int>("freeStart");
    QTest::addColumn<int>("freeSpan");
    QTest::newRow("0: all free, lower left to lower right") << 0 << 0 << 225 * 16 << -270 * 16;
    QTest::newRow("50: half over the top") << 50 << -135 * 16 << 90 * 16 << -135 * 16;
    QTest::newRow("100: all used") << 100 << -270 * 16 << -45 * 16 << 0;
}

void TestKnobCell::arcAngles()
{
    QFETCH(int, value);
    QFETCH(int, usedSpan);
    QFETCH(int, freeStart);
    QFETCH(int, freeSpan);
    // The arguments are the value, the minimum, the maximum and the start angle. The used part
    // always begins at the start angle.
    const WidgetKnobCell::Arc arc = WidgetKnobCell::arcFor(value, 0, 100, 225);
    QCOMPARE(arc.usedStart, 225 * 16);
    QCOMPARE(arc.usedSpan, usedSpan);
    QCOMPARE(arc.freeStart, freeStart);
    QCOMPARE(arc.freeSpan, freeSpan);
}

// Each row gives the expected colour at the ring's left and right points. The free part of the
// ring is black.
void TestKnobCell::ringColours_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<QColor>("left");
    QTest::addColumn<QColor>("right");
    const QColor used(32, 178, 218);
    // Muting keeps the used colour's hue and saturation but drops its HSV value to 128.
    const QColor dimmed = QColor::fromHsv(used.hsvHue(), used.hsvSaturation(), 128);
    QTest::newRow("50") << 50 << false << used << QColor(Qt::black);
    QTest::newRow("100") << 100 << false << used << used;
    QTest::newRow("0") << 0 << false << QColor(Qt::black) << QColor(Qt::black);
    QTest::newRow("50 muted") << 50 << true << dimmed << QColor(Qt::black);
}

void TestKnobCell::ringColours()
{
    QFETCH(int, value);
    QFETCH(bool, muted);
    QFETCH(QColor, left);
    QFETCH(QColor, right);
    WidgetKnobCell knob;
    knob.setValue(value);
    knob.setMuteState(muted);
    const QImage image = knob.grab().toImage();
    // Through the knob picture's dashes at 180 and 0 degrees, on the ring's middle.
    const auto near = [](const QColor &a, const QColor &b) {
        // Each channel may differ by less than 12, to allow for antialiased edges.
        return qAbs(a.red() - b.red()) < 12 && qAbs(a.green() - b.green()) < 12 && qAbs(a.blue() - b.blue()) < 12;
    };
    // The left point, at 180 degrees, is reached by the clockwise used arc for value 50. The right
    // point, at 0 degrees, is reached only at 100.
    QVERIFY2(near(image.pixelColor(11, 46), left), qPrintable(image.pixelColor(11, 46).name()));
    QVERIFY2(near(image.pixelColor(81, 46), right), qPrintable(image.pixelColor(81, 46).name()));
    // A muted knob shows no number; an unmuted one shows its value.
    QCOMPARE(knob.knobButton()->text(), muted ? QString() : QString::number(value));
}

// setValue rejects values outside the 0-100 range, so 40 stays.
void TestKnobCell::settersIgnoreInvalidValues()
{
    WidgetKnobCell knob;
    knob.setValue(40);
    knob.setValue(101);
    knob.setValue(-1);
    QCOMPARE(knob.getValue(), 40);
    // A range whose minimum is not below its maximum is rejected as a whole.
    knob.setRange(10, 10);
    knob.setRange(20, 10);
    QCOMPARE(knob.getMinValue(), 0);
    QCOMPARE(knob.getMaxValue(), 100);
    // Each single bound is rejected if it would reach or cross the other bound. Raising the
    // maximum to 200 is accepted.
    knob.setMinValue(100);
    knob.setMaxValue(0);
    QCOMPARE(knob.getMinValue(), 0);
    QCOMPARE(knob.getMaxValue(), 100);
    knob.setMaxValue(200);
    QCOMPARE(knob.getMaxValue(), 200);
}

// Each row gives the picture the button's style sheet must name. The muted picture differs for
// "MIC", and the hover look adds "_m" to the name.
void TestKnobCell::looks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<bool>("hover");
    QTest::addColumn<QString>("picture");
    QTest::newRow("plain") << "GAME" << false << false << "component_btn_knob_n.png";
    QTest::newRow("plain, hover") << "GAME" << false << true << "component_btn_knob_n_m.png";
    QTest::newRow("muted mic") << "MIC" << true << false << "component_btn_knob_mic_mute_n.png";
    QTest::newRow("muted mic, hover") << "MIC" << true << true << "component_btn_knob_mic_mute_n_m.png";
    QTest::newRow("muted other") << "CHAT" << true << false << "component_btn_knob_mute_n.png";
}

void TestKnobCell::looks()
{
    QFETCH(QString, name);
    QFETCH(bool, muted);
    QFETCH(bool, hover);
    QFETCH(QString, picture);
    WidgetKnobCell knob;
    knob.setName(name);
    // Hover is turned on before muting to prove that setMuteState clears it. Hover is then set
    // again so that it picks the final picture.
    knob.setMouseHover(true);
    knob.setMuteState(muted); // always turns the hover look off
    QVERIFY(!knob.isHover());
    knob.setMouseHover(hover);
    const QString style = knob.knobButton()->styleSheet();
    QVERIFY2(style.contains(QStringLiteral("url(:/images/%1)").arg(picture)), qPrintable(style));
    // The named picture must also exist in the resources, or the style would point at nothing.
    QVERIFY(!QPixmap(QStringLiteral(":/images/") + picture).isNull());
}

// A click dispatches the knob itself, code 510 and value 0. It also gives the knob focus, which
// swaps the name label to its "_f" picture.
void TestKnobCell::clickReportsAndFocuses()
{
    WidgetKnobCell knob;
    knob.setName(QStringLiteral("LINE IN"));
    QSignalSpy spy(&knob, &WidgetKnobCell::eventDidDispatch);
    knob.knobButton()->click();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().at(0).value<QObject *>(), &knob);
    QCOMPARE(spy.first().at(1).toInt(), 510);
    QCOMPARE(spy.first().at(2).toInt(), 0);
    QVERIFY(knob.hasFocus());
    QCOMPARE(knob.nameLabel()->pixmap(Qt::ReturnByValue).toImage(), QPixmap(":/images/img_knob_name_linein_f.png").toImage());
    // Dropping focus unchecks the button and brings the plain name picture back.
    knob.setFocus(false);
    QVERIFY(!knob.knobButton()->isChecked());
    QCOMPARE(knob.nameLabel()->pixmap(Qt::ReturnByValue).toImage(), QPixmap(":/images/img_knob_name_linein.png").toImage());
}

// Names are matched to pictures. "CONSOLE" has one; "Podcast" has none, so the label's pixmap is
// null.
void TestKnobCell::namePictures()
{
    WidgetKnobCell knob;
    knob.setName(QStringLiteral("CONSOLE"));
    QCOMPARE(knob.nameLabel()->pixmap(Qt::ReturnByValue).toImage(), QPixmap(":/images/img_knob_name_console.png").toImage());
    // Focusing works even without a name picture and checks the knob button.
    knob.setName(QStringLiteral("Podcast"));
    QVERIFY(knob.nameLabel()->pixmap(Qt::ReturnByValue).isNull());
    knob.setFocus(true);
    QVERIFY(knob.knobButton()->isChecked());
}

QTEST_MAIN(TestKnobCell)
#include "tst_knobcell.moc"
