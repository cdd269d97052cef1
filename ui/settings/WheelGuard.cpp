/*
 * Swallows every wheel event reaching a filtered control. For an unfocused widget it first resends
 * the event to the viewport of the nearest enclosing scroll area.
 */
#include "ui/settings/WheelGuard.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

bool WheelGuard::consume(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    auto *control = qobject_cast<QWidget *>(watched);
    // A focused control, or a watched object that is not a widget, gets the wheel swallowed
    // without forwarding.
    if (!control || control->hasFocus())
        return true;
    // Only the closest scroll-area ancestor receives the event; with none, the wheel is simply
    // dropped.
    for (QWidget *w = control->parentWidget(); w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
            QCoreApplication::sendEvent(area->viewport(), event);
            break;
        }
    }
    return true;
}
