/*
 * Builds the scene key's settings page: a label and a combo box of the recorder's scenes on the
 * common form. showWidgetUi fills the titles, pictures and stored scene, adding that scene to the
 * list when it is absent. setScenesList fills the combo from a recorder reply. The combo slot and
 * the title and picture hooks each update one field and call saveProfile. sceneNameDidChange
 * carries the chosen scene out of the page.
 */
#include "plugins/Vidorra/WidgetPluginVidorra_Scenes.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QListView>
#include <QStyledItemDelegate>

WidgetPluginVidorra_Scenes::WidgetPluginVidorra_Scenes(QWidget *parent)
    : VidorraSettingsPage("WidgetPluginVidorra_Scenes", true, parent)
{
    lblPluginVidorraScenes = new QLabel(this);
    lblPluginVidorraScenes->setObjectName(QStringLiteral("lblPluginVidorraScenes"));
    lblPluginVidorraScenes->setGeometry(286, 64, 344, 20);
    lblPluginVidorraScenes->setStyleSheet(QStringLiteral(
        "color: rgb(161,161,161); background-color:#00000000; border:0px; font-size: 12px; font-weight: bold;"));
    cbScenesList = new QComboBox(this);
    cbScenesList->setObjectName(QStringLiteral("cbScenesList"));
    cbScenesList->setGeometry(286, 86, 344, 22);
    // A QStyledItemDelegate lets the QAbstractItemView::item rules below, such as the 22px minimum
    // height, take effect on the popup items.
    cbScenesList->setItemDelegate(new QStyledItemDelegate(cbScenesList));
    cbScenesList->setStyleSheet(QStringLiteral(
        "QComboBox{background-color: #1E1E1E; color: #a1a1a1; font-size: 12px; border:0px; border-radius: 3px; "
        "padding-left: 6px;}"
        "QComboBox:focus{border: 1px solid #FF9900;}"
        "QComboBox::drop-down{border:0px; width: 22px;}"
        "QComboBox::down-arrow{image: url(:/images/component_btn_dropdown_c.png); width: 22px; height: 22px;}"
        "QComboBox QAbstractItemView{background-color: #1E1E1E; color: #a1a1a1; border:0px; outline: 0px;}"
        "QComboBox QAbstractItemView::item{min-height: 22px; padding-left: 6px; color: #a1a1a1; "
        "background-color: #1E1E1E;}"
        "QComboBox QAbstractItemView::item:hover{color: #FF9900;}"
        "QComboBox QAbstractItemView::item:selected{color: #FF9900; background-color: #1E1E1E;}"));
    finishForm();
}

WidgetPluginVidorra_Scenes::~WidgetPluginVidorra_Scenes() = default;

QStringList WidgetPluginVidorra_Scenes::scenes() const
{
    // In combo order; empty before any scene is known.
    QStringList out;
    for (int i = 0; i < cbScenesList->count(); ++i)
        out << cbScenesList->itemText(i);
    return out;
}

void WidgetPluginVidorra_Scenes::showWidgetUi(const QJsonObject &ui)
{
    const QJsonObject p = ui.value(QStringLiteral("payload")).toObject();
    showCommon(p);
    lblPluginVidorraScenes->setText(p.value(QStringLiteral("lblPluginVidorraScenes")).toString());
    m_title = p.value(QStringLiteral("txtEditPluginTitle")).toString();
    m_titleOff = p.value(QStringLiteral("txtEditPluginTitleOff")).toString();
    m_image = p.value(QStringLiteral("Icon_lblPluginImagePath")).toString();
    m_offImage = p.value(QStringLiteral("Icon_lblPluginImagePathOff")).toString();
    m_sceneName = p.value(QStringLiteral("cbScenesList")).toString();
    // An empty stored scene leaves the list and the signal alone.
    if (!m_sceneName.isEmpty()) {
        // Shown twice, the stored scene must not be listed twice: the count rule would miscount.
        const QString scene = m_sceneName;
        // Exact, case-sensitive text match, so "Main" and "main" count as different scenes.
        if (cbScenesList->findText(scene, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
            cbScenesList->addItem(scene);
        // Emitted even when the scene was already listed, so the face learns the stored scene on
        // every show.
        emit sceneNameDidChange(scene);
    }
    showTab(true);
}

void WidgetPluginVidorra_Scenes::setScenesList(QJsonObject &message)
{
    const bool hasScenes = message.contains(QStringLiteral("scenes"));
    const QJsonArray list = message.value(QStringLiteral("scenes")).toArray();
    // The count rule: a filled list is rebuilt only when the reply's scene count differs. E.g. the
    // stored "Main" alone gives count 1; a reply with 4 scenes clears it and refills all 4,
    // reselecting "Main" if present, while a reply with one scene of any name changes nothing.
    if (cbScenesList->count() > 0) {
        const QString remembered = cbScenesList->currentText();
        // A message without "scenes" also leaves the list as it is.
        if (!hasScenes || list.size() == cbScenesList->count())
            return;
        // If the remembered scene is gone, the selection stays on the first scene added, and this
        // method neither saves nor emits.
        cbScenesList->clear();
        for (const QJsonValue &scene : list) {
            const QString name = scene.toObject().value(QStringLiteral("name")).toString();
            cbScenesList->addItem(name);
            if (name == remembered)
                cbScenesList->setCurrentIndex(cbScenesList->count() - 1);
        }
        return;
    }
    // First fill: an empty or missing list leaves the combo empty.
    if (!hasScenes || list.isEmpty())
        return;
    for (const QJsonValue &scene : list)
        cbScenesList->addItem(scene.toObject().value(QStringLiteral("name")).toString());
    // Adding to an empty combo selects its first item, so the first scene becomes the key's scene,
    // is announced and then saved.
    emit sceneNameDidChange(cbScenesList->currentText());
    m_sceneName = cbScenesList->currentText();
    saveProfile();
}

void WidgetPluginVidorra_Scenes::on_cbScenesList_currentIndexChanged(int)
{
    // The index is unused; the text is what the face and profile keep.
    const QString name = cbScenesList->currentText();
    emit sceneNameDidChange(name);
    m_sceneName = name;
    saveProfile();
}

void WidgetPluginVidorra_Scenes::titleEdited(bool on, const QString &title)
{
    VidorraSettingsPage::titleEdited(on, title);
    (on ? m_title : m_titleOff) = title;
    saveProfile();
}

void WidgetPluginVidorra_Scenes::imageChosen(bool on, const QString &path)
{
    VidorraSettingsPage::imageChosen(on, path);
    (on ? m_image : m_offImage) = path;
    saveProfile();
}

QString WidgetPluginVidorra_Scenes::pictureAction(bool on) const
{
    return on ? QStringLiteral("PluginVidorraSceneOn") : QStringLiteral("PluginVidorraSceneOff");
}

void WidgetPluginVidorra_Scenes::saveProfile()
{
    // All five fields go together each time, so any one change saves the full set.
    QJsonObject payload { { QStringLiteral("TitleText"), m_title }, { QStringLiteral("TitleTextOff"), m_titleOff },
        { QStringLiteral("ImagePathOn"), m_image }, { QStringLiteral("ImagePathOff"), m_offImage },
        { QStringLiteral("SceneName"), m_sceneName } };
    emit callbackToSaveProfile(payload);
}
