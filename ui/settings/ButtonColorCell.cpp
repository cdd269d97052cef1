/*
 * Draws a 34×34 colour swatch on a radio button from two child widgets: a centred 22-pixel square
 * filled with the colour, and a full-size layer for the selection ring. setColor restyles the
 * square, and the toggled signal drives onToggled, which restyles the ring layer.
 */
#include "ui/settings/ButtonColorCell.h"

#include "ui/settings/SettingsStyle.h"

#include <QWidget>

namespace {
const QString kNoIndicator = QStringLiteral("QRadioButton::indicator{width:0px;height:0px;}");
const QString kRingOnHover
    = QStringLiteral("QWidget:hover{background-image: url(:/images/component_btn_color_select.png);}");
const QString kRing = QStringLiteral("QWidget{background-image: url(:/images/component_btn_color_select.png);}");
} // namespace

ButtonColorCell::ButtonColorCell(QWidget *parent)
    : QRadioButton(parent)
{
    SettingsStyle::initResources();
    setObjectName(QStringLiteral("ButtonColorCell"));
    setWindowTitle(QStringLiteral("Form"));
    setFixedSize(34, 34);
    setStyleSheet(kNoIndicator);
    wdtColor = new QWidget(this);
    wdtColor->setObjectName(QStringLiteral("wdtColor"));
    wdtColor->setGeometry(6, 6, 22, 22);
    wdtColor->setAttribute(Qt::WA_StyledBackground);
    // Both children ignore the mouse, so clicks land on the radio button itself.
    wdtColor->setAttribute(Qt::WA_TransparentForMouseEvents);
    wdtSelect = new QWidget(this);
    wdtSelect->setObjectName(QStringLiteral("wdtSelect"));
    wdtSelect->setGeometry(0, 0, 34, 34);
    wdtSelect->setAttribute(Qt::WA_StyledBackground);
    wdtSelect->setAttribute(Qt::WA_TransparentForMouseEvents);
    wdtSelect->setAttribute(Qt::WA_Hover);
    // Draws the default white and the unchecked ring before any owner sets a colour.
    setColor(m_color);
    onToggled(false);
    connect(this, &QRadioButton::toggled, this, &ButtonColorCell::onToggled);
}

void ButtonColorCell::setColor(const QColor &color)
{
    m_color = color;
    wdtColor->setStyleSheet(
        QStringLiteral("background-color: rgb(%1, %2, %3);").arg(color.red()).arg(color.green()).arg(color.blue())
        + kNoIndicator);
}

void ButtonColorCell::onToggled(bool checked)
{
    // The ring shows on hover at all times; the extra rule added while checked keeps it shown
    // without hover.
    wdtSelect->setStyleSheet(kNoIndicator + kRingOnHover + (checked ? kRing : QString()));
}
