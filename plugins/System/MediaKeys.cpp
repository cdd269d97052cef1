/*
 * Each media operation posts one fixed auxiliary key code through the shared MediaKeyPoster
 * instance; stopMedia posts the same code as playMedia.
 */
#include "plugins/System/MediaKeys.h"

#include "platform/MediaKeyPoster.h"

void HIDPostAuxKey(quint8 code)
{
    MediaKeyPoster::instance().post(code);
}

void playMedia()
{
    HIDPostAuxKey(16);
}

void stopMedia()
{
    HIDPostAuxKey(16);
}

void previousMedia()
{
    HIDPostAuxKey(18);
}

void nextMedia()
{
    HIDPostAuxKey(17);
}

void volumeMute()
{
    HIDPostAuxKey(7);
}

void volumeUp()
{
    HIDPostAuxKey(0);
}

void volumeDown()
{
    HIDPostAuxKey(1);
}
