#pragma once

#include "plugins/feeds/LinkedAccountPlugin.h"

class WidgetChatboxIcon;
class WidgetChatboxProperty;

// The YouTube live-chat widget (2 x 4): the chat of the chosen account's active stream.
class PluginYoutubeChatBox : public LinkedAccountWidgets<WidgetChatboxIcon, WidgetChatboxProperty> {
    Q_OBJECT
public:
    static const QString kCategory;
    explicit PluginYoutubeChatBox(QObject *parent = nullptr);
    ~PluginYoutubeChatBox() override;

    bool waitingForStream() const { return m_waitingForStream; }

protected:
    void parseFaceContent(const QString &sessionToken, int port) override;
    void updateFaceContent(const QJsonValue &value) override;
};
