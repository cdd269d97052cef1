#pragma once

// What the web plug-in tests share: a plug-ins folder written on the fly, the settings store
// in a folder of its own, and loopback "page" clients with our pages' origin and the token.

#include "pluginhost/PluginV2Controller.h"
#include "pluginhost/WebPluginScheme.h"
#include "settings/CommonSettingController.h"
#include "settings/SettingsPathProvider.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>
#include <QtTest>

#include <functional>

namespace WebPluginFixture {

inline bool waitUntil(const std::function<bool()> &done, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    QTimer wake;
    wake.start(20);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Lets pending frames arrive: a loopback round trip with a client that answers nothing.
inline void settle(int ms = 150)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

inline bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

inline QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

inline QJsonObject manifest(const QString &category, const QString &name)
{
    return QJsonObject {
        { "Category", category },
        { "Name", name },
        { "Description", name + " description" },
        { "Icon", "menu.png" },
        { "Type", "hotkey" },
        { "Width", 1 },
        { "Height", 1 },
        { "States", QJsonArray { QJsonObject { { "Id", 0 }, { "Image", "off.png" } },
                        QJsonObject { { "Id", 1 }, { "Image", "on.png" } } } },
        { "SDKVersion", 2 },
        { "Author", "Quorvex" },
        { "CodePath", "index.html" },
        { "PropertyInspectorPath", "property.html" },
        { "Version", "1.0.0" },
    };
}

// Settings in a folder of their own, with a language stored (-1: none).
inline void useSettings(QTemporaryDir &dir, int language)
{
    SettingsPathProvider::setCurrent(SettingsPathProvider(dir.path()));
    CommonSettingController::getInstance()->createCommonSettingsFile();
    CommonSettingController::getInstance()->setLanguage(language);
}

// A page's socket: our pages' origin, the run's token in the URL, every text frame kept.
class PageClient : public QObject {
public:
    explicit PageClient(const QString &origin)
        : socket(origin, QWebSocketProtocol::Version13)
    {
        connect(&socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
            frames.append(QJsonDocument::fromJson(text.toUtf8()).object());
        });
        connect(&socket, &QWebSocket::disconnected, this, [this] { closed = true; });
        connect(&socket, &QWebSocket::connected, this, [this] { opened = true; });
    }
    static QUrl url(quint16 port, const QString &token = PluginV2Controller::pageToken(),
        const QString &host = QStringLiteral("127.0.0.1"))
    {
        QUrl url(QStringLiteral("ws://%1:%2/").arg(host).arg(port));
        if (!token.isNull()) {
            QUrlQuery query;
            query.addQueryItem(QStringLiteral("token"), token);
            url.setQuery(query);
        }
        return url;
    }
    // Opens and waits until the server kept (true) or refused (false) the socket.
    bool open(const QUrl &url)
    {
        socket.open(url);
        if (!waitUntil([this] { return opened || closed; }))
            return false;
        // A refused socket is closed right after the handshake.
        settle(100);
        return opened && !closed;
    }
    void send(const QJsonObject &frame) { socket.sendTextMessage(QString::fromUtf8(json(frame))); }
    void sendText(const QString &text) { socket.sendTextMessage(text); }
    bool waitFrames(int count) { return waitUntil([&] { return frames.size() >= count; }); }
    void registerAs(const QString &method, const QString &id)
    {
        send(QJsonObject { { "jsonrpc", "2.0" }, { "method", method }, { "params", QJsonObject { { "id", id } } },
            { "id", 1 } });
    }

    QWebSocket socket;
    QList<QJsonObject> frames;
    bool opened = false;
    bool closed = false;
};

} // namespace WebPluginFixture
