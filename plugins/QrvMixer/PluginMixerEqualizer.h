#pragma once

#include "pluginhost/KDPlugin.h"

#include <QPointer>
#include <QWidget>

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
    // Guarded: the host reparents both into windows that may be destroyed first at shutdown.
    QPointer<QWidget> m_face;
    QPointer<QWidget> m_page;
};
