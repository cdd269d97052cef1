/*
 * Builds the mix-switch page on top of the monitor page. It uses the protected WidgetPluginMonitor
 * constructor, adds a right-aligned, word-wrapping hint label, and then finishes the form and sets
 * the tooltip itself.
 */
#include "plugins/QrvMixer/WidgetPluginMixSwitch.h"

#include <QLabel>

WidgetPluginMixSwitch::WidgetPluginMixSwitch(QWidget *parent)
    : WidgetPluginMonitor(QStringLiteral("WidgetPluginMixSwitch"), parent)
{
    leHint = new QLabel(this);
    leHint->setObjectName(QStringLiteral("leHint"));
    leHint->setGeometry(286, 64, 344, 32); // two lines of the CJK faces
    leHint->setStyleSheet(
        QStringLiteral("color: rgb(161, 161, 161); font-size: 10px; border: none; background-color: transparent;"));
    leHint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    leHint->setWordWrap(true);
    leHint->setText(text("LAB_QM_MIX_SWITCH_IFO1"));
    finishForm();
    setToolTip(text("LAB_IMG_PX"));
}

void WidgetPluginMixSwitch::setHintVisible(bool visible)
{
    leHint->setVisible(visible);
}

bool WidgetPluginMixSwitch::isHintVisible() const
{
    // isHidden reads the label's own flag, so the answer follows setHintVisible even while the
    // page itself is not on screen.
    return !leHint->isHidden();
}
