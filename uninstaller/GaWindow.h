#pragma once

#include <QMainWindow>
#include <QUrl>

class MessageFrameForm;

// The usage-statistics consent window: asks whether usage statistics may be sent, links to
// the privacy statement, and stores the answer in "ga.ini" for OrvelHub to take over.
class GaWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit GaWindow(QWidget *parent = nullptr);
    ~GaWindow() override;

    // "<web host>/app_privacy/privacy_policy.html"; empty without a web host.
    static QUrl privacyPage();

private slots:
    void on_btnLeftMessage_clicked();
    void on_btnRightMessage_clicked();
    void on_btnCloseMessage_clicked();

private:
    void storeAnswer(const char *word);

    MessageFrameForm *ui;
};
