#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>

class MessageFrameForm;
class QTimer;
class SecretStore;
class SingleInstanceGuard;

// Asks to confirm the removal of what OrvelHub keeps for the user, and says what stays. OK
// first asks a running OrvelHub of the user (the one that holds its single-instance guard) to
// quit and waits until its process has ended, so that nothing it saves on its way out comes
// back after the removal; one that has not quit after a while is named plainly as what the
// removal waits for. Then the guard is held (an OrvelHub started meanwhile ends at once), the
// keyring entries are removed and the removal script runs. Where no guard can be held (no
// private folder for it), a running OrvelHub cannot be seen: the window says so and removes
// only after a second OK, the user's word that OrvelHub does not run. The window then says
// that it is done, or what could not be removed, and its one button ends the program. Cancel
// and close end the program without removing anything, and take back a quit OrvelHub has not
// taken yet. It opens centred on the screen.
class UninstallWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit UninstallWindow(QWidget *parent = nullptr);
    ~UninstallWindow() override;

    static constexpr int kQuitWaitMs = 10000;

    // How long OK waits for the script (a seam for tests).
    void setScriptWaitMs(int ms) { m_scriptWaitMs = ms; }
    // How long a running OrvelHub may take to quit before the window says it must (a seam).
    void setQuitWaitMs(int ms) { m_quitWaitMs = ms; }
    // Where the secrets are removed from: the user's keyring unless a test sets another.
    void setSecretStore(std::shared_ptr<SecretStore> store) { m_secrets = std::move(store); }

private slots:
    void on_btnLeftMessage_clicked();
    void on_btnRightMessage_clicked();
    void on_btnCloseMessage_clicked();

private:
    // Asks the OrvelHub that holds the guard to quit, or takes the guard and removes.
    void lookForOrvelHub();
    void checkOrvelHubEnded();
    // Says plainly that OrvelHub must quit once it had its time to do so by itself.
    void tellToQuitWhenLate();
    // Cancelled: takes back the quit asked of OrvelHub while it has not taken it.
    void withdrawQuitRequest();
    void showMessage(const QString &text, bool okEnabled);
    // Fits the frame to the message, keeping the window's centre.
    void refit();
    void showDone();
    // Removes each entry in turn (the keyring answers asynchronously and may prompt to unlock);
    // done(false) at the first one the store could not remove.
    void removeSecrets(QStringList names, std::function<void(bool removed)> done);
    void finishRemoval(bool secretsRemoved);
    void showFailure(bool secretsLeft, int scriptStatus, const QByteArray &scriptOutput);

    MessageFrameForm *ui;
    int m_scriptWaitMs;
    int m_quitWaitMs = kQuitWaitMs;
    std::shared_ptr<SecretStore> m_secrets;
    // The guard, held for the removal; before that, the look at who holds it.
    std::unique_ptr<SingleInstanceGuard> m_guard;
    QTimer *m_quitPoll;
    QElapsedTimer m_askedToQuit;
    qint64 m_askedPid = 0;
    bool m_toldToQuit = false;
    // No guard could be held: the window asked the user to quit OrvelHub and OK again; the
    // user did.
    bool m_askedWithoutGuard = false;
    bool m_removeWithoutGuard = false;
    bool m_failed = false;
    bool m_done = false;
    bool m_removing = false;
};
