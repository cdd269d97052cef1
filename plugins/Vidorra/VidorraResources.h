#pragma once

// Registers the recorder buttons' pictures (and the shared button pictures they use).
void initVidorraResources();
