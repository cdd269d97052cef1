#pragma once

#include <QColor>
#include <QList>

// The colour of each of the four function keys' pictures, filled by the main page
// and sent by the light interface in image-colour mode. Invalid until filled.
// Main thread only.
extern QList<QColor> functionKeyLedColorList;
