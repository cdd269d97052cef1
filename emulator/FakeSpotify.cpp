#include "FakeSpotify.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace {
// Every JSON body in this file goes through here, so replies carry no whitespace.
QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// PKCE S256: the SHA-256 of the UTF-8 verifier in unpadded base64url. Its 32 bytes give exactly 43
// characters, which is why authorize rejects shorter challenges.
QString s256(const QString &verifier)
{
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Spotify takes any port on a loopback IP literal for a registered loopback redirect, but
// not the name "localhost".
bool loopbackRedirect(const QUrl &url, const QString &path)
{
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.path() != path)
        return false;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}
} // namespace

FakeSpotify::FakeSpotify(QObject *parent)
    : QObject(parent)
{
    m_server.route("GET", "/authorize", [this](const Request &r) { return authorize(r); });
    m_server.route("POST", "/api/token", [this](const Request &r) { return token(r); });
    m_server.route("GET", "/v1/me", [this](const Request &r) { return me(r); });
    m_server.route("GET", "/v1/me/player", [this](const Request &r) { return player(r); });
    m_server.route("GET", "/v1/me/player/devices", [this](const Request &r) { return devicesReply(r); });
    m_server.route("PUT", "/v1/me/player", [this](const Request &r) { return transfer(r); });
    m_server.route("PUT", "/v1/me/player/play", [this](const Request &r) {
        // With device_id the device must exist and becomes active before playback starts; without
        // it, an already active device is required.
        return command(r, [this, &r]() -> Response {
            const QString device = r.query.queryItemValue("device_id");
            if (!device.isEmpty()) {
                bool known = false;
                // Scans every device rather than stopping at the first match; the result is only
                // whether the id exists.
                for (const Device &d : qAsConst(m_devices))
                    known = known || d.id == device;
                if (!known)
                    return apiError(404, "Device not found");
                m_activeDevice = device;
            } else if (m_activeDevice.isEmpty()) {
                return apiError(404, "Player command failed: No active device found", "NO_ACTIVE_DEVICE");
            }
            setPlaying(true);
            return Response::empty(204);
        });
    });
    m_server.route("PUT", "/v1/me/player/pause", [this](const Request &r) {
        return command(r, [this]() -> Response {
            setPlaying(false);
            return Response::empty(204);
        });
    });
    // Builds a handler for a fixed step. Adding the queue size keeps the left operand of %
    // non-negative: with three items at index 0, step -1 gives (0 - 1 + 3) % 3 = 2. Progress
    // restarts at zero even when the queue is empty.
    const auto skip = [this](int step) {
        return [this, step](const Request &r) {
            return command(r, [this, step]() -> Response {
                if (!m_queue.isEmpty())
                    m_current = (m_current + step + m_queue.size()) % m_queue.size();
                m_progressBase = 0;
                m_progressSince = now();
                return Response::empty(204);
            });
        };
    };
    m_server.route("POST", "/v1/me/player/next", skip(1));
    m_server.route("POST", "/v1/me/player/previous", skip(-1));
    m_server.route("PUT", "/v1/me/player/volume", [this](const Request &r) {
        return command(r, [this, &r]() -> Response {
            bool ok = false;
            // A missing or non-numeric value fails toInt, so it gets the same 400 as an
            // out-of-range one.
            const int volume = r.query.queryItemValue("volume_percent").toInt(&ok);
            if (!ok || volume < 0 || volume > 100)
                return apiError(400, "Invalid volume_percent");
            // Only the active device changes. A negative volume marks a device that reports none,
            // and it refuses with 403. If no device is active, nothing changes and the reply is
            // still 204.
            for (Device &d : m_devices) {
                if (d.id != m_activeDevice)
                    continue;
                if (d.volume < 0)
                    return apiError(
                        403, "Player command failed: Cannot control device volume", "VOLUME_CONTROL_DISALLOW");
                d.volume = volume;
            }
            return Response::empty(204);
        });
    });
    m_server.route("PUT", "/v1/me/player/repeat", [this](const Request &r) {
        return command(r, [this, &r]() -> Response {
            const QString state = r.query.queryItemValue("state");
            // Only the exact lowercase values off, track and context are accepted.
            if (state != QLatin1String("off") && state != QLatin1String("track") && state != QLatin1String("context"))
                return apiError(400, "Invalid state");
            m_repeat = state;
            return Response::empty(204);
        });
    });
    m_server.route("PUT", "/v1/me/player/shuffle", [this](const Request &r) {
        return command(r, [this, &r]() -> Response {
            const QString state = r.query.queryItemValue("state");
            if (state != QLatin1String("true") && state != QLatin1String("false"))
                return apiError(400, "Invalid state");
            m_shuffle = state == QLatin1String("true");
            return Response::empty(204);
        });
    });
}

bool FakeSpotify::listen(quint16 port)
{
    return m_server.listen(port);
}

// Tokens look like "fake-access-3-" followed by 16 zero-padded hex digits: the serial keeps them
// distinct and the random part keeps them long. Authorization codes are tracked in m_issuedCodes
// instead, so they are kept out of m_issuedTokens.
QString FakeSpotify::newToken(const char *prefix)
{
    // Long, distinct and recognisable in a log: a test searching the log for them cannot miss.
    const quint64 noise = QRandomGenerator::global()->generate64();
    const QString token
        = QStringLiteral("%1-%2-%3").arg(QLatin1String(prefix)).arg(++m_serial).arg(noise, 16, 16, QLatin1Char('0'));
    if (qstrcmp(prefix, "fake-code") != 0)
        m_issuedTokens.append(token);
    return token;
}

// Web API error shape: {"error":{"status","message"}}, with "reason" added only when one is given.
FakeHttpServer::Response FakeSpotify::apiError(int status, const QString &message, const QString &reason)
{
    QJsonObject error { { "status", status }, { "message", message } };
    if (!reason.isEmpty())
        error.insert("reason", reason);
    return Response::json(status, compact(QJsonObject { { "error", error } }));
}

// OAuth token-endpoint error shape, always with status 400.
FakeHttpServer::Response FakeSpotify::tokenError(const QString &error, const QString &description)
{
    return Response::json(400, compact(QJsonObject { { "error", error }, { "error_description", description } }));
}

// The access token is valid until now plus the lifetime; expires_in is truncated to whole seconds,
// so 3599500 ms is reported as 3599. withRefresh false returns no refresh field. Otherwise the
// rotation mode decides: Rotate mints a new refresh token and retires the old one; Keep leaves the
// field out, so the client keeps its current token, which stays valid; Empty sends an empty
// string.
QJsonObject FakeSpotify::issueTokens(bool withRefresh, const QString &oldRefresh)
{
    const QString access = newToken("fake-access");
    m_accessTokens.insert(access, now() + m_tokenLifetimeMs);
    m_lastAccessToken = access;
    QJsonObject reply { { "access_token", access }, { "token_type", "Bearer" },
        { "scope",
            "user-read-private user-read-email user-modify-playback-state user-read-playback-state "
            "user-read-currently-playing" },
        { "expires_in", int(m_tokenLifetimeMs / 1000) } };
    if (!withRefresh)
        return reply;
    switch (m_rotation) {
    case RotateRefreshToken: {
        const QString refresh = newToken("fake-refresh");
        // Retiring the exchanged token makes any later reuse fail with "Refresh token revoked".
        m_refreshTokens.remove(oldRefresh);
        m_refreshTokens.insert(refresh);
        m_lastRefreshToken = refresh;
        reply.insert("refresh_token", refresh);
        break;
    }
    case KeepRefreshToken:
        break;
    case EmptyRefreshToken:
        reply.insert("refresh_token", QString());
        break;
    }
    return reply;
}

// Gives a test a ready access and refresh pair without the browser flow. Rotation is forced so a
// refresh token is minted, then the chosen mode is restored; the pair is read back from the
// last-issued fields.
QPair<QString, QString> FakeSpotify::grant()
{
    const Rotation keep = m_rotation;
    m_rotation = RotateRefreshToken;
    issueTokens(true, QString());
    m_rotation = keep;
    return { m_lastAccessToken, m_lastRefreshToken };
}

// Tokens stay known but get an expiry one millisecond in the past, so authorised answers "The
// access token expired" rather than "Invalid access token".
void FakeSpotify::expireAccessTokens()
{
    for (auto it = m_accessTokens.begin(); it != m_accessTokens.end(); ++it)
        it.value() = now() - 1;
}

// Only refresh tokens go; access tokens already issued keep working until they expire.
void FakeSpotify::revokeGrants()
{
    m_refreshTokens.clear();
}

void FakeSpotify::setProfile(const QString &id, const QString &name, const QString &email, const QString &product)
{
    m_userId = id;
    m_userName = name;
    m_userEmail = email;
    m_product = product;
}

// The index is stored as given, and playback position restarts at zero.
void FakeSpotify::setQueue(const QVector<Item> &items, int current)
{
    m_queue = items;
    m_current = current;
    m_progressBase = 0;
    m_progressSince = now();
}

// Elapsed time is folded into the base before the flag changes, so a pause freezes the position.
// For example, a pause after 5000 ms of play sets the base to 5000, and resuming counts on from
// there.
void FakeSpotify::setPlaying(bool playing)
{
    m_progressBase = progressMs();
    m_progressSince = now();
    m_playing = playing;
}

// Capped at the current item's length. With a 180000 ms track, a base of 170000 and 20000 ms of
// play, the result is 180000. An empty queue gives 0.
qint64 FakeSpotify::progressMs() const
{
    const qint64 ran = m_playing ? now() - m_progressSince : 0;
    const qint64 duration = m_queue.isEmpty() ? 0 : m_queue.at(m_current).durationMs;
    return qMin(m_progressBase + ran, duration);
}

// -1 means either that no device is active or that the active device reports no volume.
int FakeSpotify::volume() const
{
    for (const Device &d : m_devices)
        if (d.id == m_activeDevice)
            return d.volume;
    return -1;
}

// Keyed by the exact request path; a second call for the same path replaces both the delay and the
// count.
void FakeSpotify::rateLimit(const QString &path, int retryAfterSeconds, int times)
{
    m_rateLimits.insert(path, { retryAfterSeconds, times });
}

QList<FakeHttpServer::Request> FakeSpotify::requestsWithQueryKey(const QString &key) const
{
    QList<Request> out;
    for (const Request &r : m_server.requests())
        if (r.query.hasQueryItem(key))
            out.append(r);
    return out;
}

// A bad client or redirect gets a plain 400 and no redirect, since there is nowhere trusted to
// send the user. Every later failure returns to the redirect URI with an error. Checks run in this
// order: response type, then challenge method and length, then consent.
FakeHttpServer::Response FakeSpotify::authorize(const Request &request)
{
    const QUrlQuery &q = request.query;
    const QString clientId = q.queryItemValue("client_id");
    const QUrl redirect(q.queryItemValue("redirect_uri", QUrl::FullyDecoded));
    if (clientId.isEmpty() || clientId != m_clientId)
        return Response::json(400, "{\"error\":\"INVALID_CLIENT: Invalid client\"}");
    if (!loopbackRedirect(redirect, m_redirectPath))
        return Response::json(400, "{\"error\":\"INVALID_CLIENT: Invalid redirect URI\"}");
    const QString state = q.queryItemValue("state", QUrl::FullyDecoded);
    QUrl target = redirect;
    QUrlQuery back;
    if (q.queryItemValue("response_type") != QLatin1String("code")) {
        back.addQueryItem("error", "unsupported_response_type");
    } else if (q.queryItemValue("code_challenge_method") != QLatin1String("S256")
        || q.queryItemValue("code_challenge").size() < 43) {
        back.addQueryItem("error", "invalid_request");
    } else if (m_consent == Deny) {
        back.addQueryItem("error", "access_denied");
    } else {
        const QString code = newToken("fake-code");
        // The redirect is stored as a string, and the token exchange compares redirect_uri against
        // it exactly.
        m_codes.insert(code, PendingCode { q.queryItemValue("code_challenge"), redirect.toString(), clientId });
        m_issuedCodes.append(code);
        back.addQueryItem("code", code);
    }
    // State is echoed back percent-encoded, and left out when the request sent none.
    if (!state.isEmpty())
        back.addQueryItem("state", QString::fromLatin1(QUrl::toPercentEncoding(state)));
    target.setQuery(back);
    return Response::redirect(target);
}

// Checks run in this order: form content type, then client id, then grant type.
FakeHttpServer::Response FakeSpotify::token(const Request &request)
{
    if (!request.header("content-type").startsWith("application/x-www-form-urlencoded"))
        return tokenError("invalid_request", "unsupported content type");
    const QUrlQuery form = request.form();
    const QString grantType = form.queryItemValue("grant_type", QUrl::FullyDecoded);
    const QString clientId = form.queryItemValue("client_id", QUrl::FullyDecoded);
    if (clientId != m_clientId)
        return tokenError("invalid_client", "Invalid client");
    if (grantType == QLatin1String("authorization_code")) {
        const QString code = form.queryItemValue("code", QUrl::FullyDecoded);
        const auto it = m_codes.constFind(code);
        if (it == m_codes.constEnd())
            return tokenError("invalid_grant", "Invalid authorization code");
        const PendingCode pending = *it;
        m_codes.remove(code); // one use, whatever follows
        // Because the code is already gone, a failed check here also makes a retry with the same
        // code fail as an invalid authorization code.
        if (form.queryItemValue("redirect_uri", QUrl::FullyDecoded) != pending.redirectUri)
            return tokenError("invalid_grant", "Invalid redirect URI");
        if (s256(form.queryItemValue("code_verifier", QUrl::FullyDecoded)) != pending.challenge)
            return tokenError("invalid_grant", "code_verifier was incorrect");
        // The rotation mode is saved so that a test's choice applies only to refresh exchanges.
        const Rotation keep = m_rotation;
        m_rotation = RotateRefreshToken; // a code always brings a refresh token
        const QJsonObject reply = issueTokens(true, QString());
        m_rotation = keep;
        return Response::json(200, compact(reply));
    }
    if (grantType == QLatin1String("refresh_token")) {
        const QString refresh = form.queryItemValue("refresh_token", QUrl::FullyDecoded);
        // A revoked, rotated-away or never-issued token all get the same answer.
        if (!m_refreshTokens.contains(refresh))
            return tokenError("invalid_grant", "Refresh token revoked");
        // The old token is passed along so that rotation can retire it.
        return Response::json(200, compact(issueTokens(true, refresh)));
    }
    return tokenError("unsupported_grant_type", "grant_type must be authorization_code or refresh_token");
}

// Checks run in this order: a missing "Bearer " prefix, then an unknown token, then an expired
// one; mid(7) skips the seven-character prefix.
bool FakeSpotify::authorised(const Request &request, Response &refusal)
{
    const QByteArray header = request.header("authorization");
    if (!header.startsWith("Bearer ")) {
        refusal = apiError(401, "No token provided");
        return false;
    }
    const QString token = QString::fromUtf8(header.mid(7));
    const auto it = m_accessTokens.constFind(token);
    if (it == m_accessTokens.constEnd()) {
        refusal = apiError(401, "Invalid access token");
        return false;
    }
    if (now() >= *it) {
        refusal = apiError(401, "The access token expired");
        return false;
    }
    return true;
}

// Each refused request uses one of the remaining times. With times 2, two requests get 429 with
// Retry-After and the third passes; a count of zero or less still refuses once. Callers check this
// only after authorization, so requests without a token use none of the count.
bool FakeSpotify::rateLimited(const Request &request, Response &refusal)
{
    auto it = m_rateLimits.find(request.path);
    if (it == m_rateLimits.end())
        return false;
    const int seconds = it->first;
    if (--it->second <= 0)
        m_rateLimits.erase(it);
    refusal = apiError(429, "API rate limit exceeded");
    refusal.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray::number(seconds)));
    return true;
}

// Authorization, then the rate limit, then the premium check; only when all three pass does the
// body run and change state.
FakeHttpServer::Response FakeSpotify::command(const Request &request, const std::function<Response()> &body)
{
    Response refusal;
    if (!authorised(request, refusal) || rateLimited(request, refusal))
        return refusal;
    if (m_product != QLatin1String("premium"))
        return apiError(403, "Player command failed: Premium required", "PREMIUM_REQUIRED");
    return body();
}

// "product" is left out entirely when it is empty.
FakeHttpServer::Response FakeSpotify::me(const Request &request)
{
    Response refusal;
    if (!authorised(request, refusal) || rateLimited(request, refusal))
        return refusal;
    QJsonObject profile { { "id", m_userId }, { "display_name", m_userName }, { "email", m_userEmail },
        { "type", "user" }, { "uri", "spotify:user:" + m_userId } };
    if (!m_product.isEmpty())
        profile.insert("product", m_product);
    return Response::json(200, compact(profile));
}

FakeHttpServer::Response FakeSpotify::devicesReply(const Request &request)
{
    Response refusal;
    if (!authorised(request, refusal) || rateLimited(request, refusal))
        return refusal;
    QJsonArray list;
    for (const Device &d : qAsConst(m_devices))
        list.append(QJsonObject { { "id", d.id }, { "name", d.name }, { "type", d.type },
            { "is_active", d.id == m_activeDevice }, { "is_private_session", false }, { "is_restricted", false },
            { "volume_percent", d.volume < 0 ? QJsonValue() : QJsonValue(d.volume) } });
    return Response::json(200, compact(QJsonObject { { "devices", list } }));
}

// With no active device the reply is a bare 204, whatever the queue holds.
FakeHttpServer::Response FakeSpotify::player(const Request &request)
{
    Response refusal;
    if (!authorised(request, refusal) || rateLimited(request, refusal))
        return refusal;
    const Device *active = nullptr;
    for (const Device &d : qAsConst(m_devices))
        if (d.id == m_activeDevice)
            active = &d;
    if (!active)
        return Response::empty(204); // nothing active: no body at all
    // additional_types is read as a comma-separated list; only an exact "episode" entry lets
    // episodes be described.
    const bool episodes = request.query.queryItemValue("additional_types").split(',').contains("episode");
    QJsonValue item;
    // With an empty queue, the type stays "unknown" and the item stays null.
    QString type = QStringLiteral("unknown");
    if (!m_queue.isEmpty()) {
        const Item &i = m_queue.at(m_current);
        type = i.episode ? QStringLiteral("episode") : QStringLiteral("track");
        const QJsonArray images { QJsonObject { { "url", i.imageUrl }, { "height", 640 }, { "width", 640 } } };
        if (!i.episode) {
            item = QJsonObject { { "type", "track" }, { "name", i.name }, { "duration_ms", i.durationMs },
                { "album", QJsonObject { { "name", i.album }, { "images", images } } },
                { "artists", QJsonArray { QJsonObject { { "name", i.artist } } } } };
        } else if (episodes) {
            item = QJsonObject { { "type", "episode" }, { "name", i.name }, { "duration_ms", i.durationMs },
                { "images", images }, { "show", QJsonObject { { "name", i.album }, { "publisher", i.artist } } } };
        } else {
            item = QJsonValue(QJsonValue::Null); // an episode is not described unless asked for
        }
    }
    const QJsonObject device { { "id", active->id }, { "name", active->name }, { "type", active->type },
        { "is_active", true }, { "volume_percent", active->volume < 0 ? QJsonValue() : QJsonValue(active->volume) } };
    // timestamp and progress_ms are computed at reply time, so two polls during playback show the
    // position advancing.
    const QJsonObject body { { "device", device }, { "shuffle_state", m_shuffle }, { "repeat_state", m_repeat },
        { "timestamp", now() }, { "context", QJsonValue() }, { "progress_ms", progressMs() },
        { "is_playing", m_playing }, { "currently_playing_type", type }, { "item", item } };
    return Response::json(200, compact(body));
}

FakeHttpServer::Response FakeSpotify::transfer(const Request &request)
{
    return command(request, [this, &request]() -> Response {
        // A body that is missing or not JSON yields an empty object, which then fails the
        // device_ids check below.
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        const QJsonArray ids = body.value("device_ids").toArray();
        if (ids.size() != 1 || !ids.at(0).isString())
            return apiError(400, "Malformed request: device_ids must hold one device id");
        const QString id = ids.at(0).toString();
        bool known = false;
        for (const Device &d : qAsConst(m_devices))
            known = known || d.id == id;
        if (!known)
            return apiError(404, "Device not found");
        m_activeDevice = id;
        // Without "play": true the transfer leaves the playing state as it was.
        if (body.value("play").toBool())
            setPlaying(true);
        return Response::empty(204);
    });
}
