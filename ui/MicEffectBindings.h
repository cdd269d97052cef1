/*
 * Adapts the mixer's parameter groups and plain arguments into the two structures a
 * MicEffectColumn is built from: a Binding of five callbacks on one group, and a Spec for the
 * column's look.
 */
#pragma once

#include "device/AudioMixer.h"
#include "ui/MicEffectColumn.h"

#include <cmath>

// Column bindings onto the effect records' parameter groups.
namespace MicEffectBindings {

template <typename Range, typename Value>
MicEffectColumn::Binding bind(AudioMixer::ParamGroup<Range, Value> &group, bool wholeNumbers = false)
{
    return { [&group] { return double(group.minimum); }, [&group] { return double(group.maximum); },
        [&group] { return double(group.current); }, [&group] { return double(group.defaultValue); },
        [&group, wholeNumbers](double v) { group.current = Value(wholeNumbers ? std::trunc(v) : v); } };
}

inline MicEffectColumn::Spec spec(const char *token, const QString &title, const char *unit, const char *suffix, int lo,
    int hi, int value, const char *top, const char *bottom, bool first = false)
{
    MicEffectColumn::Spec s;
    s.token = QLatin1String(token);
    s.title = title;
    s.unit = QString::fromUtf8(unit);
    s.unitSuffix = QLatin1String(suffix);
    s.sliderMin = lo;
    s.sliderMax = hi;
    s.sliderValue = value;
    s.topText = QLatin1String(top);
    s.bottomText = QLatin1String(bottom);
    s.editText = QString::number(value);
    s.first = first;
    return s;
}

} // namespace MicEffectBindings
