#pragma once

#include "plugins/feeds/LinkedAccountPlugin.h"

class WidgetIconPluginTwitchFollower;
class WidgetPluginTwitchFollower;

// The Twitch follower counter (2 x 2): the follower page the cloud names for the chosen
// account, read in the face's hidden view; the figure is shown as the page shows it.
class PluginTwitchFollower : public LinkedAccountWidgets<WidgetIconPluginTwitchFollower, WidgetPluginTwitchFollower> {
    Q_OBJECT
public:
    enum TWITCH_FOLLOWER_API {
        TWITCH_FOLLOWER_UNKNOWN = REQUEST_UNKNOWN,
        TWITCH_FOLLOWER_QUERY_ACCOUNT_LIST = REQUEST_ACCOUNT_LIST,
        TWITCH_FOLLOWER_QUERY_CHAT_URL = REQUEST_PAGE_URL
    };
    Q_ENUM(TWITCH_FOLLOWER_API)
    static constexpr int kRequestTimeoutMs = 60000;

    static const QString kCategory;
    explicit PluginTwitchFollower(QObject *parent = nullptr);
    ~PluginTwitchFollower() override;

    bool init(const QString &id, const QJsonObject &initData) override;
    using LinkedAccountPlugin::init;

    QString followerUrl() const { return m_chatUrl; }

protected:
    void parseFaceContent(const QString &sessionToken, int port) override;
    void updateFaceContent(const QJsonValue &value) override;

    int onlineState() const override { return 3; }
    void pageUrlReplied(const QJsonObject &body) override;
    void pageUrlFailed() override { enterState(TOKEN_INVALID); }
    bool sendsWithoutToken() const override { return true; }
    void keyUp() override { }
    void receivedSettings(const QJsonObject &event, QJsonObject &reply) override;
    void tokenPushWithoutSuccess(const QJsonObject &frame) override;
    void accountChosen(const QString &id) override;
};
