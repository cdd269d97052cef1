/*
 * Builds the microphone-effects dialog: a title bar, five checkable tabs in an exclusive group,
 * one content area holding the five effect pages stacked on each other, and a footer with Close. A
 * tab click hides every page and raises the one whose id matches, and setMicCorePage does the same
 * from code. Each page's eventDidDispatch feeds eventReceived, which keeps code 0 for the Close
 * button and passes every other code on with the dialog as sender. The setup and update methods
 * only forward values to the matching page, and a press in the title strip lets the frameless
 * window be dragged.
 */
#include "ui/DialogMicAudioEffect.h"

#include "ui/DialogStyle.h"
#include "ui/UiImages.h"
#include "ui/WidgetMicCompressor.h"
#include "ui/WidgetMicEcho.h"
#include "ui/WidgetMicEqualizer.h"
#include "ui/WidgetMicNoiseGate.h"
#include "ui/WidgetMicReverb.h"

#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <cmath>

namespace {
// Shared by all five tabs; hover and checked use the same lighter grey, so the selected tab looks
// like a hovered one.
QString tabStyle()
{
    return QStringLiteral(
        "QPushButton{background-color:rgb(30,30,30);border:none;border-radius:3px;color:rgb(161,161,161);"
        "font-size:13px;}"
        "QPushButton:hover{background-color:rgb(41,41,41);}"
        "QPushButton:checked{background-color:rgb(41,41,41);}"
        "QPushButton:disabled{background-color:rgb(60,60,60);}");
}
} // namespace

DialogMicAudioEffect::DialogMicAudioEffect(QWidget *parent)
    : QDialog(parent)
{
    ensureUiImages();
    DialogStyle::initResources();
    setObjectName(QStringLiteral("DialogMicAudioEffect"));
    setFixedSize(946, 570);
    setStyleSheet(QStringLiteral("QDialog#DialogMicAudioEffect{background-color:rgb(21,21,21);}"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);

    QWidget *titlebar = DialogStyle::panel(
        this, "widgetTitlebar", QRect(3, 3, 940, 34), QStringLiteral("background-color:rgb(29,29,29);"));
    QLabel *title = DialogStyle::label(titlebar, "lblTitle", QRect(10, 8, 400, 18),
        QStringLiteral("background-color:rgba(0,0,0,0%);\ncolor:rgb(161,161,161);\nfont-size:13px;"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setGeometry(3, 39, 940, 2);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setStyleSheet(QStringLiteral("background-color:rgb(71,71,71);"));
    QWidget *tabRow = DialogStyle::panel(
        this, "tabAudioEffect", QRect(3, 43, 940, 32), QStringLiteral("background-color:rgb(21,21,21);"));
    const char *tabNames[] = { "btnNoiseGate", "btnCompressor", "btnEq", "btnEcho", "btnReverb" };
    const char *tabKeys[] = { "LAB_MICEF_TAB_NOISEGATE", "LAB_MICEF_TAB_COMPRESSOR", "LAB_MICEF_TAB_EQUALIZER",
        "LAB_MICEF_TAB_ECHO", "LAB_MICEF_TAB_REVERB" };
    // Tab i sits at x = i * 112 with width 110, so tab 2 spans 224 to 333 and a 2-pixel gap stays
    // between tabs; the texts are translation keys passed through tr().
    for (int i = 0; i < 5; ++i) {
        m_tabs[i] = DialogStyle::button(tabRow, tabNames[i], QRect(i * 112, 0, 110, 34), tabStyle());
        m_tabs[i]->setCheckable(true);
        m_tabs[i]->setFocusPolicy(Qt::NoFocus);
        m_tabs[i]->setText(tr(tabKeys[i]));
    }
    // Tab 0 starts checked to match the noise-gate page, which is the one raised and shown at the
    // end of the constructor.
    m_tabs[0]->setChecked(true);
    widgetAudioEffect = DialogStyle::panel(
        this, "widgetAudioEffect", QRect(3, 75, 940, 428), QStringLiteral("background-color:rgb(41,41,41);"));
    QWidget *footer = DialogStyle::panel(
        this, "widgetFooter", QRect(3, 503, 940, 64), QStringLiteral("background-color:rgb(37,37,37);"));
    btnClose = DialogStyle::button(footer, "btnClose", QRect(760, 21, 160, 22), DialogStyle::greyButton(12));
    btnClose->setFocusPolicy(Qt::NoFocus);
    btnClose->setText(tr("LAB_MICEF_CLOSE"));
    setWindowTitle(tr("LAB_MICEF_MICEFFECT"));
    title->setText(tr("LAB_MICEF_MICEFFECT"));
    connect(btnClose, &QPushButton::clicked, this, &DialogMicAudioEffect::on_btnClose_clicked);

    // Routes each page's reports to eventReceived, so outside listeners only hear this dialog's
    // own signal.
    const auto relay = [this](WidgetMicEffectPage *page) {
        connect(page, &WidgetMicEffectPage::eventDidDispatch, this, &DialogMicAudioEffect::eventReceived);
    };
    // All pages share widgetAudioEffect as parent and overlap; which one is seen depends only on
    // raise, show and hide.
    m_noiseGate = new WidgetMicNoiseGate(widgetAudioEffect);
    relay(m_noiseGate);
    m_compressor = new WidgetMicCompressor(widgetAudioEffect);
    relay(m_compressor);
    m_equalizer = new WidgetMicEqualizer(widgetAudioEffect);
    relay(m_equalizer);
    m_echo = new WidgetMicEcho(widgetAudioEffect);
    relay(m_echo);
    m_reverb = new WidgetMicReverb(widgetAudioEffect);
    relay(m_reverb);
    m_noiseGate->raise();
    m_noiseGate->show();
    initUi();
}

void DialogMicAudioEffect::initUi()
{
    // Exclusive, so checking one tab unchecks the rest; the id given here is the value idClicked
    // passes to onMicCoreClicked.
    m_tabGroup = new QButtonGroup(this);
    m_tabGroup->setExclusive(true);
    for (int i = 0; i < 5; ++i)
        m_tabGroup->addButton(m_tabs[i], i);
    connect(m_tabGroup, &QButtonGroup::idClicked, this, &DialogMicAudioEffect::onMicCoreClicked);
}

// Maps a page id to its widget through the AudioMixer core types; any id outside those five cases
// gives nullptr.
QWidget *DialogMicAudioEffect::page(int id) const
{
    switch (id) {
    case AudioMixer::MIC_CORE_NOISE_GATE:
        return m_noiseGate;
    case AudioMixer::MIC_CORE_COMPRESSOR:
        return m_compressor;
    case AudioMixer::MIC_CORE_EQUALIZER:
        return m_equalizer;
    case AudioMixer::MIC_CORE_ECHO:
        return m_echo;
    case AudioMixer::MIC_CORE_REVERB:
        return m_reverb;
    }
    return nullptr;
}

void DialogMicAudioEffect::onMicCoreClicked(int id)
{
    // Hides page(0) to page(4) before showing one; an id with no page leaves all of them hidden.
    for (int i = 0; i < 5; ++i)
        page(i)->hide();
    if (QWidget *shown = page(id)) {
        shown->raise();
        shown->show();
    }
}

void DialogMicAudioEffect::setMicCorePage(AudioMixer::MicCoreType type)
{
    // Only a type from 0 to 4 moves the tab check, but the page switch below runs for any type.
    if (type >= 0 && type < 5)
        m_tabs[type]->setChecked(true);
    onMicCoreClicked(type);
}

void DialogMicAudioEffect::on_btnClose_clicked()
{
    // Hidden, not deleted: the pages keep what they hold for the next opening.
    done(QDialog::Accepted);
}

void DialogMicAudioEffect::eventReceived(QObject *sender, int code, QVariant value)
{
    Q_UNUSED(sender)
    if (code == 0) {
        btnClose->setEnabled(value.toBool());
        return;
    }
    emit eventDidDispatch(this, code, value);
}

void DialogMicAudioEffect::setupMicCoreData(AudioMixer::MicCoreData data)
{
    m_noiseGate->setupNoiseGate(data.noiseGate);
    m_compressor->setupCompressor(data.compressor);
    m_echo->setupEcho(data.echo);
    // Reverb and equalizer get their whole list plus the first entry's presetId as the starting
    // preset, or 0 when the list is empty.
    m_reverb->setupReverb(data.reverbs, data.reverbs.isEmpty() ? 0 : data.reverbs.first().presetId);
    m_equalizer->setupEq(data.eqs, data.eqs.isEmpty() ? 0 : data.eqs.first().presetId);
}

// This and the update methods below only forward one value to the page that owns it; nothing is
// kept here.
void DialogMicAudioEffect::updateNoiseGateEnable(bool on)
{
    m_noiseGate->updateNoiseGateEnable(on);
}
void DialogMicAudioEffect::updateCompressorEnable(bool on)
{
    m_compressor->updateCompressorEnable(on);
}
void DialogMicAudioEffect::updateEchoEnable(bool on)
{
    m_echo->updateEchoEnable(on);
}
void DialogMicAudioEffect::updateReverbEnable(bool on)
{
    m_reverb->updateReverbEnable(on);
}
void DialogMicAudioEffect::updateEqEnable(bool on)
{
    m_equalizer->updateEqEnable(on);
}
void DialogMicAudioEffect::updateNoiseGateOpenThreshold(int value)
{
    m_noiseGate->updateNoiseGateOpenThreshold(value);
}
void DialogMicAudioEffect::updateCompressorThreshold(int value)
{
    m_compressor->updateCompressorThreshold(value);
}
void DialogMicAudioEffect::updateEchoLevel(int value)
{
    m_echo->updateEchoLevel(value);
}
void DialogMicAudioEffect::updateReverbLevel(int value)
{
    m_reverb->updateReverbLevel(value);
}
void DialogMicAudioEffect::updateEqBass(int percent)
{
    m_equalizer->updateEqBass(percent);
}
void DialogMicAudioEffect::updateEqMid(int percent)
{
    m_equalizer->updateEqMid(percent);
}
void DialogMicAudioEffect::updateEqTreble(int percent)
{
    m_equalizer->updateEqTreble(percent);
}

void DialogMicAudioEffect::mousePressEvent(QMouseEvent *event)
{
    m_dragging = false;
    const QPoint at(qRound(event->localPos().x()), qRound(event->localPos().y()));
    // Any press in the top 34 pixels arms the drag, but the press point is only taken when the
    // press lies inside the title bar rectangle.
    if (at.y() <= 34)
        m_dragging = true;
    if (QRect(3, 3, 940, 34).contains(at))
        m_pressPoint = at;
    QDialog::mousePressEvent(event);
}

void DialogMicAudioEffect::mouseMoveEvent(QMouseEvent *event)
{
    // Moves the window by how far the pointer has gone from the press point: pressed at (100, 10)
    // and now at (120, 15), the window moves 20 right and 5 down, so the pointer stays over the
    // same spot.
    if (m_pressPoint.x() != -1 && m_pressPoint.y() != -1 && m_dragging) {
        const QPoint at(qRound(event->localPos().x()), qRound(event->localPos().y()));
        move(x() + at.x() - m_pressPoint.x(), y() + at.y() - m_pressPoint.y());
    }
    QDialog::mouseMoveEvent(event);
}

void DialogMicAudioEffect::mouseReleaseEvent(QMouseEvent *event)
{
    // Disarms the drag so later moves without a fresh press do nothing.
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}
