#pragma once

#include "plugins/System/SystemButtonPlugin.h"

class WidgetPluginInputHotkey;

// Sends the recorded key combination to the focused window: the modifiers go down, the key is
// pressed and released, the modifiers come up again.
class PluginInputHotkey : public SystemButtonPlugin {
    Q_OBJECT
public:
    static const QString kCategory;

    explicit PluginInputHotkey(QObject *parent = nullptr);

    QString hotkey() const { return m_hotkey; }

public slots:
    void setHotkey(const QString &hotkey);

protected:
    QJsonObject uiPayload(bool initial) const override;
    void applySettings(const QJsonObject &stored) override;
    void trigger(QJsonObject &reply) override;
    void connectValueSignals() override;
    QJsonObject makeUiObject(bool initial) const override;

private:
    QString m_hotkey;
    QString m_title;
    QString m_imagePath;
};
