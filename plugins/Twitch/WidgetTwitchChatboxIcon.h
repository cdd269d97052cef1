#pragma once

#include "plugins/feeds/WidgetChatboxIcon.h"

// The Twitch chat box's face: the YouTube face's build with the Twitch page script and
// style, the last 25 lines, and the chat shown a second after the plug-in goes online.
class WidgetTwitchChatboxIcon : public WidgetChatboxIcon {
    Q_OBJECT
public:
    static constexpr int kTwitchMaxLines = 25;
    explicit WidgetTwitchChatboxIcon(QWidget *parent = nullptr);
    void setState(State state) override;
};
