#pragma once

#include "ui/settings/ConnectionDialogBase.h"

// Asks for the OBS WebSockets server port and password; OK sends 309 with [port, password].
class DialogObsPortAndPassword : public ConnectionDialogBase {
    Q_OBJECT
public:
    static constexpr int CodeSetObsWebSocketsInfo = 309;

    explicit DialogObsPortAndPassword(QWidget *parent = nullptr);

private slots:
    void on_btnOK_clicked();
    void on_btnCancel_clicked();
    void on_btnPortTip_clicked();
    void on_btnPasswordTip_clicked();

private:
    QPushButton *btnPortTip = nullptr;
    QPushButton *btnPasswordTip = nullptr;
};
