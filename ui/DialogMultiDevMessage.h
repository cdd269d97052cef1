#pragma once

#include <QDialog>
#include <QVariant>

class QLabel;
class QPushButton;

// The warning shown when more than one console is attached: Close (or any close of the
// window) asks the application to quit; Escape only dismisses it.
class DialogMultiDevMessage : public QDialog {
    Q_OBJECT
public:
    enum EVENT : int { EVENT_QUIT_AP = 7 };

    explicit DialogMultiDevMessage(QWidget *parent = nullptr);
    ~DialogMultiDevMessage() override;

signals:
    void eventDidDispatch(QObject *sender, int code, QVariant value);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void setupUi();
    void retranslateUi();
    void sendQuit();

    QLabel *lblTitle = nullptr;
    QLabel *lblInfo1 = nullptr;
    QLabel *lblInfo2 = nullptr;
    QPushButton *btnClose = nullptr;
};
