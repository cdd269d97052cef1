#pragma once

// The dashboard's pictures live in the static library: their resource must be
// registered before the first widget loads one.
namespace MixerDashboardResources {
void init();
}
