#pragma once

// What the Spotify tests share: a settings store on a temporary folder with an in-memory
// keyring pointed at a fake Spotify on loopback, a browser double, a virtual clock and a
// log capture that must never see a token or a code.

#include "../core/LogCapture.h"
#include "FakeSpotify.h"
#include "cloud/spotify/SpotifyService.h"
#include "platform/DesktopOpener.h"
#include "settings/CommonSettingController.h"
#include "settings/InMemorySecretStore.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace SpotifyTest {

// Runs the event loop until done() holds or timeoutMs pass (no fixed sleeps).
inline bool waitFor(const std::function<bool()> &done, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    QTimer wake;
    wake.start(20);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Lets the event loop run for ms of real time (for "nothing more happens" checks).
inline void settle(int ms = 50)
{
    waitFor([] { return false; }, ms);
}

// The user's browser: asks the accounts service (the fake) for the authorise address
// without following its redirect, then takes the redirect's Location to the catcher.
class BrowserDouble : public DesktopOpener {
public:
    enum Mode {
        Follow, // goes through to the catcher
        Stay, // opens the page and stops there (the user walks away)
    };

    bool openUrl(const QUrl &url) override
    {
        opened.append(url);
        if (mode == Stay)
            return true;
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *reply = m_network.get(request);
        QObject::connect(reply, &QNetworkReply::finished, &m_context, [this, reply] {
            reply->deleteLater();
            authoriseStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const QUrl location = QUrl::fromEncoded(reply->rawHeader("Location"));
            if (!location.isValid() || location.isEmpty())
                return;
            redirect = location;
            if (beforeCallback)
                beforeCallback();
            QNetworkReply *callback = m_network.get(QNetworkRequest(location));
            QObject::connect(
                callback, &QNetworkReply::finished, &m_context, [this, callback] { readCallback(callback); });
        });
        return true;
    }

    Mode mode = Follow;
    QList<QUrl> opened;
    int authoriseStatus = 0;
    QUrl redirect;
    int callbackStatus = 0;
    QByteArray callbackBody;
    std::function<void()> beforeCallback;
    // A slow browser: the catcher's answer is read only once this holds (checked again every
    // few milliseconds), so a test meets the answer after whatever it waits for.
    std::function<bool()> readCallbackWhen;

private:
    void readCallback(QNetworkReply *callback)
    {
        if (readCallbackWhen && !readCallbackWhen()) {
            QTimer::singleShot(5, &m_context, [this, callback] { readCallback(callback); });
            return;
        }
        callback->deleteLater();
        callbackStatus = callback->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        callbackBody = callback->readAll();
    }

    QObject m_context;
    QNetworkAccessManager m_network;
};

// One test's world: settings, keyring, fake Spotify, browser, clock and log.
struct Fixture {
    Fixture()
        : log(LogCapture::Everything)
    {
        SettingsPathProvider::setCurrent(SettingsPathProvider(dir.path() + "/settings", dir.path() + "/data"));
        SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());
        fake.setTimeSource([this] { return clock; });
        fake.listen();
        CommonSettingController *settings = CommonSettingController::getInstance();
        settings->setSpotifyAccountsUrl(fake.baseUrl().toString());
        settings->setSpotifyApiUrl(fake.baseUrl().toString());
        settings->setSpotifyClientId(fake.clientId());
        browser = std::make_shared<BrowserDouble>();
        DesktopOpener::setInstance(browser);
    }
    ~Fixture() { DesktopOpener::setInstance(nullptr); }

    // A service on the fake, on the virtual clock, with short waits.
    std::unique_ptr<SpotifyService> makeService()
    {
        auto service = std::make_unique<SpotifyService>();
        service->setTimeSource([this] { return clock; });
        service->setWaitTimeout(1000);
        service->setProfileRetryDelay(10);
        return service;
    }

    // The stored account of a user the fake signed in earlier.
    QJsonObject grantedRecord()
    {
        const auto tokens = fake.grant();
        return QJsonObject { { "user id", "fake-user" }, { "user name", "Fake Listener" },
            { "user email", "listener@example.com" }, { "access token", tokens.first },
            { "refresh token", tokens.second }, { "product", "premium" } };
    }

    // A service signed in with a granted account (start-up refresh and profile done).
    std::unique_ptr<SpotifyService> signedInService()
    {
        auto service = makeService();
        service->init(QJsonObject { { "payload", grantedRecord() } });
        if (!waitFor([&] { return service->oauthorized() && service->workPhase() == 0; }))
            qWarning("the granted account did not authorise");
        return service;
    }

    // Log lines that show a code or a token the fake handed out.
    QStringList leakedSecrets() const
    {
        QStringList hits;
        const QStringList lines = log.lines();
        for (const QString &secret : fake.issuedSecrets())
            for (const QString &line : lines)
                if (line.contains(secret))
                    hits << line;
        return hits;
    }

    QTemporaryDir dir;
    LogCapture log;
    qint64 clock = 1000000;
    FakeSpotify fake;
    std::shared_ptr<BrowserDouble> browser;
};

} // namespace SpotifyTest
