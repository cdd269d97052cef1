#pragma once

#include <QLatin1String>
#include <QString>

// Texts of the cloud-account group that the feed plug-ins, the command hub and the
// application core share. The two addresses follow the configured account service, so
// they are built on each call.
namespace KdCloudAccount {
constexpr QLatin1String kAccountId("account_id");
constexpr QLatin1String kAccountEmail("account_email");
constexpr QLatin1String kAccountName("accound_name");
constexpr QLatin1String kAccessToken("access_token");
constexpr QLatin1String kRefreshToken("refresh_token");
constexpr QLatin1String kIsLogin("is_login");
constexpr QLatin1String kProviderGoogle("GOOGLE");
constexpr QLatin1String kProviderTwitch("TWITCH");

// "<account service>/api/v2/qrv/related/urls/"; empty while no service is configured.
QString kRelatedUrlsApi();
// "<account service>/api/v2/qrv/platform/accounts/"; empty while no service is configured.
QString kPlatformAccountsApi();
// "<account service>/api/v2/qrv/streams/"; empty while no service is configured.
QString kStreamsApi();
// "<account service>/api/v2/qrv/channel/"; empty while no service is configured.
QString kChannelApi();
// Translated at each call, so a language switch is followed.
QString kNoAccountText();
QString kInvalidSelectionText();
} // namespace KdCloudAccount
