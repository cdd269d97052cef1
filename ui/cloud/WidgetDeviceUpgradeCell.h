#pragma once

#include <QString>
#include <QVariant>
#include <QWidget>

class QLabel;
class QPushButton;

// One row of the update list: name, version and "Download Now", which sends 800 with the
// entry's position among all entries.
class WidgetDeviceUpgradeCell : public QWidget {
    Q_OBJECT
public:
    explicit WidgetDeviceUpgradeCell(QWidget *parent = nullptr);

    void setupUpgradeData(const QString &name, const QString &version, int index);
    int index() const { return m_index; }

signals:
    void eventDidDispatch(QObject *sender, int code, const QVariant &value);

private:
    int m_index = -1;
    QLabel *lblAppName = nullptr;
    QLabel *lblAppVersion = nullptr;
    QPushButton *btnDownload = nullptr;
};
