/*
 * A minimal plug-in with two blank widgets made at construction and handed out unchanged as face
 * and page. init only stores the id. Key events get fixed reply texts.
 */
#include "plugins/QrvMixer/PluginMixerEqualizer.h"

#include <QWidget>

const QString PluginMixerEqualizer::kCategory = QStringLiteral("com.quorvex.quorvexMixer.EQ");

PluginMixerEqualizer::PluginMixerEqualizer(QObject *parent)
    : KDPlugin(nullptr)
    , m_face(new QWidget)
    , m_page(new QWidget)
{
    Q_UNUSED(parent)
}

PluginMixerEqualizer::~PluginMixerEqualizer()
{
    // data() is null once Qt has already destroyed a widget through another parent, and deleting
    // null does nothing, so only still-living widgets are freed here.
    delete m_face.data();
    delete m_page.data();
}

bool PluginMixerEqualizer::init(const QString &id)
{
    m_id = id;
    return true;
}

void PluginMixerEqualizer::eventReceived(const QJsonObject &event, QJsonObject &reply)
{
    if (!event.contains(QStringLiteral("event")))
        return;
    // The type sits in a nested "event" object; a missing object or type gives an empty string,
    // which matches neither case and leaves the reply empty.
    const QString type = event.value(QStringLiteral("event")).toObject().value(QStringLiteral("type")).toString();
    if (type == QLatin1String("qrv.kd.plugin.event.key.up")) {
        reply.insert(QStringLiteral("success"), QStringLiteral("test to show key up success message"));
    } else if (type == QLatin1String("qrv.kd.plugin.event.key.down")) {
        reply.insert(QStringLiteral("success"), QStringLiteral("test to show key down success message"));
        reply.insert(QStringLiteral("error"), QStringLiteral("test to show key down fail message"));
    }
}

QWidget *PluginMixerEqualizer::pluginWidget()
{
    return m_face;
}

QWidget *PluginMixerEqualizer::propertyWidget()
{
    return m_page;
}
