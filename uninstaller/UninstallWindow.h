#pragma once

#include <QMainWindow>

class MessageFrameForm;

// Asks to confirm the removal of OrvelHub; OK runs the removal script, Cancel and close end
// the program without removing anything.
class UninstallWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit UninstallWindow(QWidget *parent = nullptr);
    ~UninstallWindow() override;

    // How long OK waits for the script (a seam for tests).
    void setScriptWaitMs(int ms) { m_scriptWaitMs = ms; }

private slots:
    void on_btnLeftMessage_clicked();
    void on_btnRightMessage_clicked();
    void on_btnCloseMessage_clicked();

private:
    MessageFrameForm *ui;
    int m_scriptWaitMs;
};
