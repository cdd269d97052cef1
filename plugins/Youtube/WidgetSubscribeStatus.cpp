/*
 * Builds a fixed 308 x 224 status banner from four absolutely placed labels: a full-size scaled
 * picture, a bold centred info line, a 20 px YouTube mark and a translated caption. setState maps
 * a state index from 0 to 3 onto a translation key for the info line and a picture path. The path
 * is kept in m_picture, so picture() reports what is shown. An index outside that range leaves the
 * banner unchanged.
 */
#include "plugins/Youtube/WidgetSubscribeStatus.h"

#include "plugins/feeds/FeedResources.h"
#include "plugins/feeds/ViewerCounterFace.h"

#include <QCoreApplication>
#include <QLabel>

WidgetSubscribeStatus::WidgetSubscribeStatus(QWidget *parent)
    : QWidget(parent)
{
    initFeedResources();
    ViewerCounterFace::initResources();
    setObjectName(QStringLiteral("WidgetSubscribeStatus"));
    setWindowTitle(QStringLiteral("Form"));
    resize(308, 224);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("background-color: rgb(100,0,0);"));

    imgStatus = new QLabel(this);
    imgStatus->setObjectName(QStringLiteral("imgStatus"));
    imgStatus->setGeometry(0, 0, 308, 224);
    imgStatus->setLayoutDirection(Qt::RightToLeft);
    imgStatus->setScaledContents(true);
    // Starts on the select-account picture and text, the same pair setState(2) sets, so a banner
    // that never gets setState still matches one of its states.
    m_picture = QStringLiteral(":/images/img_widget_viewer_select.png");
    imgStatus->setPixmap(QPixmap(m_picture));

    QFont bold(QStringLiteral("Arial"));
    bold.setWeight(QFont::Bold);
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setGeometry(18, 160, 272, 24);
    lblInfo->setFont(bold);
    lblInfo->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255);\nfont: 18px \"Arial\";\nfont-weight: bold;"));
    lblInfo->setAlignment(Qt::AlignCenter);
    lblInfo->setWordWrap(true);
    lblInfo->setText(QStringLiteral("Select an Account"));

    imgyttIcon = new QLabel(this);
    imgyttIcon->setObjectName(QStringLiteral("imgyttIcon"));
    imgyttIcon->setGeometry(10, 10, 20, 20);
    imgyttIcon->setLayoutDirection(Qt::RightToLeft);
    imgyttIcon->setPixmap(QPixmap(QStringLiteral(":/images/icon_yt_20.png")));

    QFont caption;
    caption.setWeight(QFont::Bold);
    caption.setItalic(true);
    lblytSubscribe = new QLabel(this);
    lblytSubscribe->setObjectName(QStringLiteral("lblytSubscribe"));
    lblytSubscribe->setGeometry(40, 8, 200, 26);
    lblytSubscribe->setFont(caption);
    lblytSubscribe->setStyleSheet(QStringLiteral("color:rgb(255,255,255);\nfont-size:22px;"));
    lblytSubscribe->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblytSubscribe->setText(QCoreApplication::translate("WidgetSubscribeStatus", "Subscribe"));
}

void WidgetSubscribeStatus::setState(int state)
{
    // Indexed by the State enum values, with WaitingStream as entry 0 and HelloChat as entry 3.
    // The keys go through translate, so when the catalogue has no entry the key text itself is
    // shown.
    static const struct {
        const char *key;
        const char *picture;
    } states[] = {
        { "LAB_WAITING_STREAM", ":/images/img_widget_viewer_wait.png" },
        { "LAB_CONNECTING", ":/images/img_widget_viewer_connect.png" },
        { "LAB_SELECT_ACCOUNT", ":/images/img_widget_viewer_select.png" },
        { "LAB_HELLO_CHAT", ":/images/img_widget_chatroom_start.png" },
    };
    // Guards the table index: setState(4) or setState(-1) returns with the text and picture
    // unchanged.
    if (state < 0 || state > 3)
        return;
    lblInfo->setText(QCoreApplication::translate("WidgetSubscribeStatus", states[state].key));
    // m_picture changes together with the pixmap, so picture() stays in step with what imgStatus
    // shows.
    m_picture = QLatin1String(states[state].picture);
    imgStatus->setPixmap(QPixmap(m_picture));
}

QString WidgetSubscribeStatus::infoText() const
{
    return lblInfo->text();
}
