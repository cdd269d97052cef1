/*
 * Shows an 80×34 checkable button with a colour icon. A click opens the colour chooser seeded with
 * the last chosen colour. A choice recolours the icon, is stored and is reported through
 * colorChanged. The button is checked only when the latest click ended in a pick.
 */
#include "ui/settings/CustomColorButton.h"

#include "ui/ModalRunner.h"
#include "ui/settings/SettingsStyle.h"

#include <QLabel>

CustomColorButton::CustomColorButton(QWidget *parent)
    : QPushButton(parent)
{
    SettingsStyle::initResources();
    setObjectName(QStringLiteral("CustomColorButton"));
    setWindowTitle(QStringLiteral("Form"));
    setFixedSize(80, 34);
    setCheckable(true);
    setFlat(false);
    setStyleSheet(QStringLiteral(
        "QPushButton#CustomColorButton { border: none; background-image: "
        "url(:/images/component_btn_color_costom_n.png); }"
        "QPushButton#CustomColorButton:hover { background-image: url(:/images/component_btn_color_costom_m.png); }"
        "QPushButton#CustomColorButton:pressed, QPushButton#CustomColorButton:checked"
        " { background-image: url(:/images/component_btn_color_costom_c.png); }"
        "QPushButton#CustomColorButton:disabled { background-image: url(:/images/component_btn_color_costom_d.png); "
        "}"));
    lblIcon = new QLabel(this);
    lblIcon->setObjectName(QStringLiteral("lblIcon"));
    lblIcon->setGeometry(6, 6, 22, 22);
    lblIcon->setStyleSheet(QStringLiteral("background-image: url(:/images/img_colors.png);"));
    label_2 = new QLabel(this);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setGeometry(28, 8, 52, 20);
    label_2->setAlignment(Qt::AlignCenter);
    label_2->setStyleSheet(QStringLiteral("color: #A1A1A1; font-size: 12px; background: transparent;"));
    label_2->setText(tr("自定"));
    // The button's own object name is CustomColorButton, so this binds its clicked signal to
    // on_CustomColorButton_clicked.
    QMetaObject::connectSlotsByName(this);
}

void CustomColorButton::on_CustomColorButton_clicked()
{
    // A checkable button has already flipped its state by the time clicked arrives. Unchecking
    // first means a cancelled chooser leaves it unchecked, even if an earlier pick had checked it.
    setChecked(false);
    const QColor picked = ModalRunner::getColor(m_color, nullptr, tr("@Select Color"));
    // An invalid colour means nothing was chosen: the icon, the stored colour and the signal stay
    // as they were.
    if (!picked.isValid())
        return;
    lblIcon->setStyleSheet(
        QStringLiteral("background-color: rgb(%1, %2, %3);").arg(picked.red()).arg(picked.green()).arg(picked.blue()));
    setChecked(true);
    m_color = picked;
    emit colorChanged(picked);
}
