#pragma once

#include "FakeStreamController.h"
#include "platform/ProcessProbe.h"
#include "plugins/OBS/PluginObsStudio.h"

#include <QJsonObject>
#include <QUuid>

#include <memory>

namespace ObsViewTest {

using QrvPluginObsStudio::PluginObsStudio;

// A button-info object as the plug-ins write it.
inline QJsonObject buttonInfo(int type, const QString &uuid, const QString &widgetUuid, const QJsonObject &names = {},
    const QString &title = "On", const QString &titleOff = "Off")
{
    QJsonObject payload = names;
    if (type == 2 || type == 3 || type == 7 || type == 8)
        payload = { { "LedUsing", true } };
    // The kind's own pictures, as a new button has them.
    static const char *const kImage[] = { "", "scenes", "record", "stream", "source", "mixer" };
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

class NoProcesses : public ProcessProbe {
public:
    bool isRunning(const QString &name) override
    {
        ++scans;
        return running.contains(name);
    }
    QStringList running;
    int scans = 0;
};

// The fake controller in place of the real one, fresh family state, no real process scans.
struct FakeFamily {
    FakeFamily()
    {
        saved = QrvPluginObsStudio::obsFamily().makeController;
        QrvPluginObsStudio::obsFamily().makeController
            = [](QObject *parent, const QJsonObject *info) { return new FakeStreamController(parent, info); };
        QrvPluginObsStudio::obsFamilyState().reset();
        PluginObsStudio::resetRunningCheckForTests();
        ProcessProbe::setInstance(probe);
    }
    ~FakeFamily()
    {
        QrvPluginObsStudio::obsFamily().makeController = saved;
        ProcessProbe::setInstance(nullptr);
        PluginObsStudio::s_clock = nullptr;
    }
    StreamFamilyPolicy::ControllerFactory saved;
    std::shared_ptr<NoProcesses> probe = std::make_shared<NoProcesses>();
};

// A face and its page, made and initialised the way the plug-ins do.
struct ViewPair {
    std::unique_ptr<PluginObsStudio> face;
    std::unique_ptr<PluginObsStudio> page;
    QString id;

    ViewPair(int kind, const QString &instance = QUuid::createUuid().toString(QUuid::WithoutBraces),
        const QJsonObject &names = QJsonObject(), bool withPage = true)
        : id(instance)
    {
        const QJsonObject n = names.isEmpty() ? kindNames(kind) : names;
        face.reset(new PluginObsStudio);
        face->init(buttonInfo(kind, id, "", n));
        if (withPage)
            makePage(kind, n);
    }
    void makePage(int kind, const QJsonObject &names)
    {
        page.reset(new PluginObsStudio);
        page->setController(face->controller());
        page->init(buttonInfo(kind + 5, QUuid::createUuid().toString(QUuid::WithoutBraces), id, names));
    }
    FakeStreamController *controller() const { return qobject_cast<FakeStreamController *>(face->controller()); }
    ~ViewPair()
    {
        face.reset();
        page.reset();
    }
};

} // namespace ObsViewTest
