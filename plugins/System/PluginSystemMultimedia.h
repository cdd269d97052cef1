#pragma once

#include "plugins/System/SystemButtonPlugin.h"

// Presses one of seven media keys (play/pause, stop, previous, next, mute, volume up and down)
// as a keyboard's media key would.
class PluginSystemMultimedia : public SystemButtonPlugin {
    Q_OBJECT
public:
    static const QString kCategory;
    static const QStringList kDefaultImages;

    explicit PluginSystemMultimedia(QObject *parent = nullptr);

    int multimediaIndex() const { return m_index; }

public slots:
    void setMultimedia(int &index);

protected:
    QJsonObject uiPayload(bool initial) const override;
    void applySettings(const QJsonObject &stored) override;
    void trigger(QJsonObject &reply) override;
    void connectValueSignals() override;

private:
    int m_index = 0;
    QString m_title;
    QStringList m_imagePaths;
};
