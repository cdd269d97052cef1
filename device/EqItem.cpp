#include "device/EqItem.h"

#include <cmath>

void EqItem::setBand(KdEffect::Equalizer::BAND band)
{
    if (band == m_band)
        return;
    m_band = band;
    m_changed = true;
}

void EqItem::setEq(const KdEffect::Equalizer &eq)
{
    // A NaN never equals itself, so it always counts as a change.
    const bool qDiffers = std::isnan(eq.q) || std::isnan(m_eq.q) || eq.q != m_eq.q;
    if (qDiffers || eq.gain != m_eq.gain || eq.type != m_eq.type || eq.frequency != m_eq.frequency)
        m_changed = true;
    m_eq = eq;
}

void EqItem::setItem(KdEffect::Equalizer::BAND band, const KdEffect::Equalizer &eq)
{
    setBand(band);
    setEq(eq);
}
