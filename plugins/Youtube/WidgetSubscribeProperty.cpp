/*
 * Sets up the YouTube subscriber counter's settings page on the shared account chooser page. It
 * gives the page the subscribe picture and a "2 x 2" size label. It keeps the refresh button
 * disabled both at construction and after every state change.
 */
#include "plugins/Youtube/WidgetSubscribeProperty.h"

#include "plugins/feeds/ViewerCounterFace.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>

namespace {
Q_LOGGING_CATEGORY(lcSubscribePage, "orvel.feeds.youtube.subscribe.page")
}

WidgetSubscribeProperty::WidgetSubscribeProperty(QWidget *parent)
    : AccountChooserPage(
        Look { QStringLiteral("WidgetSubscribeProperty"), "WidgetSubscribeProperty",
            QStringLiteral("YouTube Subscribe"), QStringLiteral(":/images/touchpanel_widget_yt_sub.png"), true, 288,
            580, QStringLiteral("PluginYoutubeChat"), false },
        parent)
{
    ViewerCounterFace::initResources();
    lblIcon->setStyleSheet(QStringLiteral("border:0px;\nborder-radius:0px;\nbackground-color:#00000000;\n"
                                          "background-image: url(:/images/touchpanel_widget_yt_sub.png);"));
    lblIconSize->setText(QStringLiteral("2 x 2"));
    btnRefresh->setEnabled(false);
}

void WidgetSubscribeProperty::applyState(int state, const QList<QrvChatBox::AccountInfo> &accounts)
{
    // The base handling runs first, so the disable below has the last word on the refresh button,
    // whatever the base did with it.
    AccountChooserPage::applyState(state, accounts);
    if (state == STATE_ONLINE)
        qCDebug(lcSubscribePage) << "Online !!";
    // The counter has nothing to refresh: the button stays off in every state.
    btnRefresh->setEnabled(false);
}
