#include "UninstallWindow.h"

#include "ByPushButton.h"
#include "MessageFrameForm.h"
#include "RemovalScript.h"
#include "UninstallerProgram.h"
#include "platform/SingleInstanceGuard.h"
#include "settings/SecretStore.h"
#include "settings/SettingsSecrets.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace {
// How often the end of a running OrvelHub is looked for.
constexpr int kQuitPollMs = 100;
} // namespace

UninstallWindow::UninstallWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new MessageFrameForm)
    , m_scriptWaitMs(RemovalScript::kWaitMs)
    , m_secrets(SettingsSecrets::store())
    , m_quitPoll(new QTimer(this))
{
    ui->setupUi(this, false, "UninstallWindow", "UninstallWindow", "LAB_MSG_TYPE_COMPLETE_UNINSTALL");
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    ui->fitMessage(this);
    // Placed by the program, whatever the window manager (or none) would do with a frameless window.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    m_quitPoll->setInterval(kQuitPollMs);
    connect(m_quitPoll, &QTimer::timeout, this, &UninstallWindow::checkOrvelHubEnded);
}

UninstallWindow::~UninstallWindow()
{
    // Ended some other way than by its buttons (the window manager, the last window closed).
    withdrawQuitRequest();
    delete ui;
}

void UninstallWindow::removeSecrets(QStringList names, std::function<void(bool)> done)
{
    if (!m_secrets) {
        done(false);
        return;
    }
    if (names.isEmpty()) {
        done(true);
        return;
    }
    const QString name = names.takeFirst();
    QPointer<UninstallWindow> self(this);
    // One failure ends them all: the keyring would answer the others the same.
    m_secrets->remove(name, true, [self, name, names, done](SecretStore::Result result, const QString &) {
        if (!self)
            return;
        if (result != SecretStore::Done) {
            qWarning() << "Could not remove the keyring entry" << name;
            done(false);
            return;
        }
        self->removeSecrets(names, done);
    });
}

void UninstallWindow::on_btnLeftMessage_clicked()
{
    if (m_failed || m_done) {
        UninstallerProgram::exitProgram(m_failed ? 1 : 0);
        return;
    }
    if (m_removing)
        return;
    m_removing = true;
    // OK again where no guard can be held: the user's word that no OrvelHub runs.
    m_removeWithoutGuard = m_askedWithoutGuard;
    lookForOrvelHub();
}

void UninstallWindow::lookForOrvelHub()
{
    m_guard = std::make_unique<SingleInstanceGuard>(QString::fromLatin1(SingleInstanceGuard::kOrvelHubKey));
    if (m_guard->otherInstanceRunning()) {
        const qint64 pid = m_guard->ownerPid();
        if (!m_askedToQuit.isValid() || pid != m_askedPid) {
            m_askedPid = pid;
            m_askedToQuit.start();
            if (m_guard->askOwnerToQuit()) {
                qInfo() << "OrvelHub runs (pid" << pid << "): asked to quit before the removal";
                showMessage(QCoreApplication::translate("UninstallWindow", "LAB_UNINSTALL_WAITING"), false);
            } else {
                // Nothing to wait for but the user.
                qWarning() << "OrvelHub runs (pid" << pid << ") and cannot be asked to quit";
                m_toldToQuit = true;
                showMessage(QCoreApplication::translate("UninstallWindow", "LAB_UNINSTALL_QUIT_ORVELHUB"), false);
            }
        } else {
            tellToQuitWhenLate();
        }
        m_quitPoll->start();
        return;
    }
    m_quitPoll->stop();
    if (!m_guard->isOwner()) {
        // A running OrvelHub cannot be seen, asked to quit or kept from starting: what it saves
        // would come back after the removal. Nothing goes without the user's word.
        if (!m_removeWithoutGuard) {
            qInfo().noquote() << "OrvelHub's single-instance guard cannot be held:" << m_guard->problem()
                              << "- whether OrvelHub runs cannot be told; the removal waits for the user's OK";
            m_askedWithoutGuard = true;
            m_removing = false;
            showMessage(QCoreApplication::translate("UninstallWindow", "LAB_UNINSTALL_NO_GUARD"), true);
            return;
        }
        qInfo() << "Removing without OrvelHub's single-instance guard, on the user's word that it does not run";
    }
    // From here the guard is this program's until the removal is over.
    QPointer<UninstallWindow> self(this);
    removeSecrets(SettingsSecrets::entryNames(), [self](bool removed) {
        if (self)
            self->finishRemoval(removed);
    });
}

void UninstallWindow::checkOrvelHubEnded()
{
    if (m_guard && m_guard->ownerRuns()) {
        tellToQuitWhenLate();
        return;
    }
    // Gone: the guard is looked at again (a copy started since may hold it now).
    lookForOrvelHub();
}

void UninstallWindow::tellToQuitWhenLate()
{
    if (!m_toldToQuit && m_askedToQuit.elapsed() >= m_quitWaitMs) {
        m_toldToQuit = true;
        qWarning() << "OrvelHub (pid" << m_askedPid << ") has not quit: waiting for the user to quit it";
        showMessage(QCoreApplication::translate("UninstallWindow", "LAB_UNINSTALL_QUIT_ORVELHUB"), false);
    }
}

void UninstallWindow::showMessage(const QString &text, bool okEnabled)
{
    ui->labelMainTitle->setText(text);
    ui->btnLeftMessage->setEnabled(okEnabled);
    refit();
}

void UninstallWindow::refit()
{
    // Around the same centre, as it opened.
    const QPoint centre = geometry().center();
    ui->fitMessage(this);
    move(centre - rect().center());
}

void UninstallWindow::finishRemoval(bool secretsRemoved)
{
    const QString path = UninstallerProgram::applicationDir() + QStringLiteral("/../Resources/deleteFile");
    qDebug() << "Script path" << path;
    RemovalScript script(path);
    const int status = script.run(m_scriptWaitMs);
    m_guard.reset();
    m_removing = false;
    if (secretsRemoved && status == 0) {
        showDone();
        return;
    }
    // A removal that did not happen must not look like one that did.
    showFailure(!secretsRemoved, status, script.output());
}

void UninstallWindow::showDone()
{
    m_done = true;
    qInfo() << "Removal done";
    ui->labelMainTitle->setText(QCoreApplication::translate("UninstallWindow", "LAB_UNINSTALL_DONE"));
    // Nothing is asked any more: no question mark.
    ui->imgWidgetMessage->setStyleSheet(QString());
    ui->btnLeftMessage->setText(QCoreApplication::translate("UninstallWindow", "LAB_CLOSE"));
    ui->btnLeftMessage->setEnabled(true);
    ui->btnRightMessage->hide();
    refit();
}

void UninstallWindow::showFailure(bool secretsLeft, int scriptStatus, const QByteArray &scriptOutput)
{
    m_failed = true;
    QStringList lines { QCoreApplication::translate("UninstallWindow", "LAB_UNINSTALL_FAILED") };
    if (secretsLeft)
        lines << QCoreApplication::translate("UninstallWindow", "LAB_UNINSTALL_FAILED_KEYRING");
    if (scriptStatus != 0) {
        QStringList items;
        for (const QByteArray &line : scriptOutput.split('\n')) {
            if (line.startsWith("failed "))
                items << QString::fromLocal8Bit(line.mid(7));
        }
        if (items.isEmpty())
            lines << QCoreApplication::translate("UninstallWindow", "LAB_UNINSTALL_FAILED_SCRIPT");
        else
            lines << QCoreApplication::translate("UninstallWindow", "LAB_UNINSTALL_FAILED_FILES")
                  << items.join(QLatin1Char('\n'));
    }
    ui->labelMainTitle->setText(lines.join(QLatin1Char('\n')));
    // One way on: the window closes.
    ui->btnLeftMessage->setText(QCoreApplication::translate("UninstallWindow", "LAB_CLOSE"));
    ui->btnLeftMessage->setEnabled(true);
    ui->btnRightMessage->hide();
    refit();
}

void UninstallWindow::withdrawQuitRequest()
{
    m_quitPoll->stop();
    // An OrvelHub that has not taken the request yet (stopped, busy) would quit later, for a
    // removal that is not coming.
    if (m_guard && m_guard->withdrawQuitRequest())
        qInfo() << "Cancelled: the request to OrvelHub (pid" << m_askedPid << ") to quit is taken back";
}

void UninstallWindow::on_btnRightMessage_clicked()
{
    // While it waits for OrvelHub to quit: nothing has been removed.
    withdrawQuitRequest();
    UninstallerProgram::exitProgram(m_failed ? 1 : 0);
}

void UninstallWindow::on_btnCloseMessage_clicked()
{
    withdrawQuitRequest();
    UninstallerProgram::exitProgram(m_failed ? 1 : 0);
}
