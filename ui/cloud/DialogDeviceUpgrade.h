#pragma once

#include "device/AudioMixer.h"
#include "ui/cloud/DialogDownloadManager.h"

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QVariant>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// The list of available updates: one row per published item newer than the installed one,
// the current row's release notes, and "Update Later". A row's download runs in a
// download dialog; its codes (4 for a verified firmware package) travel on up.
class DialogDeviceUpgrade : public QDialog {
    Q_OBJECT
public:
    static constexpr int CodeDownloadUpdate = 800;

    explicit DialogDeviceUpgrade(QWidget *parent = nullptr);

    void setCurrentSoftwareVersion(const QString &version) { m_softwareVersion = version; }
    void setCurrentFirmwareVersion(const QString &version) { m_firmwareVersion = version; }
    void setCurrentDriverVersion(const QString &version) { m_driverVersion = version; }
    void setupUpgrade(const QList<AudioMixer::SoftwareInfo> &list);
    bool isLaterThanCurrentVersion(const AudioMixer::SoftwareInfo &info) const;
    void setUpgradeDialogButtonDisable(bool disable);

    // Offered against installed: the walk ends at the first part that differs.
    static bool isVersionTextLater(const QString &offered, const QString &installed);

    QList<AudioMixer::SoftwareInfo> updates() const { return m_shown; }
    DialogDownloadManager *downloadDialog() const { return m_download.data(); }

signals:
    void eventDidDispatch(QObject *sender, int code, const QVariant &value);

public slots:
    void eventReceived(QObject *sender, int code, const QVariant &value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private slots:
    void on_listWidgetDevicesList_currentRowChanged(int row);
    void on_btnUpgradeLater_clicked();

private:
    void setupUi();

    QList<AudioMixer::SoftwareInfo> m_all;
    QList<AudioMixer::SoftwareInfo> m_shown;
    QPoint m_pressPoint { -1, -1 };
    QString m_softwareVersion = QStringLiteral("0.0.0.0");
    QString m_firmwareVersion = QStringLiteral("0.0.0.0");
    QString m_driverVersion = QStringLiteral("0.0.0.0");
    QPointer<DialogDownloadManager> m_download;

    QWidget *widgetTitlebar = nullptr;
    QListWidget *listWidgetDevicesList = nullptr;
    QPlainTextEdit *txtUpdateInfo = nullptr;
    QPushButton *btnUpgradeLater = nullptr;
};
