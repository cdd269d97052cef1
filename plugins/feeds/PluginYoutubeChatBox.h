/*
 * Declares the YouTube chat widget with typed access to its face and page, and the face hooks it
 * overrides; waitingForStream exposes the base flag that makes the online state 3 instead of 4.
 */
#pragma once

#include "plugins/feeds/LinkedAccountPlugin.h"

class WidgetChatboxIcon;
class WidgetChatboxProperty;

// The YouTube live-chat widget (2 x 4): the chat of the chosen account's active stream.
class PluginYoutubeChatBox : public LinkedAccountPlugin {
    Q_OBJECT
public:
    static const QString kCategory;
    explicit PluginYoutubeChatBox(QObject *parent = nullptr);

    WidgetChatboxIcon *face() const;
    WidgetChatboxProperty *page() const;
    bool waitingForStream() const { return m_waitingForStream; }

protected:
    void setFaceState(int state) override;
    int faceState() const override;
    void loadFacePage(const QUrl &url) override;
    void parseFaceContent(const QString &sessionToken, int port) override;
    void updateFaceContent(const QJsonValue &value) override;
};
