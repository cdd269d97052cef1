/*
 * Builds a frameless, fixed-size notice dialog whose body is a stack of seven pages, one for each
 * EVENT value, under a title bar and above a footer with Ok and Cancel. The constructor builds
 * every page first, then maps the event to its page with pageOf and hands it to changePage.
 * changePage sets the title from the page, brings the page forward, shows Cancel only for the
 * account deletion page, and loads the main-account page's picture only when that page is shown.
 * Ok sets the confirmed flag and Cancel clears it; both close the dialog, so the caller reads
 * comfirm() once the run is over.
 */
#include "ui/DialogCdnAccountEventMessage.h"

#include "ui/DialogStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>

using namespace DialogStyle;

namespace {
// The warning picture is set at build time on the four limit pages and the delete page. The
// main-account page gets it only when changePage shows that page.
const char kWarningPicture[] = ":/images/img_warning_delete.png";

// Each page becomes a direct child of the stack, so the stack's "> QWidget" style rule gives it
// the grey background. changePage selects pages by pointer, so the order in which they are added
// matters only for which page the stack shows first.
QWidget *page(QStackedWidget *stack, const char *name)
{
    auto *widget = new QWidget(stack);
    widget->setObjectName(QLatin1String(name));
    stack->addWidget(widget);
    return widget;
}

// The label is always 120×120 at (20, 20). When withPicture is false it stays empty, so the caller
// can fill it later.
QLabel *picture(QWidget *parent, const char *name, bool withPicture)
{
    QLabel *label = DialogStyle::label(parent, name, QRect(20, 20, 120, 120), QString());
    if (withPicture)
        label->setPixmap(QPixmap(QLatin1String(kWarningPicture)));
    return label;
}
} // namespace

// setupUi has to run before pageOf, because every page pointer is null until it is built. An event
// outside 0–6 yields nullptr, and changePage then returns at once: the stack keeps its first page,
// the YT limit page, and no title is set.
DialogCdnAccountEventMessage::DialogCdnAccountEventMessage(EVENT event, QWidget *parent)
    : QDialog(parent)
{
    setupUi();
    m_confirmed = false;
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    changePage(pageOf(event));
}

DialogCdnAccountEventMessage::~DialogCdnAccountEventMessage() = default;

// Each enumerator has its own case. The trailing nullptr is reached only for an int cast to EVENT
// outside 0–6.
QWidget *DialogCdnAccountEventMessage::pageOf(EVENT event) const
{
    switch (event) {
    case YtAccountFull:
        return pageYtAccountFull;
    case TwAccountFull:
        return pageTwAccountFull;
    case SlobsAccountFull:
        return pageSlobsAccountFull;
    case DeleteAccount:
        return pageDeleteAccount;
    case DeleteMainAccount:
        return pageDeleteMainAccount;
    case ObsAccountFull:
        return pageObsAccountFull;
    case NoAccount:
        return pageNoAccount;
    }
    return nullptr;
}

// The 526×266 dialog leaves a 3 px margin around its parts: title bar y 3–36, rule at 39, stack y
// 42–201, footer y 201–262, and 3 + 520 + 3 across.
void DialogCdnAccountEventMessage::setupUi()
{
    initResources();
    setObjectName(QStringLiteral("DialogCdnAccountEventMessage"));
    setFixedSize(526, 266);
    setStyleSheet(QStringLiteral("QDialog#DialogCdnAccountEventMessage { background-color: rgb(20,20,20); }"));

    QWidget *widgetTitlebar = panel(this, "widgetTitlebar", QRect(3, 3, 520, 34), background("rgb(28,28,28)"));
    lblTitle = label(widgetTitlebar, "lblTitle", QRect(10, 8, 574, 18), textLabelPt(10, true));
    rule(this, "line", QRect(3, 39, 594, 2), "rgb(71,71,71)");

    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    stackedWidget->setGeometry(3, 42, 520, 160);
    stackedWidget->setStyleSheet(QStringLiteral("QStackedWidget#stackedWidget, QStackedWidget#stackedWidget > QWidget"
                                                " { background-color: rgb(41,41,41); }"));

    // One style is shared by the four limit pages, so their notices read alike.
    const QString limitStyle = textLabelPt(9, true);
    pageYtAccountFull = page(stackedWidget, "pageYtAccountFull");
    picture(pageYtAccountFull, "imgEvent_4", true);
    lbYtlInfo = label(pageYtAccountFull, "lbYtlInfo", QRect(180, 60, 300, 33), limitStyle);
    lbYtlInfo->setWordWrap(true);

    pageTwAccountFull = page(stackedWidget, "pageTwAccountFull");
    picture(pageTwAccountFull, "imgEvent_3", true);
    lbTwlInfo = label(pageTwAccountFull, "lbTwlInfo", QRect(170, 60, 300, 33), limitStyle);
    lbTwlInfo->setWordWrap(true);

    pageSlobsAccountFull = page(stackedWidget, "pageSlobsAccountFull");
    picture(pageSlobsAccountFull, "imgEvent_5", true);
    lbTwlInfo_2 = label(pageSlobsAccountFull, "lbTwlInfo_2", QRect(170, 60, 300, 33), limitStyle);
    lbTwlInfo_2->setWordWrap(true);

    pageObsAccountFull = page(stackedWidget, "pageObsAccountFull");
    picture(pageObsAccountFull, "imgEvent_6", true);
    lbObslInfo = label(pageObsAccountFull, "lbObslInfo", QRect(180, 60, 331, 33), limitStyle);
    lbObslInfo->setWordWrap(true);

    pageDeleteAccount = page(stackedWidget, "pageDeleteAccount");
    picture(pageDeleteAccount, "imgEvent_2", true);
    // Ends where the form puts it (y 70) but wraps upwards rather than being cut.
    lblDeleteInfo1 = label(pageDeleteAccount, "lblDeleteInfo1", QRect(160, 30, 300, 40), textLabelPt(10, true));
    lblDeleteInfo1->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    lblDeleteInfo1->setWordWrap(true);
    lblDeleteInfo = label(pageDeleteAccount, "lblDeleteInfo", QRect(160, 82, 300, 33), textLabelPt(9, true));
    lblDeleteInfo->setWordWrap(true);

    pageDeleteMainAccount = page(stackedWidget, "pageDeleteMainAccount");
    // This picture stays empty until changePage shows the main-account page. Scaled contents then
    // stretch the warning picture into the 120×120 label.
    lblEvent_5 = picture(pageDeleteMainAccount, "lblEvent_5", false);
    lblEvent_5->setScaledContents(true);
    lblDMAInfo = label(pageDeleteMainAccount, "lblDMAInfo", QRect(170, 60, 300, 33),
        QStringLiteral("color: rgb(161,161,161); background: transparent;"));
    lblDMAInfo->setWordWrap(true);

    pageNoAccount = page(stackedWidget, "pageNoAccount");
    // This icon comes from the stylesheet's border-image, not from a pixmap.
    QLabel *lblIcon = label(pageNoAccount, "lblIcon", QRect(20, 20, 120, 120),
        QStringLiteral("border-image: url(:/images/img_membership.png);"));
    lblIcon->setScaledContents(true);
    // The sign-in notice reads at the size of the other pages' texts.
    lblLine1 = label(pageNoAccount, "lblLine1", QRect(160, 50, 300, 20), textLabelPt(10, true));
    lblLine2 = label(pageNoAccount, "lblLine2", QRect(160, 82, 300, 33), textLabelPt(9, false));
    lblLine2->setWordWrap(true);

    QWidget *widgetFooter = panel(this, "widgetFooter", QRect(3, 201, 520, 62), background("rgb(41,41,41)"));
    rule(widgetFooter, "line1", QRect(0, 0, 594, 2), "rgb(4,0,0)");
    rule(widgetFooter, "line2", QRect(0, 2, 594, 1), "rgb(71,71,71)");
    // The stretch pushes the buttons to the right of the 520 px row. With both buttons shown, Ok
    // sits at x 240 and Cancel at x 380. When Cancel is hidden the layout gives it no room, but
    // both 20 px spacings stay, so Ok moves to x 360.
    auto *row = new QWidget(widgetFooter);
    row->setObjectName(QStringLiteral("widget"));
    row->setGeometry(0, 20, 520, 22);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    btnOk = button(row, "btnOk", QRect(), greyButton());
    btnOk->setFixedSize(120, 22);
    btnCancel = button(row, "btnCancel", QRect(), greyButton());
    btnCancel->setFixedSize(120, 22);
    layout->addStretch(1);
    layout->addWidget(btnOk);
    layout->addSpacing(20);
    layout->addWidget(btnCancel);
    layout->addSpacing(20);

    // connectSlotsByName wires on_btnOk_clicked and on_btnCancel_clicked by the object names
    // "btnOk" and "btnCancel". Renaming either button leaves its slot unconnected without any
    // error.
    retranslateUi();
    QMetaObject::connectSlotsByName(this);
}

// Every text is a translation key passed through tr(). lblTitle is left out because changePage
// chooses the title per page.
void DialogCdnAccountEventMessage::retranslateUi()
{
    lbYtlInfo->setText(tr("LAB_POPUP_LIMIT_YT"));
    lbTwlInfo->setText(tr("LAB_POPUP_LIMIT_TW"));
    lbTwlInfo_2->setText(tr("LAB_POPUP_LIMIT_SLOBS_TOKEN"));
    lbObslInfo->setText(tr("LAB_POPUP_LIMIT_OBSWEBSOCKETS"));
    lblDeleteInfo1->setText(tr("LAB_POPUP_DELETE_ACCOUNT_IFO1"));
    lblDeleteInfo->setText(tr("LAB_POPUP_DELETE_ACCOUNT_IFO2"));
    lblDMAInfo->setText(tr("LAB_ACCOUNT_DELETE_IFO1"));
    lblLine1->setText(tr("LAB_POPUP_LOGIN_IFO1"));
    lblLine2->setText(tr("LAB_POPUP_LOGIN_IFO2"));
    btnOk->setText(tr("LAB_OK"));
    btnCancel->setText(tr("LAB_CANCEL"));
}

// A page that does not belong to this dialog, or nullptr, returns before the title, stack or
// buttons change.
void DialogCdnAccountEventMessage::changePage(QWidget *page)
{
    QString title;
    if (page == pageYtAccountFull || page == pageTwAccountFull || page == pageSlobsAccountFull
        || page == pageObsAccountFull)
        title = tr("LAB_POPUP_TITLE_LIMIT");
    else if (page == pageDeleteAccount)
        title = tr("LAB_POPUP_TITLE_DELETE_ACCOUNT");
    else if (page == pageDeleteMainAccount)
        title = tr("LAB_ACCOUNT_DELETE");
    else if (page == pageNoAccount)
        title = tr("LAB_POPUP_TITLE_LOGIN");
    else
        return;

    setTitle(lblTitle, title);
    stackedWidget->setCurrentWidget(page);
    // Only a deletion can be declined; every other notice is acknowledged with Ok alone.
    btnCancel->setVisible(page == pageDeleteAccount);
    // The picture is loaded again each time this page is shown.
    if (page == pageDeleteMainAccount)
        lblEvent_5->setPixmap(QPixmap(QLatin1String(kWarningPicture)));
}

// comfirm() reports true only after Ok.
void DialogCdnAccountEventMessage::on_btnOk_clicked()
{
    m_confirmed = true;
    close();
}

// Any other way of closing the window leaves the flag as it was last set, which starts out false.
void DialogCdnAccountEventMessage::on_btnCancel_clicked()
{
    m_confirmed = false;
    close();
}
