/*
 * Builds the account-service endpoint addresses from the configured base address on each call, so
 * a changed setting is picked up, and gives the group's translated texts.
 */
#include "cloud/KdCloudAccount.h"

#include "settings/CommonSettingController.h"

#include <QCoreApplication>

namespace {

QString serviceAddress(const char *path)
{
    QString base = CommonSettingController::getInstance()->getCloudAccountUrl();
    if (base.isEmpty())
        return QString();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QLatin1String(path);
}

} // namespace

QString KdCloudAccount::kRelatedUrlsApi()
{
    return serviceAddress("/api/v2/qrv/related/urls/");
}

QString KdCloudAccount::kPlatformAccountsApi()
{
    return serviceAddress("/api/v2/qrv/platform/accounts/");
}

QString KdCloudAccount::kStreamsApi()
{
    return serviceAddress("/api/v2/qrv/streams/");
}

QString KdCloudAccount::kChannelApi()
{
    return serviceAddress("/api/v2/qrv/channel/");
}

QString KdCloudAccount::kNoAccountText()
{
    return QCoreApplication::translate("KdCloudAccount", "No Account");
}

QString KdCloudAccount::kInvalidSelectionText()
{
    return QCoreApplication::translate("KdCloudAccount", "Invalid selection. Please select again.");
}
