#pragma once

#include "plugins/base/ButtonPlugin.h"

#include <QJsonArray>

class WidgetPluginMixerMute;

// Mutes all or a chosen set of the two mixes' input channels with one press and unmutes them
// with the next. Its face shows whether the chosen channels are muted right now, whoever
// muted them: the state comes only from the hub's answers.
class PluginMixerMute : public ButtonPlugin {
    Q_OBJECT
public:
    static const QString kCategory;

    explicit PluginMixerMute(QObject *parent = nullptr);
    ~PluginMixerMute() override;

    // Whether the chosen channels are all muted, from a query answer's mix list.
    bool isMute(int mode, const QJsonArray &mixers) const;
    // The mixes of the update command for the current choice.
    QJsonArray mixersToSend() const;

public slots:
    void settingDidChange() override;

protected:
    void triggered() override;
    bool stateFromAnswer(const QJsonObject &answer, bool &state) override;
    void sendQuery() override;
    void readSettings(const QJsonObject &payload) override;
    void writeSettings(QJsonObject &payload) const override;

private:
    WidgetPluginMixerMute *page() const;
};
