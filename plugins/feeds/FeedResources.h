#pragma once

// Registers the streaming feeds' pictures (resources of the static library).
void initFeedResources();
