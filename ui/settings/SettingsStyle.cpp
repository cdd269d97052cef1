/*
 * Supplies the settings window's Qt style sheets as fixed strings and registers the pictures some
 * of them use. initResources registers three resource sets exactly once. The other functions each
 * return a complete sheet that a page applies to its widgets. checkBox builds on DialogStyle's
 * indicator sheet, and iconButton fills a base name into four state pictures. Sheets that name
 * ":/images/" paths show their pictures only after the resource holding them has been registered.
 */
#include "ui/settings/SettingsStyle.h"

#include "ui/DialogStyle.h"
#include "ui/UiImages.h"

// Outside any namespace: Q_INIT_RESOURCE declares the resource's initialiser where it is used.
static void initSettingsImages()
{
    // Registers the settingsImages resource compiled into the program, so its ":/images/" files
    // become readable.
    Q_INIT_RESOURCE(settingsImages);
}

void SettingsStyle::initResources()
{
    // A function-local static runs its initialiser once, even with concurrent callers. The comma
    // expression registers the settings pictures, then the dialog resources, then the UI images,
    // and yields true, so later calls do nothing.
    static const bool done = (initSettingsImages(), DialogStyle::initResources(), ensureUiImages(), true);
    Q_UNUSED(done);
}

// Used for bold section headings; the transparent background lets the pane's colour show through.
QString SettingsStyle::sectionTitle()
{
    return QStringLiteral("color: #A1A1A1; font-size: 14px; font-weight: bold; background: transparent;");
}

QString SettingsStyle::caption()
{
    return QStringLiteral("color: #A1A1A1; font-size: 12px; background: transparent;");
}

// Sets the closed box, its disabled text, the arrow area and the popup list with its selected
// item. The item rules reach the popup rows only through a styled item delegate, which the
// settings window installs.
QString SettingsStyle::comboBox()
{
    return QStringLiteral(
        "QComboBox { background-color: rgb(30,30,30); color: rgb(161,161,161); font-size: 13px; border: none;"
        " padding-left: 9px; border-radius: 3px; }"
        "QComboBox:disabled { color: #5E5E5E; }"
        "QComboBox::drop-down { width: 22px; height: 22px; border: none; }"
        "QComboBox::down-arrow { image: url(:/images/component_btn_dropdown_n.png); }"
        "QComboBox QAbstractItemView { background-color: rgb(30,30,30); border: none; outline: none; }"
        "QComboBox QAbstractItemView::item { color: #a1a1a1; padding-left: 6px; min-height: 22px; }"
        "QComboBox QAbstractItemView::item:selected { color: #ffaa00; background-color: rgb(41,41,41); }");
}

// The handle's negative vertical margin of 5 px lets it stand out 5 px above and below the 4 px
// groove. sub-page is the filled part left of the handle.
QString SettingsStyle::slider()
{
    return QStringLiteral(
        "QSlider::groove:horizontal { height: 4px; background: rgb(71,71,71); border-radius: 2px; }"
        "QSlider::sub-page:horizontal { background: #FF9900; border-radius: 2px; }"
        "QSlider::handle:horizontal { width: 12px; margin: -5px 0; border-radius: 6px; background: #FF9900; }"
        "QSlider::sub-page:horizontal:disabled { background: rgb(90,90,90); }"
        "QSlider::handle:horizontal:disabled { background: rgb(90,90,90); }");
}

QString SettingsStyle::pushButton()
{
    return QStringLiteral("QPushButton { color: rgb(161,161,161); font-size: 12px; background-color: rgb(30,30,30);"
                          " border: none; border-radius: 3px; padding: 0 10px; }"
                          "QPushButton:hover { background-color: rgb(50,50,50); }"
                          "QPushButton:pressed { background-color: rgb(20,20,20); }"
                          "QPushButton:disabled { color: rgb(70,70,70); }");
}

// The shared dialog indicator rules come first, then the check box's own font size.
QString SettingsStyle::checkBox()
{
    return DialogStyle::checkBoxIndicator() + QStringLiteral("QCheckBox { font-size: 12px; }");
}

// The first rule matches only a QDialog whose objectName is WidgetAppSetting. "QScrollArea >
// QWidget > QWidget" reaches the scroll area's viewport content, making scrolled pages
// transparent. Zero-height add-line and sub-line remove the scroll arrows.
QString SettingsStyle::window()
{
    return QStringLiteral(
        "QDialog#WidgetAppSetting { background-color: rgb(20,20,20); }"
        "QTabWidget::pane { background-color: #292929; border: none; }"
        "QTabBar::tab { background-color: #1e1e1e; color: #A1A1A1; font-size: 14px; min-width: 110px;"
        " min-height: 32px; border: none; }"
        "QTabBar::tab:selected { background-color: #292929; }"
        "QTabBar::tab:hover:!selected { background-color: #232323; }"
        "QScrollArea { background: transparent; border: none; }"
        "QScrollArea > QWidget > QWidget { background: transparent; }"
        "QScrollBar:vertical { background: #292929; width: 8px; margin: 0; }"
        "QScrollBar::handle:vertical { background: #FF9900; min-height: 30px; border-radius: 4px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"
        "QGroupBox { color: #A1A1A1; font-size: 14px; font-weight: bold; border: none; margin-top: 22px; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 0; top: 0; }"
        "QToolTip { color: white; background-color: #1E1E1E; border: 1px solid black; }");
}

// The base name is put into four pictures, one per state. For "btn_x" these are
// :/images/btn_x_n.png (normal), _m (hover), _c (pressed) and _d (disabled).
QString SettingsStyle::iconButton(const QString &baseName)
{
    return QStringLiteral("QPushButton { border: none; background: transparent; image: url(:/images/%1_n.png); }"
                          "QPushButton:hover { image: url(:/images/%1_m.png); }"
                          "QPushButton:pressed { image: url(:/images/%1_c.png); }"
                          "QPushButton:disabled { image: url(:/images/%1_d.png); }")
        .arg(baseName);
}

QString SettingsStyle::serviceButton()
{
    return QStringLiteral(
        "QPushButton { color: white; font-size: 14px; font-weight: bold; background-color: rgb(45,45,45);"
        " border: 1px solid rgb(20,20,20); border-radius: 4px; padding: 0 10px; text-align: left; }"
        "QPushButton:hover { background-color: rgb(60,60,60); }"
        "QPushButton:pressed { background-color: rgb(30,30,30); }"
        "QPushButton:disabled { color: rgb(90,90,90); }");
}
