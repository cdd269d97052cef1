#include "plugins/Vidorra/PluginVidorraSource.h"

#include "plugins/Vidorra/VidorraCommon.h"

#include <QDebug>

PluginVidorraSource::PluginVidorraSource(QObject *parent)
    : KDPlugin(nullptr)
    , m_face(new QWidget)
    , m_page(new QWidget)
{
    Q_UNUSED(parent) // created without a parent, whatever the host passes
    // Nothing of its own, but a key's size: a window-sized blank would cover its neighbours.
    // The console shows a grab of the face: painted like an empty key rather than left black.
    m_face->resize(150, 108);
    m_face->setAttribute(Qt::WA_StyledBackground);
    m_face->setStyleSheet(QStringLiteral("background-color: rgb(30, 30, 30); border-radius: 3px;"));
}

PluginVidorraSource::~PluginVidorraSource()
{
    delete m_face.data();
    delete m_page.data();
}

bool PluginVidorraSource::init(const QString &id)
{
    m_id = id;
    return true;
}

void PluginVidorraSource::eventReceived(const QJsonObject &event, QJsonObject &reply)
{
    const QJsonObject inner = event.value(QStringLiteral("event")).toObject();
    const QString type = inner.value(QStringLiteral("type")).toString();
    qDebug() << "eventReceived" << type;
    if (event.contains(QStringLiteral("event"))) {
        if (type == QLatin1String(Vidorra::kKeyUp)) {
            reply.insert(QStringLiteral("success"), QLatin1String(Vidorra::kKeyUpSuccess));
        } else if (type == QLatin1String(Vidorra::kKeyDown)) {
            reply.insert(QStringLiteral("success"), QLatin1String(Vidorra::kKeyDownSuccess));
            reply.insert(QStringLiteral("error"), QStringLiteral("test to show key down fail message"));
        }
    }
    qDebug() << "eventReceived"
             << "executed" << reply.keys();
}

QWidget *PluginVidorraSource::pluginWidget()
{
    qDebug() << "pluginWidget"
             << "Return plugin widget";
    return m_face;
}

QWidget *PluginVidorraSource::propertyWidget()
{
    qDebug() << "propertyWidget";
    return m_page;
}
