#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// Asks before the microphone input is switched to an XLR condenser microphone (48 V phantom
// power may damage a dynamic microphone). Result 1 accepted, 0 rejected; Escape rejects.
class DialogXLR48VMessage : public QDialog {
    Q_OBJECT
public:
    explicit DialogXLR48VMessage(QWidget *parent = nullptr);

    QPushButton *okButton() const { return btnOk; }
    QPushButton *cancelButton() const { return btnCancel; }

public slots:
    void on_btnOk_clicked();
    void on_btnCancel_clicked();

private:
    QLabel *lblTitle = nullptr;
    QLabel *lblInfo1 = nullptr;
    QLabel *lblInfo2 = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
};
