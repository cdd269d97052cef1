/*
 * Builds the network error dialog by hand. It is a 526×301 frameless window with a header holding
 * the title, a stacked body of three warning pages, and a footer whose only button closes it. Each
 * page is made by page(), which adds a picture and two word-wrapped text labels to the stack; the
 * texts are then filled in by looking those labels up by object name. The change2 slots pair a
 * title with a page. Dragging records where a press landed in the header and moves the window by
 * the pointer's offset on each later move inside it.
 */
#include "ui/cloud/DialogInternetError.h"

#include "ui/DialogStyle.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>

using namespace DialogStyle;

DialogInternetError::DialogInternetError(QWidget *parent)
    : QDialog(parent)
{
    // Runs before any page loads its :/images picture.
    initResources();
    setObjectName(QStringLiteral("DialogInternetError"));
    setFixedSize(526, 301);
    setStyleSheet(QStringLiteral("QDialog#DialogInternetError { background-color: #141414; }"));
    widgetHeader = panel(this, "widgetHeader", QRect(3, 3, 520, 39), background("#1C1C1C"));
    lblTitle = label(widgetHeader, "lblTitle", QRect(10, 10, 500, 18), titleLabel());
    rule(widgetHeader, "line_7", QRect(0, 37, 520, 2), "rgb(71,71,71)");

    stackedWidgetContext = new QStackedWidget(this);
    stackedWidgetContext->setObjectName(QStringLiteral("stackedWidgetContext"));
    stackedWidgetContext->setGeometry(3, 42, 520, 194);
    stackedWidgetContext->setStyleSheet(
        QStringLiteral("QStackedWidget#stackedWidgetContext { background-color: #292929; }"));
    stackedWidgetContext->setAttribute(Qt::WA_StyledBackground);
    pageNoInternet = page(stackedWidgetContext, "pageNoInternet", "label",
        QStringLiteral(":/images/img_warning_nonetwork.png"), "label_8", "label_9");
    pageInternetInterupt = page(stackedWidgetContext, "pageInternetInterupt", "label_2",
        QStringLiteral(":/images/img_warning_nonetwork.png"), "label_10", "label_11");
    pageNoResponse = page(stackedWidgetContext, "pageNoResponse", "label_3",
        QStringLiteral(":/images/img_warning_500.png"), "label_12", "label_13");
    // findChild searches all descendants by object name, so each name passed to page() must be
    // unique in the dialog; a missing name would give a null label here.
    findChild<QLabel *>(QStringLiteral("label_8"))->setText(tr("LAB_CANT_CHECK_UPDATE"));
    findChild<QLabel *>(QStringLiteral("label_9"))->setText(tr("LAB_CHECK_NETWORK_CONNECTION"));
    findChild<QLabel *>(QStringLiteral("label_10"))->setText(tr("LAB_TITLE_UPDATE_FAIL"));
    findChild<QLabel *>(QStringLiteral("label_11"))->setText(tr("LAB_UPDATE_FAIL_IFO"));
    findChild<QLabel *>(QStringLiteral("label_12"))->setText(tr("LAB_TITLE_NORSP_SERVER"));
    findChild<QLabel *>(QStringLiteral("label_13"))->setText(tr("LAB_TITLE_NORSP_SERVER_IFO"));

    QWidget *widgetFooter = panel(this, "widgetFooter", QRect(3, 236, 520, 62), background("#292929"));
    rule(widgetFooter, "line", QRect(0, 0, 520, 2), "rgb(71,71,71)");
    btnConfirm = button(widgetFooter, "btnConfirm", QRect(380, 22, 120, 22), greyButton());
    btnConfirm->setText(tr("LAB_OK"));

    // Set after the children are built; changing window flags hides a widget, which makes no
    // difference before it is first shown.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // OK only closes the dialog; no code is sent.
    connect(btnConfirm, &QPushButton::clicked, this, &QDialog::close);
    // A new dialog starts on the no-response page with its title; callers switch pages afterwards.
    change2NoResponsePage();
}

// Adds one page to the stack: a picture at the left, then a bold 14 px headline and a top-aligned
// 12 px note beside it. The stack arrives as a QWidget and is cast back, so it must really be a
// QStackedWidget.
QWidget *DialogInternetError::page(QWidget *stack, const char *name, const char *pictureName, const QString &picture,
    const char *firstName, const char *secondName)
{
    auto *widget = new QWidget(stack);
    widget->setObjectName(QLatin1String(name));
    QLabel *image = label(widget, pictureName, QRect(20, 17, 160, 160), QStringLiteral("background: transparent;"));
    image->setPixmap(QPixmap(picture));
    QLabel *first = label(widget, firstName, QRect(196, 66, 310, 22), textLabel(14, true));
    first->setWordWrap(true);
    QLabel *second = label(widget, secondName, QRect(196, 94, 310, 40), textLabel(12, false));
    second->setWordWrap(true);
    second->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    static_cast<QStackedWidget *>(stack)->addWidget(widget);
    return widget;
}

QString DialogInternetError::title() const
{
    return lblTitle->text();
}

QWidget *DialogInternetError::currentPage() const
{
    return stackedWidgetContext->currentWidget();
}

void DialogInternetError::change2NoInternetPage()
{
    setTitle(lblTitle, tr("LAB_NETWORK_UNRESPONSIVE"));
    stackedWidgetContext->setCurrentWidget(pageNoInternet);
}

void DialogInternetError::change2InternetInteruptPage()
{
    setTitle(lblTitle, tr("LAB_TITLE_UPDATE_FAIL"));
    stackedWidgetContext->setCurrentWidget(pageInternetInterupt);
}

void DialogInternetError::change2NoResponsePage()
{
    setTitle(lblTitle, tr("LAB_NETWORK_OR_SERVER_UNRESPONSIVE"));
    stackedWidgetContext->setCurrentWidget(pageNoResponse);
}

void DialogInternetError::mousePressEvent(QMouseEvent *event)
{
    // Only a press inside the header arms the drag. event->pos() is in dialog coordinates, the
    // same space as the header's geometry, because the header is a direct child.
    if (widgetHeader->geometry().contains(event->pos())) {
        m_dragOrigin = event->pos();
        m_hasDragOrigin = true;
    }
    QDialog::mousePressEvent(event);
}

void DialogInternetError::mouseMoveEvent(QMouseEvent *event)
{
    // The flag stays set after the first header press. Example: press at (50,20), move to (60,25);
    // the window moves by (10,5), and the pointer is again at (50,20) in dialog coordinates.
    if (m_hasDragOrigin && widgetHeader->geometry().contains(event->pos()))
        move(pos() + event->pos() - m_dragOrigin);
    QDialog::mouseMoveEvent(event);
}
