#include "cloud/SafeUrl.h"
