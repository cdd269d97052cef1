/*
 * Forwards its constructor unchanged to Screen, adding no state or behaviour.
 */
#include "device/KdScreen.h"

KdScreen::KdScreen(KdSdk::KdCore *core, int id, QObject *parent)
    : Screen(core, id, parent)
{
}
