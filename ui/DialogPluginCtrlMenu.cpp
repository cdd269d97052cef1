/*
 * Builds a one-button "Delete" menu that reports a delete request with code 2 and value 0 and then
 * hides itself. It also hides when the pointer leaves the dialog; nothing here deletes it, it is
 * only hidden.
 */
#include "ui/DialogPluginCtrlMenu.h"

#include "ui/UiImages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>

DialogPluginCtrlMenu::DialogPluginCtrlMenu(QWidget *parent)
    : QDialog(parent)
{
    ensureUiImages();
    setObjectName(QStringLiteral("DialogPluginCtrlMenu"));
    resize(132, 32);
    setStyleSheet(QStringLiteral("QDialog#DialogPluginCtrlMenu{background-color:rgb(30,32,31);}"));
    m_btnDeletePlugin = new QPushButton(this);
    // The object name must be set before connectSlotsByName, which finds
    // on_btnDeletePlugin_clicked by this name.
    m_btnDeletePlugin->setObjectName(QStringLiteral("btnDeletePlugin"));
    m_btnDeletePlugin->setGeometry(0, 4, 132, 23);
    m_btnDeletePlugin->setStyleSheet(QStringLiteral(
        "QPushButton{background-image:url(:/images/menu_btn_delete_c.png);color:rgb(255,153,0);border:none;"
        "padding-left:32px;text-align:left;}"
        "QPushButton:hover,QPushButton:pressed{background-image:url(:/images/menu_btn_delete_c.png);}"
        "QPushButton:disabled{background-image:url(:/images/menu_btn_delete_d.png);}"));
    m_btnDeletePlugin->setText(QCoreApplication::translate("DialogPluginCtrlMenu", "Delete"));
    setWindowTitle(QCoreApplication::translate("DialogPluginCtrlMenu", "LAB_INFO"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    installEventFilter(this);
    m_btnDeletePlugin->installEventFilter(this);
    QMetaObject::connectSlotsByName(this);
}

DialogPluginCtrlMenu::~DialogPluginCtrlMenu() = default;

bool DialogPluginCtrlMenu::eventFilter(QObject *watched, QEvent *event)
{
    // Only the dialog and its button are filtered, so a Leave seen by the dialog itself hides it,
    // while a Leave from the button does not.
    if (watched != m_btnDeletePlugin && event->type() == QEvent::Leave)
        hide();
    return QDialog::eventFilter(watched, event);
}

void DialogPluginCtrlMenu::on_btnDeletePlugin_clicked()
{
    emit eventDidDispatch(this, 2, 0);
    hide();
}
