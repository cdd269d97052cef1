#pragma once

// The device layer reaching up into the application: the layering check must refuse it.
#include "app/EventCode.h"
