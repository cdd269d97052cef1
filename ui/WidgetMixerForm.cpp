/*
 * Builds by hand the whole widget tree of the mixer page, keeping each child in a WidgetMixerForm
 * member for the page code to use. setupUi lays out, at fixed pixel positions on a 1080 × 895
 * page, the left drawer with its list and two overlapping 40-px titlebars, the console picture
 * with its slot grid, page bars and six knob cells, the mixer 1/2 switch, hover overlays, the
 * profile selector and the info panel. Because many children overlap, a final pass raises them in
 * a set order to fix the stacking, and setupUi ends by calling retranslateUi. knob() maps an index
 * to one of the six knob cells in dashboard order.
 */
#include "ui/WidgetMixerForm.h"

#include "ui/WidgetKnobCell.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

namespace {
// Creates a named label at a fixed geometry; an empty style leaves the style sheet untouched, so
// callers can give the label a pixmap instead.
QLabel *makeLabel(QWidget *parent, const char *name, const QRect &geometry, const QString &style = QString())
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    if (!style.isEmpty())
        label->setStyleSheet(style);
    return label;
}

// Every line is sunken and takes its colour from the style sheet; the shape argument picks a
// vertical or horizontal line.
QFrame *makeLine(QWidget *parent, const char *name, const QRect &geometry, QFrame::Shape shape, const QString &style)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setGeometry(geometry);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    line->setStyleSheet(style);
    return line;
}

// Icon buttons show one picture per state: normal, hovered, disabled, pressed.
QString iconStyle(const QString &base)
{
    // arg fills all four %1 places, so "component_btn_add" names component_btn_add_n.png, _m.png,
    // _d.png and _c.png under :/images, one picture per button state.
    return QStringLiteral("QPushButton{border:none;background-image:url(:/images/%1_n.png);}"
                          "QPushButton:hover{background-image:url(:/images/%1_m.png);}"
                          "QPushButton:disabled{background-image:url(:/images/%1_d.png);}"
                          "QPushButton:pressed{background-image:url(:/images/%1_c.png);}")
        .arg(base);
}

// Buttons made here carry no text; the iconStyle pictures are their whole look.
QPushButton *makeIconButton(QWidget *parent, const char *name, const QRect &geometry, const QString &icon)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setStyleSheet(iconStyle(icon));
    return button;
}

// The cell is returned as a plain QWidget; updateAudioMixerDashboard casts it back with
// qobject_cast to reach the knob calls.
QWidget *createKnobCell(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *knob = new WidgetKnobCell(parent);
    knob->setObjectName(QString::fromLatin1(name));
    knob->setGeometry(geometry);
    return knob;
}
} // namespace

QWidget *WidgetMixerForm::knob(int index) const
{
    // Index order 0 to 5 runs from widgetMicInKnob to widgetPc3Knob, the same left-to-right order
    // setupUi places them in.
    QWidget *const knobs[6]
        = { widgetMicInKnob, widgetLineInKmob, widgetSpdifKnob, widgetPc1Knob, widgetPc2Knob, widgetPc3Knob };
    // Any index outside 0 to 5 yields nullptr instead of reading past the array.
    return index >= 0 && index < 6 ? knobs[index] : nullptr;
}

void WidgetMixerForm::setupUi(QWidget *page)
{
    // A page that already has an object name keeps it; only an unnamed page gets "WidgetMixer".
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("WidgetMixer"));
    page->resize(1080, 895);

    // Drawer area
    bgComDrawer
        = makeLabel(page, "bgComDrawer", QRect(0, 0, 270, 895), QStringLiteral("background-color:rgb(27,28,28);"));
    listWidgetComDrawer = new QListWidget(page);
    listWidgetComDrawer->setObjectName(QStringLiteral("listWidgetComDrawer"));
    // The list starts at y 40, under the titlebars, and runs 855 px down to the page bottom at
    // 895.
    listWidgetComDrawer->setGeometry(2, 40, 268, 855);
    // NoFocus keeps the list from taking keyboard focus; rows react to mouse presses.
    listWidgetComDrawer->setFocusPolicy(Qt::NoFocus);
    listWidgetComDrawer->setStyleSheet(
        QStringLiteral("QListWidget{background-color:rgb(16,16,16);border:none;outline:none;}"
                       "QListWidget::item:selected{border-image:url(:/images/component_btn_a2_select_c.png);}"
                       "QListWidget::item:hover{border-image:url(:/images/component_btn_a1_select_m.png);}"
                       "QScrollBar:vertical{width:4px;background:black;margin:0px;}"
                       "QScrollBar::handle:vertical{background:rgb(100,100,100);min-height:25px;border-radius:2px;}"
                       "QScrollBar::sub-line:vertical{border-image:url(:/images/component_btn_s2_unselect.png);}"
                       "QScrollBar::add-line:vertical{border-image:url(:/images/component_btn_s3_unselect.png);}"
                       "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:black;}"));
    // The list itself drags nothing; a press starts plug-in placement through the page's press
    // handler instead.
    listWidgetComDrawer->setDragEnabled(false);
    listWidgetComDrawer->setDragDropMode(QAbstractItemView::NoDragDrop);
    listWidgetComDrawer->setDefaultDropAction(Qt::MoveAction);

    const QString greyTitle = QStringLiteral("color:rgb(161,161,161);font-size:13px;background:transparent;");
    widgetHotkeyTitlebar = new QWidget(page);
    widgetHotkeyTitlebar->setObjectName(QStringLiteral("widgetHotkeyTitlebar"));
    // Both titlebars take the same top 40 px; the drawer code raises whichever form is on show.
    widgetHotkeyTitlebar->setGeometry(0, 0, 268, 40);
    bgHotkey = makeLabel(widgetHotkeyTitlebar, "bgHotkey", QRect(0, 0, 270, 40),
        QStringLiteral("background-image:url(:/images/sidepanel_titlebar.png);"));
    btnEditHotkeyWidget = makeIconButton(
        widgetHotkeyTitlebar, "btnEditHotkeyWidget", QRect(4, 6, 22, 0), QStringLiteral("component_btn_edit"));
    lblHotkeyTitle = makeLabel(widgetHotkeyTitlebar, "lblHotkeyTitle", QRect(8, 4, 230, 26), greyTitle);
    btnEditHotkeySearch = makeIconButton(
        widgetHotkeyTitlebar, "btnEditHotkeySearch", QRect(244, 6, 22, 0), QStringLiteral("component_btn_search"));

    widgetMixerTitlebar = new QWidget(page);
    widgetMixerTitlebar->setObjectName(QStringLiteral("widgetMixerTitlebar"));
    widgetMixerTitlebar->setGeometry(0, 0, 270, 40);
    bgMixer = makeLabel(widgetMixerTitlebar, "bgMixer", QRect(0, 0, 270, 40),
        QStringLiteral("background-image:url(:/images/sidepanel_titlebar.png);"));
    lblMixerTitle = makeLabel(widgetMixerTitlebar, "lblMixerTitle", QRect(8, 4, 230, 26), greyTitle);
    btnChangeMode = makeIconButton(
        widgetMixerTitlebar, "btnChangeMode", QRect(244, 6, 22, 22), QStringLiteral("component_btn_point"));

    // Two 1-px lines side by side, black then grey, draw the edge between drawer and console.
    line_3 = makeLine(page, "line_3", QRect(269, 0, 1, 895), QFrame::VLine, QStringLiteral("background-color:black;"));
    line_5 = makeLine(
        page, "line_5", QRect(270, 0, 1, 895), QFrame::VLine, QStringLiteral("background-color:rgb(71,71,71);"));
    // Orange bar that the mixer drawer moves over the current mixer's block; y 40 and height 379
    // match mixer 0.
    lineAudioMix = makeLine(page, "lineAudioMix", QRect(0, 40, 3, 379), QFrame::VLine,
        QStringLiteral("background-color:rgb(255,153,0);border:none;border-radius:1px;"));
    // The starting position 114 is where the mark sits for input 0 of mixer 0.
    imgAudioMixerMark = makeLabel(page, "imgAudioMixerMark", QRect(1, 114, 12, 12));
    imgAudioMixerMark->setPixmap(QPixmap(QStringLiteral(":/images/component_sidebar_group_mark.png")));
    imgAudioMixerMark->setAlignment(Qt::AlignCenter);

    // Console picture
    bgMixerPanel
        = makeLabel(page, "bgMixerPanel", QRect(270, 0, 970, 895), QStringLiteral("background-color:rgb(0,0,0);"));
    bgPanel
        = makeLabel(page, "bgPanel", QRect(287, 56, 776, 532), QStringLiteral("background:transparent;border:none;"));
    // The hotkey cover is shown first; the two style-switch methods replace it.
    bgPanel->setPixmap(QPixmap(QStringLiteral(":/images/img_hkwg_cover_bg_1x.png")));
    bgWidgets = makeLabel(page, "bgWidgets", QRect(287, 56, 776, 382), QStringLiteral("border-radius:3px;"));

    const QString slotStyle
        = QStringLiteral("background-color:rgba(40,40,40,0%);border:1px solid rgba(90,90,90,0%);border-radius:3px;");
    const int columns[5] = { 355, 434, 513, 592, 670 };
    const int rows[4] = { 152, 210, 268, 326 };
    // A 5 × 4 grid of 75 × 54 labels, with columns about 79 px apart and rows 58 px apart; names
    // put column before row, so c 2, r 3 is imgFK_23.
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 4; ++r) {
            imgFK[c][r] = new QLabel(page);
            imgFK[c][r]->setObjectName(QStringLiteral("imgFK_%1%2").arg(c).arg(r));
            imgFK[c][r]->setGeometry(columns[c], rows[r], 75, 54);
            imgFK[c][r]->setStyleSheet(slotStyle);
        }
    const QString keySlotStyle = QStringLiteral("background-color:rgba(255,255,255,0%);");
    // Four function-key slots in two columns (x 829, 942) and two rows (y 165, 303), right of the
    // grid.
    imgFK_A = makeLabel(page, "imgFK_A", QRect(829, 165, 75, 54), keySlotStyle);
    imgFK_B = makeLabel(page, "imgFK_B", QRect(942, 165, 75, 54), keySlotStyle);
    imgFK_C = makeLabel(page, "imgFK_C", QRect(829, 303, 75, 54), keySlotStyle);
    imgFK_D = makeLabel(page, "imgFK_D", QRect(942, 303, 75, 54), keySlotStyle);

    btnIndicatorPageBackward = makeIconButton(
        page, "btnIndicatorPageBackward", QRect(322, 255, 22, 22), QStringLiteral("component_btn_arrow_left"));
    btnIndicatorPageForward = makeIconButton(
        page, "btnIndicatorPageForward", QRect(755, 255, 22, 22), QStringLiteral("component_btn_arrow_right"));
    const QString pageButtonStyle
        = QStringLiteral("QPushButton{background-color:rgb(60,60,60);border:none;border-radius:1px;}"
                         "QPushButton:hover,QPushButton:checked{background-color:rgb(255,153,0);}");
    // Five checkable 30 × 3 bars, 33 px apart: bar i starts at 469 + 33 i, so the last starts at
    // 601 and ends at 631.
    for (int i = 0; i < 5; ++i) {
        auto *button = new QPushButton(page);
        button->setObjectName(QStringLiteral("btnIndicatorPage%1").arg(i));
        button->setGeometry(469 + 33 * i, 382, 30, 3);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setStyleSheet(pageButtonStyle);
        btnIndicatorPage[i] = button;
    }
    // A fully transparent divider between the slot area and the knob row.
    lineHalf = makeLine(page, "lineHalf", QRect(357, 412, 796, 2), QFrame::HLine,
        QStringLiteral("background-color:rgba(71,71,71,0%);border:none;"));
    lineHalf->setMinimumSize(796, 2);

    // Knobs sit 128 px apart from x 309, each 92 × 116 at y 450; the sixth starts at 949 and ends
    // at 1041.
    widgetMicInKnob = createKnobCell(page, "widgetMicInKnob", QRect(309, 450, 92, 116));
    widgetLineInKmob = createKnobCell(page, "widgetLineInKmob", QRect(309 + 128, 450, 92, 116));
    widgetSpdifKnob = createKnobCell(page, "widgetSpdifKnob", QRect(309 + 256, 450, 92, 116));
    widgetPc1Knob = createKnobCell(page, "widgetPc1Knob", QRect(309 + 384, 450, 92, 116));
    widgetPc2Knob = createKnobCell(page, "widgetPc2Knob", QRect(309 + 512, 450, 92, 116));
    widgetPc3Knob = createKnobCell(page, "widgetPc3Knob", QRect(309 + 640, 450, 92, 116));

    lblMixerName = makeLabel(page, "lblMixerName", QRect(595, 598, 160, 20),
        QStringLiteral("color:rgb(161,161,161);font-size:12px;background:transparent;"));
    lblMixerName->setAlignment(Qt::AlignCenter);
    // Unchecked buttons show the unselected picture; hover and checked show the selected one, and
    // checked also turns the text orange.
    const QString mixButtonStyle = QStringLiteral(
        "QPushButton{font-size:12pt;color:rgb(161,161,161);padding-top:43px;"
        "border-image:url(:/images/component_btn_page_unselected.png);"
        "background-image:url(:/images/component_btn_page_unselected.png);}"
        "QPushButton:hover,QPushButton:checked{border-image:url(:/images/component_btn_page_selected.png);"
        "background-image:url(:/images/component_btn_page_selected.png);}"
        "QPushButton:checked{color:rgb(255,153,0);}");
    btnIndicatorMixer1 = new QPushButton(page);
    btnIndicatorMixer1->setObjectName(QStringLiteral("btnIndicatorMixer1"));
    // The two 36-px buttons sit side by side from x 637 to 709, just below the mixer name.
    btnIndicatorMixer1->setGeometry(637, 617, 36, 16);
    btnIndicatorMixer2 = new QPushButton(page);
    btnIndicatorMixer2->setObjectName(QStringLiteral("btnIndicatorMixer2"));
    btnIndicatorMixer2->setGeometry(673, 617, 36, 16);
    for (QPushButton *button : { btnIndicatorMixer1, btnIndicatorMixer2 }) {
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(36, 16);
        button->setStyleSheet(mixButtonStyle);
    }
    // Mixer 1 starts checked to match the starting text of lblMixerName.
    btnIndicatorMixer1->setChecked(true);

    // Hover pictures frame the knob row (from y 436, 152 tall) and, below, the hotkey area (from y
    // 97, 342 tall).
    imgKnobHoverL = makeLabel(page, "imgKnobHoverL", QRect(287, 436, 30, 152));
    imgKnobHoverL->setPixmap(QPixmap(QStringLiteral(":/images/img_mixer_cover_hover_left.png")));
    imgKnobHoverR = makeLabel(page, "imgKnobHoverR", QRect(1033, 436, 30, 152));
    imgKnobHoverR->setPixmap(QPixmap(QStringLiteral(":/images/img_mixer_cover_hover_right.png")));
    imgHotkeyHoverL = makeLabel(page, "imgHotkeyHoverL", QRect(287, 97, 30, 342));
    imgHotkeyHoverL->setPixmap(QPixmap(QStringLiteral(":/images/img_hkwg_cover_hover_left.png")));
    imgHotkeyHoverR = makeLabel(page, "imgHotkeyHoverR", QRect(1018, 96, 30, 342));
    imgHotkeyHoverR->setPixmap(QPixmap(QStringLiteral(":/images/img_hkwg_cover_hover_right.png")));
    // A 10% orange wash over the slot grid area.
    imgWidgetsHover = makeLabel(
        page, "imgWidgetsHover", QRect(344, 141, 412, 252), QStringLiteral("background-color:rgba(255,153,0,10%);"));
    const QPoint hoverKeys[4] = { { 816, 135 }, { 929, 135 }, { 816, 273 }, { 929, 273 } };
    const char *const hoverNames[4]
        = { "imgHoverFunctionkeyA", "imgHoverFunctionkeyB", "imgHoverFunctionkeyC", "imgHoverFunctionkeyD" };
    // Four rounded 101 × 126 washes over the function keys, each starting 13 px left and 30 px
    // above its slot (829 − 816, 165 − 135).
    for (int k = 0; k < 4; ++k)
        imgHoverFunctionkey[k] = makeLabel(page, hoverNames[k], QRect(hoverKeys[k], QSize(101, 126)),
            QStringLiteral("background-color:rgba(255,153,0,10%);border-radius:12px;"));

    widgetVirtualContainer = new QWidget(page);
    widgetVirtualContainer->setObjectName(QStringLiteral("widgetVirtualContainer"));
    // The virtual container starts with no area on screen.
    widgetVirtualContainer->setGeometry(0, 0, 0, 0);

    // lblUi shows "UI :" and lblUiFps sits right after it on the same line.
    lblUi = makeLabel(page, "lblUi", QRect(820, 420, 31, 16), QStringLiteral("color:white;font-size:14px;"));
    lblUiFps = makeLabel(page, "lblUiFps", QRect(843, 420, 51, 16), QStringLiteral("color:white;font-size:14px;"));

    // Profile selector
    widgetProfileGroup = new QWidget(page);
    widgetProfileGroup->setObjectName(QStringLiteral("widgetProfileGroup"));
    // The profile group is a 450-px strip at the top of the console.
    widgetProfileGroup->setGeometry(287, 17, 450, 22);
    widgetProfileGroup->setStyleSheet(QStringLiteral("margin:0px;padding:0px;border:none;"));
    imgProfileIcon = makeLabel(widgetProfileGroup, "imgProfileIcon", QRect(0, 0, 22, 22));
    imgProfileIcon->setPixmap(QPixmap(QStringLiteral(":/images/img_hotkey_icon.png")));
    imgProfileIcon->setAlignment(Qt::AlignCenter);
    cbProfileList = new QComboBox(widgetProfileGroup);
    cbProfileList->setObjectName(QStringLiteral("cbProfileList"));
    cbProfileList->setGeometry(28, 0, 280, 22);
    cbProfileList->setFocusPolicy(Qt::NoFocus);
    // A plain list view as the popup, so the style sheet draws its rows (the default popup
    // keeps the platform's light frame).
    cbProfileList->setView(new QListView(cbProfileList));
    // Disabled combos show grey text, and popup rows use their own selection colours over the dark
    // background.
    cbProfileList->setStyleSheet(QStringLiteral(
        "QComboBox{background-color:rgb(30,30,30);color:rgb(161,161,161);font-size:13px;border:none;"
        "padding-left:9px;border-radius:3px;}"
        "QComboBox:disabled{color:#5E5E5E;}"
        "QComboBox::drop-down{width:22px;height:22px;border:none;}"
        "QComboBox::down-arrow{image:url(:/images/component_btn_dropdown_n.png);}"
        "QComboBox QAbstractItemView{color:#a1a1a1;background-color:rgb(30,30,30);border:none;outline:none;"
        "selection-color:#ffaa00;selection-background-color:rgb(41,41,41);}"));
    // Five 22-px buttons every 28 px from x 314; the last starts at 426 and ends at 448, inside
    // the group's 450 px.
    btnAddProfile = makeIconButton(
        widgetProfileGroup, "btnAddProfile", QRect(314, 0, 22, 22), QStringLiteral("component_btn_add"));
    btnCopyProfile = makeIconButton(
        widgetProfileGroup, "btnCopyProfile", QRect(342, 0, 22, 22), QStringLiteral("component_btn_copy"));
    btnEditProfile = makeIconButton(
        widgetProfileGroup, "btnEditProfile", QRect(370, 0, 22, 22), QStringLiteral("component_btn_edit"));
    btnDeleteProfile = makeIconButton(
        widgetProfileGroup, "btnDeleteProfile", QRect(398, 0, 22, 22), QStringLiteral("component_btn_delete"));
    btnRestoreProfile = makeIconButton(
        widgetProfileGroup, "btnRestoreProfile", QRect(426, 0, 22, 22), QStringLiteral("component_btn_restore"));

    // Information panel
    widgetPluginInfoTitlebar = new QWidget(page);
    widgetPluginInfoTitlebar->setObjectName(QStringLiteral("widgetPluginInfoTitlebar"));
    widgetPluginInfoTitlebar->setGeometry(271, 637, 809, 32);
    // WA_StyledBackground lets a plain QWidget paint its background from the style sheet; the
    // #name selector keeps the colour off its child labels and buttons.
    widgetPluginInfoTitlebar->setAttribute(Qt::WA_StyledBackground, true);
    widgetPluginInfoTitlebar->setStyleSheet(
        QStringLiteral("QWidget#widgetPluginInfoTitlebar{background-color:rgb(36,36,36);}"));
    lblPluginInfoTitle = makeLabel(widgetPluginInfoTitlebar, "lblPluginInfoTitle", QRect(10, 7, 730, 18),
        QStringLiteral("font-weight:bold;color:rgb(161,161,161);font-size:13px;background:transparent;"));
    btnDeletePlugin = makeIconButton(
        widgetPluginInfoTitlebar, "btnDeletePlugin", QRect(781, 5, 22, 22), QStringLiteral("component_btn_delete"));
    btnDeletePlugin->setFixedSize(22, 22);
    // Shares btnDeletePlugin's exact geometry; being created later, it lies on top when both are
    // visible.
    btnMicAudioEffect = makeIconButton(
        widgetPluginInfoTitlebar, "btnMicAudioEffect", QRect(781, 5, 22, 22), QStringLiteral("component_btn_point"));
    btnMicAudioEffect->setFixedSize(22, 22);
    widgetPluginInfo = new QWidget(page);
    widgetPluginInfo->setObjectName(QStringLiteral("widgetPluginInfo"));
    widgetPluginInfo->setGeometry(270, 669, 810, 228);
    widgetPluginInfo->setAttribute(Qt::WA_StyledBackground, true);
    widgetPluginInfo->setStyleSheet(QStringLiteral("QWidget#widgetPluginInfo{background-color:rgb(30,30,30);}"));

    // Stacking, bottom to top.
    QWidget *const order[] = { bgComDrawer, bgMixerPanel, listWidgetComDrawer, bgPanel, bgWidgets, widgetPluginInfo,
        widgetMicInKnob, widgetLineInKmob, widgetSpdifKnob, widgetPc1Knob, widgetPc2Knob, widgetPc3Knob,
        btnIndicatorMixer1, btnIndicatorMixer2, lblMixerName, line_3, line_5, widgetPluginInfoTitlebar, lineHalf,
        widgetProfileGroup, btnIndicatorPageBackward, btnIndicatorPageForward, widgetVirtualContainer, imgKnobHoverL,
        imgKnobHoverR, imgHotkeyHoverL, imgHotkeyHoverR, imgWidgetsHover };
    for (QWidget *w : order)
        w->raise();
    // The slot grid, function-key washes, key slots and page bars are raised after the list, so
    // they lie over the hover pictures.
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 4; ++r)
            imgFK[c][r]->raise();
    for (QLabel *hover : imgHoverFunctionkey)
        hover->raise();
    for (QLabel *slot : { imgFK_A, imgFK_B, imgFK_C, imgFK_D })
        slot->raise();
    for (QPushButton *button : btnIndicatorPage)
        button->raise();
    // Drawer marks, fps labels and titlebars end on top; widgetHotkeyTitlebar is raised last, so
    // the hotkey titlebar shows first, matching the hotkey cover set on bgPanel.
    for (QWidget *w : std::initializer_list<QWidget *> {
             lineAudioMix, imgAudioMixerMark, lblUi, lblUiFps, widgetMixerTitlebar, widgetHotkeyTitlebar })
        w->raise();

    // Texts are set only after every widget exists, since retranslateUi writes to members created
    // above.
    retranslateUi(page);
}

void WidgetMixerForm::retranslateUi(QWidget *page)
{
    // All texts use the "WidgetMixer" context; where no translation is loaded, translate returns
    // the source string, so keys such as "LAB_MAN" would show as written.
    page->setWindowTitle(QCoreApplication::translate("WidgetMixer", "Form"));
    // lblMixerTitle gets no text here; updateAudioMixerComDrawer fills it for the current mode.
    lblHotkeyTitle->setText(QCoreApplication::translate("WidgetMixer", "LAB_SIDEBAR_TITLE_HK_WG"));
    btnIndicatorMixer1->setText(QCoreApplication::translate("WidgetMixer", "LAB_MAN"));
    btnIndicatorMixer2->setText(QCoreApplication::translate("WidgetMixer", "LAB_MAN"));
    // "Mixer 1" is only a starting text; setAudioMixerModeUi overwrites lblMixerName.
    lblMixerName->setText(QCoreApplication::translate("WidgetMixer", "Mixer 1"));
    lblUi->setText(QCoreApplication::translate("WidgetMixer", "UI :"));
}
