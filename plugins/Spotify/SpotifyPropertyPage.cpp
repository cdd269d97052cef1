/*
 * A settings page for one Spotify button, built on ButtonSettingsPage and shaped by a Member
 * record (object name, picture actions, rectangles, sizes, the editing and showTabs flags). The
 * constructor renames and restyles the base page's controls, adds an off-side preview, an off-side
 * title editor and tab bars, and hides whatever the member does not use. showWidgetUi loads saved
 * titles and pictures. The edit button runs a file dialog and the icon builder, then shows and
 * emits the result for the side being edited, and the tab areas switch between the sides. Sign-in
 * state and device-count changes drive a warning line and a go-to-login button, and the destructor
 * records every picture path it produced under the page's uuid.
 */
#include "plugins/Spotify/SpotifyPropertyPage.h"
#include "platform/ImageFile.h"

#include "cloud/DelegateGoogleAnalytics.h"
#include "plugins/Spotify/SpotifyKeyFace.h"
#include "plugins/Spotify/SpotifyResources.h"
#include "plugins/base/ScaleImageToFill.h"
#include "profiles/QrvMixerHelper.h"
#include "ui/DialogIconBuilder.h"
#include "ui/ModalRunner.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

namespace {
// The warning line's default box: its width is the wrap width and its height is the minimum height
// that fitWarning keeps.
const QSize kWarningSize(316, 22);
const QString kToolTipStyle
    = QStringLiteral("QToolTip { color: white; background-color: #1E1E1E; border: 1px solid black; }");

// setTabColours calls this for both bars, so exactly one bar is orange and the other grey.
QString tabStyle(bool selected)
{
    return QStringLiteral("border: none; border-radius: 2px; background-color: %1;")
        .arg(selected ? QStringLiteral("rgb(255,153,0)") : QStringLiteral("rgb(60,60,60)"));
}

// Derives the plain, hover, pressed and disabled images from one resource name; for example,
// "component_btn_edit" gives :/images/component_btn_edit_m.png on hover. The tool tip style is
// appended so the button's tips are dark.
QString imageButtonStyle(const QString &name)
{
    return QStringLiteral("QPushButton { border: none; background: transparent; image: url(:/images/%1_n.png); }"
                          "QPushButton:hover { image: url(:/images/%1_m.png); }"
                          "QPushButton:pressed { image: url(:/images/%1_c.png); }"
                          "QPushButton:disabled { image: url(:/images/%1_d.png); }")
               .arg(name)
        + kToolTipStyle;
}

// deleteLater defers the deletion to the event loop instead of freeing the movie within the
// current call. Setting the reference to null makes a second call on the same slot do nothing.
void releaseMovie(QMovie *&movie)
{
    if (!movie)
        return;
    movie->stop();
    movie->deleteLater();
    movie = nullptr;
}
} // namespace

// The translation context is the member's object name, so each button's catalogue supplies its own
// strings for the same keys.
QString SpotifyPropertyPage::text(const char *key) const
{
    return QCoreApplication::translate(m_member.objectName.toLatin1().constData(), key);
}

// m_shownState starts at the member's initial state, so a first SpotifyStateChanged with that same
// state changes nothing.
SpotifyPropertyPage::SpotifyPropertyPage(const Member &member, QWidget *parent)
    : ButtonSettingsPage(member.objectName, member.onPictureAction, member.offPictureAction, parent)
    , m_member(member)
    , m_shownState(member.initialState)
{
    initSpotifyResources();
    setMinimumSize(970, 228);
    resize(970, 228);
    // An empty pageStyle falls back to a dark background scoped by an object-name selector; for
    // object name X this gives "QWidget#X { ... }".
    setStyleSheet(member.pageStyle.isEmpty()
            ? QStringLiteral("QWidget#%1 { background-color:rgb(40,40,40); }").arg(member.objectName)
            : member.pageStyle);
    background = new QLabel(this);
    background->setObjectName(QStringLiteral("background"));
    background->setGeometry(0, 0, 970, 228);
    background->setMinimumSize(970, 228);
    background->setStyleSheet(QStringLiteral("background-color:rgb(40,40,40);"));
    // Lowered so that it sits behind every other child of the page.
    background->lower();

    // The pattern's controls, renamed to this family's names.
    widget->setObjectName(QStringLiteral("widgetPluginImageBar"));
    // The panel fills itself: a style sheet on it reaches its labels too.
    widget->setStyleSheet(QString());
    widget->setAttribute(Qt::WA_StyledBackground, false);
    QPalette panel = widget->palette();
    panel.setColor(QPalette::Window, QColor(0x1e, 0x1e, 0x1e));
    widget->setPalette(panel);
    // Without auto-fill the palette's Window colour would not be painted, and the panel would stay
    // transparent.
    widget->setAutoFillBackground(true);
    lblName->setObjectName(QStringLiteral("lblPluginImageBarHotkey"));
    lblName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblName->setWordWrap(true);
    lblSize->setObjectName(QStringLiteral("lblPluginImageBarHotkeySize"));
    lblSize->setWordWrap(true);
    lblPluginImageText->setGeometry(73, 94, 75, 18);
    // The family's names are aliases for the base page's widgets, so both pointers refer to the
    // same control.
    btnPluginImageEdit = btnImageEdit;
    btnPluginImageEdit->setObjectName(QStringLiteral("btnPluginImageEdit"));
    btnPluginImageEdit->setFocusPolicy(Qt::NoFocus);
    btnPluginImageEdit->setMinimumSize(22, 22);
    btnPluginImageEdit->setMaximumSize(31, 25);
    btnPluginImageEdit->setStyleSheet(imageButtonStyle(QStringLiteral("component_btn_edit")));
    onTabClickArea = btnOn;
    onTabClickArea->setObjectName(QStringLiteral("onTabClickArea"));
    onTabClickArea->setGeometry(6, 168, 36, 16);
    offTabClickArea = btnOff;
    offTabClickArea->setObjectName(QStringLiteral("offTabClickArea"));
    offTabClickArea->setGeometry(42, 168, 36, 16);
    // This matches setTabColours(OnSide) below: the page opens on the on side.
    onTabClickArea->setChecked(true);
    lblTitle->setObjectName(QStringLiteral("lblPluginTitle"));
    lblTitle->setMinimumSize(344, 18);
    lblTitle->setWordWrap(true);
    txtEditPluginTitle = leTitle;
    txtEditPluginTitle->setObjectName(QStringLiteral("txtEditPluginTitle"));
    txtEditPluginTitle->setMinimumSize(344, 22);
    const QString editStyle = QStringLiteral(
        "QLineEdit { background-color: #1E1E1E; color: %1; font-size: 12px; padding-left: %2px; padding-right: %3px;"
        " border: none; border-radius: 3px; } QLineEdit:focus { border: 1px solid #FF9900; }");
    // The arguments are the text colour, the left padding and the right padding: grey with 6/0
    // here, white with 5/5 for the off title.
    txtEditPluginTitle->setStyleSheet(editStyle.arg(QStringLiteral("rgb(161,161,161)")).arg(6).arg(0));

    imgPluginImageOff = new QLabel(widget);
    imgPluginImageOff->setObjectName(QStringLiteral("imgPluginImageOff"));
    lblPluginImageTextOff = new QLabel(widget);
    lblPluginImageTextOff->setObjectName(QStringLiteral("lblPluginImageTextOff"));
    onTab = new QLabel(widget);
    onTab->setObjectName(QStringLiteral("onTab"));
    onTab->setGeometry(9, 174, 30, 4);
    offTab = new QLabel(widget);
    offTab->setObjectName(QStringLiteral("offTab"));
    offTab->setGeometry(45, 174, 30, 4);
    // The constructor fills only the on and off slots; the destructor and
    // on_btnPluginImageEdit_clicked index this array by side.
    m_previews[OnSide] = imgPluginImage;
    m_previews[OffSide] = imgPluginImageOff;
    setTabColours(OnSide);
    // Both previews start with the member's default image as a style-sheet background. The movie
    // and pixmap are cleared so that this background shows, until UpdateLabelImage replaces the
    // style.
    const QString startImage
        = QStringLiteral("border:0px;background-color:#00000000;background-image: url(%1);").arg(member.defaultImage);
    for (QLabel *preview : { imgPluginImage, imgPluginImageOff }) {
        preview->setGeometry(member.previewRect);
        preview->setMinimumSize(member.previewRect.size());
        preview->setScaledContents(false);
        preview->setStyleSheet(startImage);
        preview->setAlignment(Qt::AlignCenter);
        preview->setMovie(nullptr);
        preview->setPixmap(QPixmap());
    }
    lblPluginImageTextOff->setGeometry(73, 94, 75, 18);
    lblPluginImageTextOff->setMinimumSize(75, 18);
    lblPluginImageTextOff->setStyleSheet(lblPluginImageText->styleSheet());
    lblPluginImageTextOff->setAlignment(Qt::AlignCenter);
    lblPluginImageTextOff->setWordWrap(false);
    txtEditPluginTitleOff = new QLineEdit(this);
    txtEditPluginTitleOff->setObjectName(QStringLiteral("txtEditPluginTitleOff"));
    txtEditPluginTitleOff->setGeometry(286, 38, 344, 22);
    txtEditPluginTitleOff->setMinimumSize(344, 22);
    txtEditPluginTitleOff->setStyleSheet(editStyle.arg(QStringLiteral("white")).arg(5).arg(5));
    // Bottom to top, as the preview panel stacks them.
    for (QWidget *layer : { static_cast<QWidget *>(imgPluginImageOff), static_cast<QWidget *>(imgPluginImage),
             static_cast<QWidget *>(lblPluginImageText), static_cast<QWidget *>(btnPluginImageEdit),
             static_cast<QWidget *>(onTab), static_cast<QWidget *>(offTab), static_cast<QWidget *>(onTabClickArea),
             static_cast<QWidget *>(offTabClickArea), static_cast<QWidget *>(lblSize), static_cast<QWidget *>(lblName),
             static_cast<QWidget *>(lblPluginImageTextOff) })
        layer->raise();

    lblUnconnectWarning = new QLabel(this);
    lblUnconnectWarning->setObjectName(QStringLiteral("lblUnconnectWarning"));
    lblUnconnectWarning->setGeometry(member.warningRect);
    lblUnconnectWarning->setMinimumSize(316, 18); // it is resized to 316 x 22
    lblUnconnectWarning->setStyleSheet(
        QStringLiteral("color: rgb(161,161,161); font-size: 10px; background: transparent;"));
    lblUnconnectWarning->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblUnconnectWarning->setWordWrap(true);
    pushButtonGotoLogin = new QPushButton(this);
    pushButtonGotoLogin->setObjectName(QStringLiteral("pushButtonGotoLogin"));
    pushButtonGotoLogin->setGeometry(QRect(member.gotoPos, QSize(22, 22)));
    pushButtonGotoLogin->setMinimumSize(22, 22);
    pushButtonGotoLogin->setFocusPolicy(Qt::NoFocus);
    pushButtonGotoLogin->setStyleSheet(imageButtonStyle(QStringLiteral("component_btn_goto_block_b")));
    // The light row exists on the form but no Spotify page shows it.
    ckbLedSwitch = new QCheckBox(this);
    ckbLedSwitch->setObjectName(QStringLiteral("ckbLedSwitch"));
    ckbLedSwitch->setGeometry(286, 186, 22, 22);
    ledRow = new QWidget(this);
    ledRow->setObjectName(QStringLiteral("widget"));
    ledRow->setGeometry(318, 186, 306, 22);

    lblTitle->setText(text("LAB_PLUGIN_TITLE"));
    lblName->setText(text(member.kindKey));
    lblSize->setText(member.sizeText);
    // A page without tabs has no tips to look up: its catalogue need not hold them.
    if (member.editing) {
        onTabClickArea->setToolTip(text(member.onTipKey));
        offTabClickArea->setToolTip(text(member.offTipKey));
    }
    btnPluginImageEdit->setToolTip(text("LAB_IMG_PX"));
    pushButtonGotoLogin->setToolTip(text("LAB_MIC_GOSETTING"));
    txtEditPluginTitle->setAttribute(Qt::WA_MacShowFocusRect, false);
    txtEditPluginTitleOff->setAttribute(Qt::WA_MacShowFocusRect, false);
    ledRow->hide();
    ckbLedSwitch->hide();
    imgPluginImageOff->hide();
    lblPluginImageTextOff->hide();
    txtEditPluginTitleOff->hide();
    // A page that does not edit shows neither the on-side title overlay nor the edit button.
    if (!member.editing)
        for (QWidget *control :
            { static_cast<QWidget *>(lblPluginImageText), static_cast<QWidget *>(btnPluginImageEdit) })
            control->hide();
    // The tab bars and their click areas appear only when the member both edits and asks for tabs.
    if (!member.showTabs || !member.editing)
        for (QWidget *tab : { static_cast<QWidget *>(onTab), static_cast<QWidget *>(offTab),
                 static_cast<QWidget *>(onTabClickArea), static_cast<QWidget *>(offTabClickArea) })
            tab->hide();
    // The button stays hidden until SpotifyStateChanged reports state 2 or 3.
    pushButtonGotoLogin->hide();

    connect(btnPluginImageEdit, &QPushButton::clicked, this, &SpotifyPropertyPage::on_btnPluginImageEdit_clicked);
    connect(txtEditPluginTitle, &QLineEdit::textEdited, this, &SpotifyPropertyPage::on_txtEditPluginTitle_textEdited);
    connect(
        txtEditPluginTitleOff, &QLineEdit::textEdited, this, &SpotifyPropertyPage::on_txtEditPluginTitleOff_textEdited);
    connect(onTabClickArea, &QPushButton::clicked, this, &SpotifyPropertyPage::on_onTabClickArea_clicked);
    connect(offTabClickArea, &QPushButton::clicked, this, &SpotifyPropertyPage::on_offTabClickArea_clicked);
    connect(pushButtonGotoLogin, &QPushButton::clicked, this, &SpotifyPropertyPage::on_pushButtonGotoLogin_clicked);
}

SpotifyPropertyPage::~SpotifyPropertyPage()
{
    // The store's clean-up deletes what no live button uses; the page deletes no file itself.
    QStringList record { m_produced[OnSide], m_produced[OffSide] };
    // A repeat-off path is recorded only when a repeat-off preview slot has been set.
    if (m_previews[RepeatOffSide])
        record << m_produced[RepeatOffSide];
    // For example, if the on picture was built as a.png and then as b.png, the record holds b.png
    // and the off path, and m_replaced adds a.png.
    QrvMixerHelper::maybeUnlessImages.insert(m_strUuid, record + m_replaced);
    // Movies are released only after the paths are recorded; the reference loop sets each slot to
    // null.
    for (QMovie *&movie : m_movies)
        releaseMovie(movie);
}

QLabel *SpotifyPropertyPage::preview(Side side) const
{
    return m_previews[side];
}

void SpotifyPropertyPage::setTabColours(Side side)
{
    onTab->setStyleSheet(tabStyle(side == OnSide));
    offTab->setStyleSheet(tabStyle(side == OffSide));
}

// A missing key reads as an empty string: the title stays empty, and UpdateLabelImage returns
// false, so the preview keeps what it showed.
void SpotifyPropertyPage::showWidgetUi(QJsonObject &settings)
{
    const QString titleOn = settings.value(QStringLiteral("titleOn")).toString();
    txtEditPluginTitle->setText(titleOn);
    lblPluginImageText->setText(titleOn);
    const QString titleOff = settings.value(QStringLiteral("titleOff")).toString();
    txtEditPluginTitleOff->setText(titleOff);
    lblPluginImageTextOff->setText(titleOff);
    UpdateLabelImage(imgPluginImage, settings.value(QStringLiteral("ImageOnFilename")).toString(), m_movies[OnSide]);
    UpdateLabelImage(
        imgPluginImageOff, settings.value(QStringLiteral("ImageOffFilename")).toString(), m_movies[OffSide]);
    // However the page was left, it returns to showing the on side.
    txtEditPluginTitleOff->hide();
    lblPluginImageTextOff->hide();
    imgPluginImageOff->hide();
    // This hides the on title again on a page that does not edit, after setText above.
    if (!m_member.editing)
        lblPluginImageText->hide();
}

// An empty path or a file that does not exist returns false and leaves the label, its style and
// its movie untouched.
bool SpotifyPropertyPage::UpdateLabelImage(QLabel *label, const QString &path, QMovie *&current)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    label->setStyleSheet(QStringLiteral("border:0px;background-color:#00000000;"));
    releaseMovie(current);
    // The suffix comparison is case-sensitive, so a file ending in .GIF is handled as a still
    // image.
    if (QFileInfo(path).suffix() == QLatin1String("gif")) {
        QSize frame;
        {
            // A throwaway movie is started only to read the frame size. The displayed movie is
            // then sized from that frame with fitAnimation into the member's gifBox.
            QMovie probe;
            ImageFile::play(probe, path);
            probe.start();
            frame = probe.frameRect().size();
            probe.stop();
        }
        // The movie is parented to the page, so it is destroyed with the page even if releaseMovie
        // never runs.
        current = new QMovie(this);
        ImageFile::play(*current, path);
        current->setScaledSize(
            SpotifyKeyFace::fitAnimation(frame.width(), frame.height(), m_member.gifBox, m_member.gifThreshold));
        label->setMovie(current);
        current->start();
    } else {
        label->setMovie(nullptr);
        // Still images are read at the preview size and then scaled to fill the preview rectangle.
        label->setPixmap(QPixmap::fromImage(
            scaleImageToFill(ImageFile::read(path, m_member.previewRect.size()), m_member.previewRect.size())));
    }
    return true;
}

void SpotifyPropertyPage::on_btnPluginImageEdit_clicked()
{
    const QString chosen = ModalRunner::getOpenFileName(this, text("LAB_FILTER_IMAGE_SELECT"),
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        text("LAB_FILTER_IMAGE_FILES") + QStringLiteral("(*.jpg *.png *.gif)"));
    // If the dialog is cancelled, or the builder returns nothing, nothing on the page changes and
    // nothing is emitted.
    if (chosen.isEmpty())
        return;
    const QString built = runIconBuilder(chosen);
    if (built.isEmpty())
        return;
    const Side side = editedSide();
    // The picture built before may still be used by a copied button or another profile:
    // it is only recorded here, and the store's clean-up decides.
    QString &produced = m_produced[side];
    // An old path is kept once, only if it is non-empty and differs from the new one. For example,
    // a.png, then b.png, then a.png again leaves m_replaced holding a.png and b.png, with a.png
    // produced.
    if (!produced.isEmpty() && produced != built && !m_replaced.contains(produced))
        m_replaced.append(produced);
    produced = built;
    UpdateLabelImage(m_previews[side], built, m_movies[side]);
    emitImage(side, built);
    const QString action = side == OnSide ? m_member.onPictureAction
        : side == OffSide                 ? m_member.offPictureAction
                                          : m_member.repeatOffPictureAction;
    // This is reported only when a tracker is attached, with the upper-cased suffix, for example
    // "PNG".
    if (m_analytics)
        m_analytics->updateTrackingData(
            QStringLiteral("ChangeWidgetPicture"), action, QFileInfo(built).suffix().toUpper(), 0);
}

// The edited side is read from the visibility of the on preview, so this returns only the on side
// or the off side.
SpotifyPropertyPage::Side SpotifyPropertyPage::editedSide() const
{
    return imgPluginImage->isHidden() ? OffSide : OnSide;
}

// Any side other than the on side, including the repeat-off side, emits the off signal.
void SpotifyPropertyPage::emitImage(Side side, const QString &path)
{
    if (side == OnSide)
        emit imageDidChange(path);
    else
        emit imageOffDidChange(path);
}

// textEdited fires only for user edits, so the setText calls in showWidgetUi emit no title change.
void SpotifyPropertyPage::on_txtEditPluginTitle_textEdited(const QString &text)
{
    lblPluginImageText->setText(text);
    emit titleDidChange(text);
}

void SpotifyPropertyPage::on_txtEditPluginTitleOff_textEdited(const QString &text)
{
    lblPluginImageTextOff->setText(text);
    emit titleOffDidChange(text);
}

// Each side's preview, overlay and editor are shown together and the other side's are hidden, so
// only one title editor is ever visible.
void SpotifyPropertyPage::showSide(Side side)
{
    const bool on = side == OnSide;
    imgPluginImage->setVisible(on);
    lblPluginImageText->setVisible(on);
    txtEditPluginTitle->setVisible(on);
    imgPluginImageOff->setVisible(!on);
    lblPluginImageTextOff->setVisible(!on);
    txtEditPluginTitleOff->setVisible(!on);
    setTabColours(side);
}

void SpotifyPropertyPage::on_onTabClickArea_clicked()
{
    onTabClickArea->setChecked(true);
    showSide(OnSide);
}

void SpotifyPropertyPage::on_offTabClickArea_clicked()
{
    offTabClickArea->setChecked(true);
    showSide(OffSide);
}

void SpotifyPropertyPage::on_pushButtonGotoLogin_clicked()
{
    // The page only emits the signal; whatever is connected to it opens the page.
    emit settingOpenLedSettingPage();
}

void SpotifyPropertyPage::SpotifyStateChanged(int state)
{
    // A repeated state is ignored. Any value other than 1, 2 or 3, such as -1, is stored but
    // leaves the warning line as it is.
    if (state == m_shownState)
        return;
    m_shownState = state;
    // Both states that need the user to act show their text, the go-to-login button and the
    // default box.
    if (state == STATE_SPOTIFY_NEED_PREMIUM || state == STATE_SPOTIFY_WO_LOGIN) {
        lblUnconnectWarning->setText(
            text(state == STATE_SPOTIFY_NEED_PREMIUM ? "LAB_SP_PREMIUM" : "LAB_SP_LOGIN_FIRST"));
        pushButtonGotoLogin->show();
        fitWarning(kWarningSize);
    } else if (state == STATE_SPOTIFY_NORMAL) {
        lblUnconnectWarning->clear();
        pushButtonGotoLogin->hide();
    }
}

void SpotifyPropertyPage::setWarningZeroDevice(bool zeroDevice)
{
    // With no devices, the select-device text replaces any sign-in text, hides the button and uses
    // the member's own box size.
    if (zeroDevice) {
        lblUnconnectWarning->setText(text("LAB_SP_SELECT_DEVICE"));
        pushButtonGotoLogin->hide();
        fitWarning(m_member.selectDeviceSize);
        return;
    }
    // The line is cleared only in state 1; in state 2 or 3 the text and button stay as they are,
    // and only the box returns to the default size.
    if (m_shownState == STATE_SPOTIFY_NORMAL) {
        lblUnconnectWarning->clear();
        pushButtonGotoLogin->hide();
    }
    fitWarning(kWarningSize);
}

void SpotifyPropertyPage::fitWarning(const QSize &room)
{
    // The style sheet sets the line's font: measured in it.
    lblUnconnectWarning->ensurePolished();
    const int needed = lblUnconnectWarning->text().isEmpty() ? 0 : lblUnconnectWarning->heightForWidth(room.width());
    // For example, in a 316 x 22 room, text that needs 40 px at width 316 gives 316 x 40, text
    // that needs 14 px gives 316 x 22, and empty text gives 316 x 22.
    lblUnconnectWarning->resize(room.width(), qMax(room.height(), needed));
}

QString SpotifyPropertyPage::warningText() const
{
    return lblUnconnectWarning->text();
}

QSize SpotifyPropertyPage::warningSize() const
{
    return lblUnconnectWarning->size();
}

bool SpotifyPropertyPage::isGotoLoginVisible() const
{
    // isHidden reflects this button's own hide or show calls, so the answer holds even while the
    // page itself is not on screen.
    return !pushButtonGotoLogin->isHidden();
}
