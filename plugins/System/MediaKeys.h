#pragma once

#include <QtGlobal>

// The media-key operations: one press and release of an auxiliary key, and its seven fixed
// forms. Stop posts the play key, as Play/Pause does.
void HIDPostAuxKey(quint8 code);
void playMedia();
void stopMedia();
void previousMedia();
void nextMedia();
void volumeMute();
void volumeUp();
void volumeDown();
