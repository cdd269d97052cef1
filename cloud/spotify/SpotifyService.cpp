/*
 * Signs a user in to Spotify with the authorization-code flow plus PKCE, keeps the tokens fresh
 * and drives the Web API player. Sign-in, token refresh and profile reads block their caller in a
 * nested QEventLoop until the reply, a timeout or a cancel. Player, device and control requests
 * send and return at once, and their handlers update Impl. Public control calls only record
 * intent; onServiceLoop and onSyncSpotifyPlyaingParams send it later, after token refresh,
 * rate-limit holds and the device query have had their turn.
 */
#include "cloud/spotify/SpotifyService.h"

#include "cloud/ServiceRequest.h"
#include "cloud/spotify/QrvHttpServer.h"
#include "device/LogRedactor.h"
#include "platform/DesktopOpener.h"
#include "settings/CommonSettingController.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QtDebug>

#include <array>
#include <utility>

namespace {
// These are sent space-separated in the authorize URL's scope item.
const char kScopes[] = "user-read-private user-read-email user-modify-playback-state user-read-playback-state "
                       "user-read-currently-playing";
// The defaults are used whenever a configured address fails checkedBaseUrl.
const char kDefaultAccountsUrl[] = "https://accounts.spotify.com";
const char kDefaultApiUrl[] = "https://api.spotify.com";
const char kLoginFailed[] = "Failed to Login !!";
// Token answers are a few hundred bytes; Web API answers (player, devices, profile) a few kB.
constexpr qint64 kMaxTokenReplyBytes = 64 * ServiceRequest::kKiB;
constexpr qint64 kMaxApiReplyBytes = 2 * ServiceRequest::kMiB;
// A request-kind tag nothing reads; kept so a trace tells refreshes and device queries apart.
constexpr auto kRequestKindAttribute = QNetworkRequest::Attribute(QNetworkRequest::User);

// Fills count bytes from the system generator, four per 32-bit word, low byte first. 32 bytes take
// 8 words; 5 bytes take 2 words, using only the first byte of the second.
QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    for (int i = 0; i < count; i += 4) {
        const quint32 word = QRandomGenerator::system()->generate();
        for (int b = 0; b < 4 && i + b < count; ++b)
            bytes[i + b] = char((word >> (8 * b)) & 0xff);
    }
    return bytes;
}

QByteArray base64Url(const QByteArray &bytes)
{
    // Uses the URL-safe alphabet without '=' padding, so 32 bytes become 43 characters.
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The two members a record keeps for the log: whether a token is there, never the token.
QString logText(const QJsonObject &object)
{
    return LogRedactor::toLogText(object);
}

// The tokens of an answer of the accounts service are secrets from the moment they arrive.
void learnTokens(const QJsonObject &reply)
{
    LogRedactor::addSecret(reply.value(QLatin1String("access_token")).toString());
    LogRedactor::addSecret(reply.value(QLatin1String("refresh_token")).toString());
}

qint64 defaultNow()
{
    // Started on the first call, so the values are monotonic milliseconds since then.
    static QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock.elapsed();
}

// What a waiting caller shares with the reply handler: the handler writes here, never into
// a caller's result that may be gone.
struct RequestState {
    // Set by the reply handler; the waiter checks it before and after its loop to decide whether
    // to abandon the request.
    bool finished = false;
    // Set by the waiter when it stops waiting. The handler then leaves result alone and only
    // reports failure.
    bool abandoned = false;
    QJsonObject result;
    // The waiter clears this after its wait, so a handler that runs later quits no loop.
    QPointer<QEventLoop> loop;
};
} // namespace

// Account, sign-in, playback and device state live here, behind the service. The parse functions
// and the extractors write it, and playingInfo and getConfiguration read it.
struct SpotifyService::Impl {
    QString accessToken;
    QString refreshToken;
    QString userId;
    QString userName;
    QString userEmail;
    QString product;
    // Written only through setAuthorized, so every change of this flag emits
    // authorizationDidChange.
    bool oauthFinished = false;
    // The authorization code from the redirect; login clears it once the exchange is over.
    QString liveCode;
    QString clientId;
    QString redirectUri; // of the running sign-in, bound to the catcher's port
    // The PKCE verifier made in cmdGetLivecode and sent in cmdGetTokens; login clears it
    // afterwards.
    QString codeVerifier;
    QUrl accountsUrl;
    QUrl apiUrl;
    QNetworkAccessManager networkManager;
    bool loginCancelled = false;
    // Set by parsePlayer: true after a reply with is_playing, false after one with error.
    bool serviceAvailable = false;
    bool deviceQueryInFlight = false;
    // ParseDevice clears the list on every fifth empty answer counted since the counter was last
    // reset. Non-empty answers replace the list but leave the counter as it is.
    int emptyListReload = 5;
    int emptyListRemaining = 5;
    // In milliseconds, compared with elapsed(playerPollClock) by onServiceLoop.
    int playerPollInterval = 900;
    bool isEpisode = false;
    bool isPlaying = false;
    QString albumName;
    QString imageUrl;
    QString artistName;
    QString trackName;
    qint64 progressMs = 0;
    qint64 durationMs = 0;
    qint64 trackVolume = 0;
    // 0 off, 1 track, 2 context, mapped through repeatStates.
    int repeatState = 0;
    QMap<QString, int> repeatStates;
    bool shuffleState = false;
    QString deviceId;
    QString deviceName;
    bool deviceActive = false;
    QString deviceType;
    int deviceVolume = 0;
    QVector<SpotifyDevice> devices;
    // Holds LOGIN_IN_PROGRESS, SYNC_USER_PROFILE or WORK_PHASE_NONE. It decides what the token and
    // profile slots do next and stops the loop from refreshing during a sign-in.
    int workPhase = 0;
    // The eight field readers parsePlayer runs in array order on each player reply.
    std::array<std::function<void(const QJsonObject &)>, 8> extractors;

    void parseUserProfile(const QJsonObject &profile);
    void ParseDevice(const QJsonObject &reply);
    void parsePlayer(const QJsonObject &reply);
};

void SpotifyService::Impl::parseUserProfile(const QJsonObject &profile)
{
    // Only non-empty values overwrite, so a profile missing its email keeps the one already known.
    const QString id = profile.value("id").toString();
    const QString productRead = profile.value("product").toString();
    const QString email = profile.value("email").toString();
    const QString name = profile.value("display_name").toString();
    if (!id.isEmpty())
        userId = id;
    if (!productRead.isEmpty())
        product = productRead;
    if (!email.isEmpty())
        userEmail = email;
    if (!name.isEmpty())
        userName = name;
    qDebug() << "[SpotifyService][Impl::parseUserProfile][Updated]" << userId << userName << product;
}

void SpotifyService::Impl::ParseDevice(const QJsonObject &reply)
{
    // A reply without the key, an error for example, leaves the list untouched.
    if (!reply.contains("devices"))
        return;
    const QJsonArray list = reply.value("devices").toArray();
    if (list.isEmpty()) {
        qDebug() << "[SpotifyService][Impl::ParseDevice][RemainTimes]" << emptyListRemaining;
        // For example, with remaining at 1, before is 1, so the list is cleared and the counter
        // goes back to emptyListReload.
        const int before = emptyListRemaining--;
        if (before <= 1) {
            qCritical() << "[SpotifyService][Impl::ParseDevice][No any devices]" << list;
            emptyListRemaining = emptyListReload;
            devices.clear();
        }
        return;
    }
    // Any non-empty answer replaces the whole list, in reply order.
    devices.clear();
    for (const QJsonValue &value : list) {
        const QJsonObject o = value.toObject();
        devices.append(SpotifyDevice { o.value("id").toString(), o.value("name").toString(),
            o.value("is_active").toBool(), o.value("type").toString(), o.value("volume_percent").toInt() });
    }
}

void SpotifyService::Impl::parsePlayer(const QJsonObject &reply)
{
    // An empty object changes nothing, not even serviceAvailable.
    if (reply.isEmpty())
        return;
    if (reply.contains("error")) {
        serviceAvailable = false;
        return;
    }
    if (!reply.contains("is_playing"))
        return;
    serviceAvailable = true;
    for (const auto &extract : extractors)
        extract(reply);
}

// Reads the client id and both base addresses from the shared settings once, and starts with the
// default clock.
SpotifyService::SpotifyService(QObject *parent)
    : QObject(parent)
    , impl(std::make_unique<Impl>())
    , m_now(defaultNow)
{
    CommonSettingController *settings = CommonSettingController::getInstance();
    impl->clientId = settings->getSpotifyClientId();
    impl->accountsUrl = checkedBaseUrl(settings->getSpotifyAccountsUrl(), kDefaultAccountsUrl);
    impl->apiUrl = checkedBaseUrl(settings->getSpotifyApiUrl(), kDefaultApiUrl);
    impl->repeatStates = { { "off", 0 }, { "track", 1 }, { "context", 2 } };

    // The extractors capture the raw Impl pointer; they live in that same Impl, so they never
    // outlast it.
    Impl *d = impl.get();
    d->extractors = {
        [d](const QJsonObject &o) {
            // This extractor comes first because the item extractor branches on isEpisode; a reply
            // without the key keeps the previous value.
            if (o.contains("currently_playing_type"))
                d->isEpisode = o.value("currently_playing_type").toString() == QLatin1String("episode");
        },
        [d](const QJsonObject &o) {
            if (o.contains("is_playing"))
                d->isPlaying = o.value("is_playing").toBool();
        },
        [d](const QJsonObject &o) {
            if (o.contains("shuffle_state"))
                d->shuffleState = o.value("shuffle_state").toBool();
        },
        [d](const QJsonObject &o) {
            // A missing device gives an empty object, so trackVolume stays as it was.
            const QJsonObject device = o.value("device").toObject();
            if (device.contains("volume_percent"))
                d->trackVolume = device.value("volume_percent").toInt();
        },
        [d](const QJsonObject &o) {
            if (o.contains("repeat_state"))
                d->repeatState = d->repeatStates.value(o.value("repeat_state").toString(), 0);
        },
        [d](const QJsonObject &o) {
            if (o.contains("progress_ms"))
                d->progressMs = o.value("progress_ms").toInt();
        },
        [d](const QJsonObject &o) {
            if (!o.contains("item"))
                return;
            const QJsonObject item = o.value("item").toObject();
            if (d->isEpisode) {
                // at(0) of an empty or missing array gives an empty object, so the image URL is
                // kept.
                const QJsonObject image = item.value("images").toArray().at(0).toObject();
                if (image.contains("url"))
                    d->imageUrl = image.value("url").toString();
                if (item.contains("show")) {
                    const QJsonObject show = item.value("show").toObject();
                    d->albumName = show.value("name").toString();
                    d->artistName = show.value("publisher").toString();
                }
            } else {
                if (item.contains("album")) {
                    const QJsonObject album = item.value("album").toObject();
                    const QJsonObject image = album.value("images").toArray().at(0).toObject();
                    if (album.contains("images") && image.contains("url"))
                        d->imageUrl = image.value("url").toString();
                    if (album.contains("name"))
                        d->albumName = album.value("name").toString();
                }
                if (item.contains("artists")) {
                    // Only the first artist is shown, and an empty name keeps the previous one.
                    const QString artist = item.value("artists").toArray().at(0).toObject().value("name").toString();
                    if (!artist.isEmpty())
                        d->artistName = artist;
                }
            }
            if (item.contains("name"))
                d->trackName = item.value("name").toString();
            if (item.contains("duration_ms"))
                d->durationMs = item.value("duration_ms").toInt();
        },
        [d](const QJsonObject &o) {
            if (!o.contains("device"))
                return;
            const QJsonObject device = o.value("device").toObject();
            // Every device field is overwritten, so missing ones become empty, false or 0.
            d->deviceId = device.value("id").toString();
            d->deviceActive = device.value("is_active").toBool();
            d->deviceName = device.value("name").toString();
            d->deviceType = device.value("type").toString();
            d->deviceVolume = device.value("volume_percent").toInt();
        },
    };

    // The timer repeats; init starts it with loopInterval.
    m_loopTimer.setSingleShot(false);
    // Chains the steps: a finished refresh may start the profile read, and a failed profile read
    // schedules a retry.
    connect(this, &SpotifyService::tokenDidUpdate, this, &SpotifyService::onTokenDidUpdate);
    connect(this, &SpotifyService::userProfileDidUpdate, this, &SpotifyService::onUserProfileDidUpdate);
}

SpotifyService::~SpotifyService()
{
    // The handlers are cleared and the loop stopped first, so nothing sends while the service is
    // torn down.
    handlers.clear();
    m_loopTimer.stop();
    // Replies still on their way must not reach handlers of a service that is going.
    for (QNetworkReply *reply : impl->networkManager.findChildren<QNetworkReply *>()) {
        // Cutting every connection of each reply keeps its finished handlers, which capture this,
        // from running after destruction.
        reply->disconnect();
        reply->abort();
    }
    // Going, not signing out: nobody is told.
    blockSignals(true);
    resetAccount();
}

QUrl SpotifyService::checkedBaseUrl(const QString &text, const QString &fallback)
{
    QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    bool usable = url.isValid() && !url.host().isEmpty() && url.query().isEmpty() && url.fragment().isEmpty();
    if (usable && scheme == QLatin1String("http")) {
        // Plain http only to this machine (the fakes); a token must not cross a network in clear.
        const QHostAddress address(url.host());
        usable = !address.isNull() && address.isLoopback();
    } else if (usable) {
        usable = scheme == QLatin1String("https");
    }
    if (!usable) {
        if (!text.isEmpty())
            qWarning() << "[SpotifyService] ignoring the address setting" << text << "(https, or http to 127.0.0.1)";
        // The fallback is used as given, without these checks.
        return QUrl(fallback);
    }
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path);
    return url;
}

QString SpotifyService::clientId() const
{
    return impl->clientId;
}

QUrl SpotifyService::accountsUrl() const
{
    return impl->accountsUrl;
}

QUrl SpotifyService::apiUrl() const
{
    return impl->apiUrl;
}

int SpotifyService::workPhase() const
{
    return impl->workPhase;
}

void SpotifyService::setTimeSource(TimeSource source)
{
    // A null source puts the default clock back.
    m_now = source ? std::move(source) : TimeSource(defaultNow);
}

void SpotifyService::setWaitTimeout(int ms)
{
    m_waitTimeoutMs = ms;
}

void SpotifyService::setRequestTimeout(int ms)
{
    m_requestTimeoutMs = ms;
}

void SpotifyService::setProfileRetryDelay(int ms)
{
    m_profileRetryDelayMs = ms;
}

qint64 SpotifyService::now() const
{
    // Every clock and the rate-limit hold read this, so a time source set for testing drives them
    // all.
    return m_now();
}

void SpotifyService::restart(Clock &clock) const
{
    clock.started = now();
}

qint64 SpotifyService::elapsed(const Clock &clock) const
{
    // A clock never started counts as long ago.
    return clock.started < 0 ? std::numeric_limits<qint64>::max() : now() - clock.started;
}

void SpotifyService::setAuthorized(bool authorized)
{
    // Emits only on a real change: setting false while already false is silent.
    if (std::exchange(impl->oauthFinished, authorized) != authorized)
        emit authorizationDidChange(authorized);
}

void SpotifyService::resetAccount()
{
    // Only account data and tokens are cleared; workPhase, devices and playback fields stay as
    // they are.
    setAuthorized(false);
    qDebug() << "[SpotifyService][reset][OauthFinished]" << false;
    impl->accessToken.clear();
    impl->refreshToken.clear();
    impl->userId.clear();
    impl->userEmail.clear();
    impl->userName.clear();
    impl->product.clear();
    impl->liveCode.clear();
}

void SpotifyService::init(const QJsonObject &startup)
{
    // Each init starts from a signed-out account before it reads the stored one.
    resetAccount();
    initHandlers();
    // The payload keys are the ones getConfiguration writes, so a saved configuration comes back
    // here.
    if (startup.contains("payload")) {
        const QJsonObject payload = startup.value("payload").toObject();
        impl->userId = payload.value("user id").toString();
        impl->userName = payload.value("user name").toString();
        impl->userEmail = payload.value("user email").toString();
        impl->accessToken = payload.value("access token").toString();
        impl->refreshToken = payload.value("refresh token").toString();
        LogRedactor::addSecret(impl->accessToken);
        LogRedactor::addSecret(impl->refreshToken);
        impl->product = payload.value("product").toString();
        // Both tokens are needed. Without them no refresh is queued and the service stays signed
        // out until login.
        if (!impl->accessToken.isEmpty() && !impl->refreshToken.isEmpty()) {
            qDebug() << "[Spotify][InitWithPayload]" << logText(payload);
            // This phase makes onTokenDidUpdate follow a good refresh with the profile read.
            impl->workPhase = SYNC_USER_PROFILE;
            // Not here: the owner is still being built. The refresh (and the profile read after
            // it) runs once the event loop does.
            QMetaObject::invokeMethod(this, &SpotifyService::refreshStoredGrant, Qt::QueuedConnection);
        }
    } else {
        qDebug() << "[SpotifyService][InitWithoutPayload]" << logText(startup);
    }
    // The flag keeps repeated init calls from connecting the loop and sync slots twice.
    if (!m_initialised) {
        m_initialised = true;
        connect(&m_loopTimer, &QTimer::timeout, this, &SpotifyService::onServiceLoop);
        connect(this, &SpotifyService::playingInfoDidUpdate, this, &SpotifyService::onSyncSpotifyPlyaingParams);
        connect(this, &SpotifyService::queryDeviceListDidDone, this, &SpotifyService::onNotifyUpdateDeviceList);
    }
    // Pending skips are forgotten. The clocks restart, so the first device query, player poll and
    // scheduled refresh each wait a full interval.
    m_skipCount = 0;
    m_loopTimer.stop();
    m_loopTimer.start(loopInterval);
    restart(playerPollClock);
    restart(tokenRefreshClock);
    restart(deviceQueryClock);
}

void SpotifyService::refreshStoredGrant()
{
    // Skips when already authorized, when there is no refresh token, during a sign-in, or when a
    // refresh is already waiting.
    if (impl->oauthFinished || impl->refreshToken.isEmpty() || impl->workPhase == LOGIN_IN_PROGRESS
        || m_refreshInFlight)
        return;
    restart(tokenRefreshClock);
    // The failure path of onTokenDidUpdate, which runs inside cmdUpdateTokens, replaces this with
    // the back-off.
    m_tokenRefreshInterval = kTokenRefreshPeriodMs;
    QJsonObject result;
    cmdUpdateTokens(QJsonObject(), result);
    if (result.contains("success"))
        setAuthorized(true);
    else
        qCritical() << "Failed to update tokens" << logText(result);
}

void SpotifyService::initHandlers()
{
    using namespace SpotifyMethod;
    // Maps each SpotifyMethod name to the member that serves it.
    const std::pair<const char *, void (SpotifyService::*)(const QJsonObject &, QJsonObject &)> rows[] = {
        { kUpdateTokens, &SpotifyService::cmdUpdateTokens },
        { kQueryUserProfile, &SpotifyService::cmdQueryUserProfile },
        { kQueryPlayer, &SpotifyService::cmdGetPlayer },
        { kPlay, &SpotifyService::cmdPlay },
        { kPause, &SpotifyService::cmdPause },
        { kNextTrack, &SpotifyService::cmdNextTrack },
        { kPrevTrack, &SpotifyService::cmdPrevTrack },
        { kUpdateVolume, &SpotifyService::cmdSetVolume },
        { kUpdateRepeat, &SpotifyService::cmdSetRepeat },
        { kUpdateShuffle, &SpotifyService::cmdSetShuffle },
        { kQueryDevices, &SpotifyService::cmdQueryDevices },
        { kTransferDevice, &SpotifyService::cmdTransferDevice },
    };
    for (const auto &row : rows) {
        const auto method = row.second;
        // QHash::insert replaces any earlier entry, so repeated init leaves one handler per name.
        handlers.insert(QString::fromLatin1(row.first),
            [this, method](const QJsonObject &params, QJsonObject &result) { (this->*method)(params, result); });
    }
}

void SpotifyService::execute(const QJsonObject &request, QJsonObject &result)
{
    const QString method = request.value("method").toString();
    qDebug() << "Execute Spotify Command" << method;
    const auto it = handlers.constFind(method);
    // An unknown method returns without writing anything to result.
    if (it == handlers.constEnd())
        return;
    // The handler is copied first, so it stays valid even if the hash changes while it runs.
    const Handler handler = *it;
    handler(request.value("params").toObject(), result);
}

void SpotifyService::getConfiguration(QJsonObject &info) const
{
    info.insert("user id", impl->userId);
    info.insert("user name", impl->userName);
    info.insert("user email", impl->userEmail);
    // The tokens go out in clear in info, under the keys init reads back.
    info.insert("access token", impl->accessToken);
    info.insert("refresh token", impl->refreshToken);
    info.insert("product", impl->product);
}

bool SpotifyService::oauthorized() const
{
    return impl->oauthFinished;
}

// --- Sign-in and tokens ---------------------------------------------------------------

void SpotifyService::login(Completion completion)
{
    // Without a client id the completion gets the failure at once and no state changes.
    if (impl->clientId.isEmpty()) {
        qWarning() << "[SpotifyService][Login] no Spotify client id is set (SpotifyConfiguration.plist, "
                      "SPOTIFY_SERVICE/ClientId); see the README";
        if (completion)
            completion(QJsonObject { { "error", kLoginFailed } });
        return;
    }
    impl->loginCancelled = false;
    // This phase makes onServiceLoop skip its stored-grant refresh while the nested waits below
    // run timer ticks.
    impl->workPhase = LOGIN_IN_PROGRESS;
    impl->liveCode.clear();
    loginCompletion = std::move(completion);

    // Blocks until the browser redirect, a cancel, or a failure to listen; liveCode is empty
    // unless a code came back.
    cmdGetLivecode();
    bool obtained = false;
    if (!impl->liveCode.isEmpty() && !impl->loginCancelled) {
        cmdGetTokens();
        // Success needs the sign-in to be uncancelled and authorized, with both tokens present.
        obtained = !impl->loginCancelled && impl->oauthFinished && !impl->accessToken.isEmpty()
            && !impl->refreshToken.isEmpty();
    }
    impl->liveCode.clear();
    impl->codeVerifier.clear();
    if (!obtained) {
        // Cancelled or failed anywhere: signed out, rather than left half signed in.
        resetAccount();
        impl->workPhase = WORK_PHASE_NONE;
    }
    // The completion is moved out before the call, so a login started from inside it sets its own.
    Completion done = std::move(loginCompletion);
    loginCompletion = nullptr;
    QJsonObject result;
    if (obtained)
        result.insert(
            "success", QJsonObject { { "access token", impl->accessToken }, { "refresh token", impl->refreshToken } });
    else
        result.insert("error", kLoginFailed);
    qDebug() << "[SpotifyService][Login] finished:" << (obtained ? "signed in" : "failed");
    if (done)
        done(result);
}

void SpotifyService::cmdGetLivecode()
{
    // Nothing counts as authorized from here until parseTokens accepts a token reply.
    setAuthorized(false);
    qDebug() << "[SpotifyService][CommandGetLivecode][OauthFinished]" << false;

    // The PKCE pair: the verifier is 43 characters, and the challenge is the SHA-256 of it in the
    // same encoding. The state is 16 random bytes as 32 hex characters.
    const QByteArray verifier = base64Url(randomBytes(32));
    const QByteArray challenge = base64Url(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256));
    const QString state = QString::fromLatin1(randomBytes(16).toHex());
    impl->codeVerifier = QString::fromLatin1(verifier);

    std::shared_ptr<QrvHttpServer> catcher = QrvHttpServer::getInstance();
    // On failure this returns with liveCode empty, so login skips the exchange and fails.
    if (!catcher->start(state)) {
        qWarning() << "[SpotifyService][CommandGetLivecode] the redirect catcher cannot listen";
        return;
    }
    // The exchange in cmdGetTokens must send this same address, so it is kept in Impl.
    impl->redirectUri = catcher->redirectUri();

    QUrl url = impl->accountsUrl;
    url.setPath(url.path() + QStringLiteral("/authorize"));
    QUrlQuery query;
    query.addQueryItem("response_type", "code");
    query.addQueryItem("client_id", QUrl::toPercentEncoding(impl->clientId));
    query.addQueryItem("scope", QUrl::toPercentEncoding(QString::fromLatin1(kScopes)));
    query.addQueryItem("redirect_uri", QUrl::toPercentEncoding(impl->redirectUri));
    query.addQueryItem("state", state);
    query.addQueryItem("code_challenge_method", "S256");
    query.addQueryItem("code_challenge", QString::fromLatin1(challenge));
    url.setQuery(query);

    bool delivered = false;
    QEventLoop loop;
    // onUrl is connected before onAny, so liveCode is set by onUrlUpdated before the loop is told
    // to quit.
    const auto onUrl = connect(catcher.get(), &QrvHttpServer::urlChanged, this, &SpotifyService::onUrlUpdated);
    // Any redirect ends the browser step: one with a code goes on to the exchange, one
    // without (the user refused) ends the sign-in, as nothing listens any more.
    const auto onAny = connect(catcher.get(), &QrvHttpServer::urlChanged, &loop, [&delivered, &loop] {
        delivered = true;
        loop.quit();
    });
    connect(this, &SpotifyService::loginDidCancel, &loop, &QEventLoop::quit);

    if (!DesktopOpener::instance()->openUrl(url))
        qWarning() << "[SpotifyService][CommandGetLivecode] the browser could not be opened";
    // The checks cover a redirect or cancel that came in before the loop could start.
    if (!delivered && !impl->loginCancelled)
        loop.exec();

    disconnect(onUrl);
    disconnect(onAny);
    // The catcher stops whichever way the wait ended, dropping any connection still open.
    catcher->stop();
    if (impl->loginCancelled)
        resetAccount();
}

void SpotifyService::onUrlUpdated(const QString &query)
{
    // A code wins over an error; a redirect with neither only ends the wait.
    const QUrlQuery items(query);
    if (items.hasQueryItem("code")) {
        impl->liveCode = items.queryItemValue("code", QUrl::FullyDecoded);
        qDebug() << "[SpotifyService][OnUrlUpdated] authorisation code received";
        emit urlDidUpdate();
    } else if (items.hasQueryItem("error")) {
        qWarning() << "[SpotifyService][OnUrlUpdated] sign-in refused:"
                   << items.queryItemValue("error", QUrl::FullyDecoded).left(64);
    }
}

void SpotifyService::cmdGetTokens()
{
    // A cancel between the two steps sends nothing.
    if (impl->loginCancelled)
        return;
    QUrl url = impl->accountsUrl;
    url.setPath(url.path() + QStringLiteral("/api/token"));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QUrlQuery form;
    form.addQueryItem("grant_type", "authorization_code");
    form.addQueryItem("code", QUrl::toPercentEncoding(impl->liveCode));
    form.addQueryItem("redirect_uri", QUrl::toPercentEncoding(impl->redirectUri));
    form.addQueryItem("client_id", QUrl::toPercentEncoding(impl->clientId));
    form.addQueryItem("code_verifier", QUrl::toPercentEncoding(impl->codeVerifier));

    std::shared_ptr<QrvHttpServer> catcher = QrvHttpServer::getInstance();
    // Shared because the reply handler can run after this function returns; it writes to the
    // state, never to this frame.
    auto state = std::make_shared<RequestState>();
    QEventLoop loop;
    state->loop = &loop;
    connect(this, &SpotifyService::loginDidCancel, &loop, &QEventLoop::quit);
    QNetworkReply *reply = send("POST", request, form.query(QUrl::FullyEncoded).toUtf8(), kMaxTokenReplyBytes);
    connect(reply, &QNetworkReply::finished, this, [this, reply, state] {
        reply->deleteLater();
        // A late or cancelled answer is not parsed, so no token from it is kept.
        if (state->abandoned || impl->loginCancelled) {
            // A late answer to a cancelled sign-in: not read.
            state->finished = true;
            emit tokenDidGet(false);
            return;
        }
        const QJsonDocument document = QJsonDocument::fromJson(ServiceRequest::readBody(reply));
        state->finished = true;
        if (document.isObject()) {
            learnTokens(document.object());
            qDebug() << "[Spotify][GetTokens]" << logText(document.object());
            // parseTokens stores the tokens and sets authorization, which login then checks.
            parseTokens(document.object());
            emit tokenDidGet(true);
        } else {
            qWarning() << "[Spotify][GetTokens] no answer from the accounts service" << reply->errorString();
            emit tokenDidGet(false);
        }
        if (state->loop)
            state->loop->quit();
    });
    // The wait ends only when the reply handler or loginDidCancel quits the loop.
    if (!state->finished && !impl->loginCancelled)
        loop.exec();
    state->loop = nullptr;
    if (!state->finished) {
        // Abandoning before abort sends the handler down the not-read branch.
        state->abandoned = true;
        reply->abort();
    }
    if (impl->loginCancelled || impl->accessToken.isEmpty() || impl->refreshToken.isEmpty())
        qCritical() << "OMG !!";
}

QJsonValue SpotifyService::parseTokens(const QJsonObject &reply)
{
    // Returns an undefined value on success; otherwise the service's error value, "error" when
    // that is null, or a short text.
    learnTokens(reply);
    if (reply.contains("error")) {
        qCritical() << "[SpotifyService][ParseTokens][ComingData]" << logText(reply);
        const QJsonValue error = reply.value("error");
        // For example, {"error":"invalid_grant"} returns "invalid_grant", which cmdUpdateTokens
        // treats as a revoked grant.
        return error.isUndefined() || error.isNull() ? QJsonValue(QStringLiteral("error")) : error;
    }
    // Set once, at the end: a refresh of a signed-in account must not flicker its keys.
    const QString access = reply.value("access_token").toString();
    if (access.isEmpty()) {
        setAuthorized(false);
        return QStringLiteral("No access token");
    }
    impl->accessToken = access;
    bool complete = true;
    // A refresh reply may leave out the refresh token; the stored one is then kept and the reply
    // still counts as complete.
    if (reply.contains("refresh_token")) {
        const QString refresh = reply.value("refresh_token").toString();
        if (refresh.isEmpty())
            complete = false;
        else
            impl->refreshToken = refresh;
    }
    // Emitted whenever a new access token was stored, even when the refresh token was bad.
    emit tokensDidChange();
    if (!complete) {
        setAuthorized(false);
        qWarning() << "[SpotifyService][ParseTokens] the reply held an empty refresh token";
        return QStringLiteral("Empty refresh token");
    }
    setAuthorized(true);
    qDebug() << "[SpotifyService][ParseTokens][OauthFinished]" << true;
    return QJsonValue(QJsonValue::Undefined);
}

void SpotifyService::cmdUpdateTokens(const QJsonObject &params, QJsonObject &result)
{
    // An explicit refresh token in params wins; otherwise the stored one is used.
    const QString refresh
        = params.contains("refresh token") ? params.value("refresh token").toString() : impl->refreshToken;
    qDebug() << "[SpotifyService][UpdateTokens] refresh token held:" << !refresh.isEmpty();
    if (refresh.isEmpty()) {
        result.insert("error", "No refresh token existed");
        return;
    }
    // Only one refresh at a time: a second caller gets an error instead of a second request.
    if (m_refreshInFlight) {
        result.insert("error", "Refresh in progress");
        return;
    }
    QUrl url = impl->accountsUrl;
    url.setPath(url.path() + QStringLiteral("/api/token"));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    request.setAttribute(kRequestKindAttribute, 0);
    QUrlQuery form;
    form.addQueryItem("grant_type", "refresh_token");
    form.addQueryItem("refresh_token", QUrl::toPercentEncoding(refresh));
    form.addQueryItem("client_id", QUrl::toPercentEncoding(impl->clientId));

    m_refreshInFlight = true;
    auto state = std::make_shared<RequestState>();
    QEventLoop loop;
    state->loop = &loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QNetworkReply *reply = send("POST", request, form.query(QUrl::FullyEncoded).toUtf8(), kMaxTokenReplyBytes);
    // The handler writes only into state, and the waiter copies that into result at the end.
    connect(reply, &QNetworkReply::finished, this, [this, reply, state] {
        reply->deleteLater();
        m_refreshInFlight = false;
        state->finished = true;
        if (state->abandoned) {
            emit tokenDidUpdate(false); // timed out: the waiting caller reports "Timeout"
            return;
        }
        const QJsonDocument document = QJsonDocument::fromJson(ServiceRequest::readBody(reply));
        if (!document.isObject()) {
            qWarning() << "[SpotifyService][UpdateTokens] no answer from the accounts service" << reply->errorString();
            // An unreadable reply leaves the account as it is; only invalid_grant signs out.
            state->result = QJsonObject { { "error", false } };
            emit tokenDidUpdate(false);
        } else {
            learnTokens(document.object());
            qDebug() << "[SpotifyService][UpdateTokens][ReplyFromSpotify]" << logText(document.object());
            const QJsonValue error = parseTokens(document.object());
            if (error.isUndefined()) {
                state->result = QJsonObject { { "success", true } };
                emit tokenDidUpdate(true);
            } else {
                state->result = QJsonObject { { "error", error } };
                // This comparison needs the exact error string that parseTokens returns.
                if (error.toString() == QLatin1String("invalid_grant")) {
                    // Revoked or expired for good: only a new sign-in helps.
                    qWarning() << "[SpotifyService][UpdateTokens] the grant was refused; signed out";
                    impl->workPhase = WORK_PHASE_NONE;
                    resetAccount();
                    emit authorizationRevoked();
                }
                emit tokenDidUpdate(false);
            }
        }
        if (state->loop)
            state->loop->quit();
    });
    // The wait is bounded by m_waitTimeoutMs, whether or not the reply comes.
    timer.start(m_waitTimeoutMs);
    if (!state->finished)
        loop.exec();
    state->loop = nullptr;
    if (!state->finished) {
        state->abandoned = true;
        state->result = QJsonObject { { "error", "Timeout" } };
        reply->abort(); // finishes the reply at once; its handler reports the failure
    }
    // Cleared here too, so the flag is false whichever way the wait ended.
    m_refreshInFlight = false;
    // Keys from the request overwrite the same keys in result; other keys the caller had stay.
    for (auto it = state->result.constBegin(); it != state->result.constEnd(); ++it)
        result.insert(it.key(), it.value());
}

int SpotifyService::nextBackoff()
{
    // Goes 0 to 1000, then 2000, 4000, 8000 and so on, capped at kMaxBackoffMs; a good refresh
    // resets it to 0.
    m_backoffMs = m_backoffMs <= 0 ? 1000 : qMin(m_backoffMs * 2, kMaxBackoffMs);
    return m_backoffMs;
}

void SpotifyService::onTokenDidUpdate(bool ok)
{
    qDebug() << "[Spotify][TOKEN_DID_UPDATE]" << ok;
    if (ok) {
        m_backoffMs = 0;
        if (impl->workPhase == LOGIN_IN_PROGRESS)
            qDebug() << "[Spotify][TOKEN_DID_UPDATE][WorkPhase][LOGIN_IN_PROGRESS][Done]";
        // Only after a stored grant was refreshed; a sign-in reads the profile elsewhere.
        if (impl->workPhase == SYNC_USER_PROFILE) {
            qDebug() << "[Spotify][TOKEN_DID_UPDATE][WorkPhase][SYNC_USER_PROFILE][Done]";
            QJsonObject result;
            cmdQueryUserProfile(QJsonObject(), result);
        }
    } else {
        // Offline, timed out or refused: try again later, ever more slowly, never in a tight loop.
        m_tokenRefreshInterval = nextBackoff();
        // The next attempt waits the whole back-off from now.
        restart(tokenRefreshClock);
    }
}

void SpotifyService::cmdQueryUserProfile(const QJsonObject &, QJsonObject &result)
{
    // The false leaves out the JSON Accept header; the bearer token comes from the current access
    // token.
    QNetworkRequest request = apiRequest(QStringLiteral("/v1/me"), false);
    auto state = std::make_shared<RequestState>();
    QEventLoop loop;
    state->loop = &loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QNetworkReply *reply = send("GET", request, QByteArray(), kMaxApiReplyBytes);
    connect(reply, &QNetworkReply::finished, this, [this, reply, state] {
        reply->deleteLater();
        state->finished = true;
        // Checked before abandoned, so a late 401 or 429 still sets the refresh flag or the hold.
        noteApiStatus(reply);
        if (state->abandoned) {
            // An abandoned read still reports failure, which schedules a bounded retry.
            emit userProfileDidUpdate(false);
            return;
        }
        const QJsonDocument document = QJsonDocument::fromJson(ServiceRequest::readBody(reply));
        if (document.isObject()) {
            qDebug() << "[Spotify][UpdateUserProfile]" << logText(document.object());
            impl->parseUserProfile(document.object());
            state->result = QJsonObject { { "success", true } };
            emit userProfileDidUpdate(true);
        } else {
            state->result = QJsonObject { { "error", false } };
            emit userProfileDidUpdate(false);
        }
        if (state->loop)
            state->loop->quit();
    });
    timer.start(m_waitTimeoutMs);
    if (!state->finished)
        loop.exec();
    state->loop = nullptr;
    if (!state->finished) {
        state->abandoned = true;
        state->result = QJsonObject { { "error", false } };
        reply->abort();
    }
    for (auto it = state->result.constBegin(); it != state->result.constEnd(); ++it)
        result.insert(it.key(), it.value());
}

void SpotifyService::onUserProfileDidUpdate(bool ok)
{
    if (ok) {
        // A good read restores the full retry budget and ends either waiting phase.
        m_profileRetriesLeft = kProfileRetries;
        if (impl->workPhase == LOGIN_IN_PROGRESS) {
            qDebug() << "[Spotify][USER_PROFILE_DID_UPDATE][WorkPhase][LOGIN_IN_PROGRESS][Done]";
            impl->workPhase = WORK_PHASE_NONE;
        } else if (impl->workPhase == SYNC_USER_PROFILE) {
            qDebug() << "[Spotify][USER_PROFILE_DID_UPDATE][WorkPhase][SYNC_USER_PROFILE][Done]";
            impl->workPhase = WORK_PHASE_NONE;
        }
        return;
    }
    qDebug() << "[Spotify][Notification][UserProfileDidUpdate]" << false;
    scheduleProfileRetry();
}

void SpotifyService::scheduleProfileRetry()
{
    // From the main loop after a pause, a bounded number of times: never nested in the
    // failed read's own wait.
    if (m_profileRetryScheduled || m_profileRetriesLeft <= 0)
        return;
    // The budget is spent when the retry is scheduled; only a good read refills it, so a run of
    // failures stops after kProfileRetries attempts.
    --m_profileRetriesLeft;
    m_profileRetryScheduled = true;
    QTimer::singleShot(m_profileRetryDelayMs, this, [this] {
        m_profileRetryScheduled = false;
        // A sign-out during the pause cancels the retry.
        if (impl->accessToken.isEmpty())
            return;
        QJsonObject result;
        cmdQueryUserProfile(QJsonObject(), result);
    });
}

void SpotifyService::cancelLogin()
{
    // The signal quits whichever nested wait is running, the redirect or the exchange, and login
    // sees the flag afterwards.
    impl->loginCancelled = true;
    emit loginDidCancel();
}

void SpotifyService::logout()
{
    // Signs out locally only; devices and playback fields are kept.
    impl->workPhase = WORK_PHASE_NONE;
    resetAccount();
}

// --- Playback requests and the service loop -------------------------------------------

void SpotifyService::queryDevices(const QJsonObject &)
{
    // The loop asks every few seconds anyway; the answer comes with the next push.
}

void SpotifyService::transferDevice(const QString &deviceId)
{
    qDebug() << "[SpotifyService][TransferDevice]" << deviceId;
    // Only the last id counts; onServiceLoop sends it on a later tick.
    transferDeviceId = deviceId;
    transferPending = true;
}

void SpotifyService::play()
{
    // 1 means play and 2 means pause; onSyncSpotifyPlyaingParams sends it after the next player
    // reply.
    playPauseRequest = 1;
    playPausePending = true;
}

void SpotifyService::pause()
{
    playPauseRequest = 2;
    playPausePending = true;
}

void SpotifyService::nextTrack()
{
    qDebug() << "[SpotifyService][Next Track][Current Track Seek]" << m_skipCount;
    // Skips add up to a net count: next, next, previous leaves 1, so only one next request is
    // sent.
    ++m_skipCount;
    qDebug() << "[SpotifyService][Next Track][Next Track Seek]" << m_skipCount;
    m_skipPending = true;
}

void SpotifyService::prevTrack()
{
    qDebug() << "[SpotifyService][Previous Track][Current Track Seek]" << m_skipCount;
    --m_skipCount;
    qDebug() << "[SpotifyService][Previous Track][Next Track Seek]" << m_skipCount;
    m_skipPending = true;
}

void SpotifyService::setVolume(int volume)
{
    qDebug() << "[SpotifyService][SetVolume]" << volume;
    // Only the latest volume is kept; onServiceLoop sends it.
    volumeRequest = volume;
    volumePending = true;
}

void SpotifyService::setRepeatMode(int mode)
{
    // Uses 0 off, 1 track, 2 context, the same scale as repeatState.
    repeatRequest = mode;
    repeatPending = true;
}

void SpotifyService::setShuffle(bool state)
{
    shuffleRequest = state;
    shufflePending = true;
}

void SpotifyService::getDevicesJson(QJsonArray &devices) const
{
    // Appends to the caller's array and names the volume "volume".
    for (const SpotifyDevice &device : impl->devices)
        devices.append(QJsonObject { { "id", device.id }, { "name", device.name }, { "is_active", device.is_active },
            { "type", device.type }, { "volume", device.volume } });
}

void SpotifyService::queryCurrentDevices(QVector<SpotifyDevice> &devices) const
{
    // Appends, so any entries the caller already had are kept.
    devices += impl->devices;
}

bool SpotifyService::heldBack() const
{
    // A negative m_holdUntil means no hold; noteApiStatus sets it on a 429.
    return m_holdUntil >= 0 && now() < m_holdUntil;
}

void SpotifyService::onServiceLoop()
{
    // Nothing is sent without authorization, an access token and a user id, since the Web API
    // requests need the token and the loop waits for the profile.
    if (!impl->oauthFinished || impl->accessToken.isEmpty() || impl->userId.isEmpty()) {
        // A stored grant that could not be refreshed yet (offline at start-up): keep trying,
        // on the back-off, until it works or is refused.
        if (!impl->oauthFinished && !impl->refreshToken.isEmpty() && !impl->accessToken.isEmpty()
            && impl->workPhase != LOGIN_IN_PROGRESS && !m_refreshInFlight
            && elapsed(tokenRefreshClock) >= m_tokenRefreshInterval)
            refreshStoredGrant();
        return;
    }

    // A scheduled refresh, or one right after a 401; the back-off or 1000 ms below can shorten the
    // next interval.
    if (!m_refreshInFlight && (elapsed(tokenRefreshClock) >= m_tokenRefreshInterval || m_refreshAfterUnauthorized)) {
        qDebug() << "[Spotify]Update token elapsed time:" << elapsed(tokenRefreshClock);
        restart(tokenRefreshClock);
        m_tokenRefreshInterval = kTokenRefreshPeriodMs;
        m_refreshAfterUnauthorized = false;
        QJsonObject result;
        cmdUpdateTokens(QJsonObject(), result);
        if (impl->accessToken.isEmpty()) {
            qCritical() << "[Spotify]Failed to refresh access token.";
            // Retries after about a second rather than the full period.
            m_tokenRefreshInterval = 1000;
        }
        // Signed out or refused while the refresh waited: nothing more to send.
        if (!impl->oauthFinished || impl->accessToken.isEmpty() || impl->userId.isEmpty())
            return;
    }

    if (heldBack())
        return;

    // Each tick sends at most one device query or one transfer, and either ends the tick early.
    if (elapsed(deviceQueryClock) >= deviceQueryInterval) {
        restart(deviceQueryClock);
        QJsonObject result;
        cmdQueryDevices(QJsonObject(), result);
        return;
    }

    if (transferPending) {
        qDebug() << "[SpotifyService][ServiceLoop][TransferDevice]" << transferDeviceId;
        transferPending = false;
        QJsonObject result;
        cmdTransferDevice(QJsonObject { { "device_id", transferDeviceId } }, result);
        return;
    }

    // The poll does not end the tick, so a skip or volume change can go out in the same pass.
    if (elapsed(playerPollClock) >= impl->playerPollInterval) {
        restart(playerPollClock);
        QJsonObject result;
        cmdGetPlayer(QJsonObject(), result);
    }

    // One skip per tick, and only after the previous skip's reply has cleared m_skipInFlight. A
    // count of 3 needs three such passes.
    if (!m_skipInFlight && m_skipPending) {
        QJsonObject result;
        // Nexts and previouses that cancel out clear the request without sending anything.
        if (m_skipCount == 0) {
            m_skipPending = false;
            return;
        }
        if (m_skipCount > 0) {
            --m_skipCount;
            cmdNextTrack(QJsonObject(), result);
        } else {
            ++m_skipCount;
            cmdPrevTrack(QJsonObject(), result);
        }
        if (m_skipCount == 0)
            m_skipPending = false;
        return;
    }

    // Volume goes out from here, unlike play, pause, repeat and shuffle, which wait for a player
    // reply.
    if (volumePending) {
        volumePending = false;
        QJsonObject result;
        cmdSetVolume(QJsonObject { { "volume", volumeRequest } }, result);
    }
}

QNetworkRequest SpotifyService::apiRequest(const QString &pathAndQuery, bool acceptJson) const
{
    QUrl url = impl->apiUrl;
    // "/v1/me/player?additional_types=episode" appends "/v1/me/player" to the base path and sets
    // the query; without a '?', left(-1) takes the whole string.
    const int question = pathAndQuery.indexOf(QLatin1Char('?'));
    url.setPath(url.path() + pathAndQuery.left(question));
    if (question >= 0)
        url.setQuery(pathAndQuery.mid(question + 1));
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + impl->accessToken.toUtf8());
    if (acceptJson)
        request.setRawHeader("Accept", "application/json");
    // Every Web API request gets the same transfer timeout as the requests sent through send.
    request.setTransferTimeout(m_requestTimeoutMs);
    return request;
}

QNetworkReply *SpotifyService::sendApi(
    const QByteArray &verb, const QString &pathAndQuery, const QByteArray &body, bool acceptJson, bool jsonBody)
{
    QNetworkRequest request = apiRequest(pathAndQuery, acceptJson);
    if (jsonBody)
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // Only requests sent this way, plus the device query, are counted in m_pendingReplies.
    return track(send(verb, request, body, kMaxApiReplyBytes));
}

QNetworkReply *SpotifyService::send(
    const QByteArray &verb, const QNetworkRequest &request, const QByteArray &body, qint64 maxBytes)
{
    QNetworkReply *reply
        = ServiceRequest::send(impl->networkManager, request, { maxBytes, m_requestTimeoutMs }, verb, body);
    // The constructor accepts only addresses the rule allows; should one slip through, a
    // reply without an address fails at once, without a connection, and every caller's
    // failure path runs.
    return reply ? reply : impl->networkManager.get(QNetworkRequest(QUrl()));
}

QNetworkReply *SpotifyService::track(QNetworkReply *reply)
{
    ++m_pendingReplies;
    // Decremented when the reply finishes, however it ends.
    connect(reply, &QNetworkReply::finished, this, [this] { --m_pendingReplies; });
    return reply;
}

void SpotifyService::noteApiStatus(QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 401) {
        // An expired token (after a suspend, say): refresh on the next pass, not in 30 minutes.
        if (!m_refreshAfterUnauthorized)
            qDebug() << "[SpotifyService] the Web API refused the access token; refreshing";
        // Set on every 401 and cleared when the loop starts the refresh.
        m_refreshAfterUnauthorized = true;
    } else if (status == 429) {
        bool ok = false;
        const int seconds = reply->rawHeader("Retry-After").trimmed().toInt(&ok);
        // "Retry-After: 5" holds 5000 ms, and "7200" is capped at 3,600,000 ms. A missing, zero or
        // non-numeric value holds for 1000 ms.
        const qint64 holdMs = ok && seconds > 0 ? qMin(seconds, 3600) * 1000LL : 1000;
        m_holdUntil = now() + holdMs;
        qWarning() << "[SpotifyService] rate limited; requests pause for" << holdMs << "ms";
    }
}

void SpotifyService::cmdQueryDevices(const QJsonObject &, QJsonObject &)
{
    // One device query at a time; result is never written.
    if (impl->deviceQueryInFlight)
        return;
    impl->deviceQueryInFlight = true;
    QNetworkRequest request = apiRequest(QStringLiteral("/v1/me/player/devices"), true);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setAttribute(kRequestKindAttribute, 5);
    QNetworkReply *reply = track(send("GET", request, QByteArray(), kMaxApiReplyBytes));
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onDeviceReply(reply); });
}

void SpotifyService::onDeviceReply(QNetworkReply *reply)
{
    reply->deleteLater();
    noteApiStatus(reply);
    // Cleared first, so a failed reply still lets the next query go.
    impl->deviceQueryInFlight = false;
    const QJsonDocument document = QJsonDocument::fromJson(ServiceRequest::readBody(reply));
    // An unreadable body keeps the old list, but the done signal is still emitted.
    if (document.isObject()) {
        impl->ParseDevice(document.object());
        for (const SpotifyDevice &device : qAsConst(impl->devices))
            qDebug() << "[Spotify][Available Player]" << device.id << device.name << device.is_active;
    }
    emit queryDeviceListDidDone();
}

void SpotifyService::cmdGetPlayer(const QJsonObject &, QJsonObject &result)
{
    // isEpisode comes from the previous reply, so episodes get the extra type once one has been
    // seen.
    const QString path
        = impl->isEpisode ? QStringLiteral("/v1/me/player?additional_types=episode") : QStringLiteral("/v1/me/player");
    QNetworkReply *reply = sendApi("GET", path, QByteArray(), true, true);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onPlayerReply(reply); });
    // The reply is still on its way, so this reports the availability seen in earlier replies.
    if (impl->serviceAvailable)
        result.insert("success", true);
    else
        result.insert("error", "Service is unavailable");
}

void SpotifyService::onPlayerReply(QNetworkReply *reply)
{
    reply->deleteLater();
    noteApiStatus(reply);
    const QJsonDocument document = QJsonDocument::fromJson(ServiceRequest::readBody(reply));
    if (document.isObject()) {
        qDebug() << "[Spotify][Player][NetworkReply]" << logText(document.object());
        impl->parsePlayer(document.object());
        emit playingInfoDidUpdate(QJsonObject { { "success", playingInfo() } });
    } else {
        qDebug() << "[Spotify][GetPlayer][No Currently Playing Info]";
        // An empty or unreadable body sends a placeholder with an empty device, so the sync slot
        // keeps pending requests.
        emit playingInfoDidUpdate(
            QJsonObject { { "success", QJsonObject { { "is_playing", false }, { "device", QJsonObject() } } } });
    }
}

QJsonObject SpotifyService::playingInfo() const
{
    const Impl &d = *impl;
    // A snapshot of Impl in the shape onSyncSpotifyPlyaingParams reads.
    return QJsonObject {
        { "album", QJsonObject { { "name", d.albumName }, { "image_url", d.imageUrl } } },
        { "artist", QJsonObject { { "name", d.artistName } } },
        { "track",
            QJsonObject { { "name", d.trackName }, { "duration_ms", d.durationMs }, { "progress_ms", d.progressMs },
                { "volume", d.trackVolume } } },
        { "device", QJsonObject { { "id", d.deviceId }, { "name", d.deviceName }, { "volume", d.deviceVolume } } },
        { "shuffle_state", d.shuffleState },
        { "repeat_state", d.repeatState },
        { "is_playing", d.isPlaying },
    };
}

void SpotifyService::onSyncSpotifyPlyaingParams(const QJsonObject &info)
{
    if (!info.contains("success")) {
        qDebug() << "Failed to request playing information.";
        return;
    }
    const QJsonObject playing = info.value("success").toObject();
    qDebug() << "[Spotify][SyncPlayingParams]" << logText(playing);
    // Requests made before the first player state was seen are dropped, not sent.
    if (firstPlayingInfo) {
        firstPlayingInfo = false;
        playPausePending = false;
        repeatPending = false;
        shufflePending = false;
        volumePending = false;
        return;
    }
    const QJsonObject device = playing.value("device").toObject();
    // Without a device the pending flags stay, so the next reply can act on them.
    if (device.isEmpty()) {
        qDebug() << "[Spotify] No active device existed:" << device;
        return;
    }
    if (heldBack())
        return; // kept for a reply after the pause
    QJsonObject result;
    // Play or pause goes out whatever the reported state; repeat and shuffle go out only when they
    // differ.
    if (playPausePending) {
        playPausePending = false;
        if (playPauseRequest == 2)
            cmdPause(QJsonObject(), result);
        else if (playPauseRequest == 1)
            cmdPlay(QJsonObject(), result);
    }
    if (repeatPending) {
        repeatPending = false;
        // repeat_state here is the 0 to 2 value from playingInfo.
        if (playing.value("repeat_state").toInt() != repeatRequest)
            cmdSetRepeat(QJsonObject { { "state", repeatRequest } }, result);
    }
    if (shufflePending) {
        shufflePending = false;
        if (playing.value("shuffle_state").toBool() != shuffleRequest)
            cmdSetShuffle(QJsonObject { { "state", shuffleRequest } }, result);
    }
}

void SpotifyService::onNotifyUpdateDeviceList()
{
}

void SpotifyService::onTrackSeeked()
{
    // Lets onServiceLoop send the next pending skip.
    m_skipInFlight = false;
}

namespace {
// A command whose answer is not read beyond its status.
void releaseWhenDone(QNetworkReply *reply, const std::function<void()> &done)
{
    // The reply is the context, so the handler goes away with it; done runs before the reply is
    // scheduled for deletion.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done] {
        done();
        reply->deleteLater();
    });
}
} // namespace

void SpotifyService::cmdTransferDevice(const QJsonObject &params, QJsonObject &result)
{
    // A missing device id sends nothing.
    if (!params.contains("device_id")) {
        qDebug() << "[SpotifyService][TransferDevice] no device id" << params;
        result.insert("error", "Bad Parameters");
        return;
    }
    // For example, id "abc" gives {"device_ids":["abc"]}.
    const QJsonObject body { { "device_ids", QJsonArray { params.value("device_id").toString() } } };
    QNetworkReply *reply = sendApi(
        "PUT", QStringLiteral("/v1/me/player"), QJsonDocument(body).toJson(QJsonDocument::Compact), false, true);
    releaseWhenDone(reply, [this, reply] { noteApiStatus(reply); });
}

void SpotifyService::cmdPlay(const QJsonObject &params, QJsonObject &)
{
    QString path = QStringLiteral("/v1/me/player/play");
    // The device id is read from a nested params object, not from the top level.
    const QJsonObject inner = params.value("params").toObject();
    if (inner.contains("device_id"))
        path += QStringLiteral("?device_id=")
            + QString::fromLatin1(QUrl::toPercentEncoding(inner.value("device_id").toString()));
    QNetworkReply *reply = sendApi("PUT", path, QByteArray(), true, true);
    releaseWhenDone(reply, [this, reply] { noteApiStatus(reply); });
}

void SpotifyService::cmdPause(const QJsonObject &, QJsonObject &)
{
    QNetworkReply *reply = sendApi("PUT", QStringLiteral("/v1/me/player/pause"), QByteArray(), true, true);
    releaseWhenDone(reply, [this, reply] { noteApiStatus(reply); });
}

void SpotifyService::cmdNextTrack(const QJsonObject &, QJsonObject &)
{
    // Set before sending, so the loop waits for this skip's reply before the next.
    m_skipInFlight = true;
    QNetworkReply *reply = sendApi("POST", QStringLiteral("/v1/me/player/next"), QByteArray(), true, true);
    releaseWhenDone(reply, [this, reply] {
        noteApiStatus(reply);
        onTrackSeeked();
    });
}

void SpotifyService::cmdPrevTrack(const QJsonObject &, QJsonObject &)
{
    m_skipInFlight = true;
    QNetworkReply *reply = sendApi("POST", QStringLiteral("/v1/me/player/previous"), QByteArray(), true, true);
    releaseWhenDone(reply, [this, reply] {
        noteApiStatus(reply);
        onTrackSeeked();
    });
}

void SpotifyService::cmdSetVolume(const QJsonObject &params, QJsonObject &)
{
    // For example, 40 gives "?volume_percent=40"; a missing volume sends 0.
    const QString path = QStringLiteral("/v1/me/player/volume?volume_percent=%1").arg(params.value("volume").toInt());
    QNetworkReply *reply = sendApi("PUT", path, QByteArray(), true, true);
    releaseWhenDone(reply, [this, reply] { noteApiStatus(reply); });
}

void SpotifyService::cmdSetRepeat(const QJsonObject &params, QJsonObject &)
{
    QString path = QStringLiteral("/v1/me/player/repeat");
    if (params.contains("state")) {
        const int state = params.value("state").toInt();
        // 0 off, 1 track, and any other value context; without a state the path goes out with no
        // query.
        path += state == 0 ? QStringLiteral("?state=off")
            : state == 1   ? QStringLiteral("?state=track")
                           : QStringLiteral("?state=context");
    }
    QNetworkReply *reply = sendApi("PUT", path, QByteArray(), true, true);
    releaseWhenDone(reply, [this, reply] { noteApiStatus(reply); });
}

void SpotifyService::cmdSetShuffle(const QJsonObject &params, QJsonObject &)
{
    // A missing state sends false.
    const QString path = QStringLiteral("/v1/me/player/shuffle?state=")
        + (params.value("state").toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    QNetworkReply *reply = sendApi("PUT", path, QByteArray(), true, true);
    releaseWhenDone(reply, [this, reply] { noteApiStatus(reply); });
}
