/*
 * Plain stop face; like both profile faces, its construction calls initMixerButtonResources.
 */
#include "plugins/QrvMixer/WidgetIconSoundBoardStop.h"

#include "plugins/QrvMixer/MixerButtonResources.h"

WidgetIconSoundBoardStop::WidgetIconSoundBoardStop(QWidget *parent)
    : ButtonKeyFace(QStringLiteral("WidgetIconSoundBoardStop"), parent)
{
    initMixerButtonResources();
}
