#include "device/KdStrings.h"

#include <QStandardPaths>

namespace {
QString productFolder(QStandardPaths::StandardLocation location)
{
    return QStandardPaths::writableLocation(location) + QLatin1Char('/') + KdApp::kProductName + QLatin1Char('/');
}
} // namespace

namespace KdApp {

QString appConfigFolder()
{
    return productFolder(QStandardPaths::GenericConfigLocation);
}

QString commonSettingPath()
{
    return appConfigFolder() + kCommonSettingFileName;
}

QString appDataFolder()
{
    return productFolder(QStandardPaths::GenericDataLocation);
}

QString virtualDriverPath()
{
    return appDataFolder() + QStringLiteral("driver/QRVAudioMixerPlugIn.driver");
}

} // namespace KdApp
