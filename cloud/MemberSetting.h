#pragma once

#include "cloud/AccountInfo.h"
#include "cloud/Profile.h"
#include "settings/AccessTokenInfo.h"

#include <QList>
#include <QObject>
#include <QString>

class MemberSettingNotifier;

// The in-memory record of the member signed in to the cloud account service. It is never
// written to disk (the settings store keeps the durable copy of the tokens) and is used on
// the main thread only, so it takes no lock.
class MemberSetting {
public:
    static MemberSetting *getInstance();
    // Tells who follows the member's sign-in when it begins or ends, whatever brought it.
    static MemberSettingNotifier *notifier();
    // Signed in: the record holds an access token.
    bool isSignedIn() const;

    QString getUserId() const;
    void setUserId(const QString &userId);

    Profile getProfile() const;
    void setProfile(const Profile &profile);

    AccessTokenInfo getTokenInfo() const;
    // Also takes the record's userId as the user id.
    void setTokenInfo(const AccessTokenInfo &info);

    const QList<AccountInfo> &getAccountList() const;
    void clearAccountList();
    void addAccount(const AccountInfo &account);
    // Removes the first entry equal in every field; nothing when there is none.
    void removeAccount(const AccountInfo &account);
    // Copies the first entry with that id into account; false (account untouched) when none.
    bool findAccount(const QString &id, AccountInfo &account) const;
    // Index of the first entry equal in every field, or -1.
    int findAccount(const AccountInfo &account) const;
    int getAccountCount(AccountInfo::TYPE type) const;

    void clear();

    MemberSetting(const MemberSetting &) = delete;
    MemberSetting &operator=(const MemberSetting &) = delete;

private:
    MemberSetting();
    void tellSignedIn(bool before) const;

    QString m_userId;
    Profile m_profile;
    AccessTokenInfo m_tokenInfo;
    QList<AccountInfo> m_accountList;
};

// Lives on the application thread, as the record does.
class MemberSettingNotifier : public QObject {
    Q_OBJECT
signals:
    // A kept sign-in loaded (also late, once the keyring answered), a sign-in through the
    // pages, a sign-out or a refused token: the record gained or lost its access token.
    void signedInChanged(bool signedIn);
};
