/*
 * Offers seven media actions and runs the one selected on the page when triggered. m_index comes
 * from the stored "MultimediaIndex" in applySettings and from the page's multimediaDidChange
 * signal. trigger uses it both as the usage report value and as an index into a table of media key
 * functions. Each action has its own picture, taken from the stored "ImagePath0" to "ImagePath6"
 * or else the matching default, and uiPayload sends all seven.
 */
#include "plugins/System/PluginSystemMultimedia.h"

#include "plugins/System/MediaKeys.h"
#include "plugins/System/WidgetIconPluginSystemMultimedia.h"
#include "plugins/System/WidgetPluginSystemMultimedia.h"

#include <QCoreApplication>

namespace {
const QString kDefaultTitle = QStringLiteral("Multimedia");

SystemButtonInfo multimediaInfo()
{
    SystemButtonInfo info;
    info.defaultTitle = kDefaultTitle;
    info.defaultImage = QStringLiteral(":/images/mainpage_btn_multimedia.png");
    info.createLabel = QStringLiteral("Multimedia");
    info.executeLabel = QStringLiteral("Multimedia");
    info.keyDownKey = QStringLiteral("error");
    info.keyDownText = QStringLiteral("test to show key down fail message");
    info.headingKey = QStringLiteral("lblPluginImageBarHotkey");
    return info;
}
} // namespace

const QString PluginSystemMultimedia::kCategory = QStringLiteral("com.quorvex.system.multimedia");
// Position matters: entry i is the picture for action i in trigger's table, so entry 2 belongs to
// previous track and entry 6 to volume down.
const QStringList PluginSystemMultimedia::kDefaultImages { QStringLiteral(":/images/mainpage_btn_multimedia.png"),
    QStringLiteral(":/images/mainpage_btn_multimedia_stop.png"),
    QStringLiteral(":/images/mainpage_btn_multimedia_previoustrack.png"),
    QStringLiteral(":/images/mainpage_btn_multimedia_nexttrack.png"),
    QStringLiteral(":/images/mainpage_btn_multimedia_mute.png"),
    QStringLiteral(":/images/mainpage_btn_multimedia_increasevolume.png"),
    QStringLiteral(":/images/mainpage_btn_multimedia_decreasevolume.png") };

PluginSystemMultimedia::PluginSystemMultimedia(QObject *parent)
    : SystemButtonPlugin(new WidgetIconPluginSystemMultimedia, new WidgetPluginSystemMultimedia, multimediaInfo())
    , m_title(kDefaultTitle)
    , m_imagePaths(kDefaultImages)
{
    Q_UNUSED(parent)
}

void PluginSystemMultimedia::setMultimedia(int &index)
{
    // The index is stored unchecked; trigger does the range check.
    m_index = index;
}

void PluginSystemMultimedia::connectValueSignals()
{
    connect(static_cast<WidgetPluginSystemMultimedia *>(page()), &WidgetPluginSystemMultimedia::multimediaDidChange,
        this, &PluginSystemMultimedia::setMultimedia);
}

QJsonObject PluginSystemMultimedia::uiPayload(bool initial) const
{
    Q_UNUSED(initial)
    QJsonObject ui = commonUi(m_title, QString());
    // The face takes its picture from the page's selected action, not from the payload.
    ui.remove(QStringLiteral("Icon_lblPluginImagePath"));
    ui.insert(QStringLiteral("lblPluginSystemMultimedia"),
        QCoreApplication::translate("PluginSystemMultimedia", "LAB_PLUGIN_ACTION"));
    // A negative index is shown as 0, the first action.
    ui.insert(QStringLiteral("cbMultimediaList"), qMax(m_index, 0));
    // Writes keys "Icon_lblPluginImagePath0" through "Icon_lblPluginImagePath6", one for each
    // action.
    for (int action = 0; action < kDefaultImages.size(); ++action)
        ui.insert(QStringLiteral("Icon_lblPluginImagePath%1").arg(action), m_imagePaths[action]);
    return ui;
}

void PluginSystemMultimedia::applySettings(const QJsonObject &stored)
{
    // A missing or non-numeric value gives 0, play.
    m_index = stored.value(QStringLiteral("MultimediaIndex")).toInt(0);
    m_title = stored.contains(QStringLiteral("Title")) ? stored.value(QStringLiteral("Title")).toString()
                                                       : kDefaultTitle;
    for (int action = 0; action < kDefaultImages.size(); ++action) {
        const QString path = stored.value(QStringLiteral("ImagePath%1").arg(action)).toString();
        // An empty or missing stored path restores the default for that position only.
        m_imagePaths[action] = path.isEmpty() ? kDefaultImages[action] : path;
    }
}

void PluginSystemMultimedia::trigger(QJsonObject &reply)
{
    // The raw index is reported, including one that is out of range.
    executionReport(uint(m_index));
    // The static table is built once, in the same order as kDefaultImages: play, stop, previous,
    // next, mute, volume up, volume down.
    static void (*const actions[])() = { playMedia, stopMedia, previousMedia, nextMedia, volumeMute, volumeUp,
        volumeDown };
    // An index outside 0 to 6, such as -1 or 7, runs nothing, but the reply below still reports
    // success with the id.
    if (m_index >= 0 && m_index < int(sizeof(actions) / sizeof(actions[0])))
        actions[m_index]();
    reply.insert(QStringLiteral("id"), m_id);
    reply.insert(QStringLiteral("success"), true);
}
