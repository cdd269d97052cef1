/*
 * Builds the sound-board stop button's page with one title and one picture. It makes the off pair
 * current and hides both state buttons, so there is nothing to switch, then finishes the form.
 */
#include "plugins/QrvMixer/WidgetPropertySoundBoardStop.h"

#include "plugins/QrvMixer/MixerButtonResources.h"

#include <QLineEdit>
#include <QPushButton>

WidgetPropertySoundBoardStop::WidgetPropertySoundBoardStop(QWidget *parent)
    : ButtonSettingsPage(QStringLiteral("WidgetPropertySoundBoardStop"), QStringLiteral("SoundboardStop"),
        QStringLiteral("SoundboardStop"), parent)
{
    initMixerButtonResources();
    resize(970, 228);
    // One title and one picture: the off pair.
    btnOff->setChecked(true);
    btnOff->hide();
    btnOn->hide();
    leTitle->setAttribute(Qt::WA_MacShowFocusRect, false);
    finishForm();
}
