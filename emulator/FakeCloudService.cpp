/*
 * Runs an in-memory cloud account service over a FakeHttpServer: one member with linked accounts,
 * a login-or-link flow built on request ids, bearer-token routes, a software list and a download
 * store. The constructor registers each route as a lambda that captures this, so the pending
 * requests, token sets, streams, channels and storage of the object are shared state, read and
 * changed only by those handlers and the public setters. A client asks for a request id, a browser
 * shows the authorize page and posts its form to authorizeConfirm, which calls confirm(). The
 * client then polls check until it gets either an account id or a token pair from issueTokens().
 * Those access tokens are what authorised() accepts on the guarded routes.
 */
#include "FakeCloudService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

const QString FakeCloudService::kClientId = QStringLiteral("Tq3mZb7LpXe2NcH8jRd4WfK6sGy1AoV9uEh5BnMx");
const QString FakeCloudService::kClientSecret = QStringLiteral(
    "a7c3e9f1b5d2a8c4e6f0b3d7a1c9e5f2b8d4a6c0e3f7b1d5a9c2e8f4b6d0a3c7e1f9b5d8a2c6e4f1b7d3a9c1e5f8b2d6a4c0");
const QString FakeCloudService::kEmail = QStringLiteral("member@example.com");
const QString FakeCloudService::kPassword = QStringLiteral("pa+ss word&1");

namespace {

// Id128 gives 32 hex digits with no braces or hyphens, so the text can go into URLs and form
// fields as it is.
QString randomText()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

QJsonObject accountJson(const FakeCloudService::LinkedAccount &a)
{
    return { { "id", a.id }, { "email", a.email }, { "username", a.username }, { "provider", a.provider },
        { "login_account", a.loginAccount } };
}

} // namespace

// The member starts with one linked account, yt-1. It is a GOOGLE account flagged as the login
// account, and it is the id that main gives a stream and a channel.
FakeCloudService::FakeCloudService(QObject *parent)
    : QObject(parent)
{
    m_member.userId = 10234;
    m_member.email = kEmail;
    m_member.password = kPassword;
    m_member.username = QStringLiteral("Member");
    m_member.accounts.append({ "yt-1", "member@gmail.example", "Member Tube", "GOOGLE", true });

    const QString api = QStringLiteral("/api/v2/qrv");
    // Each segment captures one path component with no slash; handlers read it back as
    // captures.value(0).
    const QString segment = QStringLiteral("([^/]+)");

    m_http.addRoute("requestId", "POST", api + "/authentication/request/id/", [this](const FakeHttpRequest &r) {
        if (!clientOk(r))
            return FakeHttpResponse::json(QJsonObject { { "detail", "Invalid client." } }, 401);
        // Each new id replaces m_lastRequestId and starts a pending entry with default flags,
        // which is neither confirmed for login nor linked to an account.
        m_lastRequestId = randomText();
        m_issued.append(m_lastRequestId);
        m_pending.insert(m_lastRequestId, PendingRequest());
        return FakeHttpResponse::json(QJsonObject { { "request_id", m_lastRequestId } });
    });

    m_http.addRoute(
        "check", "GET", api + "/authentication/request/id/check/" + segment + "/", [this](const FakeHttpRequest &r) {
            // An unknown id gives 404. A linked account keeps being reported on every poll because
            // that entry stays. A confirmed login erases the entry and issues tokens once, so a
            // second poll gets 404. Anything else is still pending and gets 202.
            auto it = m_pending.find(r.captures.value(0));
            if (it == m_pending.end())
                return FakeHttpResponse::json(QJsonObject { { "detail", "Not found." } }, 404);
            if (!it->confirmedAccountId.isEmpty())
                return FakeHttpResponse::json(QJsonObject { { "account_id", it->confirmedAccountId } });
            if (it->confirmedLogin) {
                m_pending.erase(it);
                const auto tokens = issueTokens();
                return tokenReply(tokens.first, tokens.second);
            }
            return FakeHttpResponse::json(QJsonObject { { "status", "pending" } }, 202);
        });

    // The browser page; it remembers what the request id is for, and a person agrees there with
    // its button, as on the service's own consent page.
    m_http.addRoute("authorize", "GET", api + "/authorize/?", [this, api](const FakeHttpRequest &r) {
        // The page is served only when both the request id and the client id match; otherwise it
        // is a 404 page.
        const QString id = r.query.queryItemValue("request_id", QUrl::FullyDecoded);
        auto it = m_pending.find(id);
        if (it == m_pending.end() || r.query.queryItemValue("client_id") != kClientId)
            return FakeHttpResponse::text("<html><body>Unknown request</body></html>", 404, "text/html");
        if (it->confirmedLogin || !it->confirmedAccountId.isEmpty())
            return FakeHttpResponse::text(
                "<html><body>Agreed to already: return to OrvelHub.</body></html>", 200, "text/html");
        // The type is stored again on each visit and the last one wins; confirm() later reads it
        // to choose between a login and a link.
        it->requestType = r.query.queryItemValue("request_type", QUrl::FullyDecoded);
        // The state is made once and kept, so reloading the page shows the same hidden value and
        // an earlier copy of the form still confirms.
        if (it->state.isEmpty())
            it->state = randomText();
        return FakeHttpResponse::text(
            consentPage(api + "/authorize/confirm/", id, *it).toUtf8(), 200, "text/html; charset=utf-8");
    });

    // The page's button: what confirm() does, for the request whose page was shown, from a page
    // of this service on loopback only.
    m_http.addRoute("authorizeConfirm", "POST", api + "/authorize/confirm/", [this](const FakeHttpRequest &r) {
        const QString id = r.formField("request_id");
        const auto it = m_pending.constFind(id);
        // Agreed once, a second press (the browser's back) links nothing more.
        if (!fromOwnPage(r) || it == m_pending.constEnd() || it->state.isEmpty() || r.formField("state") != it->state
            || it->confirmedLogin || !it->confirmedAccountId.isEmpty())
            return FakeHttpResponse::text("<html><body>This request cannot be confirmed here (agreed to already, or "
                                          "not this page's).</body></html>",
                403, "text/html");
        // Every guard above has passed: the post came from this service's page, the request is
        // known, its state matches and it is not yet agreed to. Only then does confirm() change
        // the request.
        confirm(id);
        return FakeHttpResponse::text("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Done</title></head>"
                                      "<body><p>Done: return to OrvelHub, which takes it over in a few seconds. "
                                      "This page may be closed.</p></body></html>",
            200, "text/html; charset=utf-8");
    });

    m_http.addRoute("login", "POST", api + "/login/", [this](const FakeHttpRequest &r) {
        // The client is checked before the credentials, so a wrong client gets "Invalid client."
        // even when the email and password are right. A successful login issues tokens without any
        // pending request.
        if (!clientOk(r))
            return FakeHttpResponse::json(QJsonObject { { "detail", "Invalid client." } }, 401);
        if (r.formField("email") != m_member.email || r.formField("password") != m_member.password)
            return FakeHttpResponse::json(QJsonObject { { "detail", "Invalid credentials." } }, 401);
        const auto tokens = issueTokens();
        return tokenReply(tokens.first, tokens.second);
    });

    m_http.addRoute("profile", "GET", api + "/user/", [this](const FakeHttpRequest &r) {
        if (!authorised(r))
            return unauthorised();
        return FakeHttpResponse::json(
            QJsonObject { { "id", m_member.userId }, { "username", m_member.username }, { "email", m_member.email } });
    });

    m_http.addRoute("accounts", "GET", api + "/platform/accounts/", [this](const FakeHttpRequest &r) {
        if (!authorised(r))
            return unauthorised();
        QJsonArray accounts;
        for (const LinkedAccount &a : qAsConst(m_member.accounts))
            accounts.append(accountJson(a));
        return FakeHttpResponse::json(QJsonObject { { "accounts", accounts } });
    });

    // The live streams of one linked account, with the addresses of their chat and follower pages.
    m_http.addRoute("relatedUrls", "GET", api + "/related/urls/" + segment + "/", [this](const FakeHttpRequest &r) {
        if (!authorised(r))
            return unauthorised();
        // An account id with no entry gets the default value of m_streams, which reads as no
        // streams.
        return FakeHttpResponse::json(QJsonObject { { "streams", m_streams.value(r.captures.value(0)) } });
    });

    m_http.addRoute("refreshAccounts", "POST", api + "/platform/accounts/refresh/", [this](const FakeHttpRequest &r) {
        if (!authorised(r))
            return unauthorised();
        QJsonArray result;
        // A body that is not a JSON object parses to an empty object, so accounts_id is an empty
        // array and the reply lists nothing.
        const QJsonArray ids = QJsonDocument::fromJson(r.body).object().value("accounts_id").toArray();
        for (const QJsonValue &id : ids) {
            bool known = false;
            // Once an id matches any linked account, known stays true; each requested id is
            // reported as success or not found in the order sent.
            for (const LinkedAccount &a : qAsConst(m_member.accounts))
                known = known || a.id == id.toString();
            result.append(QJsonObject { { "id", id.toString() }, { "message", known ? "success" : "not found" } });
        }
        return FakeHttpResponse::json(QJsonObject { { "accounts", result } });
    });

    m_http.addRoute(
        "removeAccount", "DELETE", api + "/platform/accounts/" + segment + "/", [this](const FakeHttpRequest &r) {
            if (!authorised(r))
                return unauthorised();
            // The first account with the captured id is removed together with its streams. The
            // channels entry for that id is left as it is.
            for (int i = 0; i < m_member.accounts.size(); ++i) {
                if (m_member.accounts.at(i).id == r.captures.value(0)) {
                    m_member.accounts.removeAt(i);
                    // An account no longer linked streams nothing here.
                    m_streams.remove(r.captures.value(0));
                    return FakeHttpResponse::json(QJsonObject { { "message", "success" } });
                }
            }
            return FakeHttpResponse::json(QJsonObject { { "message", "not found" } }, 404);
        });

    m_http.addRoute("revoke", "POST", api + "/token/revoke/", [this](const FakeHttpRequest &r) {
        // Revocation needs both a valid bearer token and the client credentials. It drops the
        // access token used for this call and the posted refresh token; a refresh token that is
        // not held is ignored.
        if (!authorised(r) || !clientOk(r))
            return unauthorised();
        m_accessTokens.remove(r.bearerToken());
        m_refreshTokens.remove(r.formField("refresh_token"));
        return FakeHttpResponse::json(QJsonObject { { "message", "success" } });
    });

    m_http.addRoute("streams", "GET", api + "/streams/" + segment + "/", [this](const FakeHttpRequest &r) {
        // The service answers a stale token with a message in an ordinary reply.
        if (!authorised(r))
            return FakeHttpResponse::json(QJsonObject { { "message", "Invalid Token" } });
        QJsonArray streams;
        // The configured counts win over the default. With no entry and defaultViewers 5, the
        // reply is one stream with 5 viewers and total_results 1. With no entry and -1, it is
        // total_results 0. An entry holding an empty list gives zero streams even when a default
        // is set.
        QList<int> counts = viewCounts.value(r.captures.value(0));
        if (!viewCounts.contains(r.captures.value(0)) && defaultViewers >= 0)
            counts = { defaultViewers };
        for (int count : counts)
            streams.append(QJsonObject { { "view_count", count }, { "status", "active" } });
        return FakeHttpResponse::json(QJsonObject { { "total_results", counts.size() }, { "streams", streams } });
    });

    m_http.addRoute("channel", "GET", api + "/channel/" + segment + "/", [this](const FakeHttpRequest &r) {
        if (!authorised(r))
            return unauthorised();
        // Channel objects are returned exactly as inserted, for example the channel_url object
        // main stores for yt-1.
        auto it = channels.constFind(r.captures.value(0));
        if (it == channels.constEnd())
            return FakeHttpResponse::json(QJsonObject { { "detail", "Not found." } }, 404);
        return FakeHttpResponse::json(*it);
    });

    // The same list is returned whatever the body of the POST holds.
    m_http.addRoute("softwareInfo", "POST", "/software/software_api.php",
        [this](const FakeHttpRequest &) { return FakeHttpResponse::json(softwareItems()); });

    // The capture takes the rest of the path including slashes, so KD520/file and
    // mirror/KD520/file are looked up whole.
    m_http.addRoute("storage", "GET", "/web_release_www/(.+)", [this](const FakeHttpRequest &r) {
        // Registered files come first; the folder is only read when no registered file has this
        // path.
        auto found = m_storage.constFind(r.captures.value(0));
        const StoredFile *it = found == m_storage.constEnd() ? nullptr : &*found;
        StoredFile fromFolder;
        if (!it && !m_storageFolder.isEmpty()) {
            // Only regular files inside the folder: ".." and links out of it are not served.
            const QString root = QFileInfo(m_storageFolder).canonicalFilePath();
            const QFileInfo info(QDir(root).absoluteFilePath(r.captures.value(0)));
            const QString canonical = info.canonicalFilePath();
            QFile file(canonical);
            if (!root.isEmpty() && canonical.startsWith(root + QLatin1Char('/')) && info.isFile()
                && file.open(QIODevice::ReadOnly)) {
                // A file from the folder takes the delivery settings of folderFile with its
                // content read from disk. Its generatedSize is set to -1 so that the content
                // branch below is used.
                fromFolder = folderFile;
                fromFolder.generatedSize = -1;
                fromFolder.content = file.readAll();
                it = &fromFolder;
            }
        }
        if (!it)
            return FakeHttpResponse::text("<html>Not Found</html>", 404, "text/html");
        FakeHttpResponse response;
        response.contentType = "application/octet-stream";
        // Generated bytes depend only on their absolute offset, so any requested range is produced
        // the same way each time. Stored content is cut with mid, which gives fewer bytes, or
        // none, past the end.
        if (it->generatedSize >= 0) {
            response.streamLength = it->generatedSize;
            response.stream = [](qint64 offset, qint64 max) {
                QByteArray piece(int(max), Qt::Uninitialized);
                for (int i = 0; i < piece.size(); ++i)
                    piece[i] = generatedByte(offset + i);
                return piece;
            };
        } else {
            response.streamLength = it->content.size();
            response.stream
                = [content = it->content](qint64 offset, qint64 max) { return content.mid(int(offset), int(max)); };
        }
        // Length announcement and chunk pacing come from the chosen file, so each entry sets its
        // own delivery behaviour.
        response.announceLength = it->announceLength;
        response.chunkBytes = it->chunkBytes;
        response.chunkIntervalMs = it->chunkIntervalMs;
        return response;
    });

    m_http.addRoute("refresh", "POST", api + "/token/refresh/", [this](const FakeHttpRequest &r) {
        const QString refresh = r.formField("refresh_token");
        // A refresh token works once: it is removed, along with any access token sent in the
        // header, before a new pair is issued. Unlike tokenReply, this reply carries no user id or
        // email.
        if (!clientOk(r) || !m_refreshTokens.contains(refresh))
            return FakeHttpResponse::json(QJsonObject { { "detail", "Invalid refresh token." } }, 401);
        m_refreshTokens.remove(refresh);
        m_accessTokens.remove(r.bearerToken());
        const auto tokens = issueTokens();
        return FakeHttpResponse::json(QJsonObject {
            { "access_token", tokens.first }, { "refresh_token", tokens.second }, { "expires_in", expiresIn } });
    });
}

QUrl FakeCloudService::storageUrl(const QString &path) const
{
    // The path is appended unchanged to the base URL of the running server, so links follow
    // whatever port it is listening on.
    return QUrl(baseUrl().toString() + QStringLiteral("/web_release_www/") + path);
}

QJsonArray FakeCloudService::softwareItems() const
{
    // A list set from outside replaces the built-in one whole. Otherwise three items are built on
    // each call: the hub, the firmware and the driver. Each points at its file under KD520/, with
    // a mirror copy under mirror/KD520/.
    if (!m_softwareItems.isEmpty())
        return m_softwareItems;
    auto item = [this](const char *category, const char *version, const QString &file) {
        return QJsonObject { { "p_category_s", category }, { "version", version }, { "os", "7" },
            { "country", "global" }, { "description", "Fixes and improvements." },
            { "download_global", storageUrl("KD520/" + file).toString() },
            { "download_ftp", storageUrl("mirror/KD520/" + file).toString() }, { "show_download", "1" },
            { "type_os", "2" }, { "teach_url", "" }, { "show_beta", "0" } };
    };
    return { item("120", "1.0.0.32", "OrvelHub_1.0.0.32.tar.gz"), item("20", "1.4.9.14", "KD520_FW_1.4.9.14.bin"),
        item("10", "0.0.3.0", "KD520_Drv_0.0.3.0.bin") };
}

// An unknown id does nothing. Only the YouTube and Twitch account request types link a new
// account; any other type, an empty one included, marks a plain login that the next check poll
// turns into tokens.
void FakeCloudService::confirm(const QString &requestId)
{
    auto it = m_pending.find(requestId);
    if (it == m_pending.end())
        return;
    QString provider;
    if (it->requestType == "qrv_youtube_account")
        provider = "GOOGLE";
    else if (it->requestType == "qrv_twitch_account")
        provider = "TWITCH";
    if (provider.isEmpty()) {
        it->confirmedLogin = true;
        return;
    }
    const QString id = provider.toLower() + "-" + QString::number(++m_serial);
    m_member.accounts.append({ id, id + "@example.com", provider + " " + QString::number(m_serial), provider, false });
    it->confirmedAccountId = id;
    // A Twitch account linked by hand streams live on the pages given for it, so that its chat
    // box and follower key have something to show.
    if (provider == "TWITCH" && (!m_twitchChat.isEmpty() || !m_twitchFollower.isEmpty()))
        m_streams.insert(id, { stream("active", m_twitchChat.toString(), m_twitchFollower.toString()) });
}

QPair<QString, QString> FakeCloudService::issueTokens()
{
    const QString access = "at-" + randomText();
    const QString refresh = "rt-" + randomText();
    // Both tokens become valid at once and are also added to m_issued. expiresIn is only reported
    // to clients and is not checked in this file.
    m_accessTokens.insert(access, true);
    m_refreshTokens.insert(refresh, true);
    m_issued << access << refresh;
    return { access, refresh };
}

FakeHttpResponse FakeCloudService::tokenReply(const QString &access, const QString &refresh) const
{
    return FakeHttpResponse::json(QJsonObject { { "access_token", access }, { "refresh_token", refresh },
        { "expires_in", expiresIn }, { "user_id", m_member.userId }, { "email", m_member.email } });
}

QString FakeCloudService::consentPage(
    const QString &action, const QString &requestId, const PendingRequest &request) const
{
    const QString member = QStringLiteral(" to the member account ") + m_member.email;
    const QHash<QString, QString> asked { { "qrv_twitch_account", "link your Twitch account" + member },
        { "qrv_youtube_account", "link your YouTube account" + member },
        { "qrv_facebook_login", "sign you in with Facebook" }, { "qrv_twitch_login", "sign you in with Twitch" },
        { "qrv_youtube_login", "sign you in with YouTube" } };
    // A request type not in the table, an empty one included, falls back to the plain sign-in
    // wording.
    const QString what = asked.value(request.requestType, QStringLiteral("sign you in"));
    // Every value is HTML-escaped before it goes in. The request id fills both %2 markers, so the
    // visible text and the hidden field always agree.
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Authorize OrvelHub</title></head>"
                          "<body><h1>Authorize OrvelHub</h1><p>OrvelHub asks to %1 (request %2).</p>"
                          "<form method=\"post\" action=\"%3\">"
                          "<input type=\"hidden\" name=\"request_id\" value=\"%2\">"
                          "<input type=\"hidden\" name=\"state\" value=\"%4\">"
                          "<button type=\"submit\">Allow</button></form></body></html>")
        .arg(what.toHtmlEscaped(), requestId.toHtmlEscaped(), action.toHtmlEscaped(), request.state.toHtmlEscaped());
}

bool FakeCloudService::fromOwnPage(const FakeHttpRequest &request) const
{
    // Named by its loopback address or name, as only a browser on this machine reaches it; a
    // browser says where the form came from, and it must be this service's page.
    const QString port = QString::number(m_http.port());
    const QStringList own { "127.0.0.1:" + port, "localhost:" + port };
    const QByteArray origin = request.header("origin");
    return own.contains(QString::fromLatin1(request.header("host")))
        && (origin.isEmpty() || own.contains(QString::fromLatin1(origin).remove(QStringLiteral("http://"))));
}

bool FakeCloudService::clientOk(const FakeHttpRequest &request) const
{
    // Both the client id and the secret must come as form fields and match the fixed pair exactly.
    return request.formField("client_id") == kClientId && request.formField("client_secret") == kClientSecret;
}

bool FakeCloudService::authorised(const FakeHttpRequest &request) const
{
    // Only the access tokens issued and not yet revoked or refreshed away are accepted.
    return m_accessTokens.contains(request.bearerToken());
}

FakeHttpResponse FakeCloudService::unauthorised()
{
    // This 401 body is shared by the guarded routes, except streams, which answers a stale token
    // with 200.
    return FakeHttpResponse::json(QJsonObject { { "detail", "Authentication credentials were not provided." } }, 401);
}
