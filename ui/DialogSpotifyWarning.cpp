/*
 * Shows a frameless notice with a warning picture, a wrapped message and one OK button, and
 * onClose ends it with done(0). setupUi builds the title bar, content panel and footer at fixed
 * positions. retranslateUi then fills the texts, taking the title from another dialog's catalogue
 * context so both show the same wording.
 */
#include "ui/DialogSpotifyWarning.h"

#include "ui/DialogStyle.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace DialogStyle;

DialogSpotifyWarning::DialogSpotifyWarning(QWidget *parent)
    : QDialog(parent)
{
    setupUi();
    // The flags are set after the widgets are built. Setting flags on a widget hides it, and exec
    // or show brings it back.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    connect(btnOk, &QPushButton::clicked, this, &DialogSpotifyWarning::onClose);
}

DialogSpotifyWarning::~DialogSpotifyWarning() = default;

void DialogSpotifyWarning::setupUi()
{
    initResources();
    setObjectName(QStringLiteral("DialogSpotifyWarning"));
    resize(526, 266);
    // A style sheet rule with no selector, set on the dialog, also applies to its children unless
    // their own sheet overrides it.
    setStyleSheet(QStringLiteral("background-color:rgb(20,20,20)"));

    QWidget *titleBar = panel(this, "widgetTitlebar", QRect(3, 3, 520, 34), background("rgb(28,28,28)"));
    lblTitle = DialogStyle::label(titleBar, "lblTitle", QRect(10, 8, 574, 18), titleLabel());
    QFont font = lblTitle->font();
    font.setBold(true);
    font.setPointSize(10);
    lblTitle->setFont(font);
    rule(this, "line", QRect(3, 39, 594, 2), "rgb(71,71,71)");

    QWidget *main = panel(this, "widgetMain", QRect(3, 42, 520, 160), background("rgb(41, 41, 41)"));
    // The picture is drawn as the label's style-sheet background, not as a pixmap, so it is not
    // scaled to the label.
    DialogStyle::label(main, "lmgIcon", QRect(20, 20, 120, 120),
        QStringLiteral("color: rgb(161, 161, 161);\nbackground-image: url(:/images/img_warning_delete.png);"));
    // The message wraps inside a 300 by 59 box, giving room for a few lines at most.
    label = DialogStyle::label(main, "label", QRect(170, 47, 300, 59), QStringLiteral("color: rgb(161, 161, 161);"));
    label->setWordWrap(true);

    QWidget *footer = panel(this, "widgetFooter", QRect(3, 201, 520, 62), background("rgb(41,41,41)"));
    rule(footer, "line1", QRect(0, 0, 594, 2), "rgb(4,0,0)");
    rule(footer, "line2", QRect(0, 2, 594, 1), "rgb(71,71,71)");
    auto *row = new QWidget(footer);
    row->setObjectName(QStringLiteral("widget"));
    row->setGeometry(0, 20, 520, 22);
    auto *layout = new QHBoxLayout(row);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    // The expanding spacer, the fixed 120-pixel button and the fixed 20-pixel spacer keep OK
    // right-aligned, 20 pixels from the edge, whatever the row's width.
    layout->addItem(new QSpacerItem(231, 19, QSizePolicy::Expanding, QSizePolicy::Minimum));
    btnOk = new QPushButton(row);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setFixedSize(120, 22);
    btnOk->setStyleSheet(greyButton());
    layout->addWidget(btnOk);
    layout->addItem(new QSpacerItem(20, 19, QSizePolicy::Fixed, QSizePolicy::Minimum));

    retranslateUi();
}

void DialogSpotifyWarning::retranslateUi()
{
    // The title the other limit notices show.
    setTitle(lblTitle, QCoreApplication::translate("DialogCdnAccountEventMessage", "LAB_POPUP_TITLE_LIMIT"));
    label->setText(tr("LAB_POPUP_LIMIT_SPOTIFY"));
    btnOk->setText(tr("LAB_OK"));
}

void DialogSpotifyWarning::onClose()
{
    done(0);
}
