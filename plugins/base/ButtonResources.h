#pragma once

// Registers the buttons' pictures (resources of the static library); faces and pages call it.
void initButtonResources();
