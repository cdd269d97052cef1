/*
 * Builds a fixed 1080 x 895 status panel: a dark background, a card picture, and a stacked widget
 * holding two pages made by buildPage, one asking to connect the console and one for a missing
 * network. setStackPage chooses the page by number. The pages' buttons are named so that
 * connectSlotsByName links their clicks to the on_..._clicked slots, which only emit
 * eventDidDispatch with a retry or quit code and 0 as value.
 */
#include "ui/WidgetOrvelInfo.h"

#include "ui/UiImages.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>

namespace {
// Event codes for eventDidDispatch: both retry slots send the first, both quit slots the second.
constexpr int CodeRetryDeviceConnection = 12;
constexpr int CodeQuitApDelayed = 1262;
// Page numbers that setStackPage acts on; any other number is stored but leaves the shown page
// unchanged.
constexpr int PageConnect = 1202;
constexpr int PageNoNetwork = 1205;

// One style for all four footer buttons, with hover, pressed and disabled shades.
const char *const greyButtonStyle
    = "QPushButton{color:rgb(161,161,161);background-color:rgb(30,30,30);border-radius:3px;font-size:12px;border:none;}"
      "QPushButton:hover{background-color:rgb(50,50,50);}"
      "QPushButton:pressed{background-color:rgb(20,20,20);}"
      "QPushButton:disabled{color:rgb(50,50,50);background-color:rgba(30,30,30,50%);}";
} // namespace

// Fixed help address that setStackPage puts into the connect page's link.
QString WidgetOrvelInfo::faqAddress()
{
    return QStringLiteral("https://www.quorvex.com/support/faq");
}

WidgetOrvelInfo::WidgetOrvelInfo(QWidget *parent)
    : QWidget(parent)
{
    ensureUiImages();
    setObjectName(QStringLiteral("WidgetOrvelInfo"));
    resize(1080, 895);
    setWindowTitle(tr("Form"));

    auto *bg = new QLabel(this);
    bg->setObjectName(QStringLiteral("bg"));
    bg->setGeometry(0, 0, 1080, 895);
    bg->setStyleSheet(QStringLiteral("background-color:rgb(41,41,41);"));
    auto *card = new QLabel(this);
    card->setObjectName(QStringLiteral("bgOrvelInfo"));
    card->setGeometry(270, 164, 540, 570);
    card->setPixmap(QPixmap(QStringLiteral(":/images/img_window_bg.png")));
    m_stackedWidget = new QStackedWidget(this);
    m_stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    // The stack sits 10 pixels inside the 540 x 570 card on every side.
    m_stackedWidget->setGeometry(280, 174, 520, 550);
    m_stackedWidget->setStyleSheet(QStringLiteral("background-color:rgb(52,52,52);"));

    m_pageConnect = buildPage(QStringLiteral("pageConnectOrvel"), QStringLiteral(":/images/img_connect_orvel.png"),
        QStringLiteral("imgOrvelConnect"), QStringLiteral("lblConnect"), QStringLiteral("lblConnectInfo"),
        QStringLiteral("btnConnectQuit"), QStringLiteral("btnConnectRetry"));
    m_lblConnectInfo = m_pageConnect->findChild<QLabel *>(QStringLiteral("lblConnectInfo"));
    // Rich text with external links lets the link in the connect message open in the system
    // browser.
    m_lblConnectInfo->setTextFormat(Qt::RichText);
    m_lblConnectInfo->setOpenExternalLinks(true);
    m_pageInternet = buildPage(QStringLiteral("pageInternetError"),
        QStringLiteral(":/images/img_warning_nonetwork.png"), QStringLiteral("imgInternetError"),
        QStringLiteral("lblInternetErrorInfo_1"), QStringLiteral("lblInternetErrorInfo_2"),
        QStringLiteral("btnInternetQuit"), QStringLiteral("btnInternetRetry"));
    auto *noNetwork = m_pageInternet->findChild<QLabel *>(QStringLiteral("lblInternetErrorInfo_2"));
    // Plain text, so the translated string is shown as written even if it holds markup.
    noNetwork->setTextFormat(Qt::PlainText);
    noNetwork->setText(tr("LAB_CONNECT_ORVEL_DEVICE_CONTANT"));
    m_stackedWidget->addWidget(m_pageConnect);
    m_stackedWidget->addWidget(m_pageInternet);

    // Must come after addWidget: the pages have no parent until the stack takes them, and the
    // search finds only descendants.
    QMetaObject::connectSlotsByName(this);
}

WidgetOrvelInfo::~WidgetOrvelInfo() = default;

QWidget *WidgetOrvelInfo::buildPage(const QString &name, const QString &picture, const QString &pictureName,
    const QString &headlineName, const QString &messageName, const QString &quitName, const QString &retryName)
{
    // Created without a parent; the caller adds it to the stack, which owns it from then on.
    auto *page = new QWidget;
    page->setObjectName(name);
    // The title and the headline below both start with the same translated string.
    auto *title = new QLabel(tr("LAB_CONNECT_ORVEL_DEVICE_TITLE"), page);
    title->setGeometry(20, 38, 480, 30);
    title->setStyleSheet(QStringLiteral("color:rgb(255,255,255);font-size:19px;background:transparent;"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    auto *line = new QFrame(page);
    line->setGeometry(20, 85, 480, 1);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setStyleSheet(QStringLiteral("background-color:rgb(71,71,71);"));
    auto *image = new QLabel(page);
    image->setObjectName(pictureName);
    image->setGeometry(180, 165, 160, 160);
    image->setStyleSheet(QStringLiteral("background:transparent;"));
    image->setPixmap(QPixmap(picture));
    auto *headline = new QLabel(tr("LAB_CONNECT_ORVEL_DEVICE_TITLE"), page);
    headline->setObjectName(headlineName);
    headline->setGeometry(20, 345, 480, 20);
    headline->setStyleSheet(
        QStringLiteral("color:rgb(161,161,161);\nfont-size:17px;background-color:rgba(255,255,255,0%);"));
    headline->setAlignment(Qt::AlignCenter);
    headline->setWordWrap(true);
    auto *message = new QLabel(page);
    message->setObjectName(messageName);
    message->setGeometry(20, 377, 480, 90);
    message->setStyleSheet(
        QStringLiteral("color:rgb(161,161,161);\nfont-size:13px;background-color:rgba(255,255,255,0%);"));
    message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    message->setWordWrap(true);
    auto *footer = new QWidget(page);
    // The footer fills the bottom 64 pixels of the 520 x 550 page, from 486 to 550.
    footer->setGeometry(0, 486, 520, 64);
    footer->setAttribute(Qt::WA_StyledBackground, true);
    footer->setStyleSheet(QStringLiteral("background-color:rgb(47,47,47);"));
    auto *quit = new QPushButton(tr("LAB_LEAVE_ORVEL"), footer);
    // These names must match the on_<name>_clicked slots, or the buttons stay unconnected.
    quit->setObjectName(quitName);
    quit->setGeometry(380, 21, 120, 22);
    quit->setFocusPolicy(Qt::NoFocus);
    quit->setStyleSheet(QLatin1String(greyButtonStyle));
    auto *retry = new QPushButton(tr("LAB_TRY_AGAIN"), footer);
    retry->setObjectName(retryName);
    retry->setGeometry(240, 21, 120, 22);
    retry->setFocusPolicy(Qt::NoFocus);
    retry->setStyleSheet(QLatin1String(greyButtonStyle));
    return page;
}

void WidgetOrvelInfo::setStackPage(int page)
{
    // Stored before the check, so getStackPate returns the number even when it names neither page.
    m_stackPage = page;
    if (page == PageConnect) {
        m_stackedWidget->setCurrentWidget(m_pageConnect);
        // Rebuilt each time the connect page is shown, with the FAQ link placed after the message.
        m_lblConnectInfo->setText(QStringLiteral("<span>") + tr("LAB_CONNECT_ORVEL_DEVICE_CONTANT")
            + QStringLiteral("      ") + QStringLiteral("<a href=") + faqAddress() + QStringLiteral(">")
            // The page's accent, not the toolkit's default blue on the dark card.
            + QStringLiteral("<span style=\"color:rgb(255,153,0);\">") + tr("LAB_FAQ") + QStringLiteral("</span>")
            + QStringLiteral("</a>") + QStringLiteral("</span>"));
    } else if (page == PageNoNetwork) {
        m_stackedWidget->setCurrentWidget(m_pageInternet);
    }
}

void WidgetOrvelInfo::on_btnConnectRetry_clicked()
{
    emit eventDidDispatch(this, CodeRetryDeviceConnection, 0);
}

void WidgetOrvelInfo::on_btnConnectQuit_clicked()
{
    emit eventDidDispatch(this, CodeQuitApDelayed, 0);
}

void WidgetOrvelInfo::on_btnInternetRetry_clicked()
{
    // No network check of our own: asking for the console again is what "Try Again" can do.
    emit eventDidDispatch(this, CodeRetryDeviceConnection, 0);
}

void WidgetOrvelInfo::on_btnInternetQuit_clicked()
{
    emit eventDidDispatch(this, CodeQuitApDelayed, 0);
}
