/*
 * Sets up the follower counter's settings page on the shared account chooser and changes only how
 * entries are counted and labelled. The base class builds the page from the Look; the constructor
 * then restyles the icon and size labels.
 */
#include "plugins/Twitch/WidgetPluginTwitchFollower.h"

#include "plugins/feeds/ViewerCounterFace.h"

#include <QLabel>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcFollowerPage, "orvel.feeds.twitch.follower.page")
}

WidgetPluginTwitchFollower::WidgetPluginTwitchFollower(QWidget *parent)
    : AccountChooserPage(
        Look { QStringLiteral("WidgetPluginTwitchFollower"), "WidgetPluginTwitchFollower",
            QStringLiteral("Twitch Follower"), QStringLiteral(":/images/touchpanel_widget_tw_follower.png"), false, 316,
            608, QStringLiteral("PluginTwitchViewer"), true },
        parent)
{
    // Called before the icon's style sheet below, which names its image by resource path.
    ViewerCounterFace::initResources();
    lblIcon->setObjectName(QStringLiteral("imgIcon"));
    lblIcon->setMinimumSize(100, 72);
    lblIcon->setStyleSheet(QStringLiteral("border:0px;\nborder-radius:0px;\nbackground-color:#00000000;\n"
                                          "background-image: url(:/images/touchpanel_widget_tw_follower.png);"));
    lblIconSize->setText(QStringLiteral("2 x 2"));
    lblTitleStatus->setMargin(0);
}

bool WidgetPluginTwitchFollower::choiceCounts(int index) const
{
    // Online, every entry is an account; in state 2 the first is the placeholder.
    return m_state == STATE_ONLINE || (m_state == STATE_INVALID && index != 0);
}

QString WidgetPluginTwitchFollower::usageLabel(const QrvChatBox::AccountInfo &account) const
{
    // Online, an entry is labelled with the account's username alone; in any other state the base
    // class label is used.
    return m_state == STATE_ONLINE ? account.username : AccountChooserPage::usageLabel(account);
}

void WidgetPluginTwitchFollower::applyState(int state, const QList<QrvChatBox::AccountInfo> &accounts)
{
    // The base class applies the state and account list first; this override adds only a debug
    // line when the page goes online.
    AccountChooserPage::applyState(state, accounts);
    if (state == STATE_ONLINE)
        qCDebug(lcFollowerPage) << "Online !!";
}
