/*
 * Shows the multi-console warning and turns both its Close button and any close of the window into
 * an EVENT_QUIT_AP report with value 0. setupUi builds the fixed 600 x 341 layout and then calls
 * retranslateUi to fill its texts.
 */
#include "ui/DialogMultiDevMessage.h"

#include "ui/DialogStyle.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

using namespace DialogStyle;

DialogMultiDevMessage::DialogMultiDevMessage(QWidget *parent)
    : QDialog(parent)
{
    // setupUi has to run first, since the connect below needs btnClose.
    setupUi();
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Close asks for the quit; the quit itself closes this window.
    connect(btnClose, &QPushButton::clicked, this, &DialogMultiDevMessage::sendQuit);
}

DialogMultiDevMessage::~DialogMultiDevMessage() = default;

void DialogMultiDevMessage::setupUi()
{
    initResources();
    setObjectName(QStringLiteral("DialogMultiDevMessage"));
    setFixedSize(600, 341);
    setStyleSheet(QStringLiteral("QDialog#DialogMultiDevMessage { background-color: rgb(20,20,20); }"));

    QWidget *widgetTitlebar
        = panel(this, "widgetTitlebar", QRect(3, 3, 594, 34), QStringLiteral("color: rgb(28,28,28);"));
    // With the styled background off, the title panel paints no style-sheet background and the
    // dialog's own colour shows through.
    widgetTitlebar->setAttribute(Qt::WA_StyledBackground, false);
    lblTitle = label(widgetTitlebar, "lblTitle", QRect(10, 8, 574, 18), titleLabel());
    rule(this, "line", QRect(3, 39, 594, 2), "rgb(71,71,71)");

    QWidget *widgetContent = panel(this, "widgetContent", QRect(3, 42, 594, 296), background("rgb(41,41,41)"));
    QLabel *imgRemoveDevice = label(widgetContent, "imgRemoveDevice", QRect(20, 16, 200, 200), QString());
    imgRemoveDevice->setPixmap(QPixmap(QStringLiteral(":/images/img_warning_removedevice.png")));
    // Ends where the form puts it (y 104) but wraps upwards rather than being cut.
    lblInfo1 = label(widgetContent, "lblInfo1", QRect(240, 64, 334, 40), textLabel(12, true));
    lblInfo1->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    lblInfo1->setWordWrap(true);
    lblInfo2 = label(widgetContent, "lblInfo2", QRect(240, 120, 334, 40), textLabel(12, true));
    lblInfo2->setWordWrap(true);
    // A dark line over a grey one forms the two-tone divider above the Close button.
    rule(widgetContent, "line1", QRect(0, 232, 594, 2), "rgb(4,0,0)");
    rule(widgetContent, "line2", QRect(0, 234, 594, 1), "rgb(71,71,71)");
    btnClose = button(widgetContent, "btnClose", QRect(454, 254, 120, 22), greyButton());

    retranslateUi();
}

void DialogMultiDevMessage::retranslateUi()
{
    setTitle(lblTitle, tr("LAB_POPUP_TITLE_REMOVE_MULTIDEVICE"));
    lblInfo1->setText(tr("LAB_POPUP_REMOVE_MULTIDEVICE_IFO1"));
    lblInfo2->setText(tr("LAB_POPUP_REMOVE_MULTIDEVICE_IFO2"));
    btnClose->setText(tr("LAB_CLOSE"));
}

void DialogMultiDevMessage::sendQuit()
{
    // Sent from both the Close button and closeEvent; Escape only hides the dialog through reject,
    // which sends no close event, so nothing is emitted then.
    emit eventDidDispatch(this, EVENT_QUIT_AP, 0);
}

void DialogMultiDevMessage::closeEvent(QCloseEvent *event)
{
    sendQuit();
    QDialog::closeEvent(event);
}
