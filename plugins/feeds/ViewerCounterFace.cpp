/*
 * Builds the viewer-counter face: a background image, a caption, five hidden "+1" badges and a
 * right-aligned count strip. updateViewerCount writes the count and shows badges when the count
 * grows, and a repeating timer hides all of them again. Badge positions come from one random
 * generator per face class, which tests can seed. buildWebForm builds a lighter form of only the
 * image bar and background for another widget.
 */
#include "plugins/feeds/ViewerCounterFace.h"

#include "plugins/feeds/FeedResources.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QRandomGenerator>
#include <QSpacerItem>
#include <QTime>

#include <algorithm>

// Outside any namespace: Q_INIT_RESOURCE declares the resource's initialiser where it is used.
static void initCounterImages()
{
    Q_INIT_RESOURCE(counterImages);
    Q_INIT_RESOURCE(counterScripts);
}

void ViewerCounterFace::initResources()
{
    // The static local is initialised on the first call only, so the resources are registered once
    // per process however many faces are built.
    static const bool done = (initCounterImages(), true);
    Q_UNUSED(done)
}

namespace {
const QString kCaptionStyle = QStringLiteral(
    "QLabel { color: rgb(255,255,255); font-family: Arial; font-size: 22px; font-weight: bold; font-style: italic; "
    "background-color: #00000000; }");
const QString kCountStyle = QStringLiteral(
    "QLabel { color: rgb(255,255,255); font-family: Arial; font-size: 80px; font-weight: bold; font-style: italic; "
    "background-color: #00000000; }");

// Badge positions before look.badgeShift is added to x; each badge is 30 by 26.
const QPoint kBadges[5] = { { 80, 80 }, { 130, 50 }, { 180, 80 }, { 30, 50 }, { 240, 50 } };

// One generator per face class, seeded at its first draw.
struct BadgeRandom {
    bool seeded = false;
    QRandomGenerator generator;
};
// Keyed by class name, so every face of one class draws from the same sequence, and seeding one
// face seeds them all.
QHash<QByteArray, BadgeRandom> &badgeRandoms()
{
    static QHash<QByteArray, BadgeRandom> randoms;
    return randoms;
}
} // namespace

const QString ViewerCounterFace::kNoCount = QStringLiteral("--");

// The new widgets are parented to face, which owns them; the returned form only points at them and
// carries the font.
ViewerCounterFace::WebForm ViewerCounterFace::buildWebForm(
    QWidget *face, const QString &objectName, const QString &background, const QString &faceStyle)
{
    initFeedResources();
    initResources();
    face->setObjectName(objectName);
    face->setWindowTitle(QStringLiteral("Form"));
    face->resize(kWidth, kHeight);
    face->setMinimumSize(kWidth / 2, kHeight / 2);
    if (!faceStyle.isEmpty())
        face->setStyleSheet(faceStyle);

    WebForm form;
    form.imageBar = new QWidget(face);
    form.imageBar->setObjectName(QStringLiteral("widgetPluginImageBar"));
    form.imageBar->setGeometry(0, 0, kWidth, kHeight);
    form.imageBar->setMinimumSize(kWidth / 2, kHeight / 2);

    form.image = new QLabel(form.imageBar);
    form.image->setObjectName(QStringLiteral("imgPluginImage"));
    form.image->setGeometry(0, 0, kWidth, kHeight);
    form.image->setMinimumSize(kWidth / 2, kHeight / 2);
    form.image->setStyleSheet(
        QStringLiteral("border:0px;background-color:#00000000;\nbackground-image: url(%1);").arg(background));

    form.font = QFont(QStringLiteral("Arial"));
    form.font.setBold(true);
    // Weight 75 is set after setBold and overrides the weight setBold chose.
    form.font.setWeight(75);
    form.font.setItalic(true);
    return form;
}

ViewerCounterFace::ViewerCounterFace(const Look &look, QWidget *parent)
    : QWidget(parent)
{
    initResources();
    setObjectName(look.objectName);
    resize(kWidth, kHeight);
    // Only looks that ask for it get the half-size minimum.
    if (look.minimumSize)
        setMinimumSize(kWidth / 2, kHeight / 2);

    ui.widgetPluginImageBar = new QWidget(this);
    ui.widgetPluginImageBar->setObjectName(QStringLiteral("widgetPluginImageBar"));
    ui.widgetPluginImageBar->setGeometry(0, 0, kWidth, kHeight);

    ui.imgPluginImage = new QLabel(ui.widgetPluginImageBar);
    ui.imgPluginImage->setObjectName(QStringLiteral("imgPluginImage"));
    ui.imgPluginImage->setGeometry(0, 0, kWidth, kHeight);
    ui.imgPluginImage->setStyleSheet(
        QStringLiteral("border:0px;background-color:#00000000;\nbackground-image: url(%1);").arg(look.background));

    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setItalic(true);

    ui.lblPluginInputDymic = new QLabel(ui.widgetPluginImageBar);
    ui.lblPluginInputDymic->setObjectName(QStringLiteral("lblPluginInputDymic"));
    ui.lblPluginInputDymic->setGeometry(8, 26, 138, 30);
    QFont small(QStringLiteral("Arial"), 10);
    small.setBold(true);
    ui.lblPluginInputDymic->setFont(small);
    // Nothing fills it; it must not show as a box on the console.
    ui.lblPluginInputDymic->setStyleSheet(QStringLiteral("background-color: #00000000;"));

    ui.lblPluginImageText = new QLabel(ui.widgetPluginImageBar);
    ui.lblPluginImageText->setObjectName(QStringLiteral("lblPluginImageText"));
    ui.lblPluginImageText->setGeometry(40, 8, 252, 26);
    ui.lblPluginImageText->setFont(font);
    ui.lblPluginImageText->setStyleSheet(kCaptionStyle);
    ui.lblPluginImageText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui.lblPluginImageText->setWordWrap(true);
    ui.lblPluginImageText->setText(QStringLiteral("lblPluginImageText"));

    // All five badges start hidden with the text "+1"; showAdd reveals them at random.
    for (int i = 0; i < 5; ++i) {
        auto *badge = new QLabel(ui.widgetPluginImageBar);
        badge->setObjectName(QStringLiteral("lblAdd%1").arg(i + 1));
        badge->setGeometry(kBadges[i].x() + look.badgeShift, kBadges[i].y(), 30, 26);
        badge->setFont(font);
        badge->setStyleSheet(kCaptionStyle);
        badge->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        badge->setText(QStringLiteral("+1"));
        badge->hide();
        ui.lblAdd[size_t(i)] = badge;
    }

    // The strip sits above the whole image bar, whichever its parent.
    ui.widget = new QWidget(look.stripOnImageBar ? ui.widgetPluginImageBar : this);
    ui.widget->setObjectName(QStringLiteral("widget"));
    ui.widget->setGeometry(16, 132, 276, 60);
    ui.widget->setStyleSheet(QStringLiteral("background-color:#00000000;"));
    auto *layout = new QHBoxLayout(ui.widget);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ui.lblPluginFollwerCount = new QLabel(ui.widget);
    ui.lblPluginFollwerCount->setObjectName(QStringLiteral("lblPluginFollwerCount"));
    ui.lblPluginFollwerCount->setMinimumSize(50, 60);
    ui.lblPluginFollwerCount->setFont(font);
    ui.lblPluginFollwerCount->setStyleSheet(kCountStyle);
    ui.lblPluginFollwerCount->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui.lblPluginFollwerCount->setWordWrap(false);
    ui.lblPluginFollwerCount->setText(kNoCount);
    layout->addWidget(ui.lblPluginFollwerCount, 0, Qt::AlignRight);
    ui.widget->raise();

    // QTimer repeats by default, so while started it hides every badge every kBadgeIntervalMs;
    // startTimer and stopTimer control it.
    m_badgeTimer.setInterval(kBadgeIntervalMs);
    connect(&m_badgeTimer, &QTimer::timeout, this, &ViewerCounterFace::hideAdd);
}

ViewerCounterFace::~ViewerCounterFace() = default;

void ViewerCounterFace::lblPluginImageText(const QString &text)
{
    ui.lblPluginImageText->setText(text);
}

QString ViewerCounterFace::caption() const
{
    return ui.lblPluginImageText->text();
}

QString ViewerCounterFace::countText() const
{
    return ui.lblPluginFollwerCount->text();
}

// For example, with "12" shown and value 15: the text becomes "15", growth is 3 and showAdd runs 2
// times, capped at kMaxBadgeCalls. A value of 1500 shows "1.50k"; the next update then reads the
// previous count as 0, so its whole value counts as growth and hits the cap. A drop or a rise of
// one shows no badge.
void ViewerCounterFace::updateViewerCount(double value)
{
    // The previous count is read back from the label; "1.23k" is not a number and reads as 0.
    bool ok = false;
    double previous = ui.lblPluginFollwerCount->text().toDouble(&ok);
    if (!ok)
        previous = 0;
    const QString text
        = value >= 1000 ? QString::number(value / 1000, 'f', 2) + QLatin1Char('k') : QString::number(value, 'g', 6);
    ui.lblPluginFollwerCount->setText(text);

    // Both counts are truncated toward zero before the difference is taken.
    const qint64 now = qint64(value);
    const qint64 before = qint64(previous);
    const qint64 grown = now - before;
    if (now > 0 && grown >= 2) {
        // An increase of one shows no badge; five badges are all there is to show.
        const qint64 calls = std::min<qint64>(grown - 1, kMaxBadgeCalls);
        for (qint64 i = 0; i < calls; ++i)
            showAdd();
    }
}

void ViewerCounterFace::clearViewerCount()
{
    ui.lblPluginFollwerCount->setText(kNoCount);
}

void ViewerCounterFace::startTimer()
{
    m_badgeTimer.start();
}

void ViewerCounterFace::stopTimer()
{
    m_badgeTimer.stop();
}

// isHidden reports whether a badge was hidden itself, whatever the state of its parents.
std::array<bool, 5> ViewerCounterFace::visibleBadges() const
{
    std::array<bool, 5> visible {};
    for (size_t i = 0; i < 5; ++i)
        visible[i] = !ui.lblAdd[i]->isHidden();
    return visible;
}

// Seeds the generator shared by every face of this class, so showAdd no longer seeds from the
// clock and the badge order can be repeated.
void ViewerCounterFace::seedBadges(quint32 seed)
{
    BadgeRandom &random = badgeRandoms()[metaObject()->className()];
    random.generator.seed(seed);
    random.seeded = true;
}

// On the first draw with no seed, the generator is seeded with the seconds since midnight. The
// badge index is generate() % 5, with repeats allowed, so n calls can reveal fewer than n badges.
void ViewerCounterFace::showAdd()
{
    ++m_showAddCount;
    BadgeRandom &random = badgeRandoms()[metaObject()->className()];
    if (!random.seeded) {
        random.generator.seed(quint32(QTime(0, 0).secsTo(QTime::currentTime())));
        random.seeded = true;
    }
    ui.lblAdd[size_t(random.generator.generate() % 5)]->show();
}

// Hides all five badges at once, whenever each was shown.
void ViewerCounterFace::hideAdd()
{
    for (QLabel *badge : ui.lblAdd)
        badge->hide();
}
