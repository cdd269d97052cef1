#pragma once

class KdOrvelPluginSystem;

// The five Streamlabs OBS buttons, by their category identifiers.
void registerSlobsPluginClasses(KdOrvelPluginSystem &host);
