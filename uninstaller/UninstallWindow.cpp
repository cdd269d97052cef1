#include "UninstallWindow.h"

#include "MessageFrameForm.h"
#include "RemovalScript.h"
#include "UninstallerProgram.h"

#include <QDebug>

UninstallWindow::UninstallWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new MessageFrameForm)
    , m_scriptWaitMs(RemovalScript::kWaitMs)
{
    ui->setupUi(this, false, "UninstallWindow", "UninstallWindow", "LAB_MSG_TYPE_COMPLETE_UNINSTALL");
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
}

UninstallWindow::~UninstallWindow()
{
    delete ui;
}

void UninstallWindow::on_btnLeftMessage_clicked()
{
    const QString path = UninstallerProgram::applicationDir() + QStringLiteral("/../Resources/deleteFile");
    qDebug() << "Script path" << path;
    const int status = RemovalScript(path).run(m_scriptWaitMs);
    // A removal that did not happen must not look like one that did.
    UninstallerProgram::exitProgram(status == 0 ? 0 : 1);
}

void UninstallWindow::on_btnRightMessage_clicked()
{
    UninstallerProgram::exitProgram(0);
}

void UninstallWindow::on_btnCloseMessage_clicked()
{
    UninstallerProgram::exitProgram(0);
}
