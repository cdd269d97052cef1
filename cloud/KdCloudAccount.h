#pragma once

#include "device/Latin1Text.h"

#include <QString>

// Texts of the cloud-account group that the feed plug-ins, the command hub and the
// application core share. The two addresses follow the configured account service, so
// they are built on each call.
namespace KdCloudAccount {
constexpr QLatin1String kAccountId = latin1Text("account_id");
constexpr QLatin1String kAccountEmail = latin1Text("account_email");
constexpr QLatin1String kAccountName = latin1Text("accound_name");
constexpr QLatin1String kAccessToken = latin1Text("access_token");
constexpr QLatin1String kRefreshToken = latin1Text("refresh_token");
constexpr QLatin1String kIsLogin = latin1Text("is_login");
constexpr QLatin1String kProviderGoogle = latin1Text("GOOGLE");
constexpr QLatin1String kProviderTwitch = latin1Text("TWITCH");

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
