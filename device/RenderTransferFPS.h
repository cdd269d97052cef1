#pragma once

// Frames per second of the last screen frame transfer (1000 / its duration in ms,
// integer division; 0 for a duration of 0). Shown by the engineering overlay.
// Main thread only.
extern double renderTransferFPS;
