/*
 * Builds a fixed 524 x 303 frameless confirmation dialog entirely in its constructor. It has a
 * content panel with a warning picture and two wrapped texts, a title bar with three thin rules
 * under its title, and a footer with OK and Cancel. The texts are set once from translations. OK
 * ends the dialog with result 1 and Cancel with 0, the value exec returns to the caller.
 */
#include "ui/DialogXLR48VMessage.h"

#include "ui/DialogStyle.h"
#include "ui/UiImages.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

DialogXLR48VMessage::DialogXLR48VMessage(QWidget *parent)
    : QDialog(parent)
{
    ensureUiImages();
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("DialogXLR48VMessage"));
    setFixedSize(524, 303);
    setStyleSheet(QStringLiteral("QDialog#DialogXLR48VMessage{background-color:rgb(20,20,20);}"));

    QWidget *content = DialogStyle::panel(
        this, "widgetContent", QRect(3, 42, 520, 231), QStringLiteral("background-color:rgb(41,41,41)"));
    QLabel *picture = DialogStyle::label(content, "imgRemoveDevice", QRect(20, 16, 160, 160), QString());
    picture->setPixmap(QPixmap(QStringLiteral(":/images/img_warning_mic48v_1.png")));
    lblInfo1 = DialogStyle::label(content, "lblInfo1", QRect(200, 18, 300, 50),
        QStringLiteral("color:rgb(161,161,161);font-size:12px;font-weight:bold;background:transparent;"));
    lblInfo1->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    lblInfo1->setWordWrap(true);
    lblInfo2 = DialogStyle::label(content, "lblInfo2", QRect(200, 82, 300, 100),
        QStringLiteral("color:rgb(161,161,161);font-size:12px;background:transparent;"));
    lblInfo2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblInfo2->setWordWrap(true);

    // The title bar and footer are created after the content panel, so as later siblings they
    // stack above it; the footer covers the content's strip from y 236 to 273.
    QWidget *titlebar = DialogStyle::panel(
        this, "widgetTitlebar", QRect(3, 3, 520, 39), QStringLiteral("background-color:rgb(28,28,28);"));
    lblTitle = DialogStyle::label(titlebar, "lblTitle", QRect(10, 7, 490, 18),
        QStringLiteral("color:rgb(161,161,161);font-size:13px;background:transparent;"));
    DialogStyle::rule(titlebar, "line_1", QRect(0, 33, 520, 1), "rgb(0,0,0)");
    DialogStyle::rule(titlebar, "line_2", QRect(0, 35, 520, 1), "rgb(71,71,71)");
    DialogStyle::rule(titlebar, "line_3", QRect(0, 37, 520, 1), "rgb(0,0,0)");

    QWidget *footer = DialogStyle::panel(
        this, "widgetFooterLogin", QRect(3, 236, 520, 64), QStringLiteral("background-color:rgb(37,37,37);"));
    btnOk = DialogStyle::button(footer, "btnOk", QRect(240, 22, 120, 22), DialogStyle::greyButton(12));
    btnOk->setFocusPolicy(Qt::NoFocus);
    btnCancel = DialogStyle::button(footer, "btnCancel", QRect(380, 22, 120, 22), DialogStyle::greyButton(12));
    btnCancel->setFixedSize(120, 22);

    setWindowTitle(tr("LAB_CHANGE_XLR48"));
    lblTitle->setText(tr("LAB_CHANGE_XLR48"));
    lblInfo1->setText(tr("LAB_CHANGE_XLR48_SURE"));
    lblInfo2->setText(tr("LAB_CHANGE_XLR48_INFO"));
    btnOk->setText(tr("LAB_OK"));
    btnCancel->setText(tr("LAB_CANCEL"));
    // The slots are connected by hand, with no connectSlotsByName call, so each click reaches its
    // slot once.
    connect(btnOk, &QPushButton::clicked, this, &DialogXLR48VMessage::on_btnOk_clicked);
    connect(btnCancel, &QPushButton::clicked, this, &DialogXLR48VMessage::on_btnCancel_clicked);
}

void DialogXLR48VMessage::on_btnOk_clicked()
{
    // done hides the dialog and makes exec return this code.
    done(1);
}

void DialogXLR48VMessage::on_btnCancel_clicked()
{
    done(0);
}
