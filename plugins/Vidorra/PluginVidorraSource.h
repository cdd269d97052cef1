#pragma once

#include "pluginhost/KDPlugin.h"

#include <QPointer>
#include <QWidget>

// A placeholder entry of the recorder family: an empty face and page, fixed replies to the
// key, and nothing stored, linked or reported.
class PluginVidorraSource : public KDPlugin {
    Q_OBJECT
public:
    static constexpr const char *kCategory = "com.quorvex.vidorra.source";

    explicit PluginVidorraSource(QObject *parent = nullptr);
    ~PluginVidorraSource() override;

    bool init(const QString &id) override;
    void eventReceived(const QJsonObject &event, QJsonObject &reply) override;
    QWidget *pluginWidget() override;
    QWidget *propertyWidget() override;

private:
    QPointer<QWidget> m_face;
    QPointer<QWidget> m_page;
};
