#pragma once

#include "FakeHttpServer.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// A fake of the Spotify accounts service and Web API on 127.0.0.1, for the tests and for
// running OrvelHub by hand: the browser authorisation with PKCE, the token endpoint (codes,
// refresh with rotation, revocation), the profile, and a player with devices, tracks and
// episodes whose position runs on the fake's clock. It answers as Spotify does, errors
// included (401, 403 PREMIUM_REQUIRED, 404 NO_ACTIVE_DEVICE, 400, 429 with Retry-After).
class FakeSpotify : public QObject {
    Q_OBJECT
public:
    enum Consent { Approve, Deny };
    enum Rotation {
        RotateRefreshToken, // a new refresh token with every refresh; the old one stops working
        KeepRefreshToken, // no "refresh_token" in the reply
        EmptyRefreshToken, // "refresh_token": ""
    };

    struct Device {
        QString id;
        QString name;
        QString type = QStringLiteral("Computer");
        int volume = 50; // -1: the device reports null (no volume control)
    };

    struct Item {
        bool episode = false;
        QString name;
        qint64 durationMs = 200000;
        QString album; // a track's album, or an episode's show
        QString artist; // a track's first artist, or the show's publisher
        QString imageUrl;
    };

    explicit FakeSpotify(QObject *parent = nullptr);

    bool listen(quint16 port = 0);
    // The accounts service and the Web API share the one address.
    QUrl baseUrl() const { return m_server.baseUrl(); }
    FakeHttpServer &server() { return m_server; }

    // --- accounts ---
    void setClientId(const QString &clientId) { m_clientId = clientId; }
    QString clientId() const { return m_clientId; }
    void setRedirectPath(const QString &path) { m_redirectPath = path; }
    void setConsent(Consent consent) { m_consent = consent; }
    void setRotation(Rotation rotation) { m_rotation = rotation; }
    void setTokenLifetime(qint64 ms) { m_tokenLifetimeMs = ms; }
    // Milliseconds of the fake's clock (token expiry, play position); a counter of its own by default.
    void setTimeSource(std::function<qint64()> source) { m_now = std::move(source); }
    void advance(qint64 ms) { m_ownClock += ms; }
    // Signs a user in without a browser; returns {access token, refresh token}.
    QPair<QString, QString> grant();
    void expireAccessTokens();
    void revokeGrants();
    QString currentAccessToken() const { return m_lastAccessToken; }
    QString currentRefreshToken() const { return m_lastRefreshToken; }
    // Codes handed out by /authorize, in order.
    QStringList issuedCodes() const { return m_issuedCodes; }
    // Every code and token handed out so far: what no log may show.
    QStringList issuedSecrets() const { return m_issuedCodes + m_issuedTokens; }

    // --- profile ---
    void setProfile(const QString &id, const QString &name, const QString &email, const QString &product);
    // "premium", "free", or empty for a reply without "product".
    void setProduct(const QString &product) { m_product = product; }

    // --- player ---
    void setDevices(const QVector<Device> &devices) { m_devices = devices; }
    QVector<Device> devices() const { return m_devices; }
    void setActiveDevice(const QString &id) { m_activeDevice = id; }
    QString activeDevice() const { return m_activeDevice; }
    void setQueue(const QVector<Item> &items, int current = 0);
    int currentIndex() const { return m_current; }
    bool isPlaying() const { return m_playing; }
    void setPlaying(bool playing);
    bool shuffle() const { return m_shuffle; }
    void setShuffle(bool shuffle) { m_shuffle = shuffle; }
    QString repeat() const { return m_repeat; }
    void setRepeat(const QString &repeat) { m_repeat = repeat; }
    int volume() const; // of the active device, -1 when none or null
    qint64 progressMs() const;
    // The next n Web API requests on path get 429 with Retry-After seconds.
    void rateLimit(const QString &path, int retryAfterSeconds, int times = 1);

    // Requests whose query names one of these keys (secrets never belong in an address).
    QList<FakeHttpServer::Request> requestsWithQueryKey(const QString &key) const;

private:
    using Request = FakeHttpServer::Request;
    using Response = FakeHttpServer::Response;

    struct PendingCode {
        QString challenge;
        QString redirectUri;
        QString clientId;
    };

    qint64 now() const { return m_now ? m_now() : m_ownClock; }
    QString newToken(const char *prefix);
    static Response apiError(int status, const QString &message, const QString &reason = QString());
    static Response tokenError(const QString &error, const QString &description);
    QJsonObject issueTokens(bool withRefresh, const QString &oldRefresh);
    // Null response when the bearer token is good.
    bool authorised(const Request &request, Response &refusal);
    bool rateLimited(const Request &request, Response &refusal);
    Response command(const Request &request, const std::function<Response()> &body);

    Response authorize(const Request &request);
    Response token(const Request &request);
    Response me(const Request &request);
    Response player(const Request &request);
    Response devicesReply(const Request &request);
    Response transfer(const Request &request);

    FakeHttpServer m_server;
    std::function<qint64()> m_now;
    qint64 m_ownClock = 0;

    QString m_clientId = QStringLiteral("0123456789abcdef0123456789abcdef");
    QString m_redirectPath = QStringLiteral("/callback");
    Consent m_consent = Approve;
    Rotation m_rotation = RotateRefreshToken;
    qint64 m_tokenLifetimeMs = 3600 * 1000;
    QHash<QString, PendingCode> m_codes;
    QStringList m_issuedCodes;
    QHash<QString, qint64> m_accessTokens; // token -> expiry
    QSet<QString> m_refreshTokens;
    QString m_lastAccessToken;
    QString m_lastRefreshToken;
    QStringList m_issuedTokens;
    int m_serial = 0;

    QString m_userId = QStringLiteral("fake-user");
    QString m_userName = QStringLiteral("Fake Listener");
    QString m_userEmail = QStringLiteral("listener@example.com");
    QString m_product = QStringLiteral("premium");

    QVector<Device> m_devices;
    QString m_activeDevice;
    QVector<Item> m_queue;
    int m_current = 0;
    bool m_playing = false;
    bool m_shuffle = false;
    QString m_repeat = QStringLiteral("off");
    qint64 m_progressBase = 0; // position when m_progressSince was taken
    qint64 m_progressSince = 0;
    QHash<QString, QPair<int, int>> m_rateLimits; // path -> (seconds, times)
};
