#pragma once

#include "ui/settings/ConnectionDialogBase.h"

// Asks for the Streamlabs OBS API token and port; OK sends 308 with [token, port]. The token
// is a secret: it shows only while being typed.
class DialogStreamlabsToken : public ConnectionDialogBase {
    Q_OBJECT
public:
    static constexpr int CodeSetStreamlabsToken = 308;

    explicit DialogStreamlabsToken(QWidget *parent = nullptr);

private slots:
    void on_btnOK_clicked();
    void on_btnCancel_clicked();
    void on_btnCloseApp_clicked();
    void on_btnInfo_clicked();

private:
    QPushButton *btnInfo = nullptr;
    QPushButton *btnCloseApp = nullptr;
};
