#pragma once

#include <kd520core/KdCore.h>

// One equaliser band with a mark telling whether it changed since last sent.
class EqItem {
public:
    bool isChanged() const { return m_changed; }
    void setChanged(bool changed) { m_changed = changed; }
    KdEffect::Equalizer::BAND getBand() const { return m_band; }
    KdEffect::Equalizer getEq() const { return m_eq; }
    void setBand(KdEffect::Equalizer::BAND band);
    void setEq(const KdEffect::Equalizer &eq);
    void setItem(KdEffect::Equalizer::BAND band, const KdEffect::Equalizer &eq);

private:
    bool m_changed = false;
    KdEffect::Equalizer::BAND m_band = KdEffect::Equalizer::BAND_1;
    KdEffect::Equalizer m_eq;
};
