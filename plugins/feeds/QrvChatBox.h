#pragma once

#include <QList>
#include <QString>

namespace QrvChatBox {
// One platform account the member linked to the cloud account.
struct AccountInfo {
    QString id;
    QString email;
    QString username;
    bool valid = true;
};
using AccountList = QList<AccountInfo>;
} // namespace QrvChatBox
