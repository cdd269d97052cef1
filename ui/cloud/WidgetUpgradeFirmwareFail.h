#pragma once

#include <QVariant>
#include <QWidget>

class QPushButton;

// The page after a failed firmware upgrade: three recovery steps in pictures and "Try
// Again", which asks for the console again (code 12).
class WidgetUpgradeFirmwareFail : public QWidget {
    Q_OBJECT
public:
    static constexpr int CodeRetryDeviceConnection = 12;

    explicit WidgetUpgradeFirmwareFail(QWidget *parent = nullptr);

signals:
    void eventDidDispatch(QObject *sender, int code, const QVariant &value);

private slots:
    void on_btnRetry_clicked();

private:
    QPushButton *btnRetry = nullptr;
};
