/*
 * Builds the settings page of a recorder button in code: a 970 by 228 panel with the key card on
 * the left, the title edits beside it and a warning on the right. With twoLooks the card holds an
 * on and an off picture and title at the same place, and showTab shows one set; without it the off
 * pointers stay null and their uses check for that. Subclasses add their widgets, then call
 * finishForm to connect the slots. Edits update the preview first and then reach the plug-in
 * through titleEdited and imageChosen, and the pictures made here are tracked so the destructor
 * can file them under the instance id.
 */
#include "plugins/Vidorra/VidorraSettingsPage.h"

#include "cloud/DelegateGoogleAnalytics.h"
#include "plugins/Vidorra/VidorraCommon.h"
#include "plugins/Vidorra/VidorraResources.h"
#include "profiles/QrvMixerHelper.h"
#include "ui/DialogIconBuilder.h"
#include "ui/ModalRunner.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

namespace {
// %1 is the font size: kGrey.arg(12) gives "font-size: 12px;".
const QString kGrey
    = QStringLiteral("color: rgb(161,161,161); background-color:#00000000; border:0px; font-size: %1px;");
const QString kTooltip = QStringLiteral(
    "QToolTip{color: rgb(161,161,161); background-color: rgb(30,30,30); font-size: 12px; border:0px;}");
const QString kTabOn = QStringLiteral("background-color: rgb(255,153,0); border-radius: 2px;");
const QString kTabOff = QStringLiteral("background-color: rgb(60,60,60); border-radius: 2px;");
} // namespace

VidorraSettingsPage::VidorraSettingsPage(const char *context, bool twoLooks, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    // Runs before any style sheet names a :/images picture; the function registers the pictures
    // only once per process.
    initVidorraResources();
    setObjectName(QLatin1String(context));
    resize(970, 228);
    setAttribute(Qt::WA_StyledBackground);
    // By class: the application renames the page after its instance.
    setStyleSheet(QStringLiteral("VidorraSettingsPage { background-color: rgb(40,40,40); }") + kTooltip);

    background = new QLabel(this);
    background->setObjectName(QStringLiteral("background"));
    background->setGeometry(0, 0, 970, 228);
    background->setStyleSheet(QStringLiteral("background-color: rgb(40,40,40); border:0px;"));

    widgetPluginImageBar = new QWidget(this);
    widgetPluginImageBar->setObjectName(QStringLiteral("widgetPluginImageBar"));
    widgetPluginImageBar->setAttribute(Qt::WA_StyledBackground);
    widgetPluginImageBar->setGeometry(35, 20, 221, 188);
    widgetPluginImageBar->setStyleSheet(
        QStringLiteral("QWidget#widgetPluginImageBar { background-color:#1E1E1E; border-radius: 3px; }"));
    lblPluginImageBarHotkey = new QLabel(widgetPluginImageBar);
    lblPluginImageBarHotkey->setObjectName(QStringLiteral("lblPluginImageBarHotkey"));
    lblPluginImageBarHotkey->setGeometry(10, 6, 201, 18);
    lblPluginImageBarHotkey->setStyleSheet(kGrey.arg(12));
    lblPluginImageBarHotkeySize = new QLabel(widgetPluginImageBar);
    lblPluginImageBarHotkeySize->setObjectName(QStringLiteral("lblPluginImageBarHotkeySize"));
    lblPluginImageBarHotkeySize->setGeometry(10, 28, 201, 10);
    lblPluginImageBarHotkeySize->setStyleSheet(kGrey.arg(8));

    // The on and off pictures share one geometry, as do the two titles; showTab keeps only one of
    // each pair visible.
    auto picture = [this](const char *name) {
        auto *label = new QLabel(widgetPluginImageBar);
        label->setObjectName(QLatin1String(name));
        label->setGeometry(73, 61, 75, 54);
        label->setMinimumSize(75, 54);
        label->setStyleSheet(QStringLiteral("border:0px;background-color:#00000000;"));
        return label;
    };
    auto title = [this](const char *name) {
        auto *label = new QLabel(widgetPluginImageBar);
        label->setObjectName(QLatin1String(name));
        label->setGeometry(73, 96, 75, 18);
        // Plain text, so a typed title is never read as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setStyleSheet(QStringLiteral("color: rgb(255,255,255); font-size: 13px; background-color:#00000000;"));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(false);
        return label;
    };
    imgPluginImage = picture("imgPluginImage");
    if (twoLooks)
        imgPluginImageOff = picture("imgPluginImageOff");
    lblPluginImageText = title("lblPluginImageText");
    if (twoLooks)
        lblPluginImageTextOff = title("lblPluginImageTextOff");

    btnPluginImageEdit = new QPushButton(widgetPluginImageBar);
    btnPluginImageEdit->setObjectName(QStringLiteral("btnPluginImageEdit"));
    btnPluginImageEdit->setGeometry(189, 156, 22, 22);
    btnPluginImageEdit->setStyleSheet(
        QStringLiteral("QPushButton{image: url(:/images/component_btn_edit_n.png); background-color:#00000000; "
                       "border:0px;}QPushButton:hover{image: url(:/images/component_btn_edit_m.png);}"
                       "QPushButton:pressed{image: url(:/images/component_btn_edit_c.png);}")
        + kTooltip);

    if (twoLooks) {
        auto tab = [this](const char *name, int x, const QString &caption) {
            auto *label = new QLabel(caption, widgetPluginImageBar);
            label->setObjectName(QLatin1String(name));
            label->setGeometry(x, 160, 36, 16);
            label->setAlignment(Qt::AlignCenter);
            return label;
        };
        onTab = tab("onTab", 10, QStringLiteral("ON"));
        offTab = tab("offTab", 50, QStringLiteral("OFF"));
        auto area = [this](const char *name, int x) {
            auto *button = new QPushButton(widgetPluginImageBar);
            button->setObjectName(QLatin1String(name));
            button->setGeometry(x, 160, 36, 16);
            button->setCheckable(true);
            // Auto-exclusive checkable buttons with one parent: checking one unchecks the other.
            button->setAutoExclusive(true);
            button->setStyleSheet(QStringLiteral("QPushButton{background-color:#00000000; border:0px;}") + kTooltip);
            return button;
        };
        onTabClickArea = area("onTabClickArea", 10);
        offTabClickArea = area("offTabClickArea", 50);
        // The on tab starts selected, matching the showTab(true) in finishForm.
        onTabClickArea->setChecked(true);
    }

    lblPluginTitle = new QLabel(this);
    lblPluginTitle->setObjectName(QStringLiteral("lblPluginTitle"));
    lblPluginTitle->setGeometry(286, 16, 344, 20);
    lblPluginTitle->setStyleSheet(kGrey.arg(12) + QStringLiteral("font-weight: bold;"));
    auto edit = [this](const char *name) {
        auto *line = new QLineEdit(this);
        line->setObjectName(QLatin1String(name));
        line->setGeometry(286, 38, 344, 22);
        line->setAttribute(Qt::WA_MacShowFocusRect, false);
        line->setStyleSheet(
            QStringLiteral("QLineEdit{background-color: #1E1E1E; color: rgb(161,161,161); font-size: 12px; "
                           "padding-left: 6px; padding-right: 6px; border:0px; border-radius: 3px;}"
                           "QLineEdit:focus{border: 1px solid #FF9900; border-radius: 3px;}"));
        return line;
    };
    txtEditPluginTitle = edit("txtEditPluginTitle");
    if (twoLooks)
        txtEditPluginTitleOff = edit("txtEditPluginTitleOff");

    lblUnconnectWarning = new QLabel(this);
    lblUnconnectWarning->setObjectName(QStringLiteral("lblUnconnectWarning"));
    lblUnconnectWarning->setGeometry(640, 38, 300, 22);
    lblUnconnectWarning->setStyleSheet(
        QStringLiteral("color: rgb(255,153,0); font-size: 12px; background-color:#00000000; border:0px;"));
}

VidorraSettingsPage::~VidorraSettingsPage()
{
    // The store's clean-up deletes what no button uses any more.
    QStringList images { m_newOnImage, m_newOffImage };
    images += m_earlierImages;
    // Without an instance id nothing is filed; the list may hold empty paths for a look that got
    // no new picture.
    if (!m_instanceId.isEmpty())
        QrvMixerHelper::maybeUnlessImages.insert(m_instanceId, images);
}

void VidorraSettingsPage::finishForm()
{
    btnPluginImageEdit->setToolTip(text("LAB_IMG_PX"));
    lblUnconnectWarning->setText(text("LAB_PLUGIN_LAUNCH_VIDORRA"));
    // Only two-look pages have tabs, and their click areas exist exactly when onTab does.
    if (onTab) {
        showTab(true);
        onTabClickArea->setToolTip(text("LAB_TIP_ON"));
        offTabClickArea->setToolTip(text("LAB_TIP_OFF"));
    }
    if (onTab) {
        // Slots are matched by object name, so every child must exist and be named before this
        // call; renaming one, such as "onTabClickArea", cuts off its slot.
        QMetaObject::connectSlotsByName(this);
        return;
    }
    // One look: no off widgets to find by name.
    connect(btnPluginImageEdit, &QPushButton::clicked, this, &VidorraSettingsPage::on_btnPluginImageEdit_clicked);
    connect(txtEditPluginTitle, &QLineEdit::textEdited, this, &VidorraSettingsPage::on_txtEditPluginTitle_textEdited);
}

QString VidorraSettingsPage::text(const char *key) const
{
    // QCoreApplication::translate returns the key itself when the context has no translation for
    // it.
    return QCoreApplication::translate(m_context, key);
}

void VidorraSettingsPage::showCommon(const QJsonObject &payload)
{
    // Labels absent on one-look pages are skipped; a key missing from the payload sets empty text.
    const auto set = [&payload](QLabel *label, const char *key) {
        if (label)
            label->setText(payload.value(QLatin1String(key)).toString());
    };
    set(lblPluginTitle, "lblPluginTitle");
    set(lblPluginImageText, "lblPluginImageText");
    set(lblPluginImageTextOff, "lblPluginImageTextOff");
    set(lblPluginImageBarHotkey, "lblPluginImageBarHotkey");
    set(lblPluginImageBarHotkeySize, "lblPluginImageBarHotkeySize");
    txtEditPluginTitle->setText(payload.value(QStringLiteral("txtEditPluginTitle")).toString());
    if (txtEditPluginTitleOff)
        txtEditPluginTitleOff->setText(payload.value(QStringLiteral("txtEditPluginTitleOff")).toString());
    Vidorra::showImage(imgPluginImage, payload.value(QStringLiteral("Icon_lblPluginImagePath")).toString());
    if (imgPluginImageOff)
        Vidorra::showImage(imgPluginImageOff, payload.value(QStringLiteral("Icon_lblPluginImagePathOff")).toString());
}

bool VidorraSettingsPage::onTabShown() const
{
    // isHidden reflects only an explicit hide, and showTab never hides this picture on a one-look
    // page.
    return !imgPluginImage->isHidden();
}

void VidorraSettingsPage::showTab(bool on)
{
    // One-look pages have no tabs and no off widgets, so nothing changes.
    if (!onTab)
        return;
    imgPluginImage->setVisible(on);
    lblPluginImageText->setVisible(on);
    txtEditPluginTitle->setVisible(on);
    imgPluginImageOff->setVisible(!on);
    lblPluginImageTextOff->setVisible(!on);
    txtEditPluginTitleOff->setVisible(!on);
    // Each call first replaces the whole style sheet, then appends the caption colour, so repeated
    // calls never pile up rules. Example: on=true gives the on tab the orange background with
    // white text and the off tab the dark one with grey text.
    onTab->setStyleSheet(on ? kTabOn : kTabOff);
    offTab->setStyleSheet(on ? kTabOff : kTabOn);
    const QString caption = QStringLiteral("color: %1; font-size: 9px;");
    onTab->setStyleSheet(onTab->styleSheet() + caption.arg(on ? QStringLiteral("white") : QStringLiteral("#a1a1a1")));
    offTab->setStyleSheet(offTab->styleSheet() + caption.arg(on ? QStringLiteral("#a1a1a1") : QStringLiteral("white")));
    // Keeps the checked state in step when showTab is called from code rather than by a click.
    onTabClickArea->setChecked(on);
    offTabClickArea->setChecked(!on);
}

void VidorraSettingsPage::setConnectState(bool connected)
{
    // The warning shows only while the recorder is unreachable.
    lblUnconnectWarning->setVisible(!connected);
}

void VidorraSettingsPage::on_onTabClickArea_clicked()
{
    showTab(true);
}

void VidorraSettingsPage::on_offTabClickArea_clicked()
{
    showTab(false);
}

void VidorraSettingsPage::on_txtEditPluginTitle_textEdited(const QString &text)
{
    // The preview follows the edit at once, before the plug-in hears of it.
    lblPluginImageText->setText(text);
    titleEdited(true, text);
}

void VidorraSettingsPage::on_txtEditPluginTitleOff_textEdited(const QString &text)
{
    if (!lblPluginImageTextOff)
        return;
    lblPluginImageTextOff->setText(text);
    titleEdited(false, text);
}

void VidorraSettingsPage::titleEdited(bool on, const QString &title)
{
    if (on)
        emit titleDidChange(title);
    else
        emit titleOffDidChange(title);
}

void VidorraSettingsPage::imageChosen(bool on, const QString &path)
{
    if (on)
        emit imageDidChange(path);
    else
        emit imageOffDidChange(path);
}

void VidorraSettingsPage::on_btnPluginImageEdit_clicked()
{
    const QString chosen = ModalRunner::getOpenFileName(this, text("LAB_FILTER_IMAGE_SELECT"),
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        text("LAB_FILTER_IMAGE_FILES") + QStringLiteral("(*.jpg *.png *.gif)"));
    // An empty result means the dialog was cancelled, and nothing changes.
    if (chosen.isEmpty())
        return;
    const QString built = runIconBuilder(chosen);
    // The icon builder may yield no path or no file; either way the current picture stays.
    if (built.isEmpty() || !QFileInfo::exists(built))
        return;
    // A one-look page always edits the on picture; a two-look page edits the look whose picture is
    // visible.
    const bool on = !imgPluginImageOff || !imgPluginImage->isHidden();
    QString &current = on ? m_newOnImage : m_newOffImage;
    // The replaced picture is kept for clean-up unless it is the same file. Example: choosing
    // a.png, then b.png on the on tab, leaves m_newOnImage at the file built from b.png and
    // m_earlierImages holding the one built from a.png.
    if (!current.isEmpty() && current != built)
        m_earlierImages.append(current);
    current = built;
    Vidorra::showImage(on ? imgPluginImage : imgPluginImageOff, built);
    imageChosen(on, built);
    const QString action = pictureAction(on);
    // The built file's suffix is reported upper-cased, for example "PNG"; pages whose
    // pictureAction is empty report nothing.
    if (m_analytics && !action.isEmpty())
        m_analytics->updateTrackingData(
            QStringLiteral("ChangeWidgetPicture"), action, QFileInfo(built).suffix().toUpper(), 0);
}
