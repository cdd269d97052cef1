#pragma once

#include <QtGlobal>

// Media keys (play/pause, tracks, mute, volume) as a keyboard's auxiliary keys, named by their
// auxiliary key codes: 16 play, 17 next, 18 previous, 7 mute, 0 volume up, 1 volume down. One
// post is a press followed at once by a release. The process has one poster; tests put a
// recorder in its place.
class MediaKeyPoster {
public:
    virtual ~MediaKeyPoster();

    // False when nothing was sent (an unknown code, no display, a key missing from the keymap).
    virtual bool post(quint8 code) = 0;

    static MediaKeyPoster &instance();
    // Installs a poster (not owned); null puts the desktop's one back.
    static void setInstance(MediaKeyPoster *poster);
};
