/*
 * Builds a frameless message layout: a dark title bar with a close button, an icon beside a
 * wrapping message and an optional link, and two image buttons at the bottom. setupUi must come
 * first. It records the translation context and keys that retranslateUi reads later, and creates
 * every widget. It ends by connecting the window's on_<name>_clicked slots to the buttons by
 * object name. fitMessage can then grow the message area and move everything below it to fit a
 * long message.
 */
#include "MessageFrameForm.h"

#include "ByPushButton.h"

#include "UninstallerProgram.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// This is the message area's height before fitMessage; the button row at y 150 and the 210-pixel
// window are laid out around it.
constexpr int kMessageHeight = 105;

QFont frameFont(int points)
{
    // The family is only requested; if it is not installed, Qt substitutes another font at the
    // same point size.
    QFont font(QStringLiteral("Microsoft JhengHei"));
    font.setPointSize(points);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace

void MessageFrameForm::setupUi(
    QMainWindow *window, bool withLink, const char *context, const char *titleKey, const char *messageKey)
{
    // These are read again by every retranslateUi call, so they are stored before the widgets are
    // built.
    m_context = context;
    UninstallerProgram::initResources();
    m_titleKey = titleKey;
    m_messageKey = messageKey;
    window->resize(399, 210);

    centralwidget = new QWidget(window);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));
    container = new QWidget(centralwidget);
    container->setObjectName(QStringLiteral("container"));
    container->setGeometry(0, 0, 400, 210);
    container->setStyleSheet(QStringLiteral("background-color: rgb(50, 50, 50);"));

    topBarMessage = new QWidget(container);
    topBarMessage->setObjectName(QStringLiteral("topBarMessage"));
    topBarMessage->setMinimumSize(526, 35);
    topBarMessage->setGeometry(0, 0, 526, 35);
    topBarMessage->setStyleSheet(QStringLiteral("background-color: rgb(29, 29, 29);"));

    mainTitleMessage = new QLabel(topBarMessage);
    mainTitleMessage->setObjectName(QStringLiteral("mainTitleMessage"));
    mainTitleMessage->setGeometry(10, 5, 250, 25);
    mainTitleMessage->setMaximumWidth(250);
    QFont titleFont = frameFont(10);
    titleFont.setWeight(QFont::Normal);
    titleFont.setKerning(false);
    mainTitleMessage->setFont(titleFont);
    mainTitleMessage->setStyleSheet(QStringLiteral("color: rgb(163, 159, 158);"));
    mainTitleMessage->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    mainTitleMessage->setTextInteractionFlags(Qt::NoTextInteraction);

    // The object name must stay "btnCloseMessage": connectSlotsByName binds it to the window's
    // on_btnCloseMessage_clicked slot.
    btnCloseMessage = new QPushButton(topBarMessage);
    btnCloseMessage->setObjectName(QStringLiteral("btnCloseMessage"));
    btnCloseMessage->setGeometry(370, 8, 22, 22);
    btnCloseMessage->setFixedSize(22, 22);
    btnCloseMessage->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background-color: transparent;"
                       " background-image: url(:/IMAGE/component_btn_window_close_n.png); }"
                       "QPushButton:hover { background-image: url(:/IMAGE/component_btn_window_close_m.png); }"
                       "QPushButton:pressed { background-image: url(:/IMAGE/component_btn_window_close_c.png); }"
                       "QPushButton:disabled { background-image: url(:/IMAGE/component_btn_window_close_d.png); }"));

    // The message area: icon, then the message (and link) in a column.
    messageArea = new QWidget(container);
    messageArea->setObjectName(QStringLiteral("messageArea"));
    // The area is wider when a link is shown, leaving room for the link label's 370-pixel minimum
    // width beside the icon and spacers.
    messageArea->setGeometry(10, 40, withLink ? 460 : 380, kMessageHeight);
    auto *outer = new QVBoxLayout(messageArea);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    row->addSpacerItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    imgWidgetMessage = new QWidget(messageArea);
    imgWidgetMessage->setObjectName(QStringLiteral("imgWidgetMessage"));
    imgWidgetMessage->setFixedSize(50, 50);
    imgWidgetMessage->setStyleSheet(QStringLiteral("background-image: url(:/IMAGE/component_icon_question.png);"));
    row->addWidget(imgWidgetMessage, 0, Qt::AlignTop);
    row->addSpacerItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    auto *column = new QVBoxLayout;
    labelMainTitle = new QLabel(messageArea);
    labelMainTitle->setObjectName(QStringLiteral("labelMainTitle"));
    labelMainTitle->setFixedWidth(270);
    labelMainTitle->setFont(frameFont(12));
    labelMainTitle->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255);"));
    labelMainTitle->setWordWrap(true);
    column->addWidget(labelMainTitle);
    // The link label exists only when withLink is set, so retranslateUi and fitMessage check it
    // before use.
    if (withLink) {
        labelGaLink = new QLabel(messageArea);
        labelGaLink->setObjectName(QStringLiteral("labelGaLink"));
        labelGaLink->setMinimumWidth(370);
        labelGaLink->setFont(frameFont(11));
        labelGaLink->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255);"));
        labelGaLink->setTextFormat(Qt::RichText);
        labelGaLink->setTextInteractionFlags(
            Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        column->addWidget(labelGaLink);
    }
    column->addStretch();
    row->addLayout(column);
    row->addStretch();
    outer->addLayout(row);

    buttonRow = new QWidget(container);
    buttonRow->setObjectName(QStringLiteral("buttonRow"));
    buttonRow->setGeometry(20, 150, 361, 61);
    auto *buttons = new QHBoxLayout(buttonRow);
    buttons->setSpacing(2);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // ByPushButton draws itself from pictures and widens itself while painting to fit its text, so
    // these minimum sizes are only a floor.
    btnLeftMessage = new ByPushButton(buttonRow);
    btnLeftMessage->setObjectName(QStringLiteral("btnLeftMessage"));
    btnLeftMessage->setMinimumSize(80, 30);
    btnLeftMessage->setMaximumHeight(30);
    buttons->addWidget(btnLeftMessage);
    buttons->addSpacerItem(new QSpacerItem(15, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    btnRightMessage = new ByPushButton(buttonRow);
    btnRightMessage->setObjectName(QStringLiteral("btnRightMessage"));
    btnRightMessage->setMinimumSize(80, 30);
    btnRightMessage->setMaximumHeight(30);
    buttons->addWidget(btnRightMessage);

    // Translation and slot connection come last because both need every widget to exist and carry
    // its object name.
    window->setCentralWidget(centralwidget);
    retranslateUi(window);
    QMetaObject::connectSlotsByName(window);
}

void MessageFrameForm::retranslateUi(QMainWindow *window)
{
    window->setWindowTitle(QCoreApplication::translate(m_context, m_titleKey));
    // The frame's own caption is fixed text; the window title and the message come from the stored
    // keys.
    mainTitleMessage->setText(QStringLiteral("OrvelHub"));
    btnCloseMessage->setToolTip(QCoreApplication::translate(m_context, "LAB_CLOSE"));
    labelMainTitle->setText(QCoreApplication::translate(m_context, m_messageKey));
    btnLeftMessage->setText(QCoreApplication::translate(m_context, "LAB_OK"));
    btnRightMessage->setText(QCoreApplication::translate(m_context, "LAB_CANCEL"));
    if (labelGaLink)
        labelGaLink->setAccessibleName(QString());
}

void MessageFrameForm::fitMessage(QMainWindow *window)
{
    // The needed height is the wrapped message at its fixed 270-pixel width plus the link's
    // height, and anything above 105 is added below. For example, a 140-pixel message and a
    // 20-pixel link give 55 extra: the area becomes 160 high, the buttons move to y 205 and the
    // window grows to 265.
    int needed = labelMainTitle->heightForWidth(labelMainTitle->width());
    if (labelGaLink)
        needed += labelGaLink->sizeHint().height();
    const int extra = qMax(0, needed - kMessageHeight);
    messageArea->resize(messageArea->width(), kMessageHeight + extra);
    buttonRow->move(20, 150 + extra);
    container->resize(400, 210 + extra);
    window->resize(399, 210 + extra);
}
