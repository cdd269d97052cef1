#pragma once

// Registers the device page's artwork (":/images/...") once; the resource lives in a
// static library, so the first window that needs it pulls it in.
void ensureUiImages();
