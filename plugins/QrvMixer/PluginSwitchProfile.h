#pragma once

#include "plugins/base/ButtonPlugin.h"

class WidgetPluginSwitchProfile;

// What the hotkey-profile and mixer-profile switch buttons share: a press asks the
// application to make the profile chosen on the page the current one. The face shows a
// fixed title and picture; the page's profile list follows the hub's pushes.
class PluginSwitchProfile : public ButtonPlugin {
    Q_OBJECT
public:
    enum class Kind { Hotkey, Mixer };

    ~PluginSwitchProfile() override;

    bool init(const QString &id) override;
    QString profileId() const { return m_profileId; }

public slots:
    void settingDidChange() override;

protected:
    PluginSwitchProfile(Kind kind, ButtonKeyFace *face, WidgetPluginSwitchProfile *page, const ButtonPluginInfo &info);

    void triggered() override;
    bool stateFromAnswer(const QJsonObject &answer, bool &state) override;
    void sendQuery() override;
    void readSettings(const QJsonObject &payload) override;
    void writeSettings(QJsonObject &payload) const override;
    void fillPage() override;

private:
    WidgetPluginSwitchProfile *page() const;

    const Kind m_kind;
    QString m_profileId;
};
