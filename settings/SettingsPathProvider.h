#pragma once

#include <QString>
#include <QStringList>

// Where the settings store keeps its files. The standard provider follows the user's
// XDG folders; tests install one on a temporary folder so they never touch the user's
// configuration. Every path it gives is absolute.
class SettingsPathProvider {
public:
    // The settings folder "<config home>/<product>" fixed now; the consent file looked up
    // in the application-data folder at each call, as the uninstaller writes it there.
    static SettingsPathProvider standard();
    // Fixed folders. An empty appDataDir means the standard application-data folder.
    SettingsPathProvider(const QString &settingsDir, const QString &appDataDir = QString());

    // The settings folder, without a trailing "/".
    QString settingsDirPath() const { return m_settingsDir; }
    QString settingsFilePath() const;
    QString configurationFilePath() const;
    QString spotifyConfigurationFilePath() const;
    QString googleAnalyticsFilePath() const;
    // Where key images are kept: "icon" below the settings folder.
    QString iconDirPath() const;
    // The usage-statistics consent file "ga.ini".
    QString consentFilePath() const;
    // The application-data folders: the consent file's and, for the standard provider, the
    // product's data folder beside it (the virtual driver's), without a trailing "/".
    QStringList dataDirPaths() const;
    // The first application-configuration folder, or the settings folder when the
    // platform lists none (never a relative path).
    QString standardPath() const;

    // The provider the store uses; the standard one until another is installed.
    static SettingsPathProvider current();
    static void setCurrent(const SettingsPathProvider &provider);

private:
    QString m_settingsDir;
    QString m_appDataDir;
};
