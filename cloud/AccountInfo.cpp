#include "cloud/AccountInfo.h"

bool AccountInfo::operator==(const AccountInfo &other) const
{
    return id == other.id && email == other.email && username == other.username && type == other.type
        && loginAccount == other.loginAccount;
}

void AccountInfo::registerMetaType()
{
    qRegisterMetaType<AccountInfo>("AccountInfo");
}
