#pragma once

// Registers the pictures the web-app key face and settings page use (safe to call repeatedly).
void initWebAppResources();
