/*
 * Shows a fixed 526 x 212 notice whose title and message are chosen by the Kind given to the
 * constructor, with one OK button that ends the dialog with 0. Everything is built in the
 * constructor; kind() only reports the value it was made with.
 */
#include "ui/DialogNoticeMessage.h"

#include "ui/DialogStyle.h"

#include <QLabel>
#include <QPushButton>

using namespace DialogStyle;

DialogNoticeMessage::DialogNoticeMessage(Kind kind, QWidget *parent)
    : QDialog(parent)
    , m_kind(kind)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    initResources();
    setObjectName(QStringLiteral("DialogNoticeMessage"));
    setFixedSize(526, 212);
    // Lowered so the panels made afterwards paint over it.
    label(this, "bg", QRect(0, 0, 526, 212), background("rgb(20,20,20)"))->lower();
    QWidget *titleBar = panel(this, "widgetTitlebar", QRect(3, 3, 520, 39), background("rgb(28,28,28)"));
    lblTitle = label(titleBar, "lblTitle", QRect(10, 7, 500, 18), titleLabel());
    rule(titleBar, "line_1", QRect(0, 33, 520, 1), "rgb(0,0,0)");
    rule(titleBar, "line_2", QRect(0, 35, 520, 1), "rgb(71,71,71)");
    rule(titleBar, "line_3", QRect(0, 37, 520, 1), "rgb(0,0,0)");
    QWidget *content = panel(this, "widgetContent", QRect(3, 41, 520, 168), background("rgb(41,41,41)"));
    label(content, "imgInfo", QRect(20, 20, 48, 48),
        QStringLiteral("background-image: url(:/images/img_warning_infor_48.png); background-color: transparent;"));
    // Top-left aligned and wrapped, so a long message runs down the 88-pixel box.
    lblInfo = label(content, "lblInfo", QRect(88, 16, 412, 88), textLabelPt(10, false));
    lblInfo->setWordWrap(true);
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    rule(content, "line_4", QRect(0, 108, 520, 1), "rgb(0,0,0)");
    rule(content, "line_5", QRect(0, 110, 520, 1), "rgb(71,71,71)");
    btnOk = button(content, "btnOk", QRect(380, 130, 120, 22), greyButton());

    // NoUpdateService and NoWebSite share the same title key and differ only in the message.
    switch (kind) {
    case FirmwareUnavailable:
        lblTitle->setText(tr("LAB_FW_NOT_AVAILABLE_TITLE"));
        lblInfo->setText(tr("LAB_FW_NOT_AVAILABLE"));
        break;
    case NoUpdateService:
        lblTitle->setText(tr("LAB_NO_ADDRESS_TITLE"));
        lblInfo->setText(tr("LAB_NO_UPDATE_SERVICE"));
        break;
    case NoWebSite:
        lblTitle->setText(tr("LAB_NO_ADDRESS_TITLE"));
        lblInfo->setText(tr("LAB_NO_WEB_SITE"));
        break;
    }
    // The window title copies whatever the switch put into the title label.
    setWindowTitle(lblTitle->text());
    btnOk->setText(tr("LAB_OK"));
    connect(btnOk, &QPushButton::clicked, this, [this] { done(0); });
}
