#include "UninstallWindow.h"

#include "ByPushButton.h"
#include "MessageFrameForm.h"
#include "RemovalScript.h"
#include "UninstallerProgram.h"
#include "settings/SecretStore.h"
#include "settings/SettingsSecrets.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLabel>
#include <QPointer>

UninstallWindow::UninstallWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new MessageFrameForm)
    , m_scriptWaitMs(RemovalScript::kWaitMs)
    , m_secrets(SettingsSecrets::store())
{
    ui->setupUi(this, false, "UninstallWindow", "UninstallWindow", "LAB_MSG_TYPE_COMPLETE_UNINSTALL");
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    ui->fitMessage(this);
}

UninstallWindow::~UninstallWindow()
{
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
    if (m_failed) {
        UninstallerProgram::exitProgram(1);
        return;
    }
    if (m_removing)
        return;
    m_removing = true;
    QPointer<UninstallWindow> self(this);
    removeSecrets(SettingsSecrets::entryNames(), [self](bool removed) {
        if (self)
            self->finishRemoval(removed);
    });
}

void UninstallWindow::finishRemoval(bool secretsRemoved)
{
    m_removing = false;
    const QString path = UninstallerProgram::applicationDir() + QStringLiteral("/../Resources/deleteFile");
    qDebug() << "Script path" << path;
    RemovalScript script(path);
    const int status = script.run(m_scriptWaitMs);
    if (secretsRemoved && status == 0) {
        UninstallerProgram::exitProgram(0);
        return;
    }
    // A removal that did not happen must not look like one that did.
    showFailure(!secretsRemoved, status, script.output());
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
    ui->btnRightMessage->hide();
    ui->fitMessage(this);
}

void UninstallWindow::on_btnRightMessage_clicked()
{
    UninstallerProgram::exitProgram(m_failed ? 1 : 0);
}

void UninstallWindow::on_btnCloseMessage_clicked()
{
    UninstallerProgram::exitProgram(m_failed ? 1 : 0);
}
