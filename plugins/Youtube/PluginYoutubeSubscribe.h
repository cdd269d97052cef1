#pragma once

#include "plugins/feeds/LinkedAccountPlugin.h"

class WidgetSubscribeIcon;
class WidgetSubscribeProperty;

// The YouTube subscriber counter (2 x 2): the cloud names the chosen account's channel page,
// the face reads its subscriber count in a hidden view and the count comes back through the
// session server. It needs no live stream: online is always the plain online state.
class PluginYoutubeSubscribe : public LinkedAccountWidgets<WidgetSubscribeIcon, WidgetSubscribeProperty> {
    Q_OBJECT
public:
    static const QString kCategory;
    explicit PluginYoutubeSubscribe(QObject *parent = nullptr);
    ~PluginYoutubeSubscribe() override;

    QString channelUrl() const { return m_chatUrl; }

protected:
    void parseFaceContent(const QString &sessionToken, int port) override;
    void updateFaceContent(const QJsonValue &value) override;

    void entryAction(State state) override;
    int onlineState() const override { return 4; }
    void pageUrlReplied(const QJsonObject &body) override;
    void pageUrlFailed() override;
    void accountListFailed() override;
    void keyUp() override { }
    void accountChosen(const QString &id) override;

private:
    void sendChannelRequest();
};
