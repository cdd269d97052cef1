/*
 * Compares accounts on all five fields, gives logs the fixed label of the STREAMLABS_OBS type in
 * place of its user name, and registers the type by name.
 */
#include "cloud/AccountInfo.h"

bool AccountInfo::operator==(const AccountInfo &other) const
{
    return id == other.id && email == other.email && username == other.username && type == other.type
        && loginAccount == other.loginAccount;
}

QString AccountInfo::logName() const
{
    return type == STREAMLABS_OBS ? QStringLiteral("Streamlabs OBS") : username;
}

void AccountInfo::registerMetaType()
{
    qRegisterMetaType<AccountInfo>("AccountInfo");
}
