#pragma once

#include "plugins/QrvMixer/PluginMonitor.h"

// Chooses the mix on the console's headphone output: Creator Mix (off) or Audience Mix (on).
// Built as the monitor button, but usable only while the last answer said dual-mix mode:
// otherwise the face is masked, the page shows a hint and key events do nothing.
class PluginMixSwitch : public PluginMonitor {
    Q_OBJECT
public:
    static const QString kCategory;

    explicit PluginMixSwitch(QObject *parent = nullptr);
    ~PluginMixSwitch() override;

public slots:
    void queryStatus() override;

protected:
    bool stateFromAnswer(const QJsonObject &answer, bool &state) override;
    void sendUpdate(bool on) override;
};
