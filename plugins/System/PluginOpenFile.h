#pragma once

#include "plugins/System/SystemButtonPlugin.h"

// Opens the chosen document with the desktop's application for it, or starts the chosen
// application: a desktop entry through gio, an ELF program directly, always with the path as
// one argument and never through a shell.
class PluginOpenFile : public SystemButtonPlugin {
    Q_OBJECT
public:
    static const QString kCategory;

    explicit PluginOpenFile(QObject *parent = nullptr);

    QString filePath() const { return m_filePath; }

public slots:
    void setFilePath(const QString &path);

protected:
    QJsonObject uiPayload(bool initial) const override;
    void applySettings(const QJsonObject &stored) override;
    void trigger(QJsonObject &reply) override;
    void connectValueSignals() override;

private:
    QString m_filePath;
    QString m_title;
    QString m_imagePath;
    QString m_shownPath;
};
