/*
 * Builds a knob whose type is its id and keeps its position within 0..20.
 */
#include "device/KnobButton.h"

KnobButton::KnobButton(int id, QObject *parent)
    : ClickableButton(id, parent)
    , m_type(TYPE(id))
{
}

bool KnobButton::setValue(quint8 value)
{
    if (value > maxValue())
        return false;
    m_value = value;
    return true;
}
