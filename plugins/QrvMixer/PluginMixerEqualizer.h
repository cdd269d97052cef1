#pragma once

#include "pluginhost/KDPlugin.h"

#include <memory>

// A placeholder that only stored profiles can name: two empty widgets, no action.
class PluginMixerEqualizer : public KDPlugin {
    Q_OBJECT
public:
    static const QString kCategory;

    explicit PluginMixerEqualizer(QObject *parent = nullptr);
    ~PluginMixerEqualizer() override;

    bool init(const QString &id) override;
    void eventReceived(const QJsonObject &event, QJsonObject &reply) override;
    QWidget *pluginWidget() override;
    QWidget *propertyWidget() override;

private:
    std::unique_ptr<QWidget> m_face;
    std::unique_ptr<QWidget> m_page;
};
