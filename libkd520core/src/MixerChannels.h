#pragma once

#include <kd520core/KdCore.h>

namespace KdSdk {

// The mixer records hold their six channels as system, game, chat, mic, lineIn,
// console, while MIXER_CHANNEL counts mic, lineIn, console, system, game, chat: channel
// c is the field at position (c + 3) mod 6. A channel outside 0..5 lands on chat
// rather than outside the record.
inline int mixerFieldPosition(int channel)
{
    return channel >= 0 && channel < 6 ? (channel + 3) % 6 : 2;
}

inline quint8 &volumeAt(MixerVolume &volume, int channel)
{
    quint8 *fields[] = { &volume.system, &volume.game, &volume.chat, &volume.mic, &volume.lineIn, &volume.console };
    return *fields[mixerFieldPosition(channel)];
}

inline bool &muteAt(MixerMute &mute, int channel)
{
    bool *fields[] = { &mute.system, &mute.game, &mute.chat, &mute.mic, &mute.lineIn, &mute.console };
    return *fields[mixerFieldPosition(channel)];
}

inline quint16 &levelAt(MixerLevel &level, int channel)
{
    quint16 *fields[] = { &level.system, &level.game, &level.chat, &level.mic, &level.lineIn, &level.console };
    return *fields[mixerFieldPosition(channel)];
}

} // namespace KdSdk
