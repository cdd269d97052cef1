/*
 * Sets up the OBS WebSockets connection dialog on the shared frame. It has a port field that
 * defaults to 4444 and is limited to 1024–49151, a masked password field, and a tip button beside
 * each. OK sends the port as a number and the password as a two-item list, then closes.
 */
#include "ui/settings/DialogObsPortAndPassword.h"

#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Refuses text that can no longer grow into a port of the range (Qt's validator lets a number
// with as many digits as the top through, 50000 for example).
class PortValidator : public QIntValidator {
public:
    using QIntValidator::QIntValidator;
    State validate(QString &input, int &pos) const override
    {
        const State state = QIntValidator::validate(input, pos);
        bool ok = false;
        const int value = input.toInt(&ok);
        // With the range 1024–49151, typing 5 gives Intermediate and is at most the top, so typing
        // goes on towards 5000. 50000 is Intermediate too but above the top, so the keystroke is
        // refused.
        if (state == Intermediate && ok && value > top())
            return Invalid;
        return state;
    }
};
} // namespace

DialogObsPortAndPassword::DialogObsPortAndPassword(QWidget *parent)
    : ConnectionDialogBase(parent)
{
    setObjectName(QStringLiteral("DialogObsPortAndPassword"));
    buildFrame("lblPort", "edPort", "lblPassword", "edPassword");
    lblTitle->setText(tr("LAB_TITLE_OBS_WEBSOCKET"));
    m_firstLabel->setText(tr("LAB_SERVER_PORT"));
    m_secondLabel->setText(tr("LAB_PASSWORD"));
    m_firstEdit->setText(QStringLiteral("4444"));
    m_secondEdit->setEchoMode(QLineEdit::Password);
    btnPortTip = tipButton("btnPortTip", 460, 35);
    btnPasswordTip = tipButton("btnPasswordTip", 460, 91);
    // Binds slots by child object name, so the tip buttons must exist before this call; btnOK and
    // btnCancel come from buildFrame.
    QMetaObject::connectSlotsByName(this);
    setWindowTitle(lblTitle->text());
    // Set after the default text, which is therefore not run through the validator.
    m_firstEdit->setValidator(new PortValidator(1024, 49151, this));
}

void DialogObsPortAndPassword::on_btnOK_clicked()
{
    // toInt yields 0 for empty text.
    const int port = m_firstEdit->text().toInt();
    emit eventDidDispatch(this, CodeSetObsWebSocketsInfo, QVariantList { port, m_secondEdit->text() });
    close();
}

void DialogObsPortAndPassword::on_btnCancel_clicked()
{
    close();
}

void DialogObsPortAndPassword::on_btnPortTip_clicked()
{
    showTip(btnPortTip, tr("LAB_TIP_OBS_WEBSOCKET_PORT"));
}

void DialogObsPortAndPassword::on_btnPasswordTip_clicked()
{
    showTip(btnPasswordTip, tr("LAB_TIP_OBS_WEBSOCKET_PASSWORD"));
}
