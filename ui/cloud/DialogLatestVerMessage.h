#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// Says that the installed software is up to date. It cannot be dragged.
class DialogLatestVerMessage : public QDialog {
    Q_OBJECT
public:
    explicit DialogLatestVerMessage(QWidget *parent = nullptr);

private:
    QLabel *lblPluginInfoTitle = nullptr;
    QLabel *lblDetected = nullptr;
    QPushButton *btnOk = nullptr;
};
