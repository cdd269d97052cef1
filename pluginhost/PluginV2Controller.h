#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QTimer;
class QWebSocket;
class QWebSocketServer;
class QWebSocketCorsAuthenticator;

struct PluginV2Group {
    QString groupId;
    QString name;
    QString description;
    QString root;
    QStringList icons;
};

struct PluginV2State {
    int id = 0;
    QString image;
};

struct PluginV2Manifest {
    QString groupId;
    QString category;
    QString name;
    QString description;
    QString icon;
    QString type;
    qint32 width = 0;
    qint32 height = 0;
    QList<PluginV2State> states;
    qint32 sdkVersion = 0;
    QString author;
    QString codePath;
    QString propertyInspectorPath;
    QString version;
    QString root;
};

struct PluginV2Connection {
    QWebSocket *socket = nullptr; // not owned
    QString instanceId;
};

// The web plug-ins: reads their manifests once, offers them to the plug-in host as a catalogue
// and as per-category information records, and runs the local JSON-RPC server their pages talk
// to ("Extended Plugin Controller", 127.0.0.1).
//
// Any web page in any browser can reach a loopback port, so the server only accepts pages we
// show ourselves: an "orvel://<plug-in>" origin of a loaded plug-in, a loopback Host, and the
// run's token in the socket URL's query ("token"), which only our own views hand to the pages.
// The stored Streamlabs token is only given to sockets registered for a live web-app instance.
// A page from any other origin is refused at the handshake (HTTP 403), before it learns that
// anything listens. When another program holds the port, the user is told (FixedPortNotice),
// no page is given a port, and the controller tries again now and then.
class PluginV2Controller : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 24171;
    static constexpr qint64 kMaxMessageSize = 256 * 1024;

    explicit PluginV2Controller(QObject *parent = nullptr);
    ~PluginV2Controller() override;

    QJsonArray catalog();
    QJsonObject pluginInfo(const QString &category);

    // The port the next controller listens on; tests pick 0 (any free port) or their own.
    static quint16 defaultPort();
    static void setDefaultPort(quint16 port);
    // How long a controller whose port is taken waits before it tries again.
    static constexpr int kDefaultListenRetryMs = 10000;
    static void setListenRetryInterval(int ms);
    // "<executable folder>/../Resources/Plugins" unless set (tests point it at a fixture).
    static QString pluginsFolder();
    static void setPluginsFolder(const QString &folder);
    // The port the live controller listens on, for the page call; 0 while none listens, as a
    // page must never be sent to a port that another program may hold.
    static quint16 servingPort();
    // The live controller (the first one made and not yet destroyed), or null.
    static PluginV2Controller *instance();
    // The run's page token; our views pass it to connectOrvelSocket. Never logged.
    static QString pageToken();

    bool isListening() const;
    quint16 port() const;
    QString languageCode() const { return m_languageCode; }
    QString manifestFileName() const { return m_manifestFileName; }
    int pluginCount() const { return int(m_plugins.size()); }
    int groupCount() const { return int(m_groups.size()); }
    // Sockets the server still holds (accepted and not yet closed).
    int clientCount() const { return m_clients.size(); }

    // Whether an instance id names a live web-app instance; the host sets it.
    void setWebAppInstanceCheck(std::function<bool(const QString &)> check) { m_isLiveWebApp = std::move(check); }
    // The web app's button is made: its pages that asked for the Streamlabs parameters while
    // it was being made (a slow keyring keeps it waiting) get them now.
    void webAppIsLive(const QString &instanceId);

signals:
    void sentEventV2(QJsonObject request);
    // The server listens at last, after its port had been taken: pages may connect now.
    void listening();

public slots:
    void dispatchEvent(QJsonObject event);

private:
    using RequestHandler = std::function<void(QWebSocket *, const QJsonObject &)>;
    using EventTask = std::function<void(const QString &, const QJsonObject &)>;

    void parsePlugins();
    void initRequestHandlers();
    void initEventTasks();
    void initSocketServer();
    bool listen();

    void onNewConnection();
    void onOriginAuthenticationRequired(QWebSocketCorsAuthenticator *authenticator) const;
    bool acceptable(QWebSocket *socket) const;
    void onTextMessage(QWebSocket *socket, const QString &message);
    void onDisconnected(QWebSocket *socket);
    void registerSocket(QWebSocket *socket, const QJsonObject &request, bool property);
    void relay(const QJsonObject &request, bool toProperty);
    void sendSlobsParam(QWebSocket *socket);
    bool servesLiveWebApp(QWebSocket *socket) const;
    QString registeredInstance(QWebSocket *socket) const;
    void notifyPluginPage(const QString &target, const QJsonObject &message);
    // The key page and the settings page of the button alike (what both show).
    void notifyBothPages(const QString &target, const QJsonObject &message);

    static void send(QWebSocket *socket, const QJsonObject &message);

    std::vector<std::unique_ptr<PluginV2Manifest>> m_plugins;
    std::vector<std::unique_ptr<PluginV2Group>> m_groups;
    QWebSocketServer *m_server = nullptr; // child; listening or waiting for its port
    QTimer *m_listenRetry = nullptr; // child; runs while the port is taken
    quint16 m_wantedPort = 0;
    QSet<QWebSocket *> m_pluginSockets;
    QList<PluginV2Connection> m_pluginConnections;
    QSet<QWebSocket *> m_propertySockets;
    QList<PluginV2Connection> m_propertyConnections;
    QMap<QString, RequestHandler> m_requestHandlers;
    QMap<QString, EventTask> m_eventTasks;
    QString m_manifestFileName;
    QString m_languageCode;

    QList<QWebSocket *> m_clients;
    QSet<QString> m_origins;
    std::function<bool(const QString &)> m_isLiveWebApp;
    QList<QPointer<QWebSocket>> m_slobsParamsWaiting; // asked before their button was made
};
