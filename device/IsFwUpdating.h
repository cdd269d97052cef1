#pragma once

#include <atomic>

// Set while a firmware upgrade runs: every device operation of OrvelHub returns at
// once without touching the console, so the upgrade owns the USB link alone.
// Atomic so the worker threads may read it too.
extern std::atomic<bool> isFwUpdating;
