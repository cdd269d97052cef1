#pragma once

#include "settings/AccessTokenInfo.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <kd520core/KdCore.h>

#include <functional>

// The settings store: "CommonSetting.plist" and the configuration files beside it. It
// keeps nothing in memory; every call opens its file, reads or writes one group and
// closes it, and every setter is on disk before it returns, so it may be used from the
// main thread and the profile worker at once. The exception is a run whose settings folder
// has a problem (see runSettings): it writes nothing there and keeps what it sets in memory.
//
// Secrets (sign-in tokens, Streamlabs token, OBS password, Spotify tokens) are the one
// exception: they live in the user's keyring through SettingsSecrets, their keys stay in
// the files with empty text, and the getters merge them back in. The keyring answers
// asynchronously: init() starts loading them without waiting, and a secret's readers ask
// SettingsSecrets whether it is known yet and are told when it becomes so.
class CommonSettingController {
public:
    enum LED_SETTING_ID {
        LED_ID_BUTTON = 0,
        LED_ID_KNOB = 1,
        LED_ID_AURA = 2,
        LED_ID_RECORD = 3,
        LED_ID_STREAM = 4,
    };

    static CommonSettingController *getInstance();

    // Where the usage events of the microphone setters go (category, action, label, value).
    // The usage-statistics sender installs itself here, so the store need not know it.
    using UsageReporter = std::function<void(const QString &, const QString &, const QString &, uint)>;
    static void setUsageReporter(UsageReporter reporter);

    enum class Secrets { LoadNow, LoadLater };
    // Creates the settings file when missing (with a problem in the settings folder: decides
    // which settings the run uses, see runSettings), then starts loading the secrets, unless the
    // caller loads them later itself (SettingsSecrets::ensureLoaded).
    bool init(Secrets secrets = Secrets::LoadNow);
    // Writes a new settings file with the creation values when none exists (a damaged
    // one is moved aside first); an existing file is left as it is, and so is a settings
    // folder with a store problem.
    void createCommonSettingsFile();

    // A folder or file of the store that is there (or stands in its way) but that this user
    // cannot read and write, and why. It is never repaired nor written over with defaults:
    // it may hold the user's settings and profiles.
    struct StoreProblem {
        enum Cause {
            NotReadable,
            // Readable, but nothing can be saved there.
            NotWritable,
            // Missing, and the folder above does not let it be made.
            CannotBeMade,
            // A file or a link that leads nowhere where a folder belongs, or a folder where a
            // file belongs.
            InTheWay,
            // A folder above it may not be entered (no search right): whether it is there
            // cannot be known.
            Unreachable,
        };
        StoreProblem() = default;
        StoreProblem(const QString &path, const QString &reason, Cause cause, bool holdsSettings,
            const QString &closedFolder = QString(), int error = 0)
            : path(path)
            , reason(reason)
            , cause(cause)
            , holdsSettings(holdsSettings)
            , closedFolder(closedFolder)
            , error(error)
        {
        }
        QString path;
        QString reason;
        Cause cause = NotReadable;
        // The settings folder or a file in it (settings, profiles), not a data folder.
        bool holdsSettings = false;
        // Unreachable: the folder above that may not be entered.
        QString closedFolder;
        // The system's error number behind the reason (a read-only file system, no space,
        // permission denied...); 0 when the reason is none (something in the way).
        int error = 0;
    };
    // Looked at on each call.
    QList<StoreProblem> storeProblems() const;
    bool settingsUnreadable() const;

    // Which settings a run uses. With a problem in the settings folder, init() writes nothing
    // there for the whole run: what the run sets is kept in memory; the settings file is read
    // when it can be, else the run starts from what a first start writes for a new user.
    enum class RunSettings { Saved, StoredNotSaved, NewUserNotSaved };
    RunSettings runSettings() const;
    QString getStandardPath();

    QString getVersion() const;
    void setVersion(const QString &version);

    AccessTokenInfo getAccessTokenInfo();
    void setAccessTokenInfo(const AccessTokenInfo &info);
    void clearAccessTokenInfo();
    bool getKeepAutoLogin();
    void setKeepAutoLogin(const bool &keep);

    // False while the settings folder cannot be read: its user is no new user.
    bool getFirstRun();
    void setFirstRun(bool firstRun);
    QString getFileDialogDir();
    void setFileDialogDir(const QString &dir);
    int getWidgetsPage();
    void setWidgetsPage(int page);

    int getPowerSaving();
    void setPowerSaving(int seconds);
    int getScreenBrightness();
    void setScreenBrightness(int brightness);
    int getScreenGridAlpha();
    void setScreenGridAlpha(int alpha);
    bool getScreenGridAutoHide();
    void setScreenGridAutoHide(bool autoHide);
    QString getScreenBgSetting();
    void setScreenBgSetting(const QString &setting);
    QStringList getScreenBgThemes();
    void addScreenBgThemes(const QStringList &themes);

    QString getLedSetting(LED_SETTING_ID id);
    void setLedSetting(LED_SETTING_ID id, const QString &setting);
    bool getStreamFirst();
    void setStreamFirst(bool streamFirst);

    QString getAudioSampleRate();
    void setAudioSampleRate(const QString &format);
    int getLineoutSource();
    void setLineoutSource(int source);
    int getMicSource();
    void setMicSource(int source);
    int getMicType();
    void setMicType(int type);
    int getMicGain();
    void setMicGain(int gain);

    // Microphone effects (group "EFFECT"): one on/off flag per effect, the parameters as
    // compact JSON texts. A reader that finds no usable text leaves the record as it was,
    // except the eight-band getEQ, which gives a switched-off band for it. The preset and
    // band numbers only form the key.
    bool getEchoEnable();
    void setEchoEnable(bool enable);
    void getEcho(KdEffect::Echo &echo);
    void setEcho(const KdEffect::Echo &echo);
    bool getReverbEnable();
    void setReverbEnable(bool enable);
    // 1 when none is stored.
    void getReverbCurrentPresetId(int &preset);
    void setReverbCurrentPresetId(int preset);
    void getReverb(int preset, KdEffect::Reverb &reverb);
    void setReverb(int preset, const KdEffect::Reverb &reverb);
    bool getNoiseGateEnable();
    void setNoiseGateEnable(bool enable);
    void getNoiseGate(KdEffect::NoiseGate &gate);
    void setNoiseGate(const KdEffect::NoiseGate &gate);
    bool getDRCEnable();
    void setDRCEnable(bool enable);
    // The output gain reads 0 when none is stored.
    void getDRC(KdEffect::DynamicRangeCompression &first, KdEffect::DynamicRangeCompression &second, int &gain);
    void setDRC(
        const KdEffect::DynamicRangeCompression &first, const KdEffect::DynamicRangeCompression &second, int gain);
    bool getEqEnable();
    void setEqEnable(bool enable);
    // 0 when none is stored.
    void getEQCurrentPresetId(int &preset);
    void setEQCurrentPresetId(int preset);
    // All eight bands of a preset, into and from an array of eight records.
    void getEQ(int preset, KdEffect::Equalizer *bands);
    void setEQ(int preset, const KdEffect::Equalizer *bands);
    void getEQ(int preset, int band, KdEffect::Equalizer &record);
    void setEQ(int preset, int band, const KdEffect::Equalizer &record);

    // Do-not-ask-again switches.
    bool getPluginDeleteTip();
    void setPluginDeleteTip(bool tip);
    bool getPluginOverwriteTip();
    void setPluginOverwriteTip(bool tip);

    // Streaming-application connections; a port of -1 means none is configured.
    void getStreamlabsToken(QString &token, int &port);
    void setStreamlabsToken(const QString &token, int port);
    void getObsWebSocketsInfo(int &port, QString &password);
    void setObsWebSocketsInfo(int &port, QString &password);

    // Usage-statistics consent, imported once from the file the uninstaller leaves.
    QString getInstalledGAFileName() const;
    int getInstallUserGa();
    bool getUserGa();
    void setUserGa(bool consent);
    bool getUserBetaRelease();
    void setUserBetaRelease(bool beta);

    int getLanguage();
    void setLanguage(int language);
    bool getEngineeringMode();
    void setEngineeringMode(bool on);

    QString getGoogleAnalyticsTrackId() const;
    void setGoogleAnalyticsTrackId(const QString &trackId);
    // Where usage events are posted; the standard collector unless one is stored.
    QString getGoogleAnalyticsCollectorUrl() const;
    void setGoogleAnalyticsCollectorUrl(const QString &url);
    void setSpotifyInfo(const QJsonObject &info);
    void getSpotifyInfo(QJsonObject &info);
    // Where the Spotify service signs in and plays ("SPOTIFY_SERVICE" in the Spotify file):
    // the accounts service, the Web API and the client id of the Spotify app registered for
    // this installation (empty until the user puts one there; no client secret is needed).
    QString getSpotifyAccountsUrl();
    void setSpotifyAccountsUrl(const QString &url);
    QString getSpotifyApiUrl();
    void setSpotifyApiUrl(const QString &url);
    QString getSpotifyClientId();
    void setSpotifyClientId(const QString &clientId);
    void getLogLevels(QString &levels);

    // Addresses and client credentials of the vendor's services (configuration file). The
    // addresses are empty until configured: nothing is sent then. A desktop client's secret
    // is public; nothing relies on it staying unknown.
    QString getCloudAccountUrl() const;
    void setCloudAccountUrl(const QString &url);
    QString getWebSiteUrl() const;
    void setWebSiteUrl(const QString &url);
    QString getSoftwareInfoUrl() const;
    void setSoftwareInfoUrl(const QString &url);
    // The vendor's download storage (scheme and host) and the SHA-256 the driver installer
    // archive must have before it is unpacked; no pinned value: nothing is unpacked.
    QString getDriverStorageUrl() const;
    void setDriverStorageUrl(const QString &url);
    QString getDriverInstallerSha256() const;
    void setDriverInstallerSha256(const QString &hex);
    // The support service the problem-report form posts to, the page its reachability probe
    // asks for, and the support mailbox named in the report.
    QString getSupportApiUrl() const;
    void setSupportApiUrl(const QString &url);
    QString getNetworkProbeUrl() const;
    void setNetworkProbeUrl(const QString &url);
    QString getSupportMailbox() const;
    void setSupportMailbox(const QString &mailbox);
    QString getCloudClientId() const;
    void setCloudClientId(const QString &clientId);
    QString getCloudClientSecret() const;
    void setCloudClientSecret(const QString &secret);

private:
    CommonSettingController() = default;

    static CommonSettingController *m_pInstance;
    void reportUsage(const QString &action, const QString &label);
};

// The settings folder, without a trailing "/": key images go to its "icon" folder, the
// user's background pictures beside the settings file.
QString getSettingsDirPath();
