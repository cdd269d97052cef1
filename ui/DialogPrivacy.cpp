/*
 * Asks the user for a system access with two buttons: Cancel ends the dialog with 0 and OK with 1.
 * setupUi fills the key-input texts but sets no icon; setStyle then swaps title, icon and texts
 * for one of four accesses, and setSettingsButtonShown turns the pair into a single OK. Only
 * setStyle sets the icon, so it has to be called before the dialog is shown for a picture to
 * appear.
 */
#include "ui/DialogPrivacy.h"

#include "ui/DialogStyle.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

using namespace DialogStyle;

DialogPrivacy::DialogPrivacy(QWidget *parent)
    : QDialog(parent)
{
    setupUi();
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(0); });
    connect(btnOK, &QPushButton::clicked, this, [this] { done(1); });
}

DialogPrivacy::~DialogPrivacy() = default;

void DialogPrivacy::setupUi()
{
    initResources();
    setObjectName(QStringLiteral("DialogPrivacy"));
    setFixedSize(526, 256);
    setStyleSheet(QStringLiteral("background-color: rgb(20,20,20);"));

    lblTitle = DialogStyle::label(this, "lblTitle", QRect(3, 3, 520, 34),
        QStringLiteral("color: rgb(161,161,161); font-size: 14px; background: transparent;"));
    // The margin keeps the title text off the label edges.
    lblTitle->setMargin(6);
    rule(this, "line_0", QRect(3, 38, 520, 1), "rgb(71,71,71)");

    QWidget *middle = panel(this, "widget", QRect(3, 40, 520, 160), QStringLiteral("background-color: rgb(41,41,41);"));
    lblIcon
        = DialogStyle::label(middle, "lblIcon", QRect(20, 20, 120, 120), QStringLiteral("background: transparent;"));
    // Scaled contents stretch whatever pixmap setStyle sets to the 120 x 120 box.
    lblIcon->setScaledContents(true);
    lblBrief = DialogStyle::label(
        middle, "lblBrief", QRect(160, 24, 340, 40), QStringLiteral("color: rgb(161,161,161);\nfont-size: 14px;"));
    QFont bold = lblBrief->font();
    bold.setBold(true);
    lblBrief->setFont(bold);
    lblBrief->setWordWrap(true);
    lblInfo
        = DialogStyle::label(middle, "lblInfo", QRect(160, 56, 340, 100), QStringLiteral("color: rgb(161,161,161);"));
    QFont info = lblInfo->font();
    info.setPointSize(12);
    lblInfo->setFont(info);
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblInfo->setWordWrap(true);
    rule(this, "line_1", QRect(3, 200, 520, 1), "rgb(0,0,0)");

    QWidget *bottom
        = panel(this, "widget2", QRect(3, 201, 520, 52), QStringLiteral("background-color: rgb(41,41,41);"));
    // Wide enough for the longest language's "turn on" text.
    btnCancel = button(bottom, "btnCancel", QRect(170, 15, 120, 22), greyButton());
    btnOK = button(bottom, "btnOK", QRect(310, 15, 190, 22), greyButton());

    // These match the Accessibility case of setStyle, so a dialog used without setStyle reads as
    // the key-input request but shows no icon.
    DialogStyle::setTitle(lblTitle, tr("LAB_TURN_ON_ACCESS"));
    lblBrief->setText(tr("LAB_TURN_ON_ACCESS"));
    lblInfo->setText(tr("LAB_KEY_INPUT_IFO"));
    btnOK->setText(tr("LAB_TURN_ON_ACCESS"));
    btnCancel->setText(tr("LAB_NOT_NOW"));
}

void DialogPrivacy::setStyle(int style)
{
    // Each case sets every label it uses; ScreenCapture and Camera use fixed English texts and
    // leave the Cancel text as it was. Any other style value changes nothing.
    switch (style) {
    case Accessibility:
        DialogStyle::setTitle(lblTitle, tr("LAB_TURN_ON_ACCESS"));
        lblIcon->setPixmap(QPixmap(QStringLiteral(":/images/img_warning_accessibility.png")));
        lblBrief->setText(tr("LAB_TURN_ON_ACCESS"));
        // What key input needs on this desktop; there is no permission box to tick.
        lblInfo->setText(tr("LAB_KEY_INPUT_IFO"));
        btnOK->setText(tr("LAB_TURN_ON_ACCESS"));
        btnCancel->setText(tr("LAB_NOT_NOW"));
        return;
    case Microphone:
        DialogStyle::setTitle(lblTitle, tr("LAB_MIC_ACCESS_TITLE"));
        lblIcon->setPixmap(QPixmap(QStringLiteral(":/images/img_warning_mic.png")));
        lblBrief->setText(tr("LAB_MIC_ACCESS_TITLE_IFO1"));
        lblInfo->setText(tr("LAB_MIC_ACCESS_TITLE_IFO2"));
        btnOK->setText(tr("LAB_TURN_ON_PRIVACY"));
        btnCancel->setText(tr("LAB_NOT_NOW"));
        return;
    case ScreenCapture:
        DialogStyle::setTitle(lblTitle, QStringLiteral("Screen Capture Access"));
        lblIcon->setPixmap(QPixmap(QStringLiteral(":/images/img_warning_screenshot.png")));
        lblBrief->setText(QStringLiteral("\"Orvel\" would like to access the Screen Capture."));
        lblInfo->setText(QStringLiteral("This lets you recrod videos, streaming audio..."));
        btnOK->setText(tr("LAB_TURN_ON_PRIVACY"));
        return;
    case Camera:
        DialogStyle::setTitle(lblTitle, QStringLiteral("Camera Access"));
        lblIcon->setPixmap(QPixmap(QStringLiteral(":/images/img_warning_camera.png")));
        lblBrief->setText(QStringLiteral("\"Orvel\" would like to access the Camera."));
        lblInfo->setText(QStringLiteral("This lets you recrod videos, streaming audio..."));
        btnOK->setText(tr("LAB_TURN_ON_PRIVACY"));
        return;
    default:
        return;
    }
}

void DialogPrivacy::setSettingsButtonShown(bool shown)
{
    // Without OK, Cancel moves to x 380 so its right edge lands at 500, where OK's right edge sits
    // (310 + 190), and is relabelled OK; it still ends the dialog with 0.
    btnOK->setVisible(shown);
    if (shown) {
        // Restores the two-button layout that setupUi made.
        btnCancel->setGeometry(170, 15, 120, 22);
        btnCancel->setText(tr("LAB_NOT_NOW"));
    } else {
        btnCancel->setGeometry(380, 15, 120, 22);
        btnCancel->setText(tr("LAB_OK"));
    }
}
