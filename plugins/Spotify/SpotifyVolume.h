#pragma once

#include <QJsonObject>
#include <QJsonValue>

// Reading the player's numbers out of a playing push.
namespace SpotifyVolume {

// A whole number in the 32-bit range; anything else (missing, text, a fraction) reads as 0.
int wholeNumber(const QJsonValue &value);
// The kept volume of a playing push: "device"."volume", above 100 or negative as 100.
int keptVolume(const QJsonObject &params);

} // namespace SpotifyVolume
