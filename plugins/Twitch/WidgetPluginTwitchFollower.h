#pragma once

#include "plugins/feeds/AccountChooserPage.h"

// The Twitch follower counter's settings page: the account chooser without a refresh
// button, online in state 3.
class WidgetPluginTwitchFollower : public AccountChooserPage {
    Q_OBJECT
public:
    enum State { STATE_RESET = 0, STATE_QUERY = 1, STATE_INVALID = 2, STATE_ONLINE = 3 };
    explicit WidgetPluginTwitchFollower(QWidget *parent = nullptr);

protected:
    int highestState() const override { return 3; }
    bool choiceCounts(int index) const override;
    QString usageLabel(const QrvChatBox::AccountInfo &account) const override;
    void applyState(int state, const QList<QrvChatBox::AccountInfo> &accounts) override;
};
