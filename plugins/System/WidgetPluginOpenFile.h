#pragma once

#include "plugins/System/SystemSettingsPage.h"

class QLineEdit;
class QPushButton;

// The open-file-or-application button's page: a read-only line with the chosen file's name
// and the chooser button beside it; the full path is what is saved.
class WidgetPluginOpenFile : public SystemSettingsPage {
    Q_OBJECT
public:
    explicit WidgetPluginOpenFile(QWidget *parent = nullptr);

    QString filePath() const { return m_filePath; }

signals:
    void fileDidChange(const QString &path);

protected slots:
    void on_btnPluginOpenFile_clicked();

protected:
    void readOwn(const QJsonObject &payload) override;
    void fillOwn(const QJsonObject &payload) override;
    void writeOwn(QJsonObject &settings) const override;

private:
    QLabel *lblPluginOpenFile = nullptr;
    QLineEdit *txtEditPluginFilePath = nullptr;
    QPushButton *btnPluginOpenFile = nullptr;
    QString m_filePath;
};
