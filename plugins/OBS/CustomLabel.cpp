/*
 * Darkens the link colour in the label's text while the pointer is over it by swapping one colour
 * code for the other, and swaps it back on leave.
 */
#include "plugins/OBS/CustomLabel.h"

namespace QrvPluginObsStudio {

void CustomLabel::enterEvent(QEvent *event)
{
    Q_UNUSED(event)
    if (!text().isEmpty())
        setText(text().replace(QStringLiteral("#009de6"), QStringLiteral("#006eb4")));
}

void CustomLabel::leaveEvent(QEvent *event)
{
    Q_UNUSED(event)
    if (!text().isEmpty())
        setText(text().replace(QStringLiteral("#006eb4"), QStringLiteral("#009de6")));
}

} // namespace QrvPluginObsStudio
