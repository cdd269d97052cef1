#pragma once

#include "plugins/System/SystemButtonPlugin.h"

#include <optional>

// Opens its web address with the desktop's browser. It takes its settings (or a preset of the
// default profile) through init and writes them back whenever its face is fetched and when it
// goes, which is how presets become stored settings. The address "@" opens the browser's home.
class PluginOpenUrl : public SystemButtonPlugin {
    Q_OBJECT
public:
    static const QString kCategory;
    static const QString kHomePage;
    // The wait between opening the browser and sending its home-page shortcut.
    static constexpr int kHomeShortcutDelayMs = 100;

    explicit PluginOpenUrl(QObject *parent = nullptr);
    ~PluginOpenUrl() override;

    bool init(const QString &id) override;
    bool init(const QString &id, const QJsonObject &initData) override;
    QWidget *pluginWidget() override;

    QString url() const { return m_url.value_or(QString()); }
    // The action this button and the group button share: open the address as typed (one
    // without a scheme as https) and answer success, or an error when the desktop does not
    // open it; for "@" open the browser and send its home-page shortcut a moment later.
    // True when the address was opened directly (the execution report follows).
    static bool openAddress(QObject *context, const QString &address, QJsonObject &reply);

public slots:
    void setUrl(const QString &url);

protected:
    QJsonObject uiPayload(bool initial) const override;
    void applySettings(const QJsonObject &stored) override { Q_UNUSED(stored) }
    void trigger(QJsonObject &reply) override;
    void connectValueSignals() override;

private:
    std::optional<QString> m_url;
    std::optional<QString> m_title;
    std::optional<QString> m_imagePath;
};
