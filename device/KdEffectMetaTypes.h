#pragma once

#include <QMetaType>

#include <kd520core/KdCore.h>

// The effect records travel as device-task values.
Q_DECLARE_METATYPE(KdEffect::Echo)
Q_DECLARE_METATYPE(KdEffect::Reverb)
Q_DECLARE_METATYPE(KdEffect::NoiseGate)
Q_DECLARE_METATYPE(KdEffect::DynamicRangeCompression)
Q_DECLARE_METATYPE(KdEffect::Equalizer)
