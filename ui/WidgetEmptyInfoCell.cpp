/*
 * Builds a fixed dark panel holding one bold, grey, centred and word-wrapped message label.
 * setEmptyMsg writes the text straight into that label and emptyMsg reads it back, so the label is
 * the only store of the message.
 */
#include "ui/WidgetEmptyInfoCell.h"

#include <QLabel>

WidgetEmptyInfoCell::WidgetEmptyInfoCell(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("WidgetEmptyInfoCell"));
    setWindowTitle(QStringLiteral("Form"));
    resize(810, 228);
    bg = new QLabel(this);
    bg->setObjectName(QStringLiteral("bg"));
    bg->setGeometry(0, 0, 810, 230);
    bg->setStyleSheet(QStringLiteral("background-color:rgb(41,41,41);"));
    lblEmptyMsg = new QLabel(this);
    lblEmptyMsg->setObjectName(QStringLiteral("lblEmptyMsg"));
    // A 360-wide label at x 235 is centred horizontally in the 810-wide panel, since (810 - 360) /
    // 2 = 235.
    lblEmptyMsg->setGeometry(235, 64, 360, 100);
    QFont bold = lblEmptyMsg->font();
    bold.setBold(true);
    lblEmptyMsg->setFont(bold);
    lblEmptyMsg->setStyleSheet(QStringLiteral("background:transparent;color:rgb(161,161,161);font-size:13px;"));
    lblEmptyMsg->setAlignment(Qt::AlignCenter);
    lblEmptyMsg->setWordWrap(true);
}

void WidgetEmptyInfoCell::setEmptyMsg(const QString &message)
{
    lblEmptyMsg->setText(message);
}

QString WidgetEmptyInfoCell::emptyMsg() const
{
    return lblEmptyMsg->text();
}
