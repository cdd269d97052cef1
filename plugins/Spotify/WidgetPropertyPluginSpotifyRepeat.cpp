/*
 * Builds the repeat button's settings page on the shared SpotifyPropertyPage frame and adds a
 * third, repeat-off side to the frame's on and off sides. The constructor creates that side's tab
 * marker, click area, preview, caption and title edit, registers the preview in m_previews, and
 * leaves the new side hidden. The overrides showSide, setTabColours, editedSide and emitImage
 * extend the base behaviour so the third side can be shown, highlighted, detected and reported.
 * showWidgetUiRepeat loads the third side's title and image after the base fill.
 */
#include "plugins/Spotify/WidgetPropertyPluginSpotifyRepeat.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// The on side sends the repeat-all action, the off side sends repeat-one, and
// repeatOffPictureAction carries the third action; showTabs turns on the tab strip.
SpotifyPropertyPage::Member member()
{
    SpotifyPropertyPage::Member m;
    m.objectName = QStringLiteral("WidgetPropertyPluginSpotifyRepeat");
    m.defaultImage = QStringLiteral(":/images/mainpage_btn_spotify_repeat_on.gif");
    m.selectDeviceSize = QSize(344, 22);
    m.onPictureAction = QStringLiteral("PluginSpotifyRepeatAll");
    m.offPictureAction = QStringLiteral("PluginSpotifyRepeatOne");
    m.repeatOffPictureAction = QStringLiteral("PluginSpotifyRepeatOff");
    m.showTabs = true;
    return m;
}

// Builds the style of one tab marker: orange when selected, dark grey otherwise.
QString tabStyle(bool selected)
{
    return QStringLiteral("border: none; border-radius: 2px; background-color: %1;")
        .arg(selected ? QStringLiteral("rgb(255,153,0)") : QStringLiteral("rgb(60,60,60)"));
}
} // namespace

WidgetPropertyPluginSpotifyRepeat::WidgetPropertyPluginSpotifyRepeat(const QString &id, QWidget *parent)
    : SpotifyPropertyPage(member(), parent)
{
    setInstanceId(id);
    // Style template for a borderless, transparent label whose only content is the background
    // image passed as %1.
    const QString picture = QStringLiteral("border:0px;background-color:#00000000;background-image: url(%1);");
    // Overrides the off preview's style so the off side shows the repeat-track picture.
    imgPluginImageOff->setStyleSheet(picture.arg(QStringLiteral(":/images/mainpage_btn_spotify_repeat_track_on.gif")));

    repeatOffTab = new QLabel(widget);
    repeatOffTab->setObjectName(QStringLiteral("repeatOffTab"));
    repeatOffTab->setGeometry(81, 174, 30, 4);
    repeatOffTab->setStyleSheet(tabStyle(false));
    imgPluginImageRepeatOff = new QLabel(widget);
    imgPluginImageRepeatOff->setObjectName(QStringLiteral("imgPluginImageRepeatOff"));
    imgPluginImageRepeatOff->setGeometry(73, 61, 75, 54);
    imgPluginImageRepeatOff->setMinimumSize(75, 54);
    imgPluginImageRepeatOff->setAlignment(Qt::AlignCenter);
    imgPluginImageRepeatOff->setStyleSheet(picture.arg(QStringLiteral(":/images/mainpage_btn_spotify_repeat_off.png")));
    lblPluginImageTextRepeatOff = new QLabel(widget);
    lblPluginImageTextRepeatOff->setObjectName(QStringLiteral("lblPluginImageTextRepeatOff"));
    lblPluginImageTextRepeatOff->setGeometry(73, 94, 75, 18);
    lblPluginImageTextRepeatOff->setMinimumSize(75, 18);
    // Copies the base widgets' style sheets so the third side matches the other two; the base
    // constructor has already run, so those widgets exist here.
    lblPluginImageTextRepeatOff->setStyleSheet(lblPluginImageText->styleSheet());
    lblPluginImageTextRepeatOff->setAlignment(Qt::AlignCenter);
    repeatOffTabClickArea = new QPushButton(widget);
    repeatOffTabClickArea->setObjectName(QStringLiteral("repeatOffTabClickArea"));
    repeatOffTabClickArea->setGeometry(78, 168, 36, 16);
    // Being checkable and auto-exclusive, this button unchecks the other checkable buttons that
    // share its parent when it is checked.
    repeatOffTabClickArea->setCheckable(true);
    repeatOffTabClickArea->setAutoExclusive(true);
    repeatOffTabClickArea->setStyleSheet(offTabClickArea->styleSheet());
    // The title edit is a child of the page itself, not of widget, like the field it copies its
    // style from.
    txtEditPluginTitleRepeatOff = new QLineEdit(this);
    txtEditPluginTitleRepeatOff->setObjectName(QStringLiteral("txtEditPluginTitleRepeatOff"));
    txtEditPluginTitleRepeatOff->setGeometry(286, 38, 344, 22);
    txtEditPluginTitleRepeatOff->setMinimumSize(344, 22);
    txtEditPluginTitleRepeatOff->setStyleSheet(txtEditPluginTitleOff->styleSheet());
    txtEditPluginTitleRepeatOff->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Registering the preview under RepeatOffSide lets base code that indexes m_previews by side
    // reach it.
    m_previews[RepeatOffSide] = imgPluginImageRepeatOff;
    // The tab strip on top of the previews.
    for (QWidget *w :
        { static_cast<QWidget *>(onTab), static_cast<QWidget *>(offTab), static_cast<QWidget *>(onTabClickArea),
            static_cast<QWidget *>(offTabClickArea), static_cast<QWidget *>(repeatOffTabClickArea) })
        w->raise();

    onTabClickArea->setToolTip(text("LAB_TIP_PEPEAT_ALL"));
    offTabClickArea->setToolTip(text("LAB_TIP_PEPEAT_TRACK"));
    repeatOffTabClickArea->setToolTip(text("LAB_TIP_PEPEAT_OFF"));
    // The third side starts hidden; only showSide(RepeatOffSide) makes it visible.
    imgPluginImageRepeatOff->hide();
    lblPluginImageTextRepeatOff->hide();
    txtEditPluginTitleRepeatOff->hide();
    // These widgets are created in code, so their slots are connected explicitly here.
    connect(repeatOffTabClickArea, &QPushButton::clicked, this,
        &WidgetPropertyPluginSpotifyRepeat::on_repeatOffTabClickArea_clicked);
    connect(txtEditPluginTitleRepeatOff, &QLineEdit::textEdited, this,
        &WidgetPropertyPluginSpotifyRepeat::on_txtEditPluginTitleRepeatOff_textEdited);
}

// Fills the on and off sides through showWidgetUi first, then puts the repeat-off title into both
// the edit and the caption, and loads its image through UpdateLabelImage with that side's movie
// slot. A missing key gives an empty string. The method ends with the third side hidden, whatever
// side was showing before.
void WidgetPropertyPluginSpotifyRepeat::showWidgetUiRepeat(QJsonObject &settings)
{
    showWidgetUi(settings);
    const QString title = settings.value(QStringLiteral("titleRepeatOff")).toString();
    txtEditPluginTitleRepeatOff->setText(title);
    lblPluginImageTextRepeatOff->setText(title);
    UpdateLabelImage(imgPluginImageRepeatOff, settings.value(QStringLiteral("ImageRepeatOffFilename")).toString(),
        m_movies[RepeatOffSide]);
    imgPluginImageRepeatOff->hide();
    lblPluginImageTextRepeatOff->hide();
    txtEditPluginTitleRepeatOff->hide();
}

// Lets the base colour its markers, then lights the repeat-off marker only when that side is the
// chosen one; the null check skips the marker if it has not been created yet.
void WidgetPropertyPluginSpotifyRepeat::setTabColours(Side side)
{
    SpotifyPropertyPage::setTabColours(side);
    if (repeatOffTab)
        repeatOffTab->setStyleSheet(tabStyle(side == RepeatOffSide));
}

// When RepeatOffSide is requested, the off side's widgets are hidden here in case the base left
// them visible. The repeat-off widgets follow the same flag, so for example showSide(OnSide) hides
// all three of them.
void WidgetPropertyPluginSpotifyRepeat::showSide(Side side)
{
    SpotifyPropertyPage::showSide(side);
    const bool repeatOff = side == RepeatOffSide;
    if (repeatOff) {
        imgPluginImageOff->hide();
        lblPluginImageTextOff->hide();
        txtEditPluginTitleOff->hide();
    }
    imgPluginImageRepeatOff->setVisible(repeatOff);
    lblPluginImageTextRepeatOff->setVisible(repeatOff);
    txtEditPluginTitleRepeatOff->setVisible(repeatOff);
}

// Works out the side on screen from visibility, checking the on preview, then the off preview, and
// otherwise answering RepeatOffSide. It relies on showSide leaving one preview visible; if none is
// visible, the answer is still RepeatOffSide.
SpotifyPropertyPage::Side WidgetPropertyPluginSpotifyRepeat::editedSide() const
{
    if (!imgPluginImage->isHidden())
        return OnSide;
    if (!imgPluginImageOff->isHidden())
        return OffSide;
    return RepeatOffSide;
}

// Sends an image path for the third side through its own signal and leaves the other two sides to
// the base.
void WidgetPropertyPluginSpotifyRepeat::emitImage(Side side, const QString &path)
{
    if (side == RepeatOffSide)
        emit imageRepeatOffDidChange(path);
    else
        SpotifyPropertyPage::emitImage(side, path);
}

// Checks the tab before switching sides, so the tab strip and the shown side agree.
void WidgetPropertyPluginSpotifyRepeat::on_repeatOffTabClickArea_clicked()
{
    repeatOffTabClickArea->setChecked(true);
    showSide(RepeatOffSide);
}

// Copies the typed title into the preview caption and reports it. textEdited fires only for user
// edits, so the setText calls in showWidgetUiRepeat do not re-emit.
void WidgetPropertyPluginSpotifyRepeat::on_txtEditPluginTitleRepeatOff_textEdited(const QString &text)
{
    lblPluginImageTextRepeatOff->setText(text);
    emit titleRepeatOffDidChange(text);
}
