/*
 * Builds the mixer dashboard's settings page with absolute geometry. It has a dark background, a
 * preview block showing the dashboard icon and its 5 x 3 size, a title field, a Creator/Audience
 * lock row, and indicator-type combo boxes, with the output row kept hidden. User edits go through
 * the constructor's connections into the on... slots, which turn them into typed signals. The
 * public setters write values in while the matching connection is cut, so the plug-in's own
 * updates are not sent back out as signals. setMode shows the lock row only in dual mix.
 */
#include "plugins/QrvMixer/MixerDashboard/WidgetMixerDashboardProperty.h"

#include "plugins/QrvMixer/MixerDashboard/DashboardImageLabel.h"
#include "plugins/QrvMixer/MixerDashboard/MixerDashboardResources.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QSpacerItem>
#include <QtDebug>

using namespace QrvMixerDashboard;

namespace {
// Style sheet for the whole page. Its selectors match the object names set in the constructor, so
// renaming an object drops its styling.
const char kPageStyle[] = R"(
QLabel#lblPluginTitle, QLabel#lblLock, QLabel#lblInput, QLabel#lblOutput {
    color: rgb(161, 161, 161); font-size: 12px; font-weight: bold;
}
QLineEdit#editPluginTitle {
    color: #FFFFFF; font-size: 10px; background-color: rgb(30, 30, 30);
    border: 1px solid rgb(20, 20, 20); border-radius: 2px; padding-left: 4px;
}
QLineEdit#editPluginTitle:focus { border: 1px solid rgb(255, 153, 0); }
QComboBox {
    color: rgb(161, 161, 161); font-size: 13px; background-color: rgb(30, 30, 30);
    border: 1px solid rgb(20, 20, 20); border-radius: 2px; padding-left: 6px;
}
QComboBox:disabled { color: #5E5E5E; }
QComboBox::drop-down { border: none; width: 22px; }
QComboBox::down-arrow { image: url(:/images/component_btn_dropdown_n.png); }
QComboBox QAbstractItemView {
    color: rgb(161, 161, 161); background-color: rgb(30, 30, 30); border: 1px solid rgb(20, 20, 20);
    outline: none;
}
QComboBox QAbstractItemView::item { min-height: 22px; padding-left: 6px; }
QComboBox QAbstractItemView::item:selected { color: #ffaa00; background-color: rgb(41, 41, 41); }
QRadioButton { color: #A1A1A1; font-size: 12px; spacing: 6px; }
QRadioButton::indicator { width: 16px; height: 16px; }
QRadioButton::indicator:unchecked { image: url(:/images/component_radiobutton_uncheck_n.png); }
QRadioButton::indicator:unchecked:hover { image: url(:/images/component_radiobutton_uncheck_m.png); }
QRadioButton::indicator:unchecked:pressed { image: url(:/images/component_radiobutton_uncheck_c.png); }
QRadioButton::indicator:unchecked:disabled { image: url(:/images/component_radiobutton_uncheck_d.png); }
QRadioButton::indicator:checked { image: url(:/images/component_radiobutton_check_n.png); }
QRadioButton::indicator:checked:hover { image: url(:/images/component_radiobutton_check_m.png); }
QRadioButton::indicator:checked:pressed { image: url(:/images/component_radiobutton_check_c.png); }
QRadioButton::indicator:checked:disabled { image: url(:/images/component_radiobutton_check_d.png); }
)";

// Creates a named, positioned QLabel child with the given text.
QLabel *label(QWidget *parent, const char *name, const QRect &geometry, const QString &text)
{
    auto *widget = new QLabel(text, parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}
} // namespace

WidgetMixerDashboardProperty::WidgetMixerDashboardProperty(QWidget *parent)
    : QWidget(parent)
{
    MixerDashboardResources::init();
    // Registering these types lets signals that carry Knob and Type values go through queued
    // connections and be held in QVariant.
    qRegisterMetaType<QrvMixerDashboard::Knob>();
    qRegisterMetaType<QrvMixerDashboard::Type>();
    setObjectName(QStringLiteral("WidgetMixerDashboardProperty"));
    resize(810, 228);
    setContentsMargins(0, 0, 0, 0);
    // The page itself paints nothing; the background label below supplies the fill colour.
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QLatin1String(kPageStyle));

    m_background = label(this, "background", QRect(0, 0, 970, 228), QString());
    m_background->setMinimumSize(970, 228);
    m_background->setStyleSheet(QStringLiteral("background-color: rgb(40, 40, 40);"));

    m_widgetIcon = new QWidget(this);
    m_widgetIcon->setObjectName(QStringLiteral("widgetIcon"));
    m_widgetIcon->setGeometry(35, 20, 221, 188);
    // Makes this plain QWidget paint the style-sheet background, border and rounded corners for
    // its own object name.
    m_widgetIcon->setAttribute(Qt::WA_StyledBackground);
    m_widgetIcon->setStyleSheet(QStringLiteral(
        "QWidget#widgetIcon { background-color: rgb(30, 30, 30); border: 2px solid black; border-radius: 3px; }"));
    auto *iconBackground = new DashboardImageLabel(m_widgetIcon);
    iconBackground->setObjectName(QStringLiteral("lblIconBackground"));
    iconBackground->setGeometry(-1, -1, 221, 188);
    iconBackground->setScaledContents(true);
    iconBackground->setImage(QStringLiteral(":/images/img_settingblock_buttonarea.png"));
    auto *icon = new DashboardImageLabel(m_widgetIcon);
    icon->setObjectName(QStringLiteral("lblIcon"));
    icon->setGeometry(60, 58, 100, 72);
    icon->setMinimumSize(75, 54);
    icon->setImage(QStringLiteral(":/images/touchpanel_widget_kd_volume.png"));
    // tr() is given key-like source text, so the text shown comes from the loaded translation for
    // that key.
    QLabel *iconTitle = label(m_widgetIcon, "lblIconTitle", QRect(10, 6, 201, 18), tr("LAB_PLUGIN_HOTKEY"));
    iconTitle->setStyleSheet(
        QStringLiteral("color: rgb(161, 161, 161); font-family: Arial; font-weight: bold; font-size: 12px;"));
    iconTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    iconTitle->setWordWrap(true);
    // Matches the dashboard face's footprint of 5 x 3 cells (782 x 340).
    QLabel *iconSize = label(m_widgetIcon, "lblIconSize", QRect(10, 28, 201, 10), QStringLiteral("5 x 3"));
    iconSize->setStyleSheet(QStringLiteral("color: rgb(161, 161, 161); font-size: 8px;"));

    m_lblPluginTitle = label(this, "lblPluginTitle", QRect(286, 18, 344, 18), tr("LAB_PLUGIN_TITLE"));
    m_editPluginTitle = new QLineEdit(QStringLiteral("Mixer Dashboard"), this);
    m_editPluginTitle->setObjectName(QStringLiteral("editPluginTitle"));
    m_editPluginTitle->setGeometry(286, 38, 344, 22);
    // The field takes focus only when clicked, not through the Tab key.
    m_editPluginTitle->setFocusPolicy(Qt::ClickFocus);

    m_lblLock = label(this, "lblLock", QRect(286, 60, 344, 18), tr("LAB_PLUGIN_LOCK_MIX"));
    m_layoutWidget = new QWidget(this);
    m_layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
    m_layoutWidget->setGeometry(286, 80, 511, 24);
    // The radio row is the one part placed by a layout; the trailing expanding spacer keeps both
    // buttons packed to the left of the 511-pixel row.
    auto *row = new QHBoxLayout(m_layoutWidget);
    row->setContentsMargins(0, 0, 0, 0);
    // Both radio buttons share m_layoutWidget as parent, so Qt's auto-exclusive radio behaviour
    // already keeps them apart; neither starts checked.
    m_radioCreator = new QRadioButton(tr("LAB_SIDEBAR_QM_MIXER1"), m_layoutWidget);
    m_radioCreator->setObjectName(QStringLiteral("radioCreator"));
    m_radioAudience = new QRadioButton(tr("LAB_SIDEBAR_QM_MIXER2"), m_layoutWidget);
    m_radioAudience->setObjectName(QStringLiteral("radioAudience"));
    row->addWidget(m_radioCreator);
    row->addWidget(m_radioAudience);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    m_lblInput = label(this, "lblInput", QRect(286, 106, 344, 18), tr("LAB_PLUGIN_INPUT_INDICATOR"));
    m_cbInputType = new QComboBox(this);
    m_cbInputType->setObjectName(QStringLiteral("cbInputType"));
    m_cbInputType->setGeometry(286, 126, 344, 22);
    // A plain list view: the native pop-up ignores the item styles.
    m_cbInputType->setView(new QListView(m_cbInputType));
    // Item order sets the mapping used by onInputTypeChanged and setInputType: index 0 is VOLUME
    // and index 1 is PEAK.
    m_cbInputType->addItem(tr("LAB_SET_TITLE_VOLUME_INDICATORS"));
    m_cbInputType->addItem(tr("LAB_SET_PEAK"));

    m_lblOutput = label(this, "lblOutput", QRect(286, 148, 344, 18), tr("LAB_PLUGIN_OUTPUT_INDICATOR"));
    // The output label and combo are built and connected but stay hidden.
    m_lblOutput->hide();
    m_cbOutputType = new QComboBox(this);
    m_cbOutputType->setObjectName(QStringLiteral("cbOutputType"));
    m_cbOutputType->setGeometry(286, 168, 344, 22);
    m_cbOutputType->setView(new QListView(m_cbOutputType));
    m_cbOutputType->hide();

    connect(m_editPluginTitle, &QLineEdit::textChanged, this, &WidgetMixerDashboardProperty::onTitleChanged);
    // QOverload<int> selects the int overload of currentIndexChanged; the setters below must name
    // exactly this signal and slot pair to disconnect and reconnect it.
    connect(m_cbInputType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &WidgetMixerDashboardProperty::onInputTypeChanged);
    connect(m_cbOutputType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &WidgetMixerDashboardProperty::onOutputTypeChanged);
    // clicked, unlike toggled, fires only on user action and not on setChecked, so lockKnob
    // updating the buttons emits no knobLocked.
    connect(m_radioCreator, &QRadioButton::clicked, this, &WidgetMixerDashboardProperty::onLockCreator);
    connect(m_radioAudience, &QRadioButton::clicked, this, &WidgetMixerDashboardProperty::onLockAudience);
}

void WidgetMixerDashboardProperty::onTitleChanged(const QString &title)
{
    emit pluginTitleChanged(title);
}

void WidgetMixerDashboardProperty::onInputTypeChanged(int index)
{
    // Any index other than 0 reads as PEAK; for example index 1 gives PEAK and index 0 gives
    // VOLUME.
    const Type type = index != 0 ? PEAK : VOLUME;
    qDebug() << "Input type" << int(type);
    emit inputTypeChanged(type);
}

void WidgetMixerDashboardProperty::onOutputTypeChanged(int index)
{
    // Same index-to-type mapping as the input combo.
    const Type type = index != 0 ? PEAK : VOLUME;
    qDebug() << "Output type" << int(type);
    emit outputTypeChanged(type);
}

void WidgetMixerDashboardProperty::onLockCreator()
{
    // Both buttons are set explicitly before emitting. A click on the already checked button still
    // emits clicked, so knobLocked(CREATOR) can repeat.
    m_radioCreator->setChecked(true);
    m_radioAudience->setChecked(false);
    emit knobLocked(CREATOR);
}

void WidgetMixerDashboardProperty::onLockAudience()
{
    m_radioCreator->setChecked(false);
    m_radioAudience->setChecked(true);
    emit knobLocked(AUDIENCE);
}

void WidgetMixerDashboardProperty::setPluginTitle(const QString &title)
{
    // setText emits textChanged even when called from code, so the link is cut for the update to
    // avoid echoing pluginTitleChanged back to the plug-in.
    disconnect(m_editPluginTitle, &QLineEdit::textChanged, this, &WidgetMixerDashboardProperty::onTitleChanged);
    qDebug() << "[MixerDashboard][WidgetMixerDashboardProperty][setPluginTitle]" << title;
    m_editPluginTitle->setText(title);
    connect(m_editPluginTitle, &QLineEdit::textChanged, this, &WidgetMixerDashboardProperty::onTitleChanged);
}

void WidgetMixerDashboardProperty::setInputType(Type type)
{
    disconnect(m_cbInputType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &WidgetMixerDashboardProperty::onInputTypeChanged);
    // Any type other than VOLUME selects index 1; with the slot disconnected, inputTypeChanged is
    // not emitted.
    m_cbInputType->setCurrentIndex(type != VOLUME ? 1 : 0);
    connect(m_cbInputType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &WidgetMixerDashboardProperty::onInputTypeChanged);
}

void WidgetMixerDashboardProperty::setOutputType(Type type)
{
    disconnect(m_cbOutputType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &WidgetMixerDashboardProperty::onOutputTypeChanged);
    // Same quiet update as setInputType, on the output combo.
    m_cbOutputType->setCurrentIndex(type != VOLUME ? 1 : 0);
    connect(m_cbOutputType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &WidgetMixerDashboardProperty::onOutputTypeChanged);
}

void WidgetMixerDashboardProperty::setMode(Mode mode)
{
    // The lock row makes sense only with two mixes, so any mode other than SINGLE shows it.
    const bool dual = mode != SINGLE;
    m_lblLock->setVisible(dual);
    m_radioCreator->setVisible(dual);
    m_radioAudience->setVisible(dual);
}

void WidgetMixerDashboardProperty::lockKnob(Knob knob)
{
    // Only CREATOR and AUDIENCE change the buttons, and no signal is emitted because clicked does
    // not fire on setChecked.
    if (knob == CREATOR) {
        m_radioCreator->setChecked(true);
        m_radioAudience->setChecked(false);
    } else if (knob == AUDIENCE) {
        m_radioCreator->setChecked(false);
        m_radioAudience->setChecked(true);
    }
}
