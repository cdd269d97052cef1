/*
 * Shows the firmware flashing step in a frameless dialog with three stacked pages: burning
 * (animation, progress bar), finished (new version, restart button) and failed (four help lines,
 * OK button). It starts on the burning page. onProgressChanged feeds progress, and at 100 it
 * reports the package path and switches to the finished page; the failed page appears only when
 * change2FailedPage is called from outside. The footer button and Escape only emit codes through
 * eventDidDispatch and never close the dialog, so the owner must act on them. setVersion has to
 * come before progress reaches 100, since the version and path are read then.
 */
#include "ui/cloud/DialogFirmwareUpgrade.h"

#include "ui/DialogStyle.h"
#include "ui/ModalRunner.h"
#include "ui/settings/SettingsStyle.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStackedWidget>

using namespace DialogStyle;

namespace {
QString barStyle()
{
    // A zero-width, transparent handle makes the slider look like a plain filled bar.
    return QStringLiteral("QSlider::groove:horizontal { height: 3px; background: #141414; border: none; }"
                          "QSlider::sub-page:horizontal { background: #FF9900; }"
                          "QSlider::handle:horizontal { width: 0px; margin: 0; background: transparent; }");
}

QSlider *bar(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QLatin1String(name));
    slider->setGeometry(geometry);
    slider->setRange(0, 100);
    // Disabled so that the user cannot drag the bar; only code sets its value.
    slider->setEnabled(false);
    slider->setStyleSheet(barStyle());
    return slider;
}
} // namespace

DialogFirmwareUpgrade::DialogFirmwareUpgrade(QWidget *parent)
    : QDialog(parent)
{
    // The page switch below needs the widgets and movies built here, so setupUi must run first.
    setupUi();
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    change2BurningPage();
    // Only btnConfirm is connected, by hand; nothing here relies on connectSlotsByName.
    connect(btnConfirm, &QPushButton::clicked, this, &DialogFirmwareUpgrade::onBtnCloseSettingClick);
}

void DialogFirmwareUpgrade::setupUi()
{
    SettingsStyle::initResources();
    setObjectName(QStringLiteral("DialogFirmwareUpgrade"));
    setFixedSize(526, 450);
    setStyleSheet(QStringLiteral("QDialog#DialogFirmwareUpgrade { background-color: #141414; }"));
    widgetHeader = panel(this, "widgetHeader", QRect(3, 3, 520, 34), background("#1C1C1C"));
    lblTitle = label(widgetHeader, "lblTitle", QRect(10, 8, 500, 18), titleLabel());
    rule(widgetHeader, "line_7", QRect(0, 32, 520, 2), "rgb(71,71,71)");

    stackedWidgetContext = new QStackedWidget(this);
    stackedWidgetContext->setObjectName(QStringLiteral("stackedWidgetContext"));
    stackedWidgetContext->setGeometry(3, 37, 520, 346);
    stackedWidgetContext->setAttribute(Qt::WA_StyledBackground);
    stackedWidgetContext->setStyleSheet(
        QStringLiteral("QStackedWidget#stackedWidgetContext { background-color: #292929; }"));

    pageBurning = new QWidget(stackedWidgetContext);
    pageBurning->setObjectName(QStringLiteral("pageBurning"));
    QLabel *lblUpgrading
        = label(pageBurning, "lblUpgrading", QRect(180, 20, 160, 160), QStringLiteral("background: transparent;"));
    // Both movies belong to the dialog and are started and stopped by the page switches, so only
    // the visible page's animation runs.
    m_updating = new QMovie(QStringLiteral(":/images/img_updating.gif"), QByteArray(), this);
    lblUpgrading->setMovie(m_updating);
    QLabel *step = label(pageBurning, "label_8", QRect(20, 196, 480, 22), textLabel(14, true));
    step->setAlignment(Qt::AlignCenter);
    step->setText(tr("LAB_UPDATING_STEP02"));
    QLabel *warn = label(pageBurning, "label_9", QRect(20, 222, 480, 20), textLabel(12, false));
    warn->setAlignment(Qt::AlignCenter);
    warn->setText(tr("LAB_UPDATING_IFO"));
    sdrProgress = bar(pageBurning, "sdrProgress", QRect(100, 270, 280, 12));
    lblProgress = label(pageBurning, "lblProgress", QRect(390, 266, 60, 20), textLabel(12, true));
    lblProgress->setText(QStringLiteral("0 %"));
    stackedWidgetContext->addWidget(pageBurning);

    pageFinished = new QWidget(stackedWidgetContext);
    pageFinished->setObjectName(QStringLiteral("pageFinished"));
    QLabel *lblUpgradeFinish
        = label(pageFinished, "lblUpgradeFinish", QRect(180, 20, 160, 160), QStringLiteral("background: transparent;"));
    m_finished = new QMovie(QStringLiteral(":/images/img_update_finished.gif"), QByteArray(), this);
    lblUpgradeFinish->setMovie(m_finished);
    QLabel *done = label(pageFinished, "label_11", QRect(20, 196, 480, 22), textLabel(14, true));
    done->setAlignment(Qt::AlignCenter);
    done->setText(tr("LAB_TITLE_UPDATE_FIN"));
    sdrFinish = bar(pageFinished, "sdrFinish", QRect(100, 236, 280, 12));
    label(pageFinished, "label_15", QRect(390, 232, 60, 20), textLabel(12, true))->setText(QStringLiteral("100 %"));
    label(pageFinished, "label_4", QRect(140, 270, 130, 20), textLabel(12, false))->setText(tr("LAB_VERSION_CURRENT"));
    lblVersion = label(pageFinished, "lblVersion", QRect(270, 270, 200, 20), textLabel(12, true));
    lblVersion->setText(QStringLiteral("v0.0.0.0"));
    stackedWidgetContext->addWidget(pageFinished);

    pageFailed = new QWidget(stackedWidgetContext);
    pageFailed->setObjectName(QStringLiteral("pageFailed"));
    label(pageFailed, "label_12", QRect(20, 14, 480, 22), textLabel(14, true))->setText(tr("LAB_FAIL_TITLE"));
    QLabel *picture = label(pageFailed, "label_3", QRect(20, 50, 160, 160), QStringLiteral("background: transparent;"));
    picture->setPixmap(QPixmap(QStringLiteral(":/images/img_warning_updatefail.png")));
    // Each help line sits 44 pixels below the previous one and is 40 pixels tall, giving tops at
    // 60, 104, 148 and 192.
    int y = 60;
    for (const auto &line :
        { std::make_pair("label_13", "LAB_FAIL_DES01"), std::make_pair("label_16", "LAB_FAIL_DES02"),
            std::make_pair("label_17", "LAB_FAIL_DES03"), std::make_pair("label_18", "LAB_FAIL_DES04") }) {
        QLabel *text = label(pageFailed, line.first, QRect(196, y, 310, 40), textLabel(12, false));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        text->setText(tr(line.second));
        y += 44;
    }
    stackedWidgetContext->addWidget(pageFailed);

    // The footer starts at kFooterY; the failed page moves it to kFailedFooterY.
    widgetFooter = panel(this, "widgetFooter", QRect(3, kFooterY, 520, 64), background("#292929"));
    line = rule(widgetFooter, "line", QRect(0, 0, 520, 2), "rgb(71,71,71)");
    btnConfirm = button(widgetFooter, "btnConfirm", QRect(380, 21, 120, 22), greyButton());
}

// Besides moving the footer, this re-centres the dialog over its parent, or else on the first
// screen. For example, a 1920×1040 available area centred at (959,519), minus half of 526×450,
// places the dialog at (696,294).
void DialogFirmwareUpgrade::placeFooter(int y)
{
    widgetFooter->setGeometry(3, y, 520, 64);
    if (parentWidget()) {
        ModalRunner::placeOver(this, parentWidget());
    } else if (QScreen *screen = QGuiApplication::screens().value(0)) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

void DialogFirmwareUpgrade::change2BurningPage()
{
    placeFooter(kFooterY);
    m_finished->stop();
    m_updating->start();
    setTitle(lblTitle, tr("LAB_TITLE_UPDATING"));
    stackedWidgetContext->setCurrentWidget(pageBurning);
    // The last stored progress is restored, so switching back to this page does not reset the bar.
    sdrProgress->setValue(m_progress);
    line->hide();
    // No button is shown while flashing; only Escape reports a close on this page.
    btnConfirm->hide();
}

void DialogFirmwareUpgrade::change2FinishPage()
{
    placeFooter(kFooterY);
    m_updating->stop();
    m_finished->start();
    setTitle(lblTitle, tr("LAB_TITLE_UPDATE_FIN"));
    sdrFinish->setValue(100);
    stackedWidgetContext->setCurrentWidget(pageFinished);
    lblVersion->setText(m_version);
    btnConfirm->setText(tr("LAB_RESTART"));
    line->show();
    btnConfirm->show();
}

void DialogFirmwareUpgrade::change2FailedPage()
{
    placeFooter(kFailedFooterY);
    m_updating->stop();
    m_finished->stop();
    setTitle(lblTitle, tr("LAB_FAIL_TITLE"));
    stackedWidgetContext->setCurrentWidget(pageFailed);
    btnConfirm->setText(tr("LAB_OK"));
    line->show();
    btnConfirm->show();
}

void DialogFirmwareUpgrade::setVersion(const QString &version, const QString &packagePath)
{
    m_version = version;
    m_packagePath = packagePath;
}

void DialogFirmwareUpgrade::onProgressChanged(int percent)
{
    // Out-of-range values are ignored and leave the shown progress unchanged.
    if (percent < 0 || percent > 100)
        return;
    m_progress = percent;
    lblProgress->setText(QStringLiteral("%1%").arg(percent));
    sdrProgress->setValue(percent);
    // Each report of 100 emits CodeUpdateDone again. The code goes out before the switch, so its
    // listeners run while the burning page is still current.
    if (percent == 100) {
        emit eventDidDispatch(this, CodeUpdateDone, m_packagePath);
        change2FinishPage();
    }
}

void DialogFirmwareUpgrade::onBtnCloseSettingClick()
{
    // Restart is only asked for from the finished page's button. The failed page's OK, or a direct
    // call where sender() is not the button, reports a plain close.
    if (stackedWidgetContext->currentWidget() == pageFinished && sender() == btnConfirm)
        emit eventDidDispatch(this, CodeRebootApp, 0);
    else
        emit eventDidDispatch(this, CodeDialogClosed, 0);
}

void DialogFirmwareUpgrade::keyPressEvent(QKeyEvent *event)
{
    // Escape would hide the dialog behind the window controller's back: it closes it
    // through the same code as the button, so the update list is enabled again.
    if (event->key() == Qt::Key_Escape) {
        emit eventDidDispatch(this, CodeDialogClosed, 0);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DialogFirmwareUpgrade::mousePressEvent(QMouseEvent *event)
{
    // Only a press on the header records a drag origin, and from then on moves over the header
    // drag the window.
    if (widgetHeader->geometry().contains(event->pos())) {
        m_dragOrigin = event->pos();
        m_hasDragOrigin = true;
    }
    QDialog::mousePressEvent(event);
}

void DialogFirmwareUpgrade::mouseMoveEvent(QMouseEvent *event)
{
    if (m_hasDragOrigin && widgetHeader->geometry().contains(event->pos()))
        move(pos() + event->pos() - m_dragOrigin);
    QDialog::mouseMoveEvent(event);
}

QString DialogFirmwareUpgrade::title() const
{
    return lblTitle->text();
}

QWidget *DialogFirmwareUpgrade::currentPage() const
{
    return stackedWidgetContext->currentWidget();
}

QString DialogFirmwareUpgrade::progressText() const
{
    return lblProgress->text();
}

// This reads the burning page's slider, which keeps its last value after the finished page is
// shown.
int DialogFirmwareUpgrade::progressValue() const
{
    return sdrProgress->value();
}
