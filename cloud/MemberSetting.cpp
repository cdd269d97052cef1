/*
 * Keeps the signed-in member's user id, profile, tokens and linked accounts in one process-wide
 * instance, and announces through a separate notifier when the record gains or loses its access
 * token. Each change that touches the token takes isSignedIn() before the change and hands it to
 * tellSignedIn() afterwards, so signedInChanged fires only on a real transition.
 */
#include "cloud/MemberSetting.h"

#include "device/LogRedactor.h"

#include <QtDebug>

MemberSetting::MemberSetting()
{
    // Both records travel in queued signals and variants, looked up by name.
    AccountInfo::registerMetaType();
    qRegisterMetaType<AccessTokenInfo>("AccessTokenInfo");
}

// Function-local static: built on the first call, which is also when the constructor registers the
// meta-types.
MemberSetting *MemberSetting::getInstance()
{
    static MemberSetting instance;
    return &instance;
}

MemberSettingNotifier *MemberSetting::notifier()
{
    // Never destroyed: the hub may still disconnect from it while statics go at exit.
    static auto *notifier = new MemberSettingNotifier;
    return notifier;
}

bool MemberSetting::isSignedIn() const
{
    return !m_tokenInfo.accessToken.isEmpty();
}

// Emits only when the state differs from the snapshot, so replacing a token while already signed
// in stays silent.
void MemberSetting::tellSignedIn(bool before) const
{
    if (isSignedIn() != before)
        emit notifier()->signedInChanged(isSignedIn());
}

QString MemberSetting::getUserId() const
{
    return m_userId;
}

void MemberSetting::setUserId(const QString &userId)
{
    m_userId = userId;
}

Profile MemberSetting::getProfile() const
{
    return m_profile;
}

void MemberSetting::setProfile(const Profile &profile)
{
    m_profile = profile;
    if (profile.id != m_userId)
        qWarning("[%s] profile user id is unexpected(Old:%s New:%s)", "void MemberSetting::setProfile(const Profile &)",
            qUtf8Printable(m_userId), qUtf8Printable(profile.id));
}

AccessTokenInfo MemberSetting::getTokenInfo() const
{
    return m_tokenInfo;
}

// The snapshot is taken before anything changes, and both tokens are handed to
// LogRedactor::addSecret before the record holds them.
void MemberSetting::setTokenInfo(const AccessTokenInfo &info)
{
    const bool before = isSignedIn();
    LogRedactor::addSecret(info.accessToken);
    LogRedactor::addSecret(info.refreshToken);
    m_tokenInfo = info;
    m_userId = info.userId;
    tellSignedIn(before);
}

const QList<AccountInfo> &MemberSetting::getAccountList() const
{
    return m_accountList;
}

void MemberSetting::clearAccountList()
{
    m_accountList.clear();
}

// Entries are appended as given; an equal entry already present is not looked for, so duplicates
// are kept.
void MemberSetting::addAccount(const AccountInfo &account)
{
    // The Streamlabs entry keeps its token as its user name.
    if (account.type == AccountInfo::STREAMLABS_OBS)
        LogRedactor::addSecret(account.username);
    qDebug() << "Add account" << account.id << int(account.type);
    m_accountList.append(account);
}

void MemberSetting::removeAccount(const AccountInfo &account)
{
    m_accountList.removeOne(account);
}

bool MemberSetting::findAccount(const QString &id, AccountInfo &account) const
{
    for (const AccountInfo &entry : m_accountList) {
        if (entry.id == id) {
            account = entry;
            return true;
        }
    }
    return false;
}

int MemberSetting::findAccount(const AccountInfo &account) const
{
    return m_accountList.indexOf(account);
}

int MemberSetting::getAccountCount(AccountInfo::TYPE type) const
{
    int count = 0;
    for (const AccountInfo &entry : m_accountList) {
        qDebug() << entry.id << int(entry.type) << entry.email << entry.logName()
                 << (entry.loginAccount ? "true" : "false");
        if (entry.type == type)
            ++count;
    }
    return count;
}

// User id and profile go first; since isSignedIn() reads only the token, the snapshot taken after
// them still shows the old state, and false is emitted only when a token was held.
void MemberSetting::clear()
{
    m_userId.clear();
    m_profile = Profile();
    const bool before = isSignedIn();
    m_tokenInfo = AccessTokenInfo();
    m_accountList.clear();
    tellSignedIn(before);
}
