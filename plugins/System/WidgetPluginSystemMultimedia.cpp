/*
 * Builds the media-key page: a list of seven actions and, for each action, its own picture preview
 * and path. readOwn loads the seven paths and the chosen index, fillOwn selects that index through
 * setDefualImage, and writeOwn returns the paths as ImagePath0 to ImagePath6 with MultimediaIndex.
 * The list slot, setDefualImage and showPreview keep one rule: only the selected action's preview
 * is visible, and a picture chosen by the user goes to that action alone.
 */
#include "plugins/System/WidgetPluginSystemMultimedia.h"
#include "platform/ImageFile.h"

#include "cloud/DelegateGoogleAnalytics.h"
#include "plugins/base/ScaleImageToFill.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace {
// Both tables follow the list order, so index i is the list entry, picture slot, stored path and
// analytics label of one action; each holds kActions entries.
const char *const kActionTexts[] = { "LAB_PLUGIN_MULTIMEDIA_PLAY_PAUSE", "LAB_PLUGIN_MULTIMEDIA_STOP",
    "LAB_PLUGIN_MULTIMEDIA_PREVIOUS_TRACK", "LAB_PLUGIN_MULTIMEDIA_NEXT_TRACK", "LAB_PLUGIN_MULTIMEDIA_MUTE_UNMUTE",
    "LAB_PLUGIN_MULTIMEDIA_VOLUME_INCREASE", "LAB_PLUGIN_MULTIMEDIA_VOLUME_DECREASE" };
const char *const kReportLabels[]
    = { "Play/Pause", "Stop", "Previouse Track", "Next Track", "Mute/Unmute", "Volume Up", "Volume Down" };
} // namespace

WidgetPluginSystemMultimedia::WidgetPluginSystemMultimedia(QWidget *parent)
    : SystemSettingsPage(QStringLiteral("WidgetPluginSystemMultimedia"), QStringLiteral("lblPluginImageBarHotkey"),
        QStringLiteral("PluginSystemMultimedia"), QStringLiteral("Plugin multimedia saveProfile:"), parent)
{
    m_singleImage = false;
    imgPluginImage->hide();
    // All seven previews share one geometry in the image area; setDefualImage shows one at a time,
    // and raising the caption and edit button keeps them above the stack.
    for (int action = 0; action < kActions; ++action) {
        auto *preview = new QLabel(widget);
        preview->setObjectName(QStringLiteral("imgPluginImage%1").arg(action));
        preview->setGeometry(73, 61, 75, 54);
        preview->setMinimumSize(75, 54);
        preview->setStyleSheet(QStringLiteral("border:0px;background-color:#00000000;"));
        preview->hide();
        imgPluginImages[action] = preview;
    }
    lblPluginImageText->raise();
    btnImageEdit->raise();

    lblPluginSystemMultimedia = ownLabel(QStringLiteral("lblPluginSystemMultimedia"));
    lblPluginSystemMultimedia->setText(text("LAB_PLUGIN_ACTION"));
    cbMultimediaList = new QComboBox(this);
    cbMultimediaList->setObjectName(QStringLiteral("cbMultimediaList"));
    cbMultimediaList->setGeometry(286, 84, 344, 22);
    cbMultimediaList->setMinimumSize(344, 22);
    cbMultimediaList->setFocusPolicy(Qt::NoFocus);
    cbMultimediaList->setFrame(false);
    cbMultimediaList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbMultimediaList->setItemDelegate(new QStyledItemDelegate(cbMultimediaList));
    cbMultimediaList->setStyleSheet(QStringLiteral(
        "QComboBox { background-color: rgb(30, 30, 30); color: rgb(161, 161, 161); font-size: 12px; border: none;"
        " padding-left: 6px; border-radius: 3px; }"
        "QComboBox:disabled { color: #5E5E5E; }"
        "QComboBox::drop-down { width: 22px; height: 22px; subcontrol-origin: padding; subcontrol-position: top right;"
        " border-left: 1px solid rgb(30, 30, 30); border-top-right-radius: 3px; border-bottom-right-radius: 3px; }"
        "QComboBox::down-arrow { image: url(:/images/component_btn_dropdown_n.png); width: 22px; height: 22px; }"
        "QComboBox QAbstractItemView { font-size: 12px; background-color: rgb(30, 30, 30); border: none;"
        " outline: none; }"
        "QComboBox QAbstractItemView::item { color: #a1a1a1; background-color: #1E1E1E; font-size: 10px;"
        " min-height: 18px; padding-left: 6px; }"
        "QComboBox QAbstractItemView::item:hover { color: #FF9900; border: 1px solid #FF9900; }"
        "QComboBox QAbstractItemView::item:selected { color: #ffaa00; background-color: rgb(41, 41, 41); }"));
    for (const char *key : kActionTexts)
        cbMultimediaList->addItem(text(key));
    cbMultimediaList->setCurrentIndex(0);
    finishForm();
}

void WidgetPluginSystemMultimedia::readOwn(const QJsonObject &payload)
{
    for (int action = 0; action < kActions; ++action)
        m_paths[action] = payload.value(QStringLiteral("Icon_lblPluginImagePath%1").arg(action)).toString();
    // A missing index reads as 0, the first action.
    m_index = payload.value(QStringLiteral("cbMultimediaList")).toInt(0);
}

void WidgetPluginSystemMultimedia::fillOwn(const QJsonObject &payload)
{
    lblPluginSystemMultimedia->setText(payload.value(QStringLiteral("lblPluginSystemMultimedia")).toString());
    setDefualImage(m_index);
}

void WidgetPluginSystemMultimedia::writeOwn(QJsonObject &settings) const
{
    for (int action = 0; action < kActions; ++action)
        settings.insert(QStringLiteral("ImagePath%1").arg(action), m_paths[action]);
    settings.insert(QStringLiteral("MultimediaIndex"), m_index);
}

void WidgetPluginSystemMultimedia::showPreview(int action)
{
    QLabel *preview = imgPluginImages[action];
    const QString &path = m_paths[action];
    // A path with no file behind it leaves the preview's picture as it was; only scaling and style
    // are reset.
    if (QFile::exists(path)) {
        m_movies[action].stop();
        // The suffix test is case-sensitive, so "clip.GIF" is shown as a still image.
        if (QFileInfo(path).suffix() == QLatin1String("gif")) {
            // The animation plays the bytes read and checked once, never the path itself.
            if (!ImageFile::play(m_movies[action], path))
                return;
            // Reached only after the bytes play; on failure the label keeps its old content and
            // the scaling below is skipped.
            preview->setMovie(&m_movies[action]);
            m_movies[action].start();
        } else {
            preview->setMovie(nullptr);
            // The picture is filled into 150 x 108, twice the label's 75 x 54, and the label then
            // scales it down.
            preview->setPixmap(
                QPixmap::fromImage(scaleImageToFill(ImageFile::read(path, QSize(150, 108)), QSize(150, 108))));
        }
    }
    preview->setScaledContents(true);
    preview->setStyleSheet(QStringLiteral("border:0px;background-color:#00000000;"));
}

void WidgetPluginSystemMultimedia::setDefualImage(int index)
{
    // An index outside 0 to 6, such as -1 from an emptied list, leaves the previews as they are
    // and reports an empty picture.
    if (index < 0 || index >= kActions) {
        emit imageDidChange(QString());
        return;
    }
    for (int action = 0; action < kActions; ++action)
        imgPluginImages[action]->setVisible(action == index);
    showPreview(index);
    // Moving the list runs the index slot when it stood elsewhere: the choice is stored and saved.
    cbMultimediaList->setCurrentIndex(index);
    // Example: fillOwn with m_index 3 while the list shows 0 runs the slot, which calls this
    // method again and saves, so imageDidChange goes out twice with path 3; with the list already
    // at 3 it goes out once and nothing is saved.
    emit imageDidChange(m_paths[index]);
}

void WidgetPluginSystemMultimedia::on_cbMultimediaList_currentIndexChanged(int index)
{
    // The preview is switched first and m_index set afterwards, so pictureChosen targets the new
    // action only once this slot has run.
    setDefualImage(index);
    m_index = index;
    emit multimediaDidChange(index);
    saveProfile();
    // Analytics is optional and is only told of indexes inside the action range.
    if (m_analytics && index >= 0 && index < kActions)
        m_analytics->updateTrackingData(QStringLiteral("SettingMultimedia"), QStringLiteral("PluginSystem"),
            QLatin1String(kReportLabels[index]), 0);
}

void WidgetPluginSystemMultimedia::pictureChosen(const QString &path)
{
    // The picture belongs to the selected action only.
    if (m_index < 0 || m_index >= kActions)
        return;
    // The path is stored and previewed but neither emitted nor saved by this method.
    m_paths[m_index] = path;
    showPreview(m_index);
}
