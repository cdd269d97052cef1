#pragma once

#include <QMetaType>
#include <QString>

// One platform account linked to the cloud membership, or one local service connection
// that the settings window lists beside them.
struct AccountInfo {
    // Fixed numbers shared with the settings window's add-account request; 5 is not used.
    enum TYPE {
        OTHER = 0,
        YOUTUBE = 1,
        TWITCH = 2,
        STREAMLABS_OBS = 3,
        FACEBOOK = 4,
        SPOTIFY = 6,
        OBS_WEBSOCKETS = 7,
    };

    // U+00FF by default so that a blank value never matches an account the service sent
    // with an empty id.
    QString id = QString(QChar(0x00FF));
    QString email;
    QString username;
    TYPE type = OTHER;
    bool loginAccount = false; // the account the member signs in with

    bool operator==(const AccountInfo &other) const;
    // The name a log line may give the account: the Streamlabs entry's user name is its token.
    QString logName() const;
    bool operator!=(const AccountInfo &other) const { return !(*this == other); }

    // Makes "AccountInfo" known by name, for queued signals and QVariant look-ups.
    static void registerMetaType();
};

Q_DECLARE_METATYPE(AccountInfo)
