/*
 * Sets up the Streamlabs OBS API token dialog on the shared frame. It has a port field that
 * defaults to 59650, a tip button beside the token and a close button in the title bar. OK sends a
 * two-item list with the token first and the port second, the reverse of the OBS dialog's order,
 * then closes.
 */
#include "ui/settings/DialogStreamlabsToken.h"

#include "ui/settings/SettingsStyle.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

DialogStreamlabsToken::DialogStreamlabsToken(QWidget *parent)
    : ConnectionDialogBase(parent)
{
    setObjectName(QStringLiteral("DialogStreamlabsToken"));
    buildFrame("lblTokenName", "letToken", "lblPortName", "letPort");
    lblTitle->setText(tr("LAB_TITLE_SLOBS_API_TOKEN"));
    setWindowTitle(lblTitle->text());
    m_firstLabel->setText(tr("LAB_TITLE_SLOBS_API_TOKEN"));
    m_secondLabel->setText(tr("LAB_PORT"));
    m_firstEdit->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    m_secondEdit->setText(QStringLiteral("59650"));
    btnInfo = tipButton("btnInfo", 460, 35);
    // Parented to the title bar at its right end; the button takes its own presses, so clicking it
    // does not start a drag.
    btnCloseApp = new QPushButton(widgetTitleBar);
    btnCloseApp->setObjectName(QStringLiteral("btnCloseApp"));
    btnCloseApp->setGeometry(490, 7, 22, 22);
    btnCloseApp->setStyleSheet(SettingsStyle::iconButton(QStringLiteral("component_btn_window_close")));
    QMetaObject::connectSlotsByName(this);
}

void DialogStreamlabsToken::on_btnOK_clicked()
{
    // The port field has no validator; text that is not a number converts to 0.
    const int port = m_secondEdit->text().toInt();
    emit eventDidDispatch(this, CodeSetStreamlabsToken, QVariantList { m_firstEdit->text(), port });
    close();
}

void DialogStreamlabsToken::on_btnCancel_clicked()
{
    close();
}

void DialogStreamlabsToken::on_btnCloseApp_clicked()
{
    close();
}

void DialogStreamlabsToken::on_btnInfo_clicked()
{
    showTip(btnInfo, tr("LAB_TIP_SLOBS_API_TOKEN"));
}
