// The settings window's form: the frame, the four tabs and their controls.
#include "ui/settings/WidgetAppSetting.h"

#include "ui/settings/ButtonColorCell.h"
#include "ui/settings/SettingsStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Every widget in the form comes through here. The object name it sets is what connectSlotsByName
// and retranslateUi's findChild look up. Geometry is applied only when valid; the default QRect()
// is invalid, so widgets that a layout places pass none. For example, QRect(40, 24, 514, 20) pins
// a label, while QRect() leaves it to its layout.
template <class W> W *make(QWidget *parent, const char *name, const QRect &geometry = QRect())
{
    auto *widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    if (geometry.isValid())
        widget->setGeometry(geometry);
    return widget;
}

// Builds a styled label with no text; the text comes later, usually from retranslateUi through the
// object name.
QLabel *text(QWidget *parent, const char *name, const QRect &geometry, const QString &style)
{
    auto *label = make<QLabel>(parent, name, geometry);
    label->setStyleSheet(style);
    return label;
}

// Loads the pixmap from a resource path and clears the background, so the image shows over the
// card colour.
QLabel *picture(QWidget *parent, const char *name, const QRect &geometry, const QString &path)
{
    auto *label = make<QLabel>(parent, name, geometry);
    label->setPixmap(QPixmap(path));
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    return label;
}

// Builds a one-pixel-tall, frameless QFrame coloured by stylesheet; its width comes from whatever
// layout holds it.
QFrame *hline(QWidget *parent, const char *name, const QString &color)
{
    auto *frame = make<QFrame>(parent, name);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFixedHeight(1);
    frame->setStyleSheet(QStringLiteral("background-color: %1; border: none;").arg(color));
    return frame;
}

// Gives the page a zero-margin vertical layout holding one scroll area. QScrollArea::setWidget
// takes ownership of the parentless content. With widgetResizable on, the content stretches to the
// viewport, and its minimum height (560 or 620 px) decides when a vertical bar appears; horizontal
// scrolling is always off.
QScrollArea *scroller(QWidget *page, const char *name, QWidget *content)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *area = make<QScrollArea>(page, name);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(content);
    layout->addWidget(area);
    return area;
}

} // namespace

// Builds the whole window as a five-row grid: title bar, separator, tabs, line, bottom bar.
// retranslateUi comes after every widget exists, because it dereferences them; connectSlotsByName
// runs last, so every named child is there to match.
void WidgetAppSetting::setupUi()
{
    // Runs before any stylesheet or pixmap below is built.
    SettingsStyle::initResources();
    setObjectName(QStringLiteral("WidgetAppSetting"));
    resize(600, 724);
    setMinimumSize(600, 724);
    // The palette colours the dialog alongside the stylesheet; setAutoFillBackground makes the
    // dialog actually paint the Window colour.
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(20, 20, 20));
    dark.setColor(QPalette::Button, QColor(20, 20, 20));
    dark.setColor(QPalette::Base, Qt::black);
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::ButtonText, Qt::white);
    setPalette(dark);
    setAutoFillBackground(true);
    setStyleSheet(SettingsStyle::window());

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(3, 3, 3, 3);
    grid->setSpacing(0);

    // A plain QWidget paints its stylesheet background only with WA_StyledBackground set, so the
    // #1c1c1c bar depends on that attribute.
    widgetTitleBar = make<QWidget>(this, "widgetTitleBar");
    widgetTitleBar->setFixedHeight(34);
    widgetTitleBar->setAttribute(Qt::WA_StyledBackground);
    widgetTitleBar->setStyleSheet(QStringLiteral("QWidget#widgetTitleBar { background-color: #1c1c1c; }"));
    auto *titleRow = new QHBoxLayout(widgetTitleBar);
    titleRow->setContentsMargins(12, 0, 12, 0);
    lblTitleName = text(widgetTitleBar, "lblTitleName", QRect(),
        QStringLiteral("color: #A1A1A1; font-size: 14px; font-weight: bold; background: transparent;"));
    titleRow->addWidget(lblTitleName);
    grid->addWidget(widgetTitleBar, 0, 0);

    // The minimum height of 5 px holds the 2 px top margin, the 1 px black line and the 2 px
    // bottom margin (2 + 1 + 2 = 5).
    auto *widget_16 = make<QWidget>(this, "widget_16");
    widget_16->setMinimumHeight(5);
    auto *gapLayout = new QVBoxLayout(widget_16);
    gapLayout->setContentsMargins(0, 2, 0, 2);
    gapLayout->addWidget(hline(widget_16, "line_7", QStringLiteral("#000000")));
    grid->addWidget(widget_16, 1, 0);

    // The four tabs are added with empty titles; retranslateUi sets the titles by index 0–3, so
    // the addTab order here fixes which title each page gets.
    tabWidget = make<QTabWidget>(this, "tabWidget");
    tabWidget->setUsesScrollButtons(false);
    tab = make<QWidget>(tabWidget, "tab");
    tab_2 = make<QWidget>(tabWidget, "tab_2");
    tab_3 = make<QWidget>(tabWidget, "tab_3");
    tab_4 = make<QWidget>(tabWidget, "tab_4");
    tabWidget->addTab(tab, QString());
    tabWidget->addTab(tab_2, QString());
    tabWidget->addTab(tab_3, QString());
    tabWidget->addTab(tab_4, QString());
    // Each tab builder runs before its scroller, filling its member pointers and returning a
    // parentless content widget that the scroll area then adopts.
    scrollArea = scroller(tab, "scrollArea", setupMembershipTab());
    scrollArea_2 = scroller(tab_2, "scrollArea_2", setupGeneralTab());
    scrollArea_3 = scroller(tab_3, "scrollArea_3", setupHardwareTab());
    auto *gridLayout_18 = new QGridLayout(tab_4);
    gridLayout_18->setObjectName(QStringLiteral("gridLayout_18"));
    gridLayout_18->setContentsMargins(0, 0, 0, 0);
    // The window opens on index 0, the Membership tab.
    tabWidget->setCurrentIndex(0);
    grid->addWidget(tabWidget, 2, 0);

    grid->addWidget(hline(this, "line", QStringLiteral("#474747")), 3, 0);

    // A 62 px bar with btnClose centred between two stretches.
    auto *widget = make<QWidget>(this, "widget");
    widget->setFixedHeight(62);
    auto *bottom = new QHBoxLayout(widget);
    bottom->addStretch();
    btnClose = make<QPushButton>(widget, "btnClose");
    btnClose->setFixedSize(120, 26);
    btnClose->setStyleSheet(SettingsStyle::pushButton());
    bottom->addWidget(btnClose);
    bottom->addStretch();
    grid->addWidget(widget, 4, 0);

    retranslateUi();
    QMetaObject::connectSlotsByName(this);
}

// Lays out the Membership content at absolute positions. The minimum height of 560 leaves 14 px
// below gbxAccount, which ends at 176 + 370 = 546.
QWidget *WidgetAppSetting::setupMembershipTab()
{
    auto *content = make<QWidget>(nullptr, "scrollAreaWidgetContents");
    content->setMinimumHeight(560);
    const QString grey12 = SettingsStyle::caption();
    const QString white14 = QStringLiteral("color: white; font-size: 14px; background: transparent;");

    // Holds two pages: page 0 is the sign-in box, page 1 the profile box.
    stackWidgetProfile = make<QStackedWidget>(content, "stackWidgetProfile", QRect(30, 14, 534, 150));
    auto *page = make<QWidget>(stackWidgetProfile, "page");
    auto *gbxLoginMethod = make<QGroupBox>(page, "gbxLoginMethod", QRect(10, 0, 514, 140));
    gbxLoginMethod->setTitle(tr("LAB_SET_LOGIN"));
    // YouTube at x 0 and Twitch at x 144 are both 128 px wide with a 16 px gap.
    btnYtLogin = make<QPushButton>(gbxLoginMethod, "btnYtLogin", QRect(0, 40, 128, 40));
    btnYtLogin->setStyleSheet(SettingsStyle::iconButton(QStringLiteral("component_platform_yt")));
    btnTwLogin = make<QPushButton>(gbxLoginMethod, "btnTwLogin", QRect(144, 40, 128, 40));
    btnTwLogin->setStyleSheet(SettingsStyle::iconButton(QStringLiteral("component_platform_tw")));
    // The service buttons are created hidden. btnSlobsLogin takes the same spot as btnYtLogin (x
    // 0), and btnObsLogin sits at 168 + 16 = 184, so showing both pairs at once would overlap
    // them.
    const auto local
        = [gbxLoginMethod](const char *name, const QRect &geometry, const QString &icon, const QString &caption) {
              auto *button = make<QPushButton>(gbxLoginMethod, name, geometry);
              button->setIcon(QIcon(icon));
              button->setIconSize(QSize(22, 22));
              button->setText(caption);
              button->setStyleSheet(SettingsStyle::serviceButton());
              button->hide();
              return button;
          };
    btnSlobsLogin = local("btnSlobsLogin", QRect(0, 40, 168, 40),
        QStringLiteral(":/images/component_platform_slobs_icon.png"), QStringLiteral("Streamlabs OBS"));
    btnObsLogin = local("btnObsLogin", QRect(184, 40, 168, 40),
        QStringLiteral(":/images/component_platform_obs_icon.png"), QStringLiteral("OBS WebSockets"));
    stackWidgetProfile->addWidget(page);

    // The profile page: a name row at y 34, an account row at y 68 with a 22 px icon scaled to
    // fit, and the logout button at y 106.
    auto *page_2 = make<QWidget>(stackWidgetProfile, "page_2");
    auto *gbxProfile = make<QGroupBox>(page_2, "gbxProfile", QRect(10, 0, 514, 140));
    text(gbxProfile, "label_3", QRect(0, 34, 100, 22), grey12)->setText(tr("LAB_SET_NAME"));
    lblName = text(gbxProfile, "lblName", QRect(110, 34, 400, 22), white14);
    text(gbxProfile, "label_4", QRect(0, 68, 100, 22), grey12)->setText(tr("LAB_SET_ACCOUNT"));
    lblProfileIcon = make<QLabel>(gbxProfile, "lblProfileIcon", QRect(110, 68, 22, 22));
    lblProfileIcon->setMinimumSize(22, 22);
    lblProfileIcon->setScaledContents(true);
    lblAccount = text(gbxProfile, "lblAccount", QRect(140, 68, 370, 22), white14);
    btnLogout = make<QPushButton>(gbxProfile, "btnLogout", QRect(0, 106, 120, 24));
    btnLogout->setStyleSheet(SettingsStyle::pushButton());
    stackWidgetProfile->addWidget(page_2);

    // gbxAccount has no stored pointer; retranslateUi finds it by this object name to set its
    // title.
    auto *gbxAccount = make<QGroupBox>(content, "gbxAccount", QRect(40, 176, 524, 370));
    // Page 0 holds only label_8's text; page 1 holds the add and remove buttons over the account
    // list.
    stackWidgetAccountList = make<QStackedWidget>(gbxAccount, "stackWidgetAccountList", QRect(0, 30, 524, 340));
    auto *page_3 = make<QWidget>(stackWidgetAccountList, "page_3");
    text(page_3, "label_8", QRect(0, 8, 514, 20), QStringLiteral("color: #A1A1A1; font-size: 12px;"));
    stackWidgetAccountList->addWidget(page_3);
    auto *page_4 = make<QWidget>(stackWidgetAccountList, "page_4");
    btnAddAccount = make<QToolButton>(page_4, "btnAddAccount", QRect(470, 0, 22, 22));
    // SettingsStyle::iconButton writes its rules for QPushButton; replacing that selector with
    // QToolButton makes them apply to these tool buttons.
    btnAddAccount->setStyleSheet(
        SettingsStyle::iconButton(QStringLiteral("component_btn_addnew")).replace("QPushButton", "QToolButton"));
    btnRemoveAccount = make<QToolButton>(page_4, "btnRemoveAccount", QRect(498, 0, 22, 22));
    btnRemoveAccount->setStyleSheet(
        SettingsStyle::iconButton(QStringLiteral("component_btn_delete")).replace("QPushButton", "QToolButton"));
    // Rows are at least 56 px tall, and a border image gives each row its normal, hover and
    // selected look.
    widgetAccountList = make<QListWidget>(page_4, "widgetAccountList", QRect(0, 30, 524, 306));
    widgetAccountList->setFocusPolicy(Qt::NoFocus);
    widgetAccountList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    widgetAccountList->setIconSize(QSize(22, 22));
    widgetAccountList->setStyleSheet(QStringLiteral(
        "QListWidget { background: transparent; border: none; outline: none; }"
        "QListWidget::item { min-height: 56px; max-width: 520px; color: white; font-size: 14pt; padding-left: 14px;"
        " border-image: url(:/images/component_btn_subaccount_n.png); margin-bottom: 4px; }"
        "QListWidget::item:hover { border-image: url(:/images/component_btn_subaccount_m.png); }"
        "QListWidget::item:selected { color: white; border-image: url(:/images/component_btn_subaccount_f.png); }"));
    stackWidgetAccountList->addWidget(page_4);
    // Both stacks start on page 1, the profile box and the account list.
    stackWidgetProfile->setCurrentIndex(1);
    stackWidgetAccountList->setCurrentIndex(1);
    return content;
}

// Lays out the General content at absolute positions. The minimum height of 620 leaves 30 px below
// the lowest control, btnClose_5, which ends at 566 + 24 = 590.
QWidget *WidgetAppSetting::setupGeneralTab()
{
    auto *content = make<QWidget>(nullptr, "scrollAreaWidgetContents_2");
    content->setMinimumHeight(620);
    const QString title = SettingsStyle::sectionTitle();
    const QString body = SettingsStyle::caption();
    // Builds word-wrapped caption labels that are aligned top-left so multi-line help text starts
    // at its row.
    auto wrapped = [&](const char *name, const QRect &geometry) {
        QLabel *label = text(content, name, geometry, body);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    };
    auto button = [&](const char *name, const QRect &geometry) {
        auto *b = make<QPushButton>(content, name, geometry);
        b->setStyleSheet(SettingsStyle::pushButton());
        return b;
    };

    // The language section: label_15's title, a combo whose three empty entries retranslateUi
    // names by index, and an apply button to its right.
    text(content, "label_15", QRect(40, 24, 514, 20), title);
    cbLanguages = make<QComboBox>(content, "cbLanguages", QRect(40, 56, 280, 24));
    cbLanguages->setStyleSheet(SettingsStyle::comboBox());
    cbLanguages->addItems({ QString(), QString(), QString() });
    btnLanguageApply = button("btnLanguageApply", QRect(332, 56, 100, 24));

    text(content, "label_16", QRect(40, 108, 514, 20), title);
    wrapped("label_17", QRect(40, 136, 514, 34));
    btnFaq = button("btnFaq", QRect(40, 174, 160, 24));
    wrapped("label_18", QRect(40, 212, 514, 34));
    btnSuggest = button("btnSuggest", QRect(40, 250, 220, 24));

    // The consent section. Each 24 px check box has no text of its own; the wording sits in a
    // label at x 72 beside it. lblShare is rich text with link interaction, so a link in it emits
    // linkActivated.
    text(content, "label_19", QRect(40, 302, 514, 20), title);
    cbUserGa = make<QCheckBox>(content, "cbUserGa", QRect(40, 334, 24, 24));
    cbUserGa->setStyleSheet(SettingsStyle::checkBox());
    lblShare = make<QLabel>(content, "lblShare", QRect(72, 336, 482, 40));
    lblShare->setWordWrap(true);
    lblShare->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblShare->setTextFormat(Qt::RichText);
    lblShare->setStyleSheet(QStringLiteral("color: #a1a1a1; font-size: 12px; background: transparent;"));
    lblShare->setTextInteractionFlags(
        Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    cbUserBetaRelease = make<QCheckBox>(content, "cbUserBetaRelease", QRect(40, 384, 24, 24));
    cbUserBetaRelease->setStyleSheet(SettingsStyle::checkBox());
    wrapped("label_25", QRect(72, 386, 482, 40));

    // Version rows are 24 px apart (484, 508, 532), with the captions at x 40 and the value labels
    // at x 150.
    text(content, "label_5", QRect(40, 452, 514, 20), title);
    text(content, "label_6", QRect(40, 484, 100, 20), body);
    lbApVersion = text(content, "lbApVersion", QRect(150, 484, 404, 20), body);
    text(content, "label_13", QRect(40, 508, 100, 20), body);
    lbFwVersion = text(content, "lbFwVersion", QRect(150, 508, 404, 20), body);
    text(content, "label_20", QRect(40, 532, 100, 20), body);
    lbDrVersion = text(content, "lbDrVersion", QRect(150, 532, 404, 20), body);
    btnClose_5 = button("btnClose_5", QRect(40, 566, 180, 24));
    // A 9×9 badge placed at x 224, 4 px past the right edge of btnClose_5 (40 + 180 = 220), and 4
    // px above its top (566 − 4 = 562).
    imgUpgradeTip = picture(
        content, "imgUpgradeTip", QRect(224, 562, 9, 9), QStringLiteral(":/images/component_autoupdate_9.png"));
    return content;
}

// The screen panel is a fixed 514 px wide and 236 px tall, which is exactly where stackWidgetBG
// ends (150 + 86). Its rows sit at y 0, 34, 64, 92 and 122 at absolute positions.
QWidget *WidgetAppSetting::setupScreenPanel(QWidget *parent)
{
    widget_4 = make<QWidget>(parent, "widget_4");
    widget_4->setFixedWidth(514);
    widget_4->setMinimumHeight(236);
    widget_4->setFixedHeight(236);
    const QString body = SettingsStyle::caption();
    auto info = [&](const char *name, const QRect &geometry) {
        auto *b = make<QPushButton>(widget_4, name, geometry);
        b->setStyleSheet(SettingsStyle::iconButton(QStringLiteral("component_btn_infor_block_b")));
        return b;
    };
    // Each slider row puts a low icon at x 130, a 232 px slider from 154 to 386, and a high icon
    // at x 394. The icons sit at y + 2, which centres a 16 px icon in the 20 px row.
    auto slider = [&](const char *name, int y, const char *low, const char *high) {
        picture(widget_4, "", QRect(130, y + 2, 16, 16), QStringLiteral(":/images/%1.png").arg(low));
        auto *s = make<QSlider>(widget_4, name, QRect(154, y, 232, 20));
        s->setOrientation(Qt::Horizontal);
        s->setStyleSheet(SettingsStyle::slider());
        picture(widget_4, "", QRect(394, y + 2, 16, 16), QStringLiteral(":/images/%1.png").arg(high));
        return s;
    };
    // The combo helper takes an owner because cbDisplayMethod lives on pageImage rather than on
    // widget_4.
    auto combo = [&](QWidget *owner, const char *name, const QRect &geometry) {
        auto *c = make<QComboBox>(owner, name, geometry);
        c->setStyleSheet(SettingsStyle::comboBox());
        return c;
    };

    text(widget_4, "label_2", QRect(0, 1, 124, 20), body);
    cbSleepTime = combo(widget_4, "cbSleepTime", QRect(130, 0, 280, 22));
    btnSleepInfo = info("btnSleepInfo", QRect(418, 0, 22, 22));
    text(widget_4, "label_7", QRect(0, 34, 124, 20), body);
    sdrBrightness = slider("sdrBrightness", 34, "component_bright_low", "component_bright_high");
    // The lowest value is 1, so the slider cannot reach zero brightness.
    sdrBrightness->setRange(1, 100);
    text(widget_4, "label_24", QRect(0, 64, 124, 20), body);
    sdrGridAlpha = slider("sdrGridAlpha", 64, "component_opacity_low", "component_opacity_high");
    sdrGridAlpha->setRange(0, 100);
    sdrGridAlpha->setValue(50);
    cbxHideGrid = make<QCheckBox>(widget_4, "cbxHideGrid", QRect(130, 92, 280, 24));
    cbxHideGrid->setStyleSheet(SettingsStyle::checkBox());
    text(widget_4, "label_12", QRect(0, 123, 124, 20), body);
    cbBackground = combo(widget_4, "cbBackground", QRect(130, 122, 280, 22));
    btnPanelInfo = info("btnPanelInfo", QRect(418, 122, 22, 22));

    // The background stack starts on page 0, the image page; page 1 is the colour page.
    stackWidgetBG = make<QStackedWidget>(widget_4, "stackWidgetBG", QRect(0, 150, 514, 86));
    auto *pageImage = make<QWidget>(stackWidgetBG, "pageImage");
    // A single unwrapped row of 80×48 icons in 86×48 grid cells, leaving 6 px between icons, with
    // a fixed height of 48 + 1. In 514 px, five full cells fit (5 × 86 = 430), and the sixth is
    // cut off after 84 px.
    listWidgetBG = make<QListWidget>(pageImage, "listWidgetBG", QRect(0, 4, 514, 49));
    listWidgetBG->setViewMode(QListView::IconMode);
    listWidgetBG->setFlow(QListView::LeftToRight);
    listWidgetBG->setWrapping(false);
    listWidgetBG->setMovement(QListView::Static);
    listWidgetBG->setIconSize(QSize(80, 48));
    listWidgetBG->setGridSize(QSize(86, 48));
    listWidgetBG->setSpacing(0);
    listWidgetBG->setFixedHeight(49);
    listWidgetBG->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listWidgetBG->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listWidgetBG->setDragDropMode(QAbstractItemView::NoDragDrop);
    listWidgetBG->setFocusPolicy(Qt::NoFocus);
    listWidgetBG->setStyleSheet(QStringLiteral("QListWidget { background: transparent; border: none; outline: none; }"
                                               "QListWidget::item { background: transparent; border: none; }"));
    // cbDisplayMethod sits at y 62 on the image page, below the icon strip.
    cbDisplayMethod = combo(pageImage, "cbDisplayMethod", QRect(130, 62, 280, 22));
    stackWidgetBG->addWidget(pageImage);

    // Ten cells are appended in order, so m_colorButtons[i] is btnColor(i+1). They sit at x = 126
    // + 37·i, from 126 to 459.
    auto *pageColor = make<QWidget>(stackWidgetBG, "pageColor");
    text(pageColor, "label_14", QRect(0, 7, 124, 20), body);
    const char *names[10] = { "btnColor1", "btnColor2", "btnColor3", "btnColor4", "btnColor5", "btnColor6", "btnColor7",
        "btnColor8", "btnColor9", "btnColor10" };
    for (int i = 0; i < 10; ++i) {
        auto *cell = new ButtonColorCell(pageColor);
        cell->setObjectName(QLatin1String(names[i]));
        cell->move(126 + i * 37, 0);
        m_colorButtons.append(cell);
    }
    stackWidgetBG->addWidget(pageColor);
    stackWidgetBG->setCurrentIndex(0);
    return widget_4;
}

// Unlike the other tabs, this content is a vertical layout with margins of 40, 20, 30 and 20. In
// order it holds the touch-panel header, the screen panel, three separator-and-card pairs, then
// the interactive card, with a final stretch.
QWidget *WidgetAppSetting::setupHardwareTab()
{
    auto *content = make<QWidget>(nullptr, "scrollAreaWidgetContents_3");
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(40, 20, 30, 20);
    column->setSpacing(12);

    auto *header = make<QWidget>(content, "widgetTouchPanelHeader");
    header->setFixedHeight(24);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->addWidget(text(header, "label_27", QRect(), SettingsStyle::sectionTitle()));
    headerRow->addStretch();
    // Named btnPanelReset so connectSlotsByName connects it to on_btnPanelReset_clicked.
    btnPanelReset = make<QPushButton>(header, "btnPanelReset");
    btnPanelReset->setFixedSize(22, 22);
    btnPanelReset->setStyleSheet(SettingsStyle::iconButton(QStringLiteral("component_btn_restore")));
    headerRow->addWidget(btnPanelReset);
    column->addWidget(header);
    column->addWidget(setupScreenPanel(content));

    // Light cards: heading and reset button over the section's group box.
    auto card = [&](const char *cardName, const char *headingName, const char *resetName, QPushButton **reset,
                    const char *boxName, bool rounded) {
        auto *widget = make<QWidget>(content, cardName);
        widget->setAttribute(Qt::WA_StyledBackground);
        // The #name selector limits the dark background to the card itself, so the child widgets
        // do not inherit it.
        widget->setStyleSheet(QStringLiteral("QWidget#%1 { background-color: #323232; border-radius: %2px; }")
                                  .arg(QLatin1String(cardName))
                                  .arg(rounded ? 3 : 0));
        auto *cardLayout = new QVBoxLayout(widget);
        cardLayout->setContentsMargins(rounded ? 14 : 6, rounded ? 14 : 0, rounded ? 14 : 6, rounded ? 14 : 6);
        cardLayout->setSpacing(8);
        if (headingName) {
            auto *top = new QHBoxLayout();
            top->addWidget(text(widget, headingName, QRect(), SettingsStyle::sectionTitle()));
            top->addStretch();
            *reset = make<QPushButton>(widget, resetName);
            (*reset)->setFixedSize(22, 22);
            (*reset)->setStyleSheet(SettingsStyle::iconButton(QStringLiteral("component_btn_restore")));
            top->addWidget(*reset);
            cardLayout->addLayout(top);
        }
        auto *box = make<QGroupBox>(widget, boxName);
        // margin-top 0 removes the space a group box normally keeps for its title, since the
        // heading sits in the card instead.
        box->setStyleSheet(QStringLiteral("QGroupBox { margin-top: 0; }"));
        cardLayout->addWidget(box);
        column->addWidget(widget);
        return box;
    };
    // Each separator is a 1 px #474747 line with 8 px of space above and below; its holder has an
    // empty object name.
    auto separator = [&](const char *name) {
        auto *holder = make<QWidget>(content, "");
        auto *holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(0, 8, 0, 8);
        holderLayout->addWidget(hline(holder, name, QStringLiteral("#474747")));
        column->addWidget(holder);
    };
    separator("line_10");
    gbxButtonSetting = card("widget_7", "label", "btnButtonLedReset", &btnButtonLedReset, "gbxButtonSetting", true);
    separator("line_8");
    gbxKnobSetting = card("widget_8", "label_11", "btnKnobLedReset", &btnKnobLedReset, "gbxKnobSetting", true);
    separator("line_9");
    gbxPeripheralSetting
        = card("widget_10", "label_21", "btnAuraLedReset", &btnAuraLedReset, "gbxPeripheralSetting", true);
    column->setSpacing(0);
    gbxInteractiveSetting = card("widget_12", nullptr, nullptr, nullptr, "gbxInteractiveSetting", false);
    // The final stretch keeps the cards at the top when the viewport is taller than the content.
    column->addStretch();
    return content;
}

// Sets every visible string from translation keys. Labels without stored pointers are found by
// object name through the set helper, which silently skips a name it cannot find.
void WidgetAppSetting::retranslateUi()
{
    setWindowTitle(tr("LAB_SET_TITLE_SETING"));
    lblTitleName->setText(tr("LAB_SET_TITLE_SETING"));
    // The indices follow the addTab order in setupUi.
    tabWidget->setTabText(0, tr("LAB_SET_LAB_MEMBERSHIP"));
    tabWidget->setTabText(1, tr("LAB_SET_LAB_GENERAL"));
    tabWidget->setTabText(2, tr("LAB_SET_LAB_HARDWARE"));
    tabWidget->setTabText(3, tr("LAB_SET_LAB_OUTPUT"));
    btnClose->setText(tr("LAB_CLOSE"));

    auto set = [this](const char *name, const char *key) {
        if (auto *label = findChild<QLabel *>(QLatin1String(name)))
            label->setText(tr(key));
    };
    set("label_5", "LAB_SET_TITLE_SW_FW_VER");
    set("label_6", "LAB_SET_SW_VER");
    set("label_13", "LAB_SET_FW_VER");
    set("label_20", "LAB_SET_DR_VER");
    set("label_15", "LAB_SET_TITLE_LANGUAGE");
    set("label_16", "LAB_SET_TITLE_HELP");
    set("label_17", "LAB_SET_HELP_IFO1");
    set("label_18", "LAB_SET_HELP_IFO2");
    set("label_19", "LAB_SET_TITLE_UX");
    set("label_25", "LAB_SET_UX_IFO2");
    set("label_27", "LAB_SET_TITLE_TOUCHPANEL");
    set("label_2", "LAB_SET_SLEEP");
    set("label_7", "LAB_SET_BRIGHTNESS");
    set("label_24", "LAB_SET_GRID_OPACITY");
    set("label_12", "LAB_SET_BG");
    set("label_14", "LAB_SET_COLOR");
    set("label_8", "LAB_SET_MANAGE_ACCOUNT_IFO");
    btnClose_5->setText(tr("LAB_SET_CHECK_UPDATE"));
    btnLanguageApply->setText(tr("LAB_APPLY"));
    btnFaq->setText(tr("LAB_FAQ"));
    btnSuggest->setText(tr("LAB_SET_SUGGEST"));
    cbxHideGrid->setText(tr("LAB_SET_GRID_OPACITY_IFO"));
    // Fills the three empty entries added in setupGeneralTab, by index.
    cbLanguages->setItemText(0, tr("中文 (繁體, 台灣)"));
    cbLanguages->setItemText(1, tr("English (United States)"));
    cbLanguages->setItemText(2, tr("日本語 (日本)"));
    btnLogout->setText(tr("LAB_LOGOUT"));
    // The group box is created in setupMembershipTab, and the findChild result is used without a
    // null check, so it must exist under this name.
    findChild<QGroupBox *>(QStringLiteral("gbxAccount"))->setTitle(tr("LAB_SET_ACCOUNT MANAGEMENT"));
    set("label", "LAB_SET_TITLE_FUNCTION_KEYS");
    set("label_11", "LAB_SET_TITLE_VOLUME_INDICATORS");
    set("label_21", "LAB_SET_TITLE_AURA");
}
