// The Membership tab: who is signed in and the linked accounts and service connections.
#include "ui/settings/WidgetAppSetting.h"

#include "cloud/MemberSetting.h"
#include "cloud/SafeUrl.h"
#include "platform/WindowPlaces.h"
#include "settings/CommonSettingController.h"
#include "ui/DialogCdnAccountEventMessage.h"
#include "ui/DialogSpotifyWarning.h"
#include "ui/ModalRunner.h"

#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>

Q_DECLARE_LOGGING_CATEGORY(lcAppSetting)

namespace {
// Each row keeps its AccountInfo under this role; the remove paths read it back to find and
// identify the account.
constexpr int kAccountRole = Qt::UserRole + 1;

QString iconOf(int type)
{
    // Any type not listed gives an empty path, which leaves the row without an icon.
    switch (type) {
    case AccountInfo::YOUTUBE:
        return QStringLiteral(":/images/component_platform_yt_icon.png");
    case AccountInfo::TWITCH:
        return QStringLiteral(":/images/component_platform_tw_icon.png");
    case AccountInfo::STREAMLABS_OBS:
        return QStringLiteral(":/images/component_platform_slobs_icon.png");
    case AccountInfo::FACEBOOK:
        return QStringLiteral(":/images/component_platform_fb_icon.png");
    case AccountInfo::SPOTIFY:
        return QStringLiteral(":/images/component_platform_spotify_icon.png");
    case AccountInfo::OBS_WEBSOCKETS:
        return QStringLiteral(":/images/component_platform_obs_icon.png");
    default:
        return QString();
    }
}
} // namespace

bool WidgetAppSetting::accountServiceConfigured()
{
    // The service counts as configured only when SafeUrl::isAllowed accepts the stored cloud
    // account address.
    return SafeUrl::isAllowed(QUrl(CommonSettingController::getInstance()->getCloudAccountUrl()));
}

bool WidgetAppSetting::localAccountsOnly() const
{
    // The menus fall back to the local services only while signed out and with no account service
    // to sign in through.
    return m_loginStatus == LOGOUT && !accountServiceConfigured();
}

void WidgetAppSetting::setMembershipStatus(int status)
{
    // status is used directly as a page index, so the LOGIN_STATUS values have to follow the page
    // order of stackWidgetProfile.
    stackWidgetProfile->setCurrentIndex(status);
    dispatch(CodeRequestMemberProfile);
    m_loginStatus = LOGIN_STATUS(status);
    // Without a cloud service nobody signs in, yet OBS Studio and Streamlabs OBS need none:
    // their list (filled from the settings store alone) and its add menu are shown.
    stackWidgetAccountList->setCurrentIndex(localAccountsOnly() ? int(LOGIN) : status);
    // YouTube and Twitch sign in through the account service; without one the sign-in box
    // offers what works without it.
    const bool service = accountServiceConfigured();
    btnYtLogin->setVisible(service);
    btnTwLogin->setVisible(service);
    // Exactly one pair of sign-in buttons is visible: the service ones or the local ones.
    btnSlobsLogin->setVisible(!service);
    btnObsLogin->setVisible(!service);
    // The account list is requested again after every status change, so it matches the new state.
    dispatch(CodeRequestPlatformAccounts);
}

void WidgetAppSetting::setMembershipToken(const AccessTokenInfo &info)
{
    m_memberSetting->setTokenInfo(info);
}

void WidgetAppSetting::setMembershipProfile(const Profile &profile)
{
    lblName->setText(profile.username);
    lblAccount->setText(profile.email);
    m_memberSetting->setProfile(profile);
}

void WidgetAppSetting::clearMembershipAccountList()
{
    m_memberSetting->clearAccountList();
    // Rows are taken from the front until none are left; the row widget is detached before the
    // taken item is deleted.
    while (widgetAccountList->count() > 0) {
        QListWidgetItem *item = widgetAccountList->item(0);
        widgetAccountList->removeItemWidget(item);
        delete widgetAccountList->takeItem(0);
    }
}

QString WidgetAppSetting::accountRowText(const AccountInfo &account)
{
    // The token is a secret: its row names the service instead.
    if (account.type == AccountInfo::STREAMLABS_OBS)
        return QStringLiteral("%1 (%2)").arg(QStringLiteral("Streamlabs OBS"), account.email);
    // Every other row shows the username and then the email; for OBS WebSockets these are the
    // fixed label and the port.
    return QStringLiteral("%1 (%2)").arg(account.username, account.email);
}

void WidgetAppSetting::addMembershipAccount(const AccountInfo &account, const QString &loginType)
{
    Q_UNUSED(loginType)
    auto *item = new QListWidgetItem(widgetAccountList);
    item->setText(accountRowText(account));
    item->setData(kAccountRole, QVariant::fromValue(account));
    item->setIcon(QIcon(iconOf(account.type)));
    item->setSizeHint(QSize(520, 60));
}

void WidgetAppSetting::setMembershipAccountList(const QList<AccountInfo> &accounts, const QString &loginType)
{
    // The list is rebuilt from scratch: cloud accounts first, then the locally stored services in
    // the order Streamlabs OBS, OBS WebSockets, Spotify.
    clearMembershipAccountList();
    for (const AccountInfo &account : accounts) {
        m_memberSetting->addAccount(account);
        addMembershipAccount(account);
    }
    CommonSettingController *settings = CommonSettingController::getInstance();
    auto addService = [this](const AccountInfo &account) {
        m_memberSetting->addAccount(account);
        addMembershipAccount(account);
    };

    QString token;
    int port = -1;
    settings->getStreamlabsToken(token, port);
    // A port of -1 means no Streamlabs token is stored; the id "-1" marks a local entry, the email
    // field holds the port and the username holds the token, which accountRowText hides.
    if (port != -1) {
        AccountInfo slobs;
        slobs.id = QStringLiteral("-1");
        slobs.email = QString::number(port);
        slobs.username = token;
        slobs.type = AccountInfo::STREAMLABS_OBS;
        addService(slobs);
    }
    int obsPort = -1;
    QString password;
    settings->getObsWebSocketsInfo(obsPort, password);
    // The same scheme is used here: the email field carries the port, and the password is never
    // put into the row.
    if (obsPort != -1) {
        AccountInfo obs;
        obs.id = QStringLiteral("-1");
        obs.email = QString::number(obsPort);
        obs.username = QStringLiteral("OBS WebSockets");
        obs.type = AccountInfo::OBS_WEBSOCKETS;
        addService(obs);
    }
    QJsonObject spotify;
    settings->getSpotifyInfo(spotify);
    // Spotify is listed only when both the access token and the refresh token are stored.
    if (!spotify.value(QStringLiteral("access token")).toString().isEmpty()
        && !spotify.value(QStringLiteral("refresh token")).toString().isEmpty()) {
        AccountInfo account;
        account.id = spotify.value(QStringLiteral("user id")).toString();
        account.email = spotify.value(QStringLiteral("user email")).toString();
        account.username = spotify.value(QStringLiteral("user name")).toString();
        account.type = AccountInfo::SPOTIFY;
        addService(account);
    }

    // Any other login type leaves the profile icon as it was.
    if (loginType == QLatin1String("Quorvex"))
        lblProfileIcon->setPixmap(QPixmap(QStringLiteral(":/images/component_platform_quorvex_icon.png")));
    else if (loginType == QLatin1String("Facebook"))
        lblProfileIcon->setPixmap(QPixmap(QStringLiteral(":/images/component_platform_fb_icon.png")));
}

void WidgetAppSetting::removeMembershipAccount(const AccountInfo &account)
{
    // This scans every row with no early exit, so with duplicates the last matching row is
    // removed; the match uses AccountInfo's operator==.
    int found = -1;
    for (int row = 0; row < widgetAccountList->count(); ++row)
        if (widgetAccountList->item(row)->data(kAccountRole).value<AccountInfo>() == account)
            found = row;
    // When no row matches, m_memberSetting is left untouched as well.
    if (found < 0)
        return;
    widgetAccountList->removeItemWidget(widgetAccountList->item(found));
    delete widgetAccountList->takeItem(found);
    m_memberSetting->removeAccount(account);
}

void WidgetAppSetting::onBtnYtLoginClicked()
{
    dispatch(CodeAddPlatformAccount, int(AccountInfo::YOUTUBE));
}

void WidgetAppSetting::onBtnTwLoginClicked()
{
    dispatch(CodeAddPlatformAccount, int(AccountInfo::TWITCH));
}

void WidgetAppSetting::onBtnLogoutClicked()
{
    // The window goes first, so the sign-in page is what the member sees next.
    dispatch(CodeClose);
    dispatch(CodeLogout);
}

void WidgetAppSetting::onBtnAddAccountClicked()
{
    QMenu menu;
    const struct {
        int type;
        QString text;
    } entries[]
        = { { AccountInfo::YOUTUBE, QStringLiteral("YouTube") }, { AccountInfo::TWITCH, QStringLiteral("Twitch") },
              { AccountInfo::STREAMLABS_OBS, QStringLiteral("Streamlabs OBS") },
              { AccountInfo::SPOTIFY, QStringLiteral("Spotify") },
              { AccountInfo::OBS_WEBSOCKETS, QStringLiteral("OBS WebSockets") } };
    const bool local = localAccountsOnly();
    // In local-only mode the menu offers only Streamlabs OBS and OBS WebSockets, the two services
    // that need no sign-in.
    for (const auto &entry : entries)
        if (!local || entry.type == AccountInfo::STREAMLABS_OBS || entry.type == AccountInfo::OBS_WEBSOCKETS)
            menu.addAction(QIcon(iconOf(entry.type)), entry.text);
    // A null result means the menu was dismissed without a choice.
    QAction *chosen = ModalRunner::execMenu(&menu, WindowPlaces::mapToScreen(btnAddAccount, QPoint(0, 0)));
    if (!chosen)
        return;
    const QString text = chosen->text();
    qCDebug(lcAppSetting, "[%s] %s", "void WidgetAppSetting::onBtnAddAccountClicked()", qPrintable(text));
    // The action's text is the key back to a type, so the names here must match the texts in
    // addAccountNamed's table exactly.
    addAccountNamed(text);
}

void WidgetAppSetting::addAccountNamed(const QString &text)
{
    const struct {
        QString text;
        AccountInfo::TYPE type;
        int limit;
        int notice; // -1: the Spotify limit dialog
    } limits[] = { { QStringLiteral("YouTube"), AccountInfo::YOUTUBE, 3, DialogCdnAccountEventMessage::YtAccountFull },
        { QStringLiteral("Twitch"), AccountInfo::TWITCH, 3, DialogCdnAccountEventMessage::TwAccountFull },
        { QStringLiteral("Streamlabs OBS"), AccountInfo::STREAMLABS_OBS, 1,
            DialogCdnAccountEventMessage::SlobsAccountFull },
        { QStringLiteral("Spotify"), AccountInfo::SPOTIFY, 1, -1 },
        { QStringLiteral("OBS WebSockets"), AccountInfo::OBS_WEBSOCKETS, 1,
            DialogCdnAccountEventMessage::ObsAccountFull } };
    for (const auto &limit : limits) {
        if (text != limit.text)
            continue;
        // For example, with two YouTube accounts (2 < 3) the add is dispatched; with three, the
        // YtAccountFull notice shows instead; a second Spotify account brings up the Spotify
        // dialog.
        if (m_memberSetting->getAccountCount(limit.type) < limit.limit)
            dispatch(CodeAddServiceAccount, int(limit.type));
        else if (limit.notice >= 0)
            showAccountNotice(limit.notice);
        else
            showSpotifyLimit();
        // A text that matches no row does nothing.
        return;
    }
}

void WidgetAppSetting::onBtnRemoveAccountClicked()
{
    QListWidgetItem *item = widgetAccountList->currentItem();
    if (!item)
        return;
    // Any notice still open is closed first, so at most one account notice exists at a time.
    if (m_accountNotice) {
        m_accountNotice->close();
        m_accountNotice->deleteLater();
        m_accountNotice.clear();
    }
    // A reply may rebuild the list while the notice runs: work on a copy.
    const AccountInfo account = item->data(kAccountRole).value<AccountInfo>();
    // The account used to sign in cannot be removed here: the member sees a notice and nothing is
    // dispatched.
    if (account.loginAccount) {
        auto *notice = new DialogCdnAccountEventMessage(DialogCdnAccountEventMessage::DeleteMainAccount, this);
        m_accountNotice = notice;
        notice->setWindowModality(Qt::ApplicationModal);
        ModalRunner::exec(notice);
        notice->deleteLater();
        m_accountNotice.clear();
        return;
    }
    auto *notice = new DialogCdnAccountEventMessage(DialogCdnAccountEventMessage::DeleteAccount, this);
    m_accountNotice = notice;
    ModalRunner::exec(notice);
    // The answer is read before deleteLater, while the dialog still exists.
    const bool confirmed = notice->comfirm();
    notice->deleteLater();
    m_accountNotice.clear();
    if (!confirmed)
        return;
    // Each local service has its own clearing code; every other type goes to platform account
    // removal.
    switch (account.type) {
    case AccountInfo::SPOTIFY:
        dispatch(CodeSpotifyLogout, QVariant::fromValue(account));
        break;
    case AccountInfo::STREAMLABS_OBS:
        dispatch(CodeClearStreamlabsToken, QVariant::fromValue(account));
        break;
    case AccountInfo::OBS_WEBSOCKETS:
        dispatch(CodeClearObsWebSocketsInfo, QVariant::fromValue(account));
        break;
    default:
        dispatch(CodeRemovePlatformAccount, QVariant::fromValue(account));
        break;
    }
}

void WidgetAppSetting::showSpotifyLimit()
{
    // The dialog lives on the stack and is destroyed when the method returns, after the modal run
    // ends.
    DialogSpotifyWarning warning;
    warning.setWindowModality(Qt::ApplicationModal);
    ModalRunner::exec(&warning, this);
}
