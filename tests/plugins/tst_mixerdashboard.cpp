/*
 * Checks the mixer dashboard widgets through their public setters, child widgets found by object
 * name, and grabbed pixels. The volume knob is tested twice: first as the list of coloured arcs it
 * computes, then as the pixels it paints on its ring. Its setters only queue a refresh, so the
 * tests run the event loop before reading labels or grabbing an image. The output tiles, the whole
 * dashboard face and the property page are tested for how each setter reaches the right child and
 * which calls emit signals. A fatal-mask case runs this binary again as a child process, and main
 * switches into that mode through an environment variable.
 */
#include "plugins/QrvMixer/MixerDashboard/PemmoMixerOutputKnob.h"
#include "plugins/QrvMixer/MixerDashboard/PemmoMixerVolumeKnob.h"
#include "plugins/QrvMixer/MixerDashboard/WidgetMixerDashboardIcon.h"
#include "plugins/QrvMixer/MixerDashboard/WidgetMixerDashboardProperty.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtMath>
#include <QtTest>

#include <cmath>

using namespace QrvMixerDashboard;
using Arc = PemmoMixerVolumeKnob::Arc;
using Arcs = QList<Arc>;
// Registers the arc list with the meta-type system so QTest::addColumn<Arcs> and QFETCH can store
// it in a data row.
Q_DECLARE_METATYPE(Arcs)

namespace {
// When this variable is set, main builds a NONE tile instead of running the tests;
// unknownMaskStopsProgram sets it only for its child process.
constexpr char kDeathVariable[] = "ORVEL_DASHBOARD_DEATH";

// The pixel on the knob's ring (radius 54 around (60, 60)) at `degrees` of the
// clockwise span from the start at 240 degrees.
QPoint ringPoint(double degrees)
{
    // Subtracting goes clockwise from the start angle, and y is flipped because screen y grows
    // downward; degrees 0 gives (60 - 27, 60 + 46.8), which rounds to (33, 107), and degrees 150
    // gives the top point (60, 6).
    const double angle = qDegreesToRadians(240.0 - degrees);
    return QPoint(qRound(60 + 54 * std::cos(angle)), qRound(60 - 54 * std::sin(angle)));
}

// Compares red, green and blue separately within the tolerance and ignores alpha, so antialiasing
// and blending at the sampled pixel still match.
bool near(QRgb a, const QColor &b, int tolerance = 24)
{
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance
        && qAbs(qBlue(a) - b.blue()) <= tolerance;
}

// Used only to show the actual pixel in a failure message.
QString describe(QRgb pixel)
{
    return QStringLiteral("rgb(%1, %2, %3)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel));
}

// The colour a half-transparent arc shows over a black ground.
QColor overBlack(const QColor &color)
{
    // Blending over black multiplies each channel by alpha; for example, alpha 0.5 turns (200,
    // 100, 0) into (100, 50, 0).
    const double a = color.alphaF();
    return QColor(qRound(color.red() * a), qRound(color.green() * a), qRound(color.blue() * a));
}

QImage grabOnBlack(QWidget &widget)
{
    // The image is filled black first, so transparent parts of the knob read as black and
    // half-transparent arcs match overBlack.
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    // Passing only DrawChildren leaves out DrawWindowBackground, so the widget's own background
    // does not cover the black ground.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

// Exercises the dashboard's volume knobs, output tiles, face and property page without any hub,
// using only the widgets' own setters, signals and rendering.
class TestMixerDashboard : public QObject {
    Q_OBJECT
private slots:
    void arcs_data();
    void arcs();
    void ringPixels_data();
    void ringPixels();
    void refreshPerSetter();
    void mutedKnobShowsMark();
    void tiles_data();
    void tiles();
    void unknownMaskStopsProgram();
    void faceRouting();
    void faceScreenshot();
    void faceSameWhenDisabled();
    void pageSignals();
    void pageQuietSetters();
};

void TestMixerDashboard::arcs_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<Arcs>("expected");

    const QColor track = PemmoMixerVolumeKnob::kTrackColor;
    const QColor blue = PemmoMixerVolumeKnob::kVolumeColor;
    const QColor dim = PemmoMixerVolumeKnob::kMutedVolumeColor;
    const QColor red = PemmoMixerVolumeKnob::kPeakRed;
    const QColor yellow = PemmoMixerVolumeKnob::kPeakYellow;
    const QColor green = PemmoMixerVolumeKnob::kPeakGreen;

    // Spans are in sixteenths of a degree and are negative for clockwise; the full ring is 300
    // degrees (-4800), so each volume step is 48; for example, 37 gives -1776.
    QTest::newRow("volume 0: track only") << 0 << 0 << false << Arcs { { track, -4800 } };
    QTest::newRow("volume 37") << 0 << 37 << false << Arcs { { track, -4800 }, { blue, -1776 } };
    QTest::newRow("volume 50") << 0 << 50 << false << Arcs { { track, -4800 }, { blue, -2400 } };
    // The span is truncated, not rounded: 69 * 48 is 3312, but the knob yields -3311.
    QTest::newRow("volume 69: double truncation") << 0 << 69 << false << Arcs { { track, -4800 }, { blue, -3311 } };
    QTest::newRow("volume 100: whole ring") << 0 << 100 << false << Arcs { { track, -4800 }, { blue, -4800 } };
    QTest::newRow("volume 50 muted: dimmed") << 0 << 50 << true << Arcs { { track, -4800 }, { dim, -2400 } };
    QTest::newRow("peak 0: nothing") << 1 << 0 << false << Arcs {};
    // The peak bands are capped: green stops at 70 (-3360), yellow at 90 (-4320) and red at 100
    // (-4800). Each band is listed only once the peak reaches its threshold, longest first.
    QTest::newRow("peak 69: green only") << 1 << 69 << false << Arcs { { green, -3311 } };
    QTest::newRow("peak 70: yellow and green to 70")
        << 1 << 70 << false << Arcs { { yellow, -3360 }, { green, -3360 } };
    QTest::newRow("peak 95: red, yellow, green")
        << 1 << 95 << false << Arcs { { red, -4560 }, { yellow, -4320 }, { green, -3360 } };
    QTest::newRow("peak 120: red capped")
        << 1 << 120 << false << Arcs { { red, -4800 }, { yellow, -4320 }, { green, -3360 } };
    QTest::newRow("peak ignores mute") << 1 << 95 << true
                                       << Arcs { { red, -4560 }, { yellow, -4320 }, { green, -3360 } };
}

void TestMixerDashboard::arcs()
{
    QFETCH(int, type);
    QFETCH(int, value);
    QFETCH(bool, muted);
    QFETCH(Arcs, expected);

    PemmoMixerVolumeKnob knob;
    // The data uses 0 for VOLUME and 1 for PEAK, cast back to the enum here; only the setter that
    // matches the type is called.
    knob.setKnobType(Type(type));
    if (type == VOLUME)
        knob.setKnobVolume(value);
    else
        knob.setKnobPeak(value);
    knob.setMuted(muted);
    const Arcs got = knob.arcs();
    // The size is compared first so the indexed loop below never reads past either list.
    QCOMPARE(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i) {
        QCOMPARE(got[i].span, expected[i].span);
        QCOMPARE(got[i].color, expected[i].color);
    }
}

void TestMixerDashboard::ringPixels_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<double>("at"); // degrees along the ring
    QTest::addColumn<QColor>("expected"); // over black

    const QColor blue = PemmoMixerVolumeKnob::kVolumeColor;
    const QColor track = overBlack(PemmoMixerVolumeKnob::kTrackColor);
    QTest::newRow("volume 50: arc after the start") << 0 << 50 << false << 10.0 << blue;
    QTest::newRow("volume 50: track past the value") << 0 << 50 << false << 250.0 << track;
    QTest::newRow("volume 50 muted: dimmed arc")
        << 0 << 50 << true << 10.0 << overBlack(PemmoMixerVolumeKnob::kMutedVolumeColor);
    QTest::newRow("peak 95: green at the start") << 1 << 95 << false << 10.0 << QColor(Qt::green);
    QTest::newRow("peak 95: yellow past 70") << 1 << 95 << false << 240.0 << QColor(Qt::yellow);
    QTest::newRow("peak 95: red past 90") << 1 << 95 << false << 280.0 << QColor(Qt::red);
    QTest::newRow("peak 50: nothing past it") << 1 << 50 << false << 200.0 << QColor(Qt::black);
}

// The arcs as drawn: pixels on the ring of a grabbed knob.
void TestMixerDashboard::ringPixels()
{
    QFETCH(int, type);
    QFETCH(int, value);
    QFETCH(bool, muted);
    QFETCH(double, at);
    QFETCH(QColor, expected);

    PemmoMixerVolumeKnob knob;
    knob.setKnobType(Type(type));
    // Both values are set to the same number, so whichever type the knob draws sees it.
    knob.setKnobVolume(value);
    knob.setKnobPeak(value);
    knob.setMuted(muted);
    // The setters only queue a refresh, as refreshPerSetter shows; without running the queue, the
    // grab would show the constructor's state.
    QCoreApplication::processEvents();
    const QImage image = grabOnBlack(knob);
    // In the peak rows, green at 10 degrees under the longer red and yellow arcs shows that the
    // shorter bands are painted on top.
    const QRgb pixel = image.pixel(ringPoint(at));
    QVERIFY2(near(pixel, expected), qPrintable(describe(pixel)));
}

void TestMixerDashboard::refreshPerSetter()
{
    PemmoMixerVolumeKnob knob;
    QCoreApplication::processEvents();
    const int start = knob.refreshCount();
    // The constructor's own four fields have already queued four refreshes, and processEvents
    // above has run them.
    QCOMPARE(start, 4); // the constructor's four fields
    auto *number = knob.findChild<QLabel *>(QStringLiteral("lblVolume"));
    QVERIFY(number);

    QSignalSpy queued(&knob, &PemmoMixerVolumeKnob::updateKnobNow);
    knob.setKnobVolume(10);
    knob.setKnobPeak(80);
    knob.setKnobType(PEAK);
    knob.setMuted(false);
    knob.setKnobVolume(20);
    // Every setter emits once, even when the value does not change, as with setMuted(false) on a
    // knob that is not muted.
    QCOMPARE(queued.size(), 5);
    QCOMPARE(knob.refreshCount(), start); // nothing before the event loop runs
    // Before the loop runs, the label still shows the default volume of 50.
    QCOMPARE(number->text(), QStringLiteral("50"));
    QCoreApplication::processEvents();
    QCOMPARE(knob.refreshCount(), start + 5);
    // All five queued refreshes run, and each one reads the current volume (20), not the value
    // from the time it was queued; the label shows the volume even with the type set to PEAK.
    QCOMPARE(number->text(), QStringLiteral("20")); // each refresh reads the state when it runs
}

void TestMixerDashboard::mutedKnobShowsMark()
{
    PemmoMixerVolumeKnob knob;
    knob.setKnobImage(QStringLiteral(":/images/img_widget_mute.png"));
    knob.setMuted(true);
    // Hiding the number and showing the mark also happen in the queued refresh, so the loop must
    // run before the labels are checked.
    QCoreApplication::processEvents();
    auto *number = knob.findChild<QLabel *>(QStringLiteral("lblVolume"));
    auto *mark = knob.findChild<QLabel *>(QStringLiteral("lblBackground"));
    QVERIFY(number->isHidden());
    QVERIFY(!mark->isHidden());
    knob.setMuted(false);
    QCoreApplication::processEvents();
    QVERIFY(!number->isHidden());
    QVERIFY(mark->isHidden());
}

void TestMixerDashboard::tiles_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("locked");
    QTest::addColumn<QString>("unlocked");
    QTest::newRow("master: one picture") << 0 << "MASTER"
                                         << ":/images/img_db_creator_on.png"
                                         << ":/images/img_db_creator_on.png";
    QTest::newRow("creator") << 1 << "CREATOR"
                             << ":/images/img_db_creator_on.png"
                             << ":/images/img_db_creator_off.png";
    QTest::newRow("audience") << 2 << "AUDIENCE"
                              << ":/images/img_db_audience_on.png"
                              << ":/images/img_db_audience_off.png";
}

void TestMixerDashboard::tiles()
{
    QFETCH(int, mask);
    QFETCH(QString, title);
    QFETCH(QString, locked);
    QFETCH(QString, unlocked);

    PemmoMixerOutputKnob tile { Mask(mask) };
    QCOMPARE(tile.title(), title);
    // A new tile counts as locked; the master tile has the same picture in both states.
    QCOMPARE(tile.shownImage(), locked); // the first picture until told otherwise
    tile.setKnobLocked(false);
    QCOMPARE(tile.shownImage(), unlocked);
    tile.setKnobLocked(true);
    QCOMPARE(tile.shownImage(), locked);
    QVERIFY(!QImage(locked).isNull());
    // A null or odd-sized image would mean the resource path does not resolve, which comparing
    // path strings alone would miss.
    QCOMPARE(QImage(locked).size(), QSize(120, 120));
}

// Mask NONE is a programming error that stops the program in every build: the test
// binary runs itself again as a child that builds such a tile.
void TestMixerDashboard::unknownMaskStopsProgram()
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kDeathVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    // Merged channels put the child's stderr into readAll, where the fatal message and its source
    // path appear.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    // The 20 second wait limits how long a hung child can block the suite.
    QVERIFY(child.waitForFinished(20000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    // A crash or a non-zero exit both count as stopping; "still alive" missing from the output
    // proves the tile's constructor never returned.
    QVERIFY2(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0, qPrintable(output));
    QVERIFY2(output.contains(QLatin1String("[PemmoMixerOutputKnob][MASK::NONE]")), qPrintable(output));
    QVERIFY2(output.contains(QLatin1String("No Such Mask: NONE")), qPrintable(output));
    QVERIFY2(
        output.contains(QLatin1String("plugins/QrvMixer/MixerDashboard/PemmoMixerOutputKnob")), qPrintable(output));
    QVERIFY(!output.contains(QLatin1String("still alive")));
}

void TestMixerDashboard::faceRouting()
{
    WidgetMixerDashboardIcon face;
    // On a new face only the master tile is visible, which matches the single-mix layout.
    QCOMPARE(face.size(), QSize(782, 340));
    auto *master = face.findChild<QWidget *>(QStringLiteral("widgetMaster"));
    auto *creator = face.findChild<QWidget *>(QStringLiteral("widgetCreator"));
    auto *audience = face.findChild<QWidget *>(QStringLiteral("widgetAudience"));
    QVERIFY(master && creator && audience);
    QVERIFY(!master->isHidden() && creator->isHidden() && audience->isHidden());

    face.setMixerMode(DUAL);
    QVERIFY(master->isHidden() && !creator->isHidden() && !audience->isHidden());
    face.setMixerMode(SINGLE);
    QVERIFY(!master->isHidden() && creator->isHidden() && audience->isHidden());

    const QList<PemmoMixerOutputKnob *> &tiles = face.outputKnobs();
    QVERIFY(!tiles[0]->isLocked() && !tiles[1]->isLocked() && !tiles[2]->isLocked());
    // Creator and audience exclude each other: locking one unlocks the other, and MASTER is
    // ignored.
    face.lockKnob(AUDIENCE);
    face.lockKnob(MASTER); // changes nothing
    QVERIFY(!tiles[1]->isLocked() && tiles[2]->isLocked());
    face.lockKnob(CREATOR);
    QVERIFY(tiles[1]->isLocked() && !tiles[2]->isLocked());
    QVERIFY(!tiles[0]->isLocked()); // the master tile is never touched

    const QList<PemmoMixerVolumeKnob *> &rings = face.volumeKnobs();
    // The six rings are in this order, indices 0 to 5, and each starts at volume 50.
    const QStringList titles = { "MIC", "LINE IN", "CONSOLE", "SYSTEM", "GAME", "CHAT" };
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(rings[i]->findChild<QLabel *>(QStringLiteral("lblTitle"))->text(), titles[i]);
        QCOMPARE(rings[i]->volume(), 50);
    }
    // Output-tile values passed to the ring setters change no ring.
    face.setKnobVolume(CREATOR, 90);
    face.setKnobPeak(MASTER, 90);
    face.setMuted(AUDIENCE, true);
    for (PemmoMixerVolumeKnob *ring : rings)
        QVERIFY(ring->volume() == 50 && ring->peak() == 0 && !ring->isMuted());
    face.setKnobVolume(CHAT, 77);
    face.setKnobPeak(MIC, 40);
    face.setMuted(GAME, true);
    QCOMPARE(rings[5]->volume(), 77);
    QCOMPARE(rings[0]->peak(), 40);
    QVERIFY(rings[4]->isMuted());

    // The output type reaches no ring; the input type applies to all six rings, and their labels
    // keep showing the volume.
    face.setKnobOutputType(PEAK); // no effect
    face.setKnobInputType(PEAK);
    QCoreApplication::processEvents();
    for (PemmoMixerVolumeKnob *ring : rings) {
        QCOMPARE(ring->knobType(), PEAK);
        QCOMPARE(ring->findChild<QLabel *>(QStringLiteral("lblVolume"))->text(), QString::number(ring->volume()));
    }
}

// The whole face in dual mix with known volumes, checked by a few pixels.
void TestMixerDashboard::faceScreenshot()
{
    WidgetMixerDashboardIcon face;
    face.setMixerMode(DUAL);
    face.lockKnob(CREATOR);
    const int volumes[] = { 80, 65, 50, 35, 20, 100 };
    for (int i = 0; i < 6; ++i)
        face.setKnobVolume(Knob(MIC + i), volumes[i]);
    face.setMuted(SYSTEM, true);
    QCoreApplication::processEvents();
    const QImage image = face.grab().toImage();
    // When ORVEL_SCREENSHOTS names a directory, the grab is also saved there for manual
    // inspection.
    const QString shots = qEnvironmentVariable("ORVEL_SCREENSHOTS");
    if (!shots.isEmpty())
        image.save(shots + QStringLiteral("/dashboard_face.png"));

    // The tiles' pictures at their places: the creator tile is the locked (orange) one.
    const QImage creatorOn(QStringLiteral(":/images/img_db_creator_on.png"));
    const QImage audienceOff(QStringLiteral(":/images/img_db_audience_off.png"));
    // The tiles' offsets in the face plus half the 120-pixel picture give the top centre of each
    // rim; the locked creator picture reads orange and the unlocked audience picture does not.
    const QPoint creatorRim(64 + 60, 18 + 9); // the picture's rim, top centre
    const QPoint audienceRim(64 + 60, 176 + 8);
    QVERIFY2(near(image.pixel(creatorRim), QColor(255, 153, 0), 40), qPrintable(describe(image.pixel(creatorRim))));
    QVERIFY2(!near(image.pixel(audienceRim), QColor(255, 153, 0), 60), qPrintable(describe(image.pixel(audienceRim))));
    QVERIFY(!creatorOn.isNull() && !audienceOff.isNull());

    // A ring: the mic knob at 80 % has the volume colour just after the start, the
    // track colour past its value; the muted system knob a dimmed arc.
    const QPoint mic(304, 18);
    const QPoint system(304, 176);
    const QRgb micArc = image.pixel(mic + ringPoint(10));
    // 280 degrees is 93 % of the 300-degree span, past the mic's 80 %, so only the track shows
    // there.
    const QRgb micTrack = image.pixel(mic + ringPoint(280));
    QVERIFY2(near(micArc, PemmoMixerVolumeKnob::kVolumeColor), qPrintable(describe(micArc)));
    QVERIFY2(!near(micTrack, PemmoMixerVolumeKnob::kVolumeColor, 60), qPrintable(describe(micTrack)));
    const QRgb systemArc = image.pixel(system + ringPoint(10));
    // The muted arc is still bluish, but below full blue; the exact dimmed colour is not pinned
    // here.
    QVERIFY2(qBlue(systemArc) < 200 && qBlue(systemArc) > qRed(systemArc) + 40, qPrintable(describe(systemArc)));
    // The background outside the rings is the face's own opaque dark picture.
    QCOMPARE(qAlpha(image.pixel(20, 170)), 255);
    QVERIFY(qRed(image.pixel(20, 170)) < 60);
}

// The plug-in disables the face after the hub's greeting: it must look the same.
void TestMixerDashboard::faceSameWhenDisabled()
{
    WidgetMixerDashboardIcon face;
    face.setMixerMode(DUAL);
    face.lockKnob(AUDIENCE);
    face.setMuted(MIC, true);
    face.setKnobVolume(GAME, 30);
    QCoreApplication::processEvents();
    const QImage enabled = face.grab().toImage();
    face.setEnabled(false);
    QCoreApplication::processEvents();
    const QImage disabled = face.grab().toImage();
    // The grabs must be pixel-identical, so disabling must not change any palette-dependent
    // drawing.
    QCOMPARE(disabled, enabled);
}

void TestMixerDashboard::pageSignals()
{
    WidgetMixerDashboardProperty page;
    // The page is shown so the mouse clicks below land on visible buttons.
    page.show();
    QSignalSpy titles(&page, &WidgetMixerDashboardProperty::pluginTitleChanged);
    QSignalSpy inputs(&page, &WidgetMixerDashboardProperty::inputTypeChanged);
    QSignalSpy locks(&page, &WidgetMixerDashboardProperty::knobLocked);

    auto *edit = page.findChild<QLineEdit *>(QStringLiteral("editPluginTitle"));
    QCOMPARE(edit->text(), QStringLiteral("Mixer Dashboard"));
    edit->clear();
    // The spy is cleared after clear(), so any emission from emptying the field is not counted.
    titles.clear();
    QTest::keyClicks(edit, QStringLiteral("abc"));
    // Each typed character emits once, and the last emission carries the whole text.
    QCOMPARE(titles.size(), 3);
    QCOMPARE(titles.last().at(0).toString(), QStringLiteral("abc"));

    auto *input = page.findChild<QComboBox *>(QStringLiteral("cbInputType"));
    QCOMPARE(input->count(), 2);
    input->setCurrentIndex(1); // "Peak"
    input->setCurrentIndex(0); // "Volume Indicators"
    QCOMPARE(inputs.size(), 2);
    QCOMPARE(inputs.at(0).at(0).value<Type>(), PEAK);
    QCOMPARE(inputs.at(1).at(0).value<Type>(), VOLUME);

    auto *creator = page.findChild<QRadioButton *>(QStringLiteral("radioCreator"));
    auto *audience = page.findChild<QRadioButton *>(QStringLiteral("radioAudience"));
    QTest::mouseClick(audience, Qt::LeftButton);
    // The signal follows each click, not a change of checked state, so clicking an already checked
    // button emits again.
    QTest::mouseClick(audience, Qt::LeftButton); // already checked: emitted again
    QTest::mouseClick(creator, Qt::LeftButton);
    QCOMPARE(locks.size(), 3);
    QCOMPARE(locks.at(0).at(0).value<Knob>(), AUDIENCE);
    QCOMPARE(locks.at(1).at(0).value<Knob>(), AUDIENCE);
    QCOMPARE(locks.at(2).at(0).value<Knob>(), CREATOR);
    QVERIFY(creator->isChecked() && !audience->isChecked());

    const QString shots = qEnvironmentVariable("ORVEL_SCREENSHOTS");
    if (!shots.isEmpty())
        page.grab().save(shots + QStringLiteral("/dashboard_page.png"));
}

void TestMixerDashboard::pageQuietSetters()
{
    WidgetMixerDashboardProperty page;
    page.show();
    QSignalSpy titles(&page, &WidgetMixerDashboardProperty::pluginTitleChanged);
    QSignalSpy inputs(&page, &WidgetMixerDashboardProperty::inputTypeChanged);
    QSignalSpy outputs(&page, &WidgetMixerDashboardProperty::outputTypeChanged);
    QSignalSpy locks(&page, &WidgetMixerDashboardProperty::knobLocked);

    page.setPluginTitle(QStringLiteral("Desk"));
    page.setInputType(PEAK);
    page.setOutputType(PEAK);
    page.lockKnob(AUDIENCE);
    QCOMPARE(page.findChild<QLineEdit *>(QStringLiteral("editPluginTitle"))->text(), QStringLiteral("Desk"));
    QCOMPARE(page.findChild<QComboBox *>(QStringLiteral("cbInputType"))->currentIndex(), 1);
    // Programmatic setters emit none of the four signals, but the widgets still show the new
    // values.
    QVERIFY(titles.isEmpty() && inputs.isEmpty() && outputs.isEmpty() && locks.isEmpty());
    // Still attached afterwards: a user edit is reported again.
    QTest::keyClicks(page.findChild<QLineEdit *>(QStringLiteral("editPluginTitle")), QStringLiteral("x"));
    // The typed key is reported, so the setters block signals only while they run.
    QCOMPARE(titles.size(), 1);

    auto *lock = page.findChild<QLabel *>(QStringLiteral("lblLock"));
    auto *creator = page.findChild<QRadioButton *>(QStringLiteral("radioCreator"));
    auto *audience = page.findChild<QRadioButton *>(QStringLiteral("radioAudience"));
    QVERIFY(lock->isVisible()); // until the plug-in sets the mode
    page.setMode(SINGLE);
    QVERIFY(!lock->isVisible() && !creator->isVisible() && !audience->isVisible());
    // A lock set while the buttons are hidden still updates their checked state, which shows once
    // the mode is DUAL.
    page.lockKnob(CREATOR); // still sets the hidden buttons
    QVERIFY(creator->isChecked() && !audience->isChecked());
    page.lockKnob(MASTER); // any other value changes nothing
    QVERIFY(creator->isChecked() && !audience->isChecked());
    page.setMode(DUAL);
    QVERIFY(lock->isVisible() && creator->isVisible() && audience->isVisible());
    // The output type controls stay hidden in both modes.
    QVERIFY(page.findChild<QLabel *>(QStringLiteral("lblOutput"))->isHidden());
    QVERIFY(page.findChild<QComboBox *>(QStringLiteral("cbOutputType"))->isHidden());
}

int main(int argc, char **argv)
{
    // A QApplication must exist before any widget, including the child-mode tile.
    QApplication app(argc, argv);
    // The environment check comes before qExec, so the child runs no test and only builds the
    // fatal tile.
    if (qEnvironmentVariableIsSet(kDeathVariable)) {
        PemmoMixerOutputKnob tile(Mask::NONE);
        fprintf(stderr, "still alive\n");
        // Reached only if the NONE tile's constructor returns; the parent then sees exit code 0
        // and "still alive".
        return 0;
    }
    TestMixerDashboard test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mixerdashboard.moc"
