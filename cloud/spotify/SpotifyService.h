#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVector>

#include <functional>
#include <memory>

class QNetworkReply;
class QNetworkRequest;

// The method names of SpotifyService::execute.
namespace SpotifyMethod {
inline constexpr char kUpdateTokens[] = "method.update.tokens";
inline constexpr char kQueryUserProfile[] = "method.query.user.profile";
inline constexpr char kQueryPlayer[] = "method.query.player";
inline constexpr char kPlay[] = "method.play";
inline constexpr char kPause[] = "method.pause";
inline constexpr char kNextTrack[] = "method.next.track";
inline constexpr char kPrevTrack[] = "method.prev.track";
inline constexpr char kUpdateVolume[] = "method.update.vol";
inline constexpr char kUpdateRepeat[] = "method.update.repeat";
inline constexpr char kUpdateShuffle[] = "method.update.shuffle";
inline constexpr char kQueryDevices[] = "method.query.devices";
inline constexpr char kTransferDevice[] = "method.transfer.device";
// Named in the interface, without a handler.
inline constexpr char kQueryCurrentlyPlaying[] = "method.query.currently.playing";
inline constexpr char kSeek[] = "method.seek";
} // namespace SpotifyMethod

// One player device of the user.
struct SpotifyDevice {
    QString id;
    QString name;
    bool is_active = false;
    QString type;
    int volume = 0;
};

// The application's one client of the Spotify accounts service and Web API. It signs the
// user in through the browser (authorisation code with PKCE, redirected to a catcher on the
// loopback address), keeps the access token fresh, polls the player and the device list in a
// 50 ms loop and sends the playback requests that the hub records. The command hub owns it.
//
// Tokens never leave this object except through getConfiguration (the owner stores them
// in the Secret Service through the settings store) and the sign-in's completion; no log
// line holds a token or an authorisation code.
class SpotifyService : public QObject {
    Q_OBJECT
public:
    enum WorkPhase { WORK_PHASE_NONE = 0, SYNC_USER_PROFILE = 1, LOGIN_IN_PROGRESS = 2 };

    using Completion = std::function<void(const QJsonObject &)>;
    using Handler = std::function<void(const QJsonObject &, QJsonObject &)>;
    // Milliseconds of a monotonic clock.
    using TimeSource = std::function<qint64()>;

    static constexpr int kDefaultWaitMs = 5000; // refresh and profile read
    static constexpr int kDefaultRequestTimeoutMs = 10000; // any one request
    static constexpr int kTokenRefreshPeriodMs = 1800000;
    static constexpr int kMaxBackoffMs = 60000;
    static constexpr int kProfileRetryDelayMs = 2000;
    static constexpr int kProfileRetries = 5;

    explicit SpotifyService(QObject *parent = nullptr);
    ~SpotifyService() override;

    void init(const QJsonObject &startup);
    void initHandlers();
    void execute(const QJsonObject &request, QJsonObject &result);
    void getConfiguration(QJsonObject &info) const;
    bool oauthorized() const;

    // Sign-in and tokens.
    void login(Completion completion);
    void cancelLogin();
    void logout();
    void cmdGetLivecode();
    void cmdGetTokens();
    void cmdUpdateTokens(const QJsonObject &params, QJsonObject &result);
    void cmdQueryUserProfile(const QJsonObject &params, QJsonObject &result);

    // Requests the hub records; the loop or the next player reply sends them.
    void queryDevices(const QJsonObject &unused);
    void transferDevice(const QString &deviceId);
    void play();
    void pause();
    void nextTrack();
    void prevTrack();
    void setVolume(int volume);
    void setRepeatMode(int mode);
    void setShuffle(bool state);
    void getDevicesJson(QJsonArray &devices) const;
    void queryCurrentDevices(QVector<SpotifyDevice> &devices) const;

    // The Web API commands.
    void cmdTransferDevice(const QJsonObject &params, QJsonObject &result);
    void cmdPlay(const QJsonObject &params, QJsonObject &result);
    void cmdPause(const QJsonObject &params, QJsonObject &result);
    void cmdNextTrack(const QJsonObject &params, QJsonObject &result);
    void cmdPrevTrack(const QJsonObject &params, QJsonObject &result);
    void cmdSetVolume(const QJsonObject &params, QJsonObject &result);
    void cmdSetRepeat(const QJsonObject &params, QJsonObject &result);
    void cmdSetShuffle(const QJsonObject &params, QJsonObject &result);
    void cmdQueryDevices(const QJsonObject &params, QJsonObject &result);
    void cmdGetPlayer(const QJsonObject &params, QJsonObject &result);

    // Seams: the clock of the loop, the longest waits, and what a test needs to see.
    void setTimeSource(TimeSource source);
    void setWaitTimeout(int ms);
    void setRequestTimeout(int ms);
    void setProfileRetryDelay(int ms);
    int workPhase() const;
    int skipCount() const { return m_skipCount; }
    bool skipPending() const { return m_skipPending; }
    bool skipInFlight() const { return m_skipInFlight; }
    int tokenRefreshInterval() const { return m_tokenRefreshInterval; }
    QString clientId() const;
    QUrl accountsUrl() const;
    QUrl apiUrl() const;
    bool loopRunning() const { return m_loopTimer.isActive(); }
    // Tests drive the passes themselves on the virtual clock.
    void stopLoopTimer() { m_loopTimer.stop(); }
    // Web API requests sent and not yet answered.
    int pendingReplies() const { return m_pendingReplies; }

    // The Spotify address settings, checked: https, or http to the loopback address only.
    static QUrl checkedBaseUrl(const QString &text, const QString &fallback);

public slots:
    void onUrlUpdated(const QString &query);
    void onServiceLoop();
    void onSyncSpotifyPlyaingParams(const QJsonObject &info);
    void onNotifyUpdateDeviceList();
    void onTrackSeeked();

signals:
    void urlDidUpdate();
    void tokenDidGet(bool ok);
    void tokenDidUpdate(bool ok);
    void userProfileDidUpdate(bool ok);
    void loginDidCancel();
    void playingInfoDidUpdate(const QJsonObject &info);
    void queryDeviceListDidDone();
    // New tokens were taken: the owner stores getConfiguration, so a rotated refresh token
    // survives a restart.
    void tokensDidChange();
    // The accounts service refused the stored grant: the account was reset as by logout,
    // and the owner stores the empty record.
    void authorizationRevoked();
    // oauthorized() changed, whichever way: a sign-in, a stored account loaded (late too), a
    // refresh that failed or worked again, a sign-out, a revoked grant.
    void authorizationDidChange(bool authorized);

private:
    struct Impl;
    struct Clock {
        qint64 started = -1;
    };

    void setAuthorized(bool authorized);
    void resetAccount();
    void refreshStoredGrant();
    void onTokenDidUpdate(bool ok);
    void onUserProfileDidUpdate(bool ok);
    void scheduleProfileRetry();
    // Applies a token reply; what went wrong, or undefined when the tokens were taken.
    QJsonValue parseTokens(const QJsonObject &reply);
    int nextBackoff();

    // Every request leaves here: the address rule, a time-out and a cap of maxBytes.
    QNetworkReply *send(
        const QByteArray &verb, const QNetworkRequest &request, const QByteArray &body, qint64 maxBytes);
    QNetworkReply *track(QNetworkReply *reply);
    QNetworkRequest apiRequest(const QString &pathAndQuery, bool acceptJson) const;
    QNetworkReply *sendApi(
        const QByteArray &verb, const QString &pathAndQuery, const QByteArray &body, bool acceptJson, bool jsonBody);
    // Status handling common to every Web API reply: 401 and 429.
    void noteApiStatus(QNetworkReply *reply);
    bool heldBack() const;
    void onDeviceReply(QNetworkReply *reply);
    void onPlayerReply(QNetworkReply *reply);
    QJsonObject playingInfo() const;

    qint64 now() const;
    void restart(Clock &clock) const;
    qint64 elapsed(const Clock &clock) const;

    std::unique_ptr<Impl> impl;
    QHash<QString, Handler> handlers;
    int m_tokenRefreshInterval = 0;
    int loopInterval = 50;
    bool firstPlayingInfo = true;
    QTimer m_loopTimer;
    bool transferPending = false;
    QString transferDeviceId;
    bool playPausePending = false;
    int playPauseRequest = 0;
    bool m_skipInFlight = false;
    bool m_skipPending = false;
    int m_skipCount = 0;
    bool volumePending = false;
    int volumeRequest = 0;
    bool repeatPending = false;
    int repeatRequest = 0;
    bool shufflePending = false;
    bool shuffleRequest = false;
    Clock playerPollClock;
    Clock tokenRefreshClock;
    Clock deviceQueryClock;
    int deviceQueryInterval = 6000;
    Completion loginCompletion;

    TimeSource m_now;
    int m_waitTimeoutMs = kDefaultWaitMs;
    int m_requestTimeoutMs = kDefaultRequestTimeoutMs;
    int m_profileRetryDelayMs = kProfileRetryDelayMs;
    int m_profileRetriesLeft = kProfileRetries;
    bool m_profileRetryScheduled = false;
    int m_backoffMs = 0; // the last back-off after failed refreshes; 0 after a success
    bool m_refreshInFlight = false;
    bool m_refreshAfterUnauthorized = false;
    qint64 m_holdUntil = -1; // no Web API request before this time (429)
    bool m_initialised = false;
    int m_pendingReplies = 0;
};
