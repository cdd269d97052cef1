/*
 * Sets up the Twitch chat face on the shared chat box face. twitchLook fills in the view size,
 * style sheet, page script, log prefix and line limit. setState maps the numeric plug-in state to
 * a banner text.
 */
#include "plugins/Twitch/WidgetTwitchChatboxIcon.h"

#include "plugins/feeds/WidgetChatboxStatus.h"

namespace {
WidgetChatboxIcon::Look twitchLook()
{
    WidgetChatboxIcon::Look look;
    look.objectName = QStringLiteral("WidgetTwitchChatboxIcon");
    look.viewSize = QSize(1, 1);
    look.styleName = QStringLiteral("twitch_chat");
    look.stylePath = QStringLiteral(":/Resources/twitch.css");
    look.scriptPath = QStringLiteral(":/Resources/chatbox_twitch.js");
    look.logName = QStringLiteral("[Twitch Chatbox]");
    look.maxLines = WidgetTwitchChatboxIcon::kTwitchMaxLines;
    // With reloadSameUrl false, handing over the URL that is already shown does not reload it.
    look.reloadSameUrl = false;
    look.queuedDocument = true;
    return look;
}
} // namespace

WidgetTwitchChatboxIcon::WidgetTwitchChatboxIcon(QWidget *parent)
    : WidgetChatboxIcon(twitchLook(), parent)
{
}

void WidgetTwitchChatboxIcon::setState(State state)
{
    // Every value is stored, including ones the switch ignores. Unknown values then just show the
    // banner with whatever text it had.
    storeState(state);
    switch (int(state)) {
    case 0:
    case 1:
        statusBanner()->setState(WidgetChatboxStatus::Connecting);
        bannerTimer()->stop();
        break;
    case 2:
        statusBanner()->setState(WidgetChatboxStatus::SelectAccount);
        bannerTimer()->stop();
        break;
    case 3:
        statusBanner()->setState(WidgetChatboxStatus::HelloChat);
        bannerTimer()->stop();
        // Restarting after the stop means the last online state decides when the banner hides,
        // kBannerHideMs after it.
        bannerTimer()->start(kBannerHideMs);
        break;
    default:
        break;
    }
    statusBanner()->show();
}
