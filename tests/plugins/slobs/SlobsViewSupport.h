/*
 * Helpers for the Streamlabs OBS view tests. They build view JSON the way the plug-ins write it,
 * give the list names that each kind's payload carries, and fit the Slobs plug-in into the shared
 * StreamViewTest templates through aliases. List entries are a display name and an id joined by a
 * line feed.
 */
#pragma once

#include "../StreamHubLog.h"
#include "../StreamViewSupport.h"
#include "../obs/FakeStreamController.h"
#include "plugins/Streamlabs/PluginSlobs.h"

#include <QJsonObject>

namespace SlobsViewTest {

using QrvPluginSlobs::PluginSlobs;

// Whole list entries as the controller reports them: display name, line feed, identifier.
inline QString entry(const QString &name, const QString &id)
{
    // For example, entry("Main", "c1") gives "Main\nc1", matching the format the controller
    // reports.
    return name + "\n" + id;
}

// A view JSON as the plug-ins write it.
inline QJsonObject buttonInfo(int type, const QString &uuid, const QString &widgetUuid, const QJsonObject &names = {},
    const QString &title = "On", const QString &titleOff = "Off")
{
    QJsonObject payload = names;
    // For types 2, 3, 7 and 8 any given names are dropped, and the payload carries only LedUsing.
    if (type == 2 || type == 3 || type == 7 || type == 8)
        payload = { { "LedUsing", true } };
    // Indexed by the kind from kindOf, so a kind must stay between 0 and 5. Kind 0 leaves both
    // image file names empty, and the empty first entries are never used.
    static const char *const kOn[]
        = { "", "scenes_on.gif", "record_on.gif", "stream_on.gif", "source_on.gif", "mixer_on.gif" };
    static const char *const kOff[]
        = { "", "scenes_off.png", "record_off.png", "stream_off.png", "source_off.png", "mute_on.png" };
    const int kind = StreamButtonView::kindOf(type);
    const QString on = kind ? QString(":/images/mainpage_btn_slobs_%1").arg(kOn[kind]) : QString();
    const QString off = kind ? QString(":/images/mainpage_btn_slobs_%1").arg(kOff[kind]) : QString();
    return { { "AppName", 1 }, { "SDKVersion", "1.0" }, { "AppVersion", "1.0.0.0" }, { "uuid", uuid }, { "x", 0 },
        { "y", 0 }, { "title", title }, { "titleOff", titleOff }, { "type", type }, { "WidgetUuid", widgetUuid },
        { "ImageOnFilename", on }, { "ImageOffFilename", off }, { "payload", payload } };
}

// The names a kind's payload carries.
inline QJsonObject kindNames(int kind)
{
    // Only kinds 1, 4 and 5 carry names; kind 4 adds a source to kind 1's collection and scene.
    switch (kind) {
    case 1:
        return { { "CollectionName", entry("Main", "c1") }, { "SceneName", entry("Intro", "s1") } };
    case 4:
        return { { "CollectionName", entry("Main", "c1") }, { "SceneName", entry("Intro", "s1") },
            { "SourceName", entry("Camera", "i1") } };
    case 5:
        return { { "CollectionName", entry("Main", "c1") }, { "AudioName", entry("Mic", "a1") } };
    default:
        return {};
    }
}

// The Streamlabs OBS family as the shared view supports take it.
using SlobsFamily = StreamViewTest::Family<PluginSlobs, &QrvPluginSlobs::slobsFamily, &QrvPluginSlobs::slobsFamilyState,
    &buttonInfo, &kindNames>;

using CountingProbe = StreamViewTest::CountingProbe;
using FakeFamily = StreamViewTest::FakeFamily<SlobsFamily>;
using ViewPair = StreamViewTest::ViewPair<SlobsFamily>;

using HubLog = StreamViewTest::HubLog;

} // namespace SlobsViewTest
