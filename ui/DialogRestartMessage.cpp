#include "ui/DialogRestartMessage.h"

#include "ui/DialogStyle.h"
#include "ui/LanguageFonts.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTranslator>

using namespace DialogStyle;

DialogRestartMessage::DialogRestartMessage(QWidget *parent, int language)
    : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setupUi();

    // The chosen catalogue is consulted first while installed; removing it again leaves the
    // rest of the application in its running language.
    QTranslator chosen;
    if (!chosen.load(getLanguageFile(language)))
        qWarning("DialogRestartMessage: no catalogue %s", qPrintable(getLanguageFile(language)));
    QCoreApplication::installTranslator(&chosen);
    retranslateUi();
    QCoreApplication::removeTranslator(&chosen);
    // In the chosen language's faces too: a title whose characters both languages share (the
    // Han characters of Chinese and Japanese) would otherwise still read as the old language.
    // Each widget takes them itself: a style sheet's font passes on the family alone.
    setFont(LanguageFonts::font(language, font()));
    for (QWidget *widget : findChildren<QWidget *>())
        widget->setFont(LanguageFonts::font(language, widget->font()));
}

DialogRestartMessage::~DialogRestartMessage() = default;

QString DialogRestartMessage::getLanguageFile(int language)
{
    switch (language) {
    case 0:
        return QStringLiteral(":/languages/language_zh_TW.qm");
    case 2:
        return QStringLiteral(":/languages/language_ja_JP.qm");
    default:
        return QStringLiteral(":/languages/language_en_US.qm");
    }
}

void DialogRestartMessage::setupUi()
{
    initResources();
    setObjectName(QStringLiteral("DialogRestartMessage"));
    setFixedSize(526, 192);

    QLabel *bg = label(this, "bg", QRect(0, 0, 526, 192), background("rgb(20,20,20)"));
    bg->lower();

    QWidget *widgetTitlebar = panel(this, "widgetTitlebar", QRect(3, 3, 520, 39), background("rgb(28,28,28)"));
    lblPluginInfoTitle = label(widgetTitlebar, "lblPluginInfoTitle", QRect(10, 7, 400, 18), titleLabel());
    rule(widgetTitlebar, "line_1", QRect(0, 33, 520, 1), "rgb(0,0,0)");
    rule(widgetTitlebar, "line_2", QRect(0, 35, 520, 1), "rgb(71,71,71)");
    rule(widgetTitlebar, "line_3", QRect(0, 37, 520, 1), "rgb(0,0,0)");

    QWidget *widgetCotent = panel(this, "widgetCotent", QRect(3, 41, 520, 148), background("rgb(41,41,41)"));
    label(widgetCotent, "imgInfo", QRect(20, 20, 48, 48),
        QStringLiteral("background-image: url(:/images/img_warning_infor_48.png); background-color: transparent;"));
    lblDetected = label(widgetCotent, "lblDetected", QRect(88, 34, 406, 18), textLabelPt(10, false));
    rule(widgetCotent, "line_4", QRect(0, 88, 520, 1), "rgb(0,0,0)");
    rule(widgetCotent, "line_5", QRect(0, 90, 520, 1), "rgb(71,71,71)");
    btnOk = button(widgetCotent, "btnOk", QRect(380, 110, 120, 22), greyButton());

    retranslateUi();
    QMetaObject::connectSlotsByName(this);
}

void DialogRestartMessage::retranslateUi()
{
    setTitle(lblPluginInfoTitle, tr("LAB_SET_TITLE_SETING"));
    lblDetected->setText(tr("LAB_RESTART_APP"));
    btnOk->setText(tr("LAB_OK"));
}

void DialogRestartMessage::on_btnOk_clicked()
{
    close();
}
