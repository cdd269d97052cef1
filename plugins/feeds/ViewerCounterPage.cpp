/*
 * Builds the settings page of a viewer counter by hand, with fixed geometry, and lets the plug-in
 * drive it through plain setters. The constructor gives each child an object name so that
 * connectSlotsByName, called last, can bind the on_<name>_<signal> slots below. The setters write
 * straight into the widgets. Neither QLineEdit::setText nor QComboBox::setCurrentIndex emits
 * textEdited or activated, so only what the user types or picks reaches the signals. The account
 * chooser holds user names as text and account ids as item data, which setCurrentAccountItem and
 * currentAccountData use.
 */
#include "plugins/feeds/ViewerCounterPage.h"

#include "cloud/DelegateGoogleAnalytics.h"
#include "plugins/feeds/FeedResources.h"
#include "plugins/feeds/ViewerCounterFace.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace {
Q_LOGGING_CATEGORY(lcViewerPage, "orvel.feeds.viewer.page")

const QString kHeading = QStringLiteral("color: rgb(161,161,161); font-size: 12px; font-weight: bold;");
// Shown by noneAccountItem as a single entry without data; on_cbFollowerList_activated compares
// the text against it, so changing it here changes both.
const QString kNone = QStringLiteral("None");
} // namespace

ViewerCounterPage::ViewerCounterPage(const Look &look, QWidget *parent)
    : QWidget(parent)
    , m_look(look)
{
    initFeedResources();
    // Registers the counters' pictures before look.picture is loaded into imgPluginImage further
    // down.
    ViewerCounterFace::initResources();
    setObjectName(look.objectName);
    resize(kWidth, kHeight);

    // Made first, so every later sibling is drawn above this 970 x 228 grey layer.
    ui.background = new QLabel(this);
    ui.background->setObjectName(QStringLiteral("background"));
    ui.background->setGeometry(0, 0, kWidth, kHeight);
    ui.background->setStyleSheet(QStringLiteral("background-color:rgb(40,40,40)"));

    ui.widgetPluginImageBar = new QWidget(this);
    ui.widgetPluginImageBar->setObjectName(QStringLiteral("widgetPluginImageBar"));
    ui.widgetPluginImageBar->setGeometry(35, 20, 221, 188);
    // Without this attribute a plain QWidget does not paint the background colour and rounded
    // corners from its style sheet.
    ui.widgetPluginImageBar->setAttribute(Qt::WA_StyledBackground);
    ui.widgetPluginImageBar->setStyleSheet(QStringLiteral("background-color:#1e1e1e;\nborder-radius:3px;"));

    ui.lblPluginImageBarKotkey = new QLabel(ui.widgetPluginImageBar);
    ui.lblPluginImageBarKotkey->setObjectName(QStringLiteral("lblPluginImageBarKotkey"));
    ui.lblPluginImageBarKotkey->setGeometry(10, 6, 201, 18);
    ui.lblPluginImageBarKotkey->setStyleSheet(QStringLiteral("color: rgb(161,161,161); font-size: 12px;"));
    // Placeholder key only; the plug-in's init overwrites it through lblPluginImageBarKotkey with
    // the translated text.
    ui.lblPluginImageBarKotkey->setText(QStringLiteral("LAB_TITLE_WIDGET"));

    ui.lblPluginImageBarHotkeySize = new QLabel(ui.widgetPluginImageBar);
    ui.lblPluginImageBarHotkeySize->setObjectName(QStringLiteral("lblPluginImageBarHotkeySize"));
    ui.lblPluginImageBarHotkeySize->setGeometry(10, 28, 201, 10);
    ui.lblPluginImageBarHotkeySize->setStyleSheet(QStringLiteral("color: rgb(161,161,161); font-size: 8px;"));
    ui.lblPluginImageBarHotkeySize->setText(QStringLiteral("2 x 2"));

    ui.imgPluginImage = new QLabel(ui.widgetPluginImageBar);
    ui.imgPluginImage->setObjectName(QStringLiteral("imgPluginImage"));
    // Centres the 100 x 72 picture in the 221 px wide bar: (221 - 100) / 2 = 60.5, rounded down to
    // 60.
    ui.imgPluginImage->setGeometry(60, 58, 100, 72);
    ui.imgPluginImage->setStyleSheet(QStringLiteral("border:0px;background-color:#00000000;"));
    // A path that does not load gives a null pixmap, and the preview stays empty with no error.
    ui.imgPluginImage->setPixmap(QPixmap(look.picture));

    ui.lblPluginTitle = new QLabel(this);
    ui.lblPluginTitle->setObjectName(QStringLiteral("lblPluginTitle"));
    ui.lblPluginTitle->setGeometry(286, 18, 480, 18);
    ui.lblPluginTitle->setStyleSheet(kHeading);
    ui.lblPluginTitle->setText(QStringLiteral("LAB_PLUGIN_TITLE"));

    ui.txtEditPluginTitle = new QLineEdit(this);
    ui.txtEditPluginTitle->setObjectName(QStringLiteral("txtEditPluginTitle"));
    ui.txtEditPluginTitle->setGeometry(286, 38, 344, 22);
    ui.txtEditPluginTitle->setStyleSheet(
        QStringLiteral("QLineEdit { background-color: #1E1E1E; color: rgb(255,255,255); font-size: 12px; "
                       "padding-left: 5px; padding-right: 5px; border: none; border-radius: 3px; }"));
    // Turns off the macOS focus ring, which would otherwise be drawn outside the rounded field.
    ui.txtEditPluginTitle->setAttribute(Qt::WA_MacShowFocusRect, false);

    ui.lblPluginFollower = new QLabel(this);
    ui.lblPluginFollower->setObjectName(QStringLiteral("lblPluginFollower"));
    ui.lblPluginFollower->setGeometry(286, 64, 480, 18);
    ui.lblPluginFollower->setStyleSheet(kHeading);
    ui.lblPluginFollower->setText(QStringLiteral("LAB_PLUGIN_ACCOUNT"));

    ui.cbFollowerList = new QComboBox(this);
    ui.cbFollowerList->setObjectName(QStringLiteral("cbFollowerList"));
    ui.cbFollowerList->setGeometry(286, 84, 316, 22);
    ui.cbFollowerList->setFocusPolicy(Qt::NoFocus);
    ui.cbFollowerList->setFrame(false);
    ui.cbFollowerList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Its own delegate, so that the entry styles below apply to the list.
    ui.cbFollowerList->setItemDelegate(new QStyledItemDelegate(ui.cbFollowerList));
    ui.cbFollowerList->setStyleSheet(QStringLiteral(
        "QComboBox { background-color: #1E1E1E; color: rgb(161,161,161); font-size: 12px; padding-left: 6px;"
        " border: none; border-radius: 3px; }"
        "QComboBox:disabled { color: #5E5E5E; }"
        "QComboBox::drop-down { width: 22px; height: 22px; border: none; }"
        "QComboBox::down-arrow { image: url(:/images/component_btn_dropdown_n.png); width: 22px; height: 22px; }"
        "QComboBox::down-arrow:hover { image: url(:/images/component_btn_dropdown_m.png); }"
        "QComboBox::down-arrow:pressed { image: url(:/images/component_btn_dropdown_c.png); }"
        "QComboBox::down-arrow:disabled { image: url(:/images/component_btn_dropdown_d.png); }"
        "QComboBox QAbstractItemView { background-color: #1E1E1E; color: #A1A1A1; font-size: 10px; border: none;"
        " outline: none; }"
        "QComboBox QAbstractItemView::item { min-height: 18px; }"
        "QComboBox QAbstractItemView::item:hover, QComboBox QAbstractItemView::item:pressed"
        " { color: #FF9900; border: 1px solid #FF9900; }"
        "QComboBox QAbstractItemView::item:disabled { color: #5E5E5E; }"));

    ui.btnPluginOpenSettingPage = new QPushButton(this);
    ui.btnPluginOpenSettingPage->setObjectName(QStringLiteral("btnPluginOpenSettingPage"));
    ui.btnPluginOpenSettingPage->setGeometry(608, 84, 22, 22);
    ui.btnPluginOpenSettingPage->setFocusPolicy(Qt::NoFocus);
    // The button toggles its checked state on each click; on_btnPluginOpenSettingPage_clicked only
    // forwards the click and ignores that state.
    ui.btnPluginOpenSettingPage->setCheckable(true);
    ui.btnPluginOpenSettingPage->setChecked(false);
    QFont bold(QStringLiteral("Arial"));
    bold.setBold(true);
    ui.btnPluginOpenSettingPage->setFont(bold);
    ui.btnPluginOpenSettingPage->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; background-image: url(:/images/component_btn_addnew_block_b_n.png); }"
        "QPushButton:hover { background-image: url(:/images/component_btn_addnew_block_b_m.png); }"
        "QPushButton:disabled { background-image: url(:/images/component_btn_addnew_block_b_d.png); }"));

    // Binds the on_<objectName>_<signal> slots by the names set above, so it must come after every
    // child is created. Renaming a widget or a slot silently drops that connection.
    QMetaObject::connectSlotsByName(this);
}

ViewerCounterPage::~ViewerCounterPage() = default;

void ViewerCounterPage::lblPluginImageBarKotkey(const QString &text)
{
    ui.lblPluginImageBarKotkey->setText(text);
}

void ViewerCounterPage::lblPluginImageBarHotkeySize(const QString &text)
{
    ui.lblPluginImageBarHotkeySize->setText(text);
}

void ViewerCounterPage::lblPluginTitle(const QString &text)
{
    ui.lblPluginTitle->setText(text);
}

void ViewerCounterPage::lblPluginFollower(const QString &text)
{
    ui.lblPluginFollower->setText(text);
}

void ViewerCounterPage::setTitle(const QString &title)
{
    ui.txtEditPluginTitle->setText(title);
}

QString ViewerCounterPage::title() const
{
    return ui.txtEditPluginTitle->text();
}

void ViewerCounterPage::clearAccountItem()
{
    ui.cbFollowerList->clear();
}

// Leaves exactly one entry with no item data, so currentAccountData is invalid while it is chosen.
void ViewerCounterPage::noneAccountItem()
{
    ui.cbFollowerList->clear();
    ui.cbFollowerList->addItem(kNone);
}

void ViewerCounterPage::addAccountItem(const QString &text, const QVariant &data)
{
    ui.cbFollowerList->addItem(text, data);
}

QVariant ViewerCounterPage::currentAccountData() const
{
    return ui.cbFollowerList->currentData();
}

// Searches the item data as strings and takes the first match. For example, with data "a" and "b"
// and accountId "b", the index is 1. An id with no match gives -1, which leaves the chooser with
// no selection. Entries without data, such as "None", never match. None of this emits activated,
// so the plug-in gets no settingDidChange from it.
void ViewerCounterPage::setCurrentAccountItem(const QString &accountId)
{
    if (m_look.logs)
        qCDebug(lcViewerPage) << "[PluginTwitchViewer][WidgetPluginTwitchViewer][setCurrentAccountItem]" << accountId;
    int index = -1;
    for (int i = 0; i < ui.cbFollowerList->count(); ++i) {
        const QVariant data = ui.cbFollowerList->itemData(i);
        if (data.isValid() && data.toString() == accountId) {
            index = i;
            break;
        }
    }
    if (m_look.logs)
        qCDebug(lcViewerPage) << "[PluginTwitchViewer][WidgetPluginTwitchViewer][setCurrentIndex]" << index;
    ui.cbFollowerList->setCurrentIndex(index);
}

// textEdited fires only for the user's own typing, so setTitle from the plug-in does not come back
// here and save again.
void ViewerCounterPage::on_txtEditPluginTitle_textEdited(const QString &text)
{
    emit titleDidChange(text);
}

// Fires for every pick the user makes, even a re-pick of the same entry. Picking "None" or an
// empty text emits nothing, but it is still reported. The report label is the item data and the
// text joined by a dot, for example "42.alice", or ".None" for the data-less entry.
void ViewerCounterPage::on_cbFollowerList_activated(int index)
{
    const QString text = ui.cbFollowerList->currentText();
    if (!text.isEmpty() && text != kNone) {
        if (m_look.logs)
            qCDebug(lcViewerPage)
                << "[PluginTwitchViewer][WidgetPluginTwitchViewer][on_cbFollowerList_activated][settingDidChange]";
        emit settingDidChange();
    }
    if (m_analytics)
        m_analytics->updateTrackingData(QStringLiteral("ExecuteWebUserInfo"), m_look.usageAction,
            ui.cbFollowerList->itemData(index).toString() + QLatin1Char('.') + text, 0);
}

void ViewerCounterPage::on_btnPluginOpenSettingPage_clicked()
{
    emit settingOpenSettingPage();
}
