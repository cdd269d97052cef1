#pragma once

// The codes the device layer raises on the application's event bus (the console's
// connection and its input). They belong to the application's one code table, which takes
// them from here so that the device layer needs nothing from the application.
enum DEVICE_EVENT_CODE : int {
    DEVICE_EVENT_DEVICE_CONNECTED = 251,
    DEVICE_EVENT_DEVICE_CONNECT_FAILED = 252,
    DEVICE_EVENT_MULTI_DEVICE = 253,
    DEVICE_EVENT_BTN_KEY_DOWN = 254,
    DEVICE_EVENT_BTN_KEY_UP = 255,
    DEVICE_EVENT_BTN_CLICKED = 256,
    DEVICE_EVENT_BTN_LONG_PRESSED = 257,
    DEVICE_EVENT_SCREEN_KEY_DOWN = 258,
    DEVICE_EVENT_SCREEN_KEY_UP = 259,
    DEVICE_EVENT_SCREEN_TRIGGERED = 260,
    DEVICE_EVENT_SCREEN_PAGE_SWITCH = 261,
    DEVICE_EVENT_KNOB_CLICKED = 262,
    DEVICE_EVENT_KNOB_TURNED = 263,
    DEVICE_EVENT_MIXER_LEVEL = 264,
};
