/*
 * Builds the eight-page guide dialog from the kPages table, each page with an animated picture, a
 * title and a text, plus a row of dots and a footer of buttons. setupUi creates the widgets and
 * retranslateUi fills their texts; initUi then starts each page's animation and ties the dots into
 * an exclusive group. Every way of moving (dot, Next, Back or Skip) goes through showPage, which
 * keeps m_currentPage, the checked dot, the visible page and the footer buttons in step. The two
 * buttons of the last page send the hibernation choice as eventDidDispatch signals and close the
 * dialog, and presses on the title bar drag the frameless window.
 */
#include "ui/DialogTutorial.h"

#include "ui/DialogStyle.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPushButton>
#include <QStackedWidget>

using namespace DialogStyle;

namespace {
// Object names of one page's widgets and the resource path of its animation. The position in
// kPages is the page index used everywhere else, and retranslateUi fills texts by that same index.
struct PageForm {
    const char *page;
    const char *picture;
    const char *movie;
    const char *title;
    const char *text;
    const char *dot;
};

const PageForm kPages[DialogTutorial::kPageCount] = {
    { "pageSleep", "imgSleep", ":/images/img_close_sleep.gif", "lblSleepTitle", "lblSleepInfo",
        "btnIndicatorPageSleep" },
    { "page1", "imgGuide1", ":/images/animation-settingguide1.gif", "lblGuide1Title", "lblGuide1Info",
        "btnIndicatorPage2" },
    { "page2", "imgGuide2", ":/images/animation-settingguide2.gif", "lblGuide2Title", "lblGuide2Info",
        "btnIndicatorPage3" },
    { "page3", "imgGuide3", ":/images/animation-settingguide3.gif", "lblGuide3Title", "lblGuide3Info",
        "btnIndicatorPage4" },
    { "page4", "imgGuide4", ":/images/animation-settingguide4.gif", "lblGuide4Title", "lblGuide4Info",
        "btnIndicatorPage5" },
    { "page5", "imgGuide5", ":/images/animation-settingguide5.gif", "lblGuide5Title", "lblGuide5Info",
        "btnIndicatorPage6" },
    { "page6", "imgGuide6", ":/images/animation-settingguide6.gif", "lblGuide6Title", "lblGuide6Info",
        "btnIndicatorPage7" },
    { "pageMic", "imgMic", ":/images/img_mic_set.gif", "lblMicTitle", "lblMicInfo", "btnIndicatorPageMic" },
};

const QString kTitleStyle
    = QStringLiteral("color: rgb(255,153,0); font-weight: bold; font-size: 14px; background: transparent;");
const QString kTextStyle
    = QStringLiteral("color: rgb(161,161,161); font-weight: normal; font-size: 12px; background: transparent;");
} // namespace

DialogTutorial::DialogTutorial(QWidget *parent)
    : QDialog(parent)
{
    setupUi();
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // With this attribute, the close in either final button also deletes the dialog.
    setAttribute(Qt::WA_DeleteOnClose);
    // The filter lets eventFilter switch the cursor while the pointer is over Skip.
    btnSkip->installEventFilter(this);
    // initUi needs the labels and dots that setupUi has just made, so it must come after it.
    initUi();
}

DialogTutorial::~DialogTutorial() = default;

void DialogTutorial::setupUi()
{
    initResources();
    setObjectName(QStringLiteral("DialogTutorial"));
    setFixedSize(646, 630);
    setStyleSheet(QStringLiteral("QDialog#DialogTutorial { background-color: rgb(20,20,20); }"));

    widgetTitlebar = panel(this, "widgetTitlebar", QRect(3, 3, 640, 34), background("rgb(28,28,28)"));
    lblTitle = label(widgetTitlebar, "lblTitle", QRect(10, 8, 421, 18), titleLabel());
    QFrame *line = rule(this, "line", QRect(3, 38, 640, 3), "rgb(71,71,71)");
    line->setFrameShadow(QFrame::Sunken);

    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    stackedWidget->setGeometry(3, 42, 640, 491);
    for (int i = 0; i < kPageCount; ++i) {
        const PageForm &form = kPages[i];
        QWidget *pageWidget = panel(stackedWidget, form.page, QRect(0, 0, 640, 491), background("rgb(41,41,41)"));
        stackedWidget->addWidget(pageWidget);
        // Pages 1 to 6 are the guide pages with a large framed animation; page 0 and the
        // microphone page show a small centred picture instead.
        const bool guide = i > 0 && i < kMicPage;
        if (guide) {
            label(pageWidget, QByteArray("bgGuide" + QByteArray::number(i)).constData(), QRect(10, 10, 620, 350),
                background("rgb(51,51,51)"));
            m_pictures[i] = label(pageWidget, form.picture, QRect(28, 30, 580, 314), QString());
            m_titles[i] = label(pageWidget, form.title, QRect(80, 388, 480, 20), kTitleStyle);
            m_texts[i] = label(pageWidget, form.text, QRect(80, 420, 480, 70), kTextStyle);
        } else {
            m_pictures[i] = label(pageWidget, form.picture, QRect(240, 74, 160, 160), QString());
            // The sleep page's title spans the full width; the microphone page's title is inset by
            // 80 on each side.
            m_titles[i]
                = label(pageWidget, form.title, i == 0 ? QRect(0, 308, 640, 20) : QRect(80, 308, 480, 20), kTitleStyle);
            m_texts[i] = label(pageWidget, form.text, QRect(80, 340, 480, 66), kTextStyle);
        }
        m_titles[i]->setAlignment(Qt::AlignCenter);
        m_titles[i]->setWordWrap(true);
        m_texts[i]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        m_texts[i]->setWordWrap(true);
        // Only the sleep page gets the checkbox, and the stretches on both sides centre it in the
        // 640-wide row. It starts checked, so sendHibernation turns power saving off unless the
        // user clears it.
        if (i == 0) {
            auto *widgetCheck = new QWidget(pageWidget);
            widgetCheck->setObjectName(QStringLiteral("widgetCheck"));
            widgetCheck->setGeometry(0, 416, 640, 26);
            auto *layout = new QHBoxLayout(widgetCheck);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
            ckbAgree = new QCheckBox(widgetCheck);
            ckbAgree->setObjectName(QStringLiteral("ckbAgree"));
            ckbAgree->setFocusPolicy(Qt::NoFocus);
            ckbAgree->setMinimumHeight(20);
            ckbAgree->setStyleSheet(checkBoxIndicator());
            ckbAgree->setChecked(true);
            layout->addStretch(1);
            layout->addWidget(ckbAgree);
            layout->addStretch(1);
        }
    }
    stackedWidget->setCurrentIndex(0);

    QWidget *widgetIndicator = panel(this, "widgetIndicator", QRect(3, 533, 640, 30), background("rgb(41,41,41)"));
    for (int i = 0; i < kPageCount; ++i) {
        // Dot i sits at x = 169 + 38*i, so the eight 36-wide dots span 169 to 471 and their middle
        // falls at 320, the centre of the 640-wide panel.
        m_dots[i] = button(widgetIndicator, kPages[i].dot, QRect(169 + 38 * i, 7, 36, 16),
            QStringLiteral("QPushButton { border: none; color: white;"
                           " image: url(:/images/component_btn_page_unselected.png); background: transparent; }"
                           "QPushButton:checked, QPushButton:hover"
                           " { image: url(:/images/component_btn_page_selected.png); }"));
        m_dots[i]->setFixedSize(36, 16);
        m_dots[i]->setCheckable(true);
    }
    m_dots[0]->setChecked(true);

    QWidget *widgetFooter = panel(this, "widgetFooter", QRect(3, 563, 640, 64), background("rgb(38,38,38)"));
    btnSkip = button(widgetFooter, "btnSkip", QRect(20, 21, 120, 22),
        QStringLiteral("QPushButton { text-decoration: underline; text-align: left; background: transparent;"
                       " border: none; color: rgb(161,161,161); font-size: 13px; }"
                       "QPushButton:hover, QPushButton:pressed { color: white; }"));
    btnSkip->setFixedSize(120, 22);
    // Back and Later share one position, as do Next and Mixer; showPage shows only one of each
    // pair at a time.
    btnBack = button(widgetFooter, "btnBack", QRect(360, 20, 120, 22), greyButton(13));
    btnSettingLater = button(widgetFooter, "btnSettingLater", QRect(360, 20, 120, 22), greyButton(13));
    btnNext = button(widgetFooter, "btnNext", QRect(500, 20, 120, 22), orangeButton(13));
    btnSettingMixer = button(widgetFooter, "btnSettingMixer", QRect(500, 20, 120, 22), orangeButton(13));

    retranslateUi();
    QMetaObject::connectSlotsByName(this);
}

void DialogTutorial::retranslateUi()
{
    setTitle(lblTitle, tr("LAB_SET_GUIDE"));
    m_titles[0]->setText(tr("LAB_HIBERNATION_SETTING"));
    m_texts[0]->setText(tr("LAB_HIBERNATION_EXPLAIN"));
    ckbAgree->setText(tr("LAB_HIBERNATION_TURNOFF"));
    m_titles[1]->setText(tr("LAB_SET_GUIDE_T1"));
    m_texts[1]->setText(tr("LAB_SET_GUIDE_T1_IFO"));
    m_titles[2]->setText(tr("LAB_SET_GUIDE_T2"));
    m_texts[2]->setText(tr("LAB_SET_GUIDE_T2_IFO"));
    m_titles[3]->setText(tr("LAB_SET_GUIDE_T3"));
    m_texts[3]->setText(tr("LAB_SET_GUIDE_T3_IFO"));
    m_titles[4]->setText(tr("LAB_SET_GUIDE_T4"));
    m_texts[4]->setText(tr("LAB_SET_GUIDE_T4_IFO"));
    m_titles[5]->setText(tr("LAB_SET_GUIDE_T5"));
    m_texts[5]->setText(tr("LAB_SET_GUIDE_T5_IFO"));
    m_titles[6]->setText(tr("LAB_SET_GUIDE_T6"));
    m_texts[6]->setText(tr("LAB_SET_GUIDE_T6_IFO"));
    m_titles[7]->setText(tr("LAB_MIC_SETUP"));
    m_texts[7]->setText(tr("LAB_MIC_EXPLAIN"));
    btnSkip->setText(tr("LAB_SKIP"));
    btnSettingMixer->setText(tr("LAB_MIC_GOSETTING"));
    btnSettingLater->setText(tr("LAB_MIC_LATERSET"));
    btnBack->setText(tr("LAB_BACK"));
    btnNext->setText(tr("LAB_NEXT"));
}

void DialogTutorial::initUi()
{
    stackedWidget->setCurrentIndex(0);
    // Every animation runs from the start, so a page is already moving when it is reached.
    for (int i = 0; i < kPageCount; ++i) {
        // Each movie is parented to its label, so it is destroyed along with the page.
        auto *movie = new QMovie(QLatin1String(kPages[i].movie), QByteArray(), m_pictures[i]);
        m_pictures[i]->setMovie(movie);
        movie->start();
    }
    // The group's ids are the page indexes, so idClicked hands showPage the page to show, and
    // exclusivity leaves exactly one dot checked.
    m_indicators = new QButtonGroup(this);
    m_indicators->setExclusive(true);
    for (int i = 0; i < kPageCount; ++i)
        m_indicators->addButton(m_dots[i], i);
    m_dots[0]->setChecked(true);
    connect(m_indicators, &QButtonGroup::idClicked, this, &DialogTutorial::onIndicatorTutorialClicked);
    // This leaves Skip and Next, the same set showPage gives page 0.
    btnBack->hide();
    btnSettingLater->hide();
    btnSettingMixer->hide();
}

void DialogTutorial::showPage(int page)
{
    m_currentPage = page;
    // button() gives null for an id outside 0 to 7, and then no dot is touched.
    if (QAbstractButton *dot = m_indicators->button(page))
        dot->setChecked(true);
    stackedWidget->setCurrentIndex(page);

    // All five footer buttons are hidden first, then this page's set is shown. The microphone page
    // gets Later and Mixer; the others get Skip and Next, plus Back from page 1 on.
    btnSkip->hide();
    btnBack->hide();
    btnNext->hide();
    btnSettingLater->hide();
    btnSettingMixer->hide();
    if (page == kMicPage) {
        btnSettingLater->show();
        btnSettingMixer->show();
    } else {
        btnSkip->show();
        btnNext->show();
        if (page > 0)
            btnBack->show();
    }
}

void DialogTutorial::onIndicatorTutorialClicked(int page)
{
    showPage(page);
}

void DialogTutorial::on_btnNext_clicked()
{
    // Next on page 6 reaches the microphone page; from page 7 the call does nothing.
    if (m_currentPage < kMicPage)
        showPage(m_currentPage + 1);
}

void DialogTutorial::on_btnBack_clicked()
{
    if (m_currentPage > 0)
        showPage(m_currentPage - 1);
}

void DialogTutorial::on_btnSkip_clicked()
{
    showPage(kMicPage);
}

void DialogTutorial::sendHibernation()
{
    // Checked: power saving gets 0 and the disable event follows with an empty value. Cleared:
    // power saving gets kHibernationDelay, 1200 seconds.
    if (ckbAgree->isChecked()) {
        emit eventDidDispatch(this, EVENT_SET_POWER_SAVING, 0);
        emit eventDidDispatch(this, EVENT_SETUP_POWER_SAVING_DISABLE, QVariant());
    } else {
        emit eventDidDispatch(this, EVENT_SET_POWER_SAVING, kHibernationDelay);
    }
}

void DialogTutorial::on_btnSettingLater_clicked()
{
    sendHibernation();
    close();
}

void DialogTutorial::on_btnSettingMixer_clicked()
{
    // The hibernation choice goes out before the mixer request, and both before close, which ends
    // the dialog.
    sendHibernation();
    emit eventDidDispatch(this, EVENT_GOTO_MIXER_MIC_MODE, 0);
    close();
}

bool DialogTutorial::eventFilter(QObject *watched, QEvent *event)
{
    // Enter and Leave on Skip change the dialog's cursor and are consumed here; every other event
    // goes on to the base filter.
    if (watched == btnSkip) {
        if (event->type() == QEvent::Enter) {
            setCursor(Qt::PointingHandCursor);
            return true;
        }
        if (event->type() == QEvent::Leave) {
            setCursor(Qt::ArrowCursor);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void DialogTutorial::mousePressEvent(QMouseEvent *event)
{
    m_dragging = false;
    const QPoint at = event->localPos().toPoint();
    // Only a press inside the title bar's rectangle, in dialog coordinates, starts a drag, and its
    // point is kept as the grab offset.
    if (widgetTitlebar->geometry().contains(at)) {
        m_pressX = at.x();
        m_pressY = at.y();
        m_dragging = true;
    }
}

void DialogTutorial::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const QPoint at = event->localPos().toPoint();
    // Moving by the pointer's offset from the grab point keeps that point under the pointer.
    // Pressed at (100,10) and now at (110,15) locally, the window moves by (10,5).
    move(pos() + at - QPoint(m_pressX, m_pressY));
}

void DialogTutorial::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
}
