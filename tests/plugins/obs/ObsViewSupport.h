/*
 * Builds the button-info objects that OBS views are initialised with, and the payload names each
 * kind carries. It then binds PluginObsStudio and the OBS family accessors into the shared
 * StreamViewTest templates used by the view tests.
 */
#pragma once

#include "../StreamViewSupport.h"
#include "FakeStreamController.h"
#include "plugins/OBS/PluginObsStudio.h"

#include <QJsonObject>

namespace ObsViewTest {

using QrvPluginObsStudio::PluginObsStudio;

// A button-info object as the plug-ins write it.
inline QJsonObject buttonInfo(int type, const QString &uuid, const QString &widgetUuid, const QJsonObject &names = {},
    const QString &title = "On", const QString &titleOff = "Off")
{
    QJsonObject payload = names;
    // Record and Stream types, on the face (2, 3) or the page (7, 8), get only the LedUsing flag,
    // and any names passed in are dropped.
    if (type == 2 || type == 3 || type == 7 || type == 8)
        payload = { { "LedUsing", true } };
    // The kind's own pictures, as a new button has them.
    static const char *const kImage[] = { "", "scenes", "record", "stream", "source", "mixer" };
    // Face types 1–5 map to themselves and page types 6–10 to type minus 5. For example, 7 gives
    // kind 2 and "record" pictures. Any other type gets kind 0 and empty picture names.
    const int kind = type >= 1 && type <= 5 ? type : type >= 6 && type <= 10 ? type - 5 : 0;
    const QString on = kind ? QString(":/images/mainpage_btn_obs_%1_on.gif").arg(kImage[kind]) : QString();
    const QString off = kind ? QString(":/images/mainpage_btn_obs_%1_off.png").arg(kImage[kind]) : QString();
    return { { "SDKVersion", "1.0" }, { "AppVersion", "1.0.0.0" }, { "uuid", uuid }, { "x", 0 }, { "y", 0 },
        { "title", title }, { "titleOff", titleOff }, { "type", type }, { "WidgetUuid", widgetUuid },
        { "ImageOnFilename", on }, { "ImageOffFilename", off }, { "payload", payload } };
}

// The names a kind's payload carries.
inline QJsonObject kindNames(int kind)
{
    // Record (2) and Stream (3) fall to the default and carry no names.
    switch (kind) {
    case 1:
        return { { "CollectionName", "Main" }, { "SceneName", "Intro" } };
    case 4:
        return { { "CollectionName", "Main" }, { "SceneName", "Intro" }, { "SourceName", "Camera" } };
    case 5:
        return { { "CollectionName", "Main" }, { "AudioName", "Mic" } };
    default:
        return {};
    }
}

// The OBS Studio family as the shared view supports take it.
using ObsFamily = StreamViewTest::Family<PluginObsStudio, &QrvPluginObsStudio::obsFamily,
    &QrvPluginObsStudio::obsFamilyState, &buttonInfo, &kindNames>;

using NoProcesses = StreamViewTest::CountingProbe;
using FakeFamily = StreamViewTest::FakeFamily<ObsFamily>;
using ViewPair = StreamViewTest::ViewPair<ObsFamily>;

} // namespace ObsViewTest
