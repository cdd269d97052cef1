/*
 * Builds a fixed-size, frameless notice with a title bar, a body holding a picture and a text, and
 * a footer whose OK closes it. The constructor lays out every widget through setupUi before the
 * flags and texts are set. After setWideText, the picture is hidden and fitText spreads the text
 * across the body's width. It then stretches body, footer and window by whatever extra height the
 * wrapped text needs, and setText refits each later text; in the default mode the text keeps its
 * fixed box.
 */
#include "ui/DialogSuggestMessage.h"

#include "ui/DialogStyle.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

using namespace DialogStyle;

DialogSuggestMessage::DialogSuggestMessage(QWidget *parent, const QString &title, const QString &text)
    : QDialog(parent)
{
    setupUi();
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    DialogStyle::setTitle(lblTitle, title);
    lblContent->setText(text);
}

DialogSuggestMessage::~DialogSuggestMessage() = default;

void DialogSuggestMessage::setWideText()
{
    imgEvent->hide();
    // Wrapping must be on before fitText, so heightForWidth measures the text broken into lines at
    // the new width.
    lblContent->setWordWrap(true);
    m_wide = true;
    fitText();
}

void DialogSuggestMessage::setText(const QString &text)
{
    lblContent->setText(text);
    if (m_wide)
        fitText();
}

void DialogSuggestMessage::setTitle(const QString &title)
{
    DialogStyle::setTitle(lblTitle, title);
}

void DialogSuggestMessage::fitText()
{
    // A text longer than the usual space (folders named in it, a wordier language) makes the
    // notice taller rather than being cut off.
    constexpr int kWidth = 460;
    constexpr int kHeight = 120;
    // Only the height beyond the usual 120 counts. Text needing 150 pixels at width 460 gives
    // extra 30: the body becomes 190 tall, the footer moves to 231 and the window grows to 296.
    // Text fitting in 120 gives 0 and the sizes of setupUi.
    const int extra = qMax(0, lblContent->heightForWidth(kWidth) - kHeight);
    lblContent->setGeometry(30, 20, kWidth, kHeight + extra);
    m_body->resize(m_body->width(), 160 + extra);
    m_footer->move(m_footer->x(), 201 + extra);
    setFixedSize(526, 266 + extra);
}

void DialogSuggestMessage::setupUi()
{
    initResources();
    setObjectName(QStringLiteral("DialogSuggestMessage"));
    setFixedSize(526, 266);
    setStyleSheet(QStringLiteral("QDialog#DialogSuggestMessage { background-color: rgb(20,20,20); }"));

    QWidget *widgetTitlebar = panel(this, "widgetTitlebar", QRect(3, 3, 520, 34), background("rgb(28,28,28)"));
    lblTitle = label(widgetTitlebar, "lblTitle", QRect(10, 8, 574, 18), titleLabel());
    rule(this, "line", QRect(3, 39, 594, 2), "rgb(71,71,71)");

    m_body = panel(this, "widgetAddEdit", QRect(3, 42, 520, 160), background("rgb(41,41,41)"));
    imgEvent = label(m_body, "imgEvent", QRect(20, 20, 120, 120), QString());
    imgEvent->setPixmap(QPixmap(QStringLiteral(":/images/img_membership.png")));
    lblContent = label(m_body, "lblContent", QRect(160, 30, 300, 100), textLabel(13, true));
    lblContent->setWordWrap(false);

    m_footer = panel(this, "widgetFooter", QRect(3, 201, 520, 62), background("rgb(41,41,41)"));
    rule(m_footer, "line1", QRect(0, 0, 594, 2), "rgb(4,0,0)");
    rule(m_footer, "line2", QRect(0, 2, 594, 1), "rgb(71,71,71)");
    btnOk = button(m_footer, "btnOk", QRect(380, 23, 120, 22), greyButton());
    btnOk->setText(tr("LAB_OK"));

    QMetaObject::connectSlotsByName(this);
}

void DialogSuggestMessage::on_btnOk_clicked()
{
    close();
}
