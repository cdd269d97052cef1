#pragma once

#include <QMainWindow>

#include <QStringList>

#include <functional>
#include <memory>

class MessageFrameForm;
class SecretStore;

// Asks to confirm the removal of what OrvelHub keeps for the user, and says what stays. OK
// removes OrvelHub's entries from the keyring and runs the removal script; when all of it
// went through the program ends, otherwise the window says what could not be removed and
// its one button ends the program. Cancel and close end the program without removing
// anything.
class UninstallWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit UninstallWindow(QWidget *parent = nullptr);
    ~UninstallWindow() override;

    // How long OK waits for the script (a seam for tests).
    void setScriptWaitMs(int ms) { m_scriptWaitMs = ms; }
    // Where the secrets are removed from: the user's keyring unless a test sets another.
    void setSecretStore(std::shared_ptr<SecretStore> store) { m_secrets = std::move(store); }

private slots:
    void on_btnLeftMessage_clicked();
    void on_btnRightMessage_clicked();
    void on_btnCloseMessage_clicked();

private:
    // Removes each entry in turn (the keyring answers asynchronously and may prompt to unlock);
    // done(false) at the first one the store could not remove.
    void removeSecrets(QStringList names, std::function<void(bool removed)> done);
    void finishRemoval(bool secretsRemoved);
    void showFailure(bool secretsLeft, int scriptStatus, const QByteArray &scriptOutput);

    MessageFrameForm *ui;
    int m_scriptWaitMs;
    std::shared_ptr<SecretStore> m_secrets;
    bool m_failed = false;
    bool m_removing = false;
};
