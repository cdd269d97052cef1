#pragma once

#include "plugins/feeds/AccountChooserPage.h"

// The YouTube subscriber counter's settings page: the account chooser of the YouTube chat
// box, online in state 4; its refresh button is never enabled.
class WidgetSubscribeProperty : public AccountChooserPage {
    Q_OBJECT
public:
    enum State { STATE_RESET = 0, STATE_QUERY = 1, STATE_INVALID = 2, STATE_NO_STREAM = 3, STATE_ONLINE = 4 };
    explicit WidgetSubscribeProperty(QWidget *parent = nullptr);

signals:
    void refreshYoutubeConnection();

protected:
    void applyState(int state, const QList<QrvChatBox::AccountInfo> &accounts) override;
};
