#pragma once

#include "plugins/System/SystemButtonPlugin.h"

#include <optional>

// A variant of the open-web-address button kept for stored profiles that name it: it opens
// its address the same way, has no hub client and reports no usage. A button made from a
// preset keeps the preset's title and address whatever stored settings say.
class PluginCreateGroup : public SystemButtonPlugin {
    Q_OBJECT
public:
    static const QString kCategory;

    explicit PluginCreateGroup(QObject *parent = nullptr);

    bool init(const QString &id) override;
    bool init(const QString &id, const QJsonObject &initData) override;
    QWidget *pluginWidget() override;

    QString url() const { return m_url; }

public slots:
    void setUrl(const QString &url);

protected:
    QJsonObject uiPayload(bool initial) const override;
    void applySettings(const QJsonObject &stored) override;
    void trigger(QJsonObject &reply) override;
    void connectValueSignals() override;

private:
    QString m_url;
    std::optional<QString> m_presetTitle;
    std::optional<QString> m_presetUrl;
    // What the next UI payload shows.
    QString m_title;
    QString m_imagePath;
    QString m_shownUrl;
};
