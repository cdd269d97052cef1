/*
 * Storage for the four function-key colours, each starting as a default, invalid QColor.
 */
#include "device/FunctionKeyLedColorList.h"

QList<QColor> functionKeyLedColorList { QColor(), QColor(), QColor(), QColor() };
