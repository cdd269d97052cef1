/*
 * Builds, in its constructor, a signed-in setup for linked-account plug-in tests: settings and
 * secrets go to a temporary directory and an in-memory store, the fake cloud and fixture site
 * listen, the cloud account URL points at the fake cloud, and the youtube and twitch plug-ins may
 * reach the fixture site's origin. Sign-in comes before the command hub is created and
 * initialised, so the hub starts with the fake cloud's tokens already in the member record. Tests
 * then set the cloud's linked accounts with link, push hub messages and read recorded analytics;
 * PluginRecord separately collects one plug-in's saves and states.
 */
#pragma once

// What the linked-account widget tests share: the real command hub whose member record holds
// the fake cloud's tokens, the fake cloud with its related-urls route, the fixture site, the
// chat-box session server, and a record of every save and state a plug-in goes through.

#include "FakeCloudService.h"
#include "FakeFeedSite.h"
#include "cloud/DelegateGoogleAnalytics.h"
#include "cloud/MemberSetting.h"
#include "hub/RemoteCommandController.h"
#include "plugins/feeds/AccountChooserPage.h"
#include "plugins/feeds/AssetDownloader.h"
#include "plugins/feeds/ChatboxSessionManager.h"
#include "plugins/feeds/LinkedAccountPlugin.h"
#include "settings/CommonSettingController.h"
#include "settings/InMemorySecretStore.h"
#include "settings/SettingsPathProvider.h"
#include "settings/SettingsSecrets.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

// dir is the first member, so it exists before the constructor points the settings paths into it
// and is destroyed after everything else.
struct LinkedAccountHarness {
    QTemporaryDir dir;
    FakeCloudService cloud;
    FakeFeedSite site;
    std::unique_ptr<RemoteCommandController> hub;
    std::unique_ptr<ChatboxSessionManager> sessions;

    LinkedAccountHarness()
    {
        // Settings and data both live under the temporary directory, so each harness starts with
        // empty settings that go away with it.
        SettingsPathProvider::setCurrent(SettingsPathProvider(dir.filePath("settings"), dir.filePath("data")));
        SettingsSecrets::setStore(std::make_shared<InMemorySecretStore>());
        AssetDownloader::setLoopbackAllowedForTests(true);
        cloud.listen();
        site.listen();
        CommonSettingController::getInstance()->setCloudAccountUrl(cloud.baseUrl().toString());
        LinkedAccountPlugin::setAllowedOriginsForTests(QStringLiteral("youtube"), { site.origin() });
        LinkedAccountPlugin::setAllowedOriginsForTests(QStringLiteral("twitch"), { site.origin() });
        signIn();
        hub = std::make_unique<RemoteCommandController>();
        hub->init();
        // Created after hub->init, so the session server joins a setup that is already signed in.
        sessions = std::make_unique<ChatboxSessionManager>(0);
        // Recording is enabled and cleared, so reports() holds only what happened after this
        // harness was built.
        DelegateGoogleAnalytics::getInstance()->setRecordingEnabled(true);
        DelegateGoogleAnalytics::getInstance()->clearRecordedTrackingData();
    }
    ~LinkedAccountHarness()
    {
        // The hub goes first, then the session server, and both go before the member record is
        // cleared.
        hub.reset();
        sessions.reset();
        MemberSetting::getInstance()->clear();
    }

    void signIn()
    {
        // issueTokens gives the pair as access token first and refresh token second.
        const auto tokens = cloud.issueTokens();
        AccessTokenInfo info;
        info.userId = QStringLiteral("10234");
        info.accessToken = tokens.first;
        info.refreshToken = tokens.second;
        MemberSetting::getInstance()->setTokenInfo(info);
    }
    static void signOut() { MemberSetting::getInstance()->setTokenInfo(AccessTokenInfo()); }

    // The member's linked accounts, as {id, provider} pairs.
    void link(const QList<QPair<QString, QString>> &accounts)
    {
        cloud.member().accounts.clear();
        for (const auto &a : accounts)
            cloud.member().accounts.append({ a.first, a.first + "@mail.example", "user " + a.first, a.second, false });
    }
    void push(const QString &subject, const QJsonObject &frame) { hub->sendSubjectMessage(subject, frame); }
    void pushTokens(const QString &access, const QString &refresh)
    {
        // The new tokens travel under "success" with the update task, as one frame on the
        // token-updated subject.
        push(QStringLiteral("remote.subject.cdn.token.updated"),
            QJsonObject { { "task", "remote.command.update.CDN.access.token" },
                { "success", QJsonObject { { "access_token", access }, { "refresh_token", refresh } } } });
    }
    void pushLogin()
    {
        push(QStringLiteral("remote.subject.login.status"),
            QJsonObject { { "task", "remote.command.query.login" },
                { "success", QJsonObject { { "type", "QueryMemberCdnList" } } } });
    }
    static QList<DelegateGoogleAnalytics::TrackingData> reports()
    {
        return DelegateGoogleAnalytics::getInstance()->recordedTrackingData();
    }
};

// Every save and state of one plug-in.
struct PluginRecord {
    QList<QJsonObject> saves;
    QList<int> states;
    // Both lambdas capture this; tying them to context means they are disconnected when the record
    // is destroyed.
    QObject context; // the connections end with the record
    explicit PluginRecord(LinkedAccountPlugin *plugin)
    {
        QObject::connect(plugin, &KDPlugin::eventSent, &context, [this](const QJsonObject &e) { saves << e; });
        QObject::connect(plugin, &LinkedAccountPlugin::stateEntered, &context, [this](int s) { states << s; });
    }
    QJsonObject lastPayload() const
    {
        // Reads event.payload from the last save; with no saves, or with either key missing or not
        // an object, the result is an empty object.
        return saves.isEmpty() ? QJsonObject() : saves.last().value("event").toObject().value("payload").toObject();
    }
};
