/*
 * Storage for the global rate declared in the header; it starts at zero.
 */
#include "device/RenderTransferFPS.h"

double renderTransferFPS = 0.0;
