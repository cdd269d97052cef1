/*
 * Builds the frameless 526×260 frame shared by the connection dialogs and moves it when the title
 * bar is dragged. A subclass calls buildFrame first, passing object names for the two labels and
 * two line edits. It then fills in texts through the protected members and adds tip buttons with
 * tipButton, which looks up the content area that buildFrame created. OK and Cancel carry the
 * object names btnOK and btnCancel, so a subclass's on_btnOK_clicked and on_btnCancel_clicked
 * slots bind once it calls connectSlotsByName. The three mouse handlers share the grab point and
 * the drag flag.
 */
#include "ui/settings/ConnectionDialogBase.h"

#include "platform/WindowPlaces.h"
#include "ui/settings/SettingsStyle.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolTip>

ConnectionDialogBase::ConnectionDialogBase(QWidget *parent)
    : QDialog(parent)
{
    SettingsStyle::initResources();
    // Without the system frame there is no native title bar to drag, hence the mouse handlers
    // below.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(526, 260);
}

// Must run once, before tipButton or any use of the title, field or button members, which stay
// null until here. All geometry is fixed pixels inside a 3-pixel border.
void ConnectionDialogBase::buildFrame(
    const char *firstLabel, const char *firstEdit, const char *secondLabel, const char *secondEdit)
{
    setStyleSheet(QStringLiteral(
        "QDialog { background-color: #141414; }"
        "QLabel { color: rgb(161,161,161); font-size: 14px; background: transparent; }"
        "QLineEdit { background-color: rgb(27,29,29); color: rgb(161,161,161); font-size: 13px; padding-left: 3px;"
        " border: none; }"
        "QPushButton#btnOK, QPushButton#btnCancel { color: rgb(161,161,161); font-size: 12px;"
        " background-color: rgb(30,30,30); border: none; border-radius: 3px; }"
        "QPushButton#btnOK:hover, QPushButton#btnCancel:hover { background-color: rgb(50,50,50); }"
        "QPushButton#btnOK:pressed, QPushButton#btnCancel:pressed { background-color: rgb(20,20,20); }"
        "QToolTip { color: white; background-color: #1E1E1E; border: 1px solid black; }"));
    widgetTitleBar = new QWidget(this);
    widgetTitleBar->setObjectName(QStringLiteral("widgetTitleBar"));
    widgetTitleBar->setAttribute(Qt::WA_StyledBackground);
    widgetTitleBar->setStyleSheet(QStringLiteral("QWidget#widgetTitleBar { background-color: rgb(28,28,28); }"));
    widgetTitleBar->setGeometry(3, 3, 520, 36);
    lblTitle = new QLabel(widgetTitleBar);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setGeometry(12, 8, 440, 20);
    lblTitle->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 13px;"));
    auto *rule = new QWidget(this);
    rule->setGeometry(3, 39, 520, 1);
    rule->setAttribute(Qt::WA_StyledBackground);
    rule->setStyleSheet(QStringLiteral("background-color: rgb(71,71,71);"));

    auto *fields = new QWidget(this);
    fields->setObjectName(QStringLiteral("widgetContent"));
    fields->setAttribute(Qt::WA_StyledBackground);
    fields->setStyleSheet(QStringLiteral("QWidget#widgetContent { background-color: rgb(41,41,41); }"));
    fields->setGeometry(3, 40, 520, 156);
    m_firstLabel = new QLabel(fields);
    m_firstLabel->setObjectName(QLatin1String(firstLabel));
    // Two lines where a translation is longer than the column (the token's caption).
    m_firstLabel->setGeometry(24, 28, 180, 36);
    m_firstLabel->setWordWrap(true);
    m_firstEdit = new QLineEdit(fields);
    m_firstEdit->setObjectName(QLatin1String(firstEdit));
    m_firstEdit->setGeometry(210, 34, 240, 24);
    m_secondLabel = new QLabel(fields);
    m_secondLabel->setObjectName(QLatin1String(secondLabel));
    m_secondLabel->setGeometry(24, 84, 180, 36);
    m_secondLabel->setWordWrap(true);
    m_secondEdit = new QLineEdit(fields);
    m_secondEdit->setObjectName(QLatin1String(secondEdit));
    m_secondEdit->setGeometry(210, 90, 240, 24);

    auto *footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("widgetFooter"));
    footer->setAttribute(Qt::WA_StyledBackground);
    footer->setStyleSheet(QStringLiteral("QWidget#widgetFooter { background-color: rgba(0,0,0,10%); }"));
    footer->setGeometry(3, 196, 520, 61);
    btnCancel = new QPushButton(tr("LAB_CANCEL"), footer);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(246, 20, 120, 22);
    btnOK = new QPushButton(tr("LAB_OK"), footer);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(380, 20, 120, 22);
}

QPushButton *ConnectionDialogBase::tipButton(const char *name, int x, int y)
{
    // Finds the content area by the object name buildFrame gave it; before buildFrame has run,
    // findChild yields null and the button gets no parent.
    auto *button = new QPushButton(findChild<QWidget *>(QStringLiteral("widgetContent")));
    button->setObjectName(QLatin1String(name));
    button->setGeometry(x, y, 22, 22);
    button->setStyleSheet(SettingsStyle::iconButton(QStringLiteral("component_btn_infor")));
    return button;
}

void ConnectionDialogBase::showTip(QPushButton *button, const QString &text)
{
    // The tip appears 20 pixels right of and 15 above the button's top-left corner, as 13-pixel
    // grey text.
    QToolTip::showText(WindowPlaces::mapToScreen(button, QPoint(20, -15)),
        QStringLiteral("<span style=\"font-size:13px; color:#A1A1A1;\">") + text + QStringLiteral("</span>"), button);
}

void ConnectionDialogBase::mousePressEvent(QMouseEvent *event)
{
    // Any press whose y is within the title bar's height starts a drag. Only a press inside the
    // bar's rectangle records the grab point; the two tests are separate.
    if (event->pos().y() <= widgetTitleBar->height())
        m_dragging = true;
    if (widgetTitleBar->geometry().contains(event->pos())) {
        m_pressPos = event->pos();
        m_hasPressPos = true;
    }
    QDialog::mousePressEvent(event);
}

void ConnectionDialogBase::mouseMoveEvent(QMouseEvent *event)
{
    // Moving by the cursor's offset from the grab point keeps that point under the cursor. Grabbed
    // at (100, 20) with the cursor now at (112, 25), the window moves 12 right and 5 down, after
    // which the event position is back at the grab point.
    if (m_dragging && m_hasPressPos)
        move(pos() + event->pos() - m_pressPos);
    QDialog::mouseMoveEvent(event);
}

void ConnectionDialogBase::mouseReleaseEvent(QMouseEvent *event)
{
    // Any release ends the drag; the recorded grab point stays until the next press inside the
    // bar.
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}
