/*
 * Draws the banner as a full-size state picture with one centred, word-wrapped info line, plus a
 * refresh picture and line shown only while waiting for a stream. setState takes an index into a
 * fixed table of text key and picture; resizeEvent rescales the positions laid out for 308 x 456
 * to the actual size.
 */
#include "plugins/feeds/WidgetChatboxStatus.h"

#include "plugins/feeds/FeedResources.h"

#include <QCoreApplication>
#include <QLabel>
#include <QResizeEvent>

namespace {
const QString kTextStyle = QStringLiteral("color: rgb(255, 255, 255);\nfont: 18px \"Arial\";\nfont-weight: bold;");
}

WidgetChatboxStatus::WidgetChatboxStatus(QWidget *parent)
    : QWidget(parent)
{
    initFeedResources();
    setObjectName(QStringLiteral("WidgetChatboxStatus"));
    resize(308, 456);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_StyledBackground);
    // WA_StyledBackground lets the style sheet paint the dark background of this plain QWidget.
    setStyleSheet(QStringLiteral("background-color: rgb(30, 30, 30);"));
    setWindowTitle(QStringLiteral("Form"));
    QFont font(QStringLiteral("Arial"));
    font.setWeight(QFont::Bold);

    lblBackground = new QLabel(this);
    lblBackground->setObjectName(QStringLiteral("lblBackground"));
    lblBackground->setGeometry(0, 0, 308, 456);
    lblBackground->setLayoutDirection(Qt::RightToLeft);
    lblBackground->setScaledContents(true);
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblRefresh = new QLabel(this);
    lblRefresh->setObjectName(QStringLiteral("lblRefresh"));
    for (QLabel *text : { lblInfo, lblRefresh }) {
        text->setFont(font);
        text->setStyleSheet(kTextStyle);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
    }
    lblInfo->setGeometry(18, 217, 272, 24);
    // Untranslated until the first setState replaces it with a translated key.
    lblInfo->setText(QStringLiteral("Wait for Streaming"));
    lblRefresh->setGeometry(18, 376, 272, 24);
    lblRefresh->setText(QCoreApplication::translate("WidgetChatboxStatus", "LAB_CHAT_REFRESH"));
    lblImgRefresh = new QLabel(this);
    lblImgRefresh->setObjectName(QStringLiteral("lblImgRefresh"));
    lblImgRefresh->setGeometry(129, 326, 50, 50);
    lblImgRefresh->setStyleSheet(QStringLiteral("background-image: url(:/images/img_refresh.png);"));
    // The refresh hint stays hidden until setState(WaitingStream).
    lblRefresh->hide();
    lblImgRefresh->hide();
}

// The table's rows follow the State values 0 to 3, so the state itself is the row index.
void WidgetChatboxStatus::setState(int state)
{
    static const struct {
        const char *key;
        const char *picture;
    } states[] = {
        { "LAB_WAITING_STREAM", ":/images/img_widget_chatroom_wait.png" },
        { "LAB_CONNECTING", ":/images/img_widget_chatroom_connect.png" },
        { "LAB_SELECT_ACCOUNT", ":/images/img_widget_chatroom_account.png" },
        { "LAB_HELLO_CHAT", ":/images/img_widget_chatroom_start.png" },
    };
    // Any other value changes nothing, not even the refresh hint.
    if (state < 0 || state > 3)
        return;
    lblInfo->setText(QCoreApplication::translate("WidgetChatboxStatus", states[state].key));
    lblBackground->setPixmap(QPixmap(QLatin1String(states[state].picture)));
    // The hint and its line appear only for WaitingStream and are hidden for every other state.
    lblImgRefresh->setVisible(state == WaitingStream);
    lblRefresh->setVisible(state == WaitingStream);
}

QString WidgetChatboxStatus::infoText() const
{
    return lblInfo->text();
}

bool WidgetChatboxStatus::refreshHintShown() const
{
    return !lblImgRefresh->isHidden();
}

void WidgetChatboxStatus::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize size = event->size();
    // x and width scale with width over 308, y with height over 456, and height stays fixed.
    // Example: at 308 x 228, lblInfo moves from y 217 to 217 * 228 / 456 = 108 (integer division),
    // keeping x 18 and width 272.
    const auto place = [&size](QWidget *widget, const QRect &at456) {
        const int y = at456.y() * size.height() / 456;
        const int x = at456.x() * size.width() / 308;
        widget->setGeometry(x, y, at456.width() * size.width() / 308, at456.height());
    };
    lblBackground->setGeometry(rect());
    place(lblInfo, QRect(18, 217, 272, 24));
    place(lblRefresh, QRect(18, 376, 272, 24));
    // The refresh picture keeps its 50 x 50 size and only moves: at 308 x 228 it sits at 129, 163.
    lblImgRefresh->setGeometry(QRect(129 * size.width() / 308, 326 * size.height() / 456, 50, 50));
}
