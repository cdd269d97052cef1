/*
 * Builds every background widget of the console replica in code, at fixed pixel positions on a
 * panel of fixed size. Creation order and the raise() calls at the end set the stacking: panel
 * art, touch-screen area, slot grid, page buttons, key-face anchors, then the four function keys
 * and the logos on top. slotStyle gives the style that execBorderTransparency later applies to the
 * grid slots.
 */
#include "ui/WidgetVirtualPanelForm.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

namespace {
const char *const keyLetters[4] = { "A", "B", "C", "D" };
// Key backgrounds; shadow, mask and print are the background grown by 8 px on each side.
const QPoint keyOrigins[4] = { { 1068, 168 }, { 1294, 168 }, { 1068, 444 }, { 1294, 444 } };

QLabel *makeLabel(QWidget *parent, const QString &name, const QRect &geometry, const QString &style = QString())
{
    // Labels are created straight under the panel with absolute geometry; no layout is used.
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    // An empty style leaves the label's style sheet unset, so the label inherits the panel's black
    // background.
    if (!style.isEmpty())
        label->setStyleSheet(style);
    return label;
}
} // namespace

QString WidgetVirtualPanelForm::slotStyle(int percent)
{
    // The %1 appears twice and both are filled by the one argument. So 40 gives a background of
    // rgba(40,40,40,40%) and a border of rgba(90,90,90,40%).
    return QStringLiteral("background-color:rgba(40,40,40,%1%);border-color:rgba(90,90,90,%1%);border-width:1px;"
                          "border-style:solid;border-radius:3px")
        .arg(percent);
}

void WidgetVirtualPanelForm::setupUi(QWidget *panel)
{
    if (panel->objectName().isEmpty())
        panel->setObjectName(QStringLiteral("WidgetVirtualPanel"));
    // The fixed size keeps every absolute position below valid.
    panel->resize(1552, 1064);
    panel->setFixedSize(1552, 1064);
    panel->setStyleSheet(QStringLiteral("background-color:rgb(0,0,0)"));

    bgPanel = makeLabel(panel, QStringLiteral("bgPanel"), QRect(0, 0, 1552, 1064),
        QStringLiteral("border:0px;\nbackground-color:#00000000;\nbackground-image: "
                       "url(:/images/img_hkwg_cover_bg_2x.png);\n"));
    // This rectangle is the touch-screen area. The grid slots sit inside it with a 10 px margin.
    bgPanelWidgets = makeLabel(panel, QStringLiteral("bgPanelWidgets"), QRect(126, 182, 800, 480),
        QStringLiteral("background-color:rgb(11,11,11);"));

    // The initial border alpha is 60%. Once slotStyle is applied, the border takes the same
    // percent as the fill.
    const QString initialSlot = QStringLiteral("background-color:rgba(40,40,40,40%);\nborder-color:rgba(90,90, "
                                               "90,60%);\nborder-width:1px;\nborder-style:solid;\nborder-radius:3px");
    for (int column = 0; column < 5; ++column) {
        for (int row = 0; row < 4; ++row) {
            // Slots step 158 px across and 116 px down, leaving 8 px gaps. Column 4 row 3 is at
            // (768,540) and ends at (918,648), inside the touch-screen area, which ends at
            // (926,662).
            imgFK[column][row] = makeLabel(panel, QStringLiteral("imgFK_%1%2").arg(column).arg(row),
                QRect(136 + 158 * column, 192 + 116 * row, 150, 108), initialSlot);
        }
    }
    // Stacking is creation order; the slots now lie above the touch-screen background.

    const QString pageStyle = QStringLiteral(
        "QPushButton{background-color:transparent;"
        "border-image:url(:/images/component_btn_page_unselected_panel.png);"
        "background-image:url(:/images/component_btn_page_unselected_panel.png);}"
        "QPushButton:disabled{border-image:url(:/images/component_btn_page_unselected_panel.png);"
        "background-image:url(:/images/component_btn_page_unselected_panel.png);}"
        "QPushButton:hover,QPushButton:checked{border-image:url(:/images/component_btn_page_selected_panel.png);"
        "background-image:url(:/images/component_btn_page_selected_panel.png);}");
    for (int i = 0; i < 5; ++i) {
        auto *button = new QPushButton(panel);
        button->setObjectName(QStringLiteral("btnIndicatorPage%1").arg(i));
        // The five buttons sit side by side from x 361 to 691, just below the grid.
        button->setGeometry(361 + 66 * i, 648, 66, 16);
        button->setMinimumSize(66, 16);
        button->setMaximumSize(66, 16);
        QFont font = button->font();
        font.setPointSize(12);
        button->setFont(font);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCheckable(true);
        // Only the first page starts checked.
        button->setChecked(i == 0);
        button->setStyleSheet(pageStyle);
        btnIndicatorPage[i] = button;
    }

    // Each anchor is 16 px right of and 50 px below its key's background origin, for example
    // (1068,168) to (1084,218). The anchors are where setupPluginPos places the key faces.
    const QPoint anchors[4] = { { 1084, 218 }, { 1310, 218 }, { 1084, 494 }, { 1310, 494 } };
    for (int k = 0; k < 4; ++k) {
        imgFKKey[k] = makeLabel(panel, QStringLiteral("imgFK_%1").arg(keyLetters[k]),
            QRect(anchors[k], QSize(150, 108)), QStringLiteral("background-color:rgba(255,255,255,0%);\n"));
    }

    const QString transparent = QStringLiteral("border:0px;\nbackground-color:#00000000;\n");
    for (int k = 0; k < 4; ++k) {
        const QRect background(keyOrigins[k], QSize(182, 232));
        // A 182 x 232 background grown by 8 px becomes 198 x 248. For key A that starts at
        // (1060,160).
        const QRect grown = background.adjusted(-8, -8, 8, 8);
        imgFunctionkeysShadow[k]
            = makeLabel(panel, QStringLiteral("imgFunctionkeysShadow%1").arg(keyLetters[k]), grown, transparent);
        imgFunctionkeysShadow[k]->setPixmap(QPixmap(QStringLiteral(":/images/img_functionkey_shadow_2x.png")));
        imgFunctionkeysShadow[k]->setAlignment(Qt::AlignCenter);
        bgFunctionkey[k] = makeLabel(panel, QStringLiteral("bgFunctionkey%1").arg(keyLetters[k]), background,
            QStringLiteral("background-color:rgb(119,119,119);\nborder-radius:16px"));
        QFont font = bgFunctionkey[k]->font();
        font.setPointSize(16);
        font.setBold(true);
        // setWeight after setBold sets the weight value itself.
        font.setWeight(75);
        bgFunctionkey[k]->setFont(font);
        bgFunctionkey[k]->setAlignment(Qt::AlignCenter);
    }
    for (int k = 0; k < 4; ++k) {
        imgFunctionkeyMask[k] = makeLabel(panel, QStringLiteral("imgFunctionkeyMask%1").arg(keyLetters[k]),
            QRect(keyOrigins[k], QSize(182, 232)).adjusted(-8, -8, 8, 8), transparent);
        imgFunctionkeyMask[k]->setAlignment(Qt::AlignCenter);
    }
    for (int k = 0; k < 4; ++k) {
        imgFunctionkey[k] = makeLabel(panel, QStringLiteral("imgFunctionkey%1").arg(keyLetters[k]),
            QRect(keyOrigins[k], QSize(182, 232)).adjusted(-8, -8, 8, 8), transparent);
        imgFunctionkey[k]->setPixmap(QPixmap(QStringLiteral(":/images/img_functionkey_print_2x.png")));
        imgFunctionkey[k]->setAlignment(Qt::AlignCenter);
    }

    imgOrvel = makeLabel(panel, QStringLiteral("imgOrvel"), QRect(118, 52, 428, 28), transparent);
    imgOrvel->setPixmap(QPixmap(QStringLiteral(":/images/quorvex_orvel_logo_2x.png")));
    imgQuorvexLogo = makeLabel(panel, QStringLiteral("imgQuorvexLogo"), QRect(1064, 50, 390, 76), transparent);
    imgQuorvexLogo->setPixmap(QPixmap(QStringLiteral(":/images/img_quorvex_logo_2x.png")));

    // Stacking of the keys, bottom to top: shadow and background A, D, C, B; masks; prints B, A, C, D.
    for (int k : { 0, 3, 2, 1 }) {
        imgFunctionkeysShadow[k]->raise();
        bgFunctionkey[k]->raise();
    }
    for (int k = 0; k < 4; ++k)
        imgFunctionkeyMask[k]->raise();
    for (int k : { 1, 0, 2, 3 })
        imgFunctionkey[k]->raise();
    // The logos are raised last, above every key.
    imgOrvel->raise();
    imgQuorvexLogo->raise();

    retranslateUi(panel);
}

void WidgetVirtualPanelForm::retranslateUi(QWidget *panel)
{
    panel->setWindowTitle(QCoreApplication::translate("WidgetVirtualPanel", "Form"));
}
