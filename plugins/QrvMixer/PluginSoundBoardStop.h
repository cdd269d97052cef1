#pragma once

#include "plugins/base/ButtonPlugin.h"

// Silences every sound-board player at once: a press publishes on the hub's stop subject,
// which the hub relays to every player that listens. Nothing is acknowledged.
class PluginSoundBoardStop : public ButtonPlugin {
    Q_OBJECT
public:
    static const QString kCategory;

    explicit PluginSoundBoardStop(QObject *parent = nullptr);
    ~PluginSoundBoardStop() override;

    bool init(const QString &id) override;

public slots:
    void response(const QJsonObject &frame);

protected:
    void triggered() override;
    bool stateFromAnswer(const QJsonObject &answer, bool &state) override;
    void sendQuery() override { }
};
