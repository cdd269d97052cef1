/*
 * Builds a fixed 261 x 30 spacer with absolute positions: a dark label the size of the row and a
 * thin horizontal line across its middle. It keeps no state and emits nothing.
 */
#include "ui/WidgetAudioMixerHalfCell.h"

#include <QFrame>
#include <QLabel>

WidgetAudioMixerHalfCell::WidgetAudioMixerHalfCell(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("WidgetAudioMixerHalfCell"));
    setWindowTitle(QStringLiteral("Form"));
    resize(261, 30);
    bgNodeCell = new QLabel(this);
    bgNodeCell->setObjectName(QStringLiteral("bgNodeCell"));
    bgNodeCell->setGeometry(0, 0, 261, 30);
    bgNodeCell->setStyleSheet(QStringLiteral("background-color:rgb(16,16,16);"));
    line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setGeometry(6, 12, 252, 2);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setStyleSheet(QStringLiteral("background-color:rgb(41,41,41);border:none;"));
}
