/*
 * Builds the shared page of the two profile-switch buttons: a caption and a non-editable combo box
 * whose items carry profile ids. The plug-in fills the list with clearProfileItem and
 * addProfileItem, selects an item by id with setCurrentProfileItem and reads the choice back with
 * currentProfileData. Only the user's choice in the list emits settingDidChange; selecting through
 * the setters does not. A subclass constructor must call finishProfileForm last, after this
 * constructor has built the widgets.
 */
#include "plugins/QrvMixer/WidgetPluginSwitchProfile.h"

#include "plugins/QrvMixer/MixerButtonResources.h"

#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace {
const QString kComboStyle = QStringLiteral(
    "QComboBox { background-color: rgb(30, 30, 30); color: rgb(161, 161, 161); font-size: 12px; border: none;"
    " padding-left: 6px; border-radius: 3px; }"
    "QComboBox:disabled { color: #5E5E5E; }"
    "QComboBox::drop-down { border: none; width: 22px; }"
    "QComboBox::down-arrow { image: url(:/images/component_btn_dropdown_n.png); width: 22px; height: 22px; }"
    "QComboBox::down-arrow:hover { image: url(:/images/component_btn_dropdown_m.png); }"
    "QComboBox::down-arrow:pressed { image: url(:/images/component_btn_dropdown_c.png); }"
    "QComboBox::down-arrow:disabled { image: url(:/images/component_btn_dropdown_d.png); }"
    "QComboBox QAbstractItemView { background-color: #1E1E1E; color: #a1a1a1; font-size: 10px; border: none;"
    " outline: 0px; }"
    "QComboBox QAbstractItemView::item { min-height: 18px; color: #a1a1a1; background-color: #1E1E1E; }"
    "QComboBox QAbstractItemView::item:hover, QComboBox QAbstractItemView::item:pressed { color: #FF9900;"
    " border: 1px solid #FF9900; }"
    "QComboBox QAbstractItemView::item:selected { color: #ffaa00; background-color: rgb(41, 41, 41); }");
} // namespace

WidgetPluginSwitchProfile::WidgetPluginSwitchProfile(
    const QString &objectName, const QString &pictureLabel, QWidget *parent)
    : ButtonSettingsPage(objectName, pictureLabel, pictureLabel, parent)
{
    initMixerButtonResources();
    resize(970, 228);

    lblProfile = new QLabel(this);
    lblProfile->setObjectName(QStringLiteral("lblProfile"));
    lblProfile->setGeometry(286, 64, 344, 18);
    lblProfile->setStyleSheet(
        QStringLiteral("color: rgb(161, 161, 161); font-size: 12px; font-weight: bold; background: transparent;"));

    cbProfile = new QComboBox(this);
    cbProfile->setObjectName(QStringLiteral("cbProfile"));
    cbProfile->setGeometry(286, 84, 344, 22);
    cbProfile->setEditable(false);
    // The item rules of the style sheet apply only with a styled delegate.
    cbProfile->setItemDelegate(new QStyledItemDelegate(cbProfile));
    cbProfile->setStyleSheet(kComboStyle);

    // One title and one picture: the off pair is edited and previewed, the on pair only kept.
    btnOff->setChecked(true);
    btnOff->hide();
    btnOn->hide();
}

void WidgetPluginSwitchProfile::finishProfileForm()
{
    // In the twin's own context, as every page's texts.
    lblProfile->setText(text("LAB_PLUGIN_PROFILE"));
    setToolTip(text("LAB_IMG_PX"));
    finishForm();
}

void WidgetPluginSwitchProfile::clearProfileItem()
{
    cbProfile->clear();
}

void WidgetPluginSwitchProfile::addProfileItem(const QString &title, const QVariant &id)
{
    cbProfile->addItem(QIcon(), title, id);
}

// Linear scan comparing each item's data as a string. With items "a" and "b", the id "b" selects
// index 1, while "c" sets index -1, which leaves the box blank and makes currentProfileData
// invalid.
void WidgetPluginSwitchProfile::setCurrentProfileItem(const QString &id)
{
    for (int i = 0; i < cbProfile->count(); ++i)
        if (cbProfile->itemData(i).toString() == id) {
            cbProfile->setCurrentIndex(i);
            return;
        }
    cbProfile->setCurrentIndex(-1);
}

QVariant WidgetPluginSwitchProfile::currentProfileData() const
{
    return cbProfile->currentIndex() < 0 ? QVariant() : cbProfile->currentData();
}

// activated comes only from the user's choice, never from setCurrentIndex, so
// setCurrentProfileItem reports no change.
void WidgetPluginSwitchProfile::on_cbProfile_activated(int index)
{
    Q_UNUSED(index)
    emit settingDidChange();
}
