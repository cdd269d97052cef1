/*
 * Reads whole numbers out of JSON, turning fractions, text and out-of-range values into 0, and
 * clamps a playing push's device volume.
 */
#include "plugins/Spotify/SpotifyVolume.h"

#include <cmath>
#include <limits>

int SpotifyVolume::wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::floor(number) != number || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return 0;
    return int(number);
}

int SpotifyVolume::keptVolume(const QJsonObject &params)
{
    const int value = wholeNumber(params.value(QStringLiteral("device")).toObject().value(QStringLiteral("volume")));
    // The unsigned cast turns any negative into a huge value, so -5 and 140 both fail the one
    // comparison and give 100.
    return unsigned(value) > 100u ? 100 : value;
}
