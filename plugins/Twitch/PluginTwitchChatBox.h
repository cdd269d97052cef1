/*
 * Declares the Twitch chat widget as the linked-account base specialised with its icon face and
 * property page, overriding its content, reply and key hooks.
 */
#pragma once

#include "plugins/feeds/LinkedAccountPlugin.h"

class WidgetTwitchChatboxIcon;
class WidgetTwitchChatboxProperty;

// The Twitch chat widget (2 x 4): the chat page the cloud names for the chosen account.
class PluginTwitchChatBox : public LinkedAccountWidgets<WidgetTwitchChatboxIcon, WidgetTwitchChatboxProperty> {
    Q_OBJECT
public:
    // Every value equals a base request code, so this enum only renames the base's account-list
    // and page-address requests.
    enum TWITCH_CHATBOX_API {
        TWITCH_CHATBOX_UNKNOWN = REQUEST_UNKNOWN,
        TWITCH_CHATBOX_QUERY_ACCOUNT_LIST = REQUEST_ACCOUNT_LIST,
        TWITCH_CHATBOX_QUERY_CHAT_URL = REQUEST_PAGE_URL
    };
    Q_ENUM(TWITCH_CHATBOX_API)

    static const QString kCategory;
    explicit PluginTwitchChatBox(QObject *parent = nullptr);
    ~PluginTwitchChatBox() override;

protected:
    void parseFaceContent(const QString &sessionToken, int port) override;
    void updateFaceContent(const QJsonValue &value) override;

    int onlineState() const override { return 3; }
    void pageUrlReplied(const QJsonObject &body) override;
    // A failed page-address request moves the widget to TOKEN_INVALID.
    void pageUrlFailed() override { enterState(TOKEN_INVALID); }
    bool sendsWithoutToken() const override { return true; }
    // Releasing the key does nothing.
    void keyUp() override { }
    void receivedSettings(const QJsonObject &event, QJsonObject &reply) override;
    void tokenPushWithoutSuccess(const QJsonObject &frame) override;
    void accountChosen(const QString &id) override;
};
