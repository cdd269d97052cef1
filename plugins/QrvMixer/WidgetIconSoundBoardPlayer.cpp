/*
 * Masked player face, built with false where the monitor face passes true.
 */
#include "plugins/QrvMixer/WidgetIconSoundBoardPlayer.h"

WidgetIconSoundBoardPlayer::WidgetIconSoundBoardPlayer(QWidget *parent)
    : MaskedKeyFace(QStringLiteral("WidgetIconSoundBoardPlayer"), false, parent)
{
}
