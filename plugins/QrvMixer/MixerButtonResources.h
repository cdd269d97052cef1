#pragma once

// Registers the console-mixer buttons' pictures (faces, drawer pictures, the disabled mask).
void initMixerButtonResources();
