/*
 * Serves web plug-ins: at construction it scans the plug-ins folder for group and plug-in
 * manifests in the chosen language, then opens a WebSocket server on the loopback address for
 * their pages. Each accepted page registers under an instance id, either as a plug-in page or as a
 * settings page. Incoming JSON-RPC requests are dispatched by method name: some are answered here,
 * some are relayed to the other page of the same id, and the rest are re-emitted through
 * sentEventV2 for the host. Host events go the other way through dispatchEvent, which turns each
 * known event type into a message for the pages registered under the event's target. The catalogue
 * and per-category info built from the manifests feed the host's category lists and containers.
 */
#include "pluginhost/PluginV2Controller.h"

#include "device/FixedPortNotice.h"
#include "device/LogRedactor.h"
#include "pluginhost/WebPluginScheme.h"
#include "settings/CommonSettingController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>

#include <algorithm>
#include <utility>

namespace {
Q_LOGGING_CATEGORY(lcWebPlugins, "orvel.plugins.v2")

QPointer<PluginV2Controller> g_instance;
// These values apply across the process and are read only when a controller is built, so the
// static setters affect only controllers made afterwards. g_instance is the first controller to
// open a server and is cleared when that controller is destroyed; instance() and servingPort()
// read it.
quint16 g_defaultPort = PluginV2Controller::kDefaultPort;
int g_listenRetryMs = PluginV2Controller::kDefaultListenRetryMs;
QString g_pluginsFolder;

// JSON-RPC member names and the two registration methods, shared by the handlers, registerSocket
// and the notifications.
const QString kJsonRpc = QStringLiteral("jsonrpc");
const QString kMethod = QStringLiteral("method");
const QString kParams = QStringLiteral("params");
const QString kId = QStringLiteral("id");
const QString kRegisterPlugin = QStringLiteral("plugin.register.plugin");
const QString kRegisterProperty = QStringLiteral("plugin.register.property");

// The value rules of the manifests: wrong types read as empty or zero.
QString text(const QJsonObject &object, const char *key)
{
    // Every manifest field uses this rule: a value of another JSON type reads as an empty string,
    // so a numeric "Name" becomes empty rather than its digits.
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

qint32 integer(const QJsonObject &object, const char *key)
{
    // Only JSON numbers are read, so a string such as "72" gives 0; missing Width, Height, Id or
    // SDKVersion also read as 0.
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isDouble() ? qint32(value.toInt()) : 0;
}

QJsonArray array(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isArray() ? value.toArray() : QJsonArray();
}

QJsonObject readManifest(const QString &path)
{
    // A file that can't be opened and a document that isn't an object both give an empty object,
    // so every field then reads as empty or zero. Only the second case is logged.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        qCWarning(lcWebPlugins) << "[PluginV2Controller] manifest is not a JSON object:" << path;
    return document.object();
}

// Sub-folders by name: the file system's own order differs between machines.
QStringList subFolders(const QString &path)
{
    // Only bare names are listed; callers join them to the parent path themselves.
    return QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

QString randomToken()
{
    // Twenty-four bytes from the system generator, encoded with the URL-safe base64 alphabet and
    // no padding, give a 32-character string that can go into a query parameter without escaping.
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator *random = QRandomGenerator::system();
    for (char &byte : bytes)
        byte = char(random->bounded(256));
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString logText(const QJsonObject &object)
{
    // Logged requests and messages pass through the redactor, so secrets registered with it, such
    // as the page token, are masked in the text.
    return LogRedactor::toLogText(object);
}
} // namespace

PluginV2Controller::PluginV2Controller(QObject *parent)
    : QObject(parent)
{
    int language = CommonSettingController::getInstance()->getLanguage();
    if (language < 0)
        language = 1;
    m_manifestFileName = language == 0 ? QStringLiteral("tw.json") : QStringLiteral("en.json");
    m_languageCode = language == 0 ? QStringLiteral("zh_tw") : language == 1 ? QStringLiteral("en_us") : QString();

    // The order is required: the manifests fill m_origins before the server exists to check
    // origins against it, and the handler table is ready before any message can arrive.
    parsePlugins();
    initRequestHandlers();
    initEventTasks();
    initSocketServer();
}

// This runs before the QObject base deletes the server and its sockets, so every path back into
// this object is cut first.
PluginV2Controller::~PluginV2Controller()
{
    if (g_instance == this)
        g_instance = nullptr;
    if (m_listenRetry && m_listenRetry->isActive())
        FixedPortNotice::getInstance()->reportFree(m_wantedPort); // no longer waited for
    // Closing reports the disconnection at once: nothing may call back into us from here on.
    for (QWebSocket *socket : qAsConst(m_clients))
        socket->disconnect(this);
    // The lists are copied and emptied before any socket closes, so nothing walking them during
    // the closes can find a connection whose socket is going away.
    const QList<PluginV2Connection> connections = m_pluginConnections + m_propertyConnections;
    m_pluginConnections.clear();
    m_propertyConnections.clear();
    for (const PluginV2Connection &connection : connections)
        connection.socket->close(QWebSocketProtocol::CloseCodeNormal, QString());
    // The sockets are the server's children and go with it.
    if (m_server)
        m_server->close();
}

quint16 PluginV2Controller::defaultPort()
{
    return g_defaultPort;
}

// Read only in initSocketServer, so a controller that has already started keeps the port it asked
// for.
void PluginV2Controller::setDefaultPort(quint16 port)
{
    g_defaultPort = port;
}

// An empty override falls back to the Resources/Plugins folder next to the application directory;
// parsePlugins adds the trailing slash when an override lacks one.
QString PluginV2Controller::pluginsFolder()
{
    if (!g_pluginsFolder.isEmpty())
        return g_pluginsFolder;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/Plugins/");
}

void PluginV2Controller::setPluginsFolder(const QString &folder)
{
    g_pluginsFolder = folder;
}

// The interval handed to the port notice when the default port is taken; a controller reads it
// only when it starts its server.
void PluginV2Controller::setListenRetryInterval(int ms)
{
    g_listenRetryMs = ms;
}

quint16 PluginV2Controller::servingPort()
{
    // Gives 0 when no controller exists or when the first controller is still waiting for its
    // port.
    return g_instance && g_instance->isListening() ? g_instance->port() : 0;
}

PluginV2Controller *PluginV2Controller::instance()
{
    return g_instance;
}

// Made once per process on first use and shared by every controller. It is registered with the
// redactor before it is first returned, so redacted log text masks it from the start.
QString PluginV2Controller::pageToken()
{
    static const QString token = [] {
        const QString made = randomToken();
        LogRedactor::addSecret(made);
        return made;
    }();
    return token;
}

bool PluginV2Controller::isListening() const
{
    return m_server && m_server->isListening();
}

quint16 PluginV2Controller::port() const
{
    // Gives 0 while the server is not listening, whatever port was wanted.
    return isListening() ? m_server->serverPort() : 0;
}

// Walks two levels in name order. Each sub-folder with a readable manifest in the chosen language
// becomes a group, and each of its sub-folders with such a manifest becomes a plug-in tagged with
// that group's id. Folders without the manifest are skipped, while a manifest that fails to parse
// still yields an entry with empty fields.
void PluginV2Controller::parsePlugins()
{
    QString folder = pluginsFolder();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    qCDebug(lcWebPlugins) << "[PluginV2Controller] plug-ins folder" << folder;
    if (!QFileInfo(folder).isDir()) {
        qCWarning(lcWebPlugins) << "[PluginV2Controller] no web plug-ins folder:" << folder;
        // An absent folder still resets the page roots, to an empty map.
        WebPluginScheme::setPluginRoots({});
        return;
    }

    QMap<QString, QString> pageRoots;
    for (const QString &groupFolder : subFolders(folder)) {
        const QString groupPath = folder + groupFolder;
        const QString groupManifest = groupPath + QLatin1Char('/') + m_manifestFileName;
        qCDebug(lcWebPlugins) << "[Group Manifest]" << groupManifest;
        if (!QFileInfo(groupManifest).isFile() || !QFileInfo(groupManifest).isReadable())
            continue;
        const QJsonObject groupObject = readManifest(groupManifest);
        auto group = std::make_unique<PluginV2Group>();
        group->groupId = text(groupObject, "Group");
        group->name = text(groupObject, "Name");
        group->description = text(groupObject, "Description");
        group->root = groupPath + QLatin1Char('/');
        qCDebug(lcWebPlugins) << "[Group Root]" << group->root;
        for (const QJsonValue &icon : array(groupObject, "Icons"))
            group->icons.append(icon.toString());
        // The id is copied before the group is moved into the list, because group holds nothing
        // after the move.
        const QString groupId = group->groupId;
        m_groups.push_back(std::move(group));

        for (const QString &pluginFolder : subFolders(groupPath)) {
            const QString pluginPath = groupPath + QLatin1Char('/') + pluginFolder;
            const QString pluginManifest = pluginPath + QLatin1Char('/') + m_manifestFileName;
            qCDebug(lcWebPlugins) << "[Plugin Manifest]" << pluginManifest;
            if (!QFileInfo(pluginManifest).isFile() || !QFileInfo(pluginManifest).isReadable())
                continue;
            const QJsonObject object = readManifest(pluginManifest);
            auto plugin = std::make_unique<PluginV2Manifest>();
            plugin->category = text(object, "Category");
            plugin->name = text(object, "Name");
            plugin->description = text(object, "Description");
            plugin->icon = text(object, "Icon");
            plugin->type = text(object, "Type");
            plugin->width = integer(object, "Width");
            plugin->height = integer(object, "Height");
            plugin->root = pluginPath + QLatin1Char('/');
            qCDebug(lcWebPlugins) << "[Plugin Root]" << plugin->root;
            for (const QJsonValue &value : array(object, "States")) {
                const QJsonObject state = value.toObject();
                plugin->states.append(PluginV2State { integer(state, "Id"), text(state, "Image") });
            }
            plugin->sdkVersion = integer(object, "SDKVersion");
            plugin->author = text(object, "Author");
            plugin->codePath = text(object, "CodePath");
            plugin->propertyInspectorPath = text(object, "PropertyInspectorPath");
            plugin->version = text(object, "Version");
            plugin->groupId = groupId;

            // Our views load this plug-in's pages from its own origin.
            const QString host = WebPluginScheme::hostFor(plugin->category);
            // The first plug-in wins: when two plug-ins map to the same host, the one earlier in
            // name order keeps its root. A plug-in whose category maps to no host adds no origin,
            // so the server refuses its pages.
            if (!host.isEmpty() && !pageRoots.contains(host)) {
                pageRoots.insert(host, plugin->root);
                m_origins.insert(WebPluginScheme::originOf(host));
            }
            m_plugins.push_back(std::move(plugin));
        }
    }
    WebPluginScheme::setPluginRoots(pageRoots);
    qCDebug(lcWebPlugins) << "Group count" << m_groups.size();
    qCDebug(lcWebPlugins) << "Plugin count" << m_plugins.size();
}

// Builds one entry per group in scan order, each listing the plug-ins that carry its group id,
// with icon paths made absolute. The scan costs groups times plug-ins, and two groups that share
// an id each list the plug-ins of both.
QJsonArray PluginV2Controller::catalog()
{
    QJsonArray groups;
    for (const auto &group : m_groups) {
        QJsonArray subnode;
        for (const auto &plugin : m_plugins) {
            if (plugin->groupId != group->groupId)
                continue;
            subnode.append(QJsonObject {
                { QStringLiteral("category"), plugin->category },
                { QStringLiteral("title"), plugin->name },
                { QStringLiteral("subtitle"), plugin->description },
                { QStringLiteral("menu_icon"), plugin->root + plugin->icon },
                { QStringLiteral("type"), plugin->type },
                { QStringLiteral("width"), plugin->width },
                { QStringLiteral("height"), plugin->height },
            });
        }
        // A group without icons gets no icon rather than its bare folder.
        const QString icon = group->icons.isEmpty() ? QString() : group->root + group->icons.first();
        groups.append(QJsonObject {
            { QStringLiteral("category"), group->groupId },
            { QStringLiteral("icon"), icon },
            { QStringLiteral("title"), group->name },
            { QStringLiteral("subnode"), subnode },
        });
    }
    qCDebug(lcWebPlugins).noquote() << "[PluginV2Controller][WebAppCatalog]"
                                    << QJsonDocument(groups).toJson(QJsonDocument::Compact);
    qCDebug(lcWebPlugins) << "[Total Group Count]" << groups.size();
    return groups;
}

// Returns the first scanned plug-in that declares the category. CodePath, PropertyInspectorPath
// and the state images are made absolute by prefixing the plug-in root, while Icon stays as
// written in the manifest. An unknown category gives an empty object.
QJsonObject PluginV2Controller::pluginInfo(const QString &category)
{
    qCDebug(lcWebPlugins) << "Coming category" << category;
    const PluginV2Manifest *found = nullptr;
    for (const auto &plugin : m_plugins) {
        qCDebug(lcWebPlugins) << "Current Category" << plugin->category;
        if (plugin->category == category) {
            found = plugin.get();
            break;
        }
    }
    if (!found) {
        // A profile may hold a web-app button while the plug-ins folder is missing or damaged:
        // the container then fails to initialise instead of the application stopping.
        qCCritical(lcWebPlugins) << "[PluginV2Controller] no web plug-in declares the category" << category;
        return QJsonObject();
    }
    QJsonArray states;
    for (const PluginV2State &state : found->states)
        states.append(QJsonObject { { QStringLiteral("Id"), state.id },
            { QStringLiteral("Image"), found->root + state.image } });
    const QJsonObject info {
        { QStringLiteral("Category"), found->category },
        { QStringLiteral("Type"), found->type },
        { QStringLiteral("Width"), found->width },
        { QStringLiteral("Height"), found->height },
        { QStringLiteral("Title"), found->name },
        { QStringLiteral("CodePath"), found->root + found->codePath },
        { QStringLiteral("Icon"), found->icon },
        { QStringLiteral("PropertyInspectorPath"), found->root + found->propertyInspectorPath },
        { QStringLiteral("States"), states },
        { QStringLiteral("Version"), found->version },
    };
    qCDebug(lcWebPlugins).noquote() << "[Plugin Info]" << QJsonDocument(info).toJson(QJsonDocument::Compact);
    return info;
}

// ---- JSON-RPC server ----

void PluginV2Controller::initRequestHandlers()
{
    // Maps each JSON-RPC method to its handler. Registration and the slobs parameters are answered
    // here, the send.to requests are relayed between a button's two pages, and the get and set
    // requests go to the host unchanged through sentEventV2.
    m_requestHandlers.insert(kRegisterPlugin,
        [this](QWebSocket *socket, const QJsonObject &request) { registerSocket(socket, request, false); });
    m_requestHandlers.insert(kRegisterProperty,
        [this](QWebSocket *socket, const QJsonObject &request) { registerSocket(socket, request, true); });
    m_requestHandlers.insert(QStringLiteral("plugin.get.settings"), [this](QWebSocket *, const QJsonObject &request) {
        qCDebug(lcWebPlugins) << "Request" << request.value(kMethod).toString();
        emit sentEventV2(request);
    });
    m_requestHandlers.insert(QStringLiteral("plugin.set.settings"), [this](QWebSocket *, const QJsonObject &request) {
        qCDebug(lcWebPlugins) << "Request V2" << request.value(kMethod).toString();
        emit sentEventV2(request);
    });
    m_requestHandlers.insert(QStringLiteral("plugin.set.style"),
        [this](QWebSocket *, const QJsonObject &request) { emit sentEventV2(request); });
    m_requestHandlers.insert(QStringLiteral("plugin.set.states"), [this](QWebSocket *, const QJsonObject &request) {
        qCDebug(lcWebPlugins).noquote() << "Request" << logText(request);
        emit sentEventV2(request);
    });
    m_requestHandlers.insert(QStringLiteral("plugin.get.slobs.param"),
        [this](QWebSocket *socket, const QJsonObject &) { sendSlobsParam(socket); });
    m_requestHandlers.insert(QStringLiteral("plugin.send.to.property"),
        [this](QWebSocket *, const QJsonObject &request) { relay(request, true); });
    m_requestHandlers.insert(QStringLiteral("plugin.send.to.plugin"),
        [this](QWebSocket *, const QJsonObject &request) { relay(request, false); });
    m_requestHandlers.insert(
        QStringLiteral("plugin.notify.hosting.app.connection"), [this](QWebSocket *, const QJsonObject &request) {
            // A notification without params is dropped rather than passed on.
            if (!request.contains(kParams))
                return;
            qCDebug(lcWebPlugins).noquote() << "Sent notify hosting connection" << logText(request);
            emit sentEventV2(request);
        });
}

// Only the first controller becomes the process-wide instance; later ones still serve, but
// instance() and servingPort() do not report them.
void PluginV2Controller::initSocketServer()
{
    if (!g_instance)
        g_instance = this;
    m_server = new QWebSocketServer(
        QStringLiteral("Extended Plugin Controller"), QWebSocketServer::NonSecureMode, this);
    connect(m_server, &QWebSocketServer::originAuthenticationRequired, this,
        &PluginV2Controller::onOriginAuthenticationRequired);
    connect(m_server, &QWebSocketServer::newConnection, this, &PluginV2Controller::onNewConnection);
    // The port is fixed here, so a later setDefaultPort has no effect on this controller.
    m_wantedPort = g_defaultPort;
    if (listen())
        return;
    // Another program holds the port: our pages must not be sent there. Said where the
    // default log filter keeps it, and to the user once; the port may come free later.
    const quint16 port = m_wantedPort;
    qCInfo(lcWebPlugins).noquote()
        << QStringLiteral("[PluginV2Controller] port %1 is taken by another program: web plug-in pages stay "
                          "unconnected until it is free")
               .arg(port);
    // listen is handed to the notice for later attempts, and the second callback emits listening()
    // once one of them succeeds. While the returned handle is still active, the destructor reports
    // the port free.
    m_listenRetry = FixedPortNotice::getInstance()->retryUntilListening(
        this, port, g_listenRetryMs, [this] { return listen(); },
        [this, port] {
            qCInfo(lcWebPlugins).noquote() << QStringLiteral("[PluginV2Controller] listening on port %1 now").arg(port);
            emit listening();
        });
}

bool PluginV2Controller::listen()
{
    // The server is bound to the IPv4 loopback address only, so only this machine can connect.
    return m_server->listen(QHostAddress::LocalHost, m_wantedPort);
}

void PluginV2Controller::onOriginAuthenticationRequired(QWebSocketCorsAuthenticator *authenticator) const
{
    // Refused before the upgrade: a foreign page does not even see a socket open.
    const bool allowed = m_origins.contains(authenticator->origin());
    if (!allowed)
        qCWarning(lcWebPlugins).noquote()
            << "[PluginV2Controller] refused a page of origin" << LogRedactor::redact(authenticator->origin());
    authenticator->setAllowed(allowed);
}

// Three conditions must all hold: the origin claimed in the handshake is known, the requested URL
// names a loopback host, and its token query parameter equals pageToken. A request with no token
// gives an empty string, which never equals the 32-character token.
bool PluginV2Controller::acceptable(QWebSocket *socket) const
{
    if (!m_origins.contains(socket->origin()))
        return false;
    if (!isLoopbackHost(socket->requestUrl().host()))
        return false;
    return QUrlQuery(socket->requestUrl()).queryItemValue(QStringLiteral("token")) == pageToken();
}

void PluginV2Controller::onNewConnection()
{
    // Drains every pending connection in one call. A refused socket is closed with a
    // policy-violation code, freed later and never enters m_clients.
    while (QWebSocket *socket = m_server->nextPendingConnection()) {
        if (!acceptable(socket)) {
            // The origin is the page's own claim and may be anything: logged, the URL is not.
            qCWarning(lcWebPlugins).noquote()
                << "[PluginV2Controller] refused a page of origin" << LogRedactor::redact(socket->origin());
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
            socket->deleteLater();
            continue;
        }
        // Frames and whole messages are both capped at kMaxMessageSize, so an oversized text is
        // refused by the socket itself before onTextMessage sees it.
        socket->setMaxAllowedIncomingMessageSize(kMaxMessageSize);
        socket->setMaxAllowedIncomingFrameSize(kMaxMessageSize);
        m_clients.append(socket);
        qCDebug(lcWebPlugins) << "New plugin appended";
        // Both lambdas capture the raw socket; onDisconnected cuts these connections before the
        // socket is freed.
        connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString &message) { onTextMessage(socket, message); });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] { onDisconnected(socket); });
    }
}

// Text that is not a JSON object parses to an empty object and is dropped silently, as is a
// request without a method. A non-string method reads as empty and is logged as unsupported. A
// known method runs its handler with the sending socket, so registration and replies go back to
// that page.
void PluginV2Controller::onTextMessage(QWebSocket *socket, const QString &message)
{
    const QJsonObject request = QJsonDocument::fromJson(message.toUtf8()).object();
    qCDebug(lcWebPlugins).noquote() << "New request coming" << logText(request);
    if (!request.contains(kMethod))
        return;
    const QString method = request.value(kMethod).toString();
    const auto handler = m_requestHandlers.constFind(method);
    if (handler == m_requestHandlers.constEnd()) {
        qCCritical(lcWebPlugins) << "Unsupported method" << method;
        return;
    }
    (*handler)(socket, request);
}

// Removes every trace of the socket from both connection lists, both registration sets and the
// client list, so relays and notifications stop reaching it at once.
void PluginV2Controller::onDisconnected(QWebSocket *socket)
{
    // Pages reconnect at every load: the socket is freed, and a later socket at the same
    // address must not pass for a registered one.
    m_pluginConnections.erase(std::remove_if(m_pluginConnections.begin(), m_pluginConnections.end(),
                                  [socket](const PluginV2Connection &c) { return c.socket == socket; }),
        m_pluginConnections.end());
    m_propertyConnections.erase(std::remove_if(m_propertyConnections.begin(), m_propertyConnections.end(),
                                    [socket](const PluginV2Connection &c) { return c.socket == socket; }),
        m_propertyConnections.end());
    m_pluginSockets.remove(socket);
    m_propertySockets.remove(socket);
    m_clients.removeAll(socket);
    socket->disconnect(this);
    socket->deleteLater();
}

// Registers a page in the set and list that match its kind; a page that registers again keeps its
// single entry and only takes the new instance id. Each registration is answered with a result
// that names the method and carries id 0. A plug-in page registering for the first time also gets
// the language code. A missing params.id registers the page under an empty id, which
// sendSlobsParam treats as unregistered.
void PluginV2Controller::registerSocket(QWebSocket *socket, const QJsonObject &request, bool property)
{
    QSet<QWebSocket *> &sockets = property ? m_propertySockets : m_pluginSockets;
    QList<PluginV2Connection> &connections = property ? m_propertyConnections : m_pluginConnections;
    const QString method = property ? kRegisterProperty : kRegisterPlugin;
    const QString instanceId = request.value(kParams).toObject().value(kId).toString();
    const QJsonObject result { { kJsonRpc, QStringLiteral("2.0") }, { QStringLiteral("result"), method }, { kId, 0 } };

    if (sockets.contains(socket)) {
        for (PluginV2Connection &connection : connections)
            if (connection.socket == socket) {
                connection.instanceId = instanceId;
                break;
            }
        send(socket, result);
        qCDebug(lcWebPlugins).noquote() << "[Result]" << logText(result);
        for (const PluginV2Connection &connection : qAsConst(connections))
            if (connection.socket == socket)
                qCDebug(lcWebPlugins) << "Connection found" << connection.instanceId;
        return;
    }

    sockets.insert(socket);
    connections.append(PluginV2Connection { socket, instanceId });
    send(socket, result);
    qCDebug(lcWebPlugins).noquote() << "[Result]" << logText(result);
    if (property)
        return;
    const QString language = QStringLiteral("plugin.set.language");
    send(socket,
        QJsonObject { { kJsonRpc, QStringLiteral("2.0") }, { kMethod, language },
            { kParams, QJsonObject { { QStringLiteral("language"), m_languageCode } } } });
    qCDebug(lcWebPlugins) << "Set language to js client" << language;
}

// Forwards the request unchanged to the first page of the chosen kind registered under params.id.
// A missing id, or no page registered under it, drops the request.
void PluginV2Controller::relay(const QJsonObject &request, bool toProperty)
{
    if (toProperty)
        qCDebug(lcWebPlugins).noquote() << "dispatch to property" << logText(request);
    if (!request.contains(kParams) || !request.value(kParams).toObject().contains(kId))
        return;
    const QString target = request.value(kParams).toObject().value(kId).toString();
    const QList<PluginV2Connection> &connections = toProperty ? m_propertyConnections : m_pluginConnections;
    for (const PluginV2Connection &connection : connections)
        if (connection.instanceId == target) {
            send(connection.socket, request);
            return;
        }
}

// Plug-in pages are searched before settings pages. An empty result means either unregistered or
// registered without an id, and callers can't tell the two apart.
QString PluginV2Controller::registeredInstance(QWebSocket *socket) const
{
    for (const QList<PluginV2Connection> *connections : { &m_pluginConnections, &m_propertyConnections })
        for (const PluginV2Connection &connection : *connections)
            if (connection.socket == socket)
                return connection.instanceId;
    return QString();
}

// The waiting list is swapped out before the walk because sendSlobsParam may queue a socket again;
// it must append to the emptied member, not to the list being walked. Sockets already destroyed
// read as owner-less and drop out, as do sockets whose registration is gone.
void PluginV2Controller::webAppIsLive(const QString &instanceId)
{
    const QList<QPointer<QWebSocket>> waiting = std::exchange(m_slobsParamsWaiting, {});
    for (const QPointer<QWebSocket> &socket : waiting) {
        const QString owner = socket ? registeredInstance(socket) : QString();
        if (owner == instanceId)
            sendSlobsParam(socket);
        else if (!owner.isEmpty())
            m_slobsParamsWaiting << socket; // another button, still being made
    }
}

// True only when a liveness check is installed and it says yes for a non-empty instance id
// registered for this socket in either list.
bool PluginV2Controller::servesLiveWebApp(QWebSocket *socket) const
{
    if (!m_isLiveWebApp)
        return false;
    for (const QList<PluginV2Connection> *connections : { &m_pluginConnections, &m_propertyConnections })
        for (const PluginV2Connection &connection : *connections)
            if (connection.socket == socket && !connection.instanceId.isEmpty()
                && m_isLiveWebApp(connection.instanceId))
                return true;
    return false;
}

// There are three outcomes. A socket with no registered id is refused with a warning. A registered
// page whose button is not live yet is queued until webAppIsLive names its id. A live page gets
// the token, the port and the language code. For example, a page registered as "abc" before its
// button exists waits, and webAppIsLive("abc") later sends it the parameters.
void PluginV2Controller::sendSlobsParam(QWebSocket *socket)
{
    // The stored Streamlabs token goes only to the pages of a button that exists now; a page of a
    // button still being made waits for it.
    if (!servesLiveWebApp(socket)) {
        if (registeredInstance(socket).isEmpty()) {
            qCWarning(lcWebPlugins)
                << "[PluginV2Controller] Streamlabs parameters refused to a socket of no live web app";
            return;
        }
        qCDebug(lcWebPlugins) << "[PluginV2Controller] Streamlabs parameters wait until the button is made";
        // The contains check keeps a page that asks repeatedly from being queued twice.
        if (!m_slobsParamsWaiting.contains(socket))
            m_slobsParamsWaiting << QPointer<QWebSocket>(socket);
        return;
    }
    QString token;
    int port = -1;
    CommonSettingController::getInstance()->getStreamlabsToken(token, port);
    const QJsonObject message { { kJsonRpc, QStringLiteral("2.0") }, { kMethod, QStringLiteral("plugin.set.slobs.param") },
        { kParams,
            QJsonObject { { QStringLiteral("token"), token }, { QStringLiteral("port"), port },
                { QStringLiteral("language"), m_languageCode } } } };
    send(socket, message);
    qCDebug(lcWebPlugins).noquote() << "Set SLOBS Param" << logText(message);
}

// Serialises the message as compact JSON in one text frame; every outgoing message goes through
// here.
void PluginV2Controller::send(QWebSocket *socket, const QJsonObject &message)
{
    socket->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

// ---- notifications ----

void PluginV2Controller::initEventTasks()
{
    // simple builds a task that sends the given method, with only params.id, to the target's
    // plug-in page. For example, key.down for target "abc" sends
    // {"jsonrpc":"2.0","method":"plugin.key.down","params":{"id":"abc"}}.
    const auto simple = [this](const QString &method) {
        return [this, method](const QString &target, const QJsonObject &) {
            notifyPluginPage(target, QJsonObject { { kMethod, method }, { kParams, QJsonObject { { kId, target } } } });
        };
    };
    m_eventTasks.insert(QStringLiteral("qrv.kd.plugin.event.key.up"), simple(QStringLiteral("plugin.key.up")));
    m_eventTasks.insert(QStringLiteral("qrv.kd.plugin.event.key.down"), simple(QStringLiteral("plugin.key.down")));
    m_eventTasks.insert(
        QStringLiteral("qrv.kd.plugin.event.app.triggered"), [this](const QString &target, const QJsonObject &) {
            const QJsonObject message { { kMethod, QStringLiteral("plugin.app.triggered") },
                { kParams, QJsonObject { { kId, target } } } };
            qCDebug(lcWebPlugins).noquote() << "Sent jsonrpc" << message.value(kMethod).toString() << logText(message);
            notifyPluginPage(target, message);
        });
    m_eventTasks.insert(QStringLiteral("qrv.kd.plugin.event.did.receive.settings"),
        [this](const QString &target, const QJsonObject &event) {
            qCDebug(lcWebPlugins) << "Start to convert the event" << target;
            // The settings sit two levels deep, under event.payload.payload. A missing level reads
            // as an empty object, so the pages get empty settings rather than no message.
            const QJsonObject payload = event.value(QStringLiteral("event"))
                                            .toObject()
                                            .value(QStringLiteral("payload"))
                                            .toObject()
                                            .value(QStringLiteral("payload"))
                                            .toObject();
            qCDebug(lcWebPlugins).noquote() << "prepare to send payload to web app" << logText(payload);
            // The settings page shows the stored choice too, also after a restart.
            notifyBothPages(target,
                QJsonObject { { kMethod, QStringLiteral("plugin.did.receive.settings") },
                    { kParams, QJsonObject { { kId, target }, { QStringLiteral("payload"), payload } } } });
        });
    m_eventTasks.insert(QStringLiteral("qrv.set.language"), [this](const QString &target, const QJsonObject &) {
        const QJsonObject message { { kMethod, QStringLiteral("plugin.set.language") },
            { kParams, QJsonObject { { QStringLiteral("language"), m_languageCode } } } };
        qCDebug(lcWebPlugins) << "Set language" << target;
        qCDebug(lcWebPlugins).noquote() << "prepare to set language to web app" << logText(message);
        notifyPluginPage(target, message);
    });
    m_eventTasks.insert(QStringLiteral("qrv.set.slobs.param"), [this](const QString &target, const QJsonObject &event) {
        // Unlike the settings event, token and port are read straight from the inner event object,
        // not from a payload. A wrong type sends an empty token or port 0.
        const QJsonObject inner = event.value(QStringLiteral("event")).toObject();
        const QJsonValue token = inner.value(QStringLiteral("token"));
        const QJsonValue port = inner.value(QStringLiteral("port"));
        const QJsonObject message { { kMethod, QStringLiteral("plugin.set.slobs.param") },
            { kParams,
                QJsonObject { { QStringLiteral("token"), token.isString() ? token.toString() : QString() },
                    { QStringLiteral("port"), port.isDouble() ? port.toInt() : 0 } } } };
        qCDebug(lcWebPlugins) << "Set SLOBS Param" << target;
        qCDebug(lcWebPlugins).noquote() << "prepare to set SOBS parameter to web app" << logText(message);
        // A token that comes late (the keyring answered after the pages asked) reaches the
        // settings page too, which lists Streamlabs' choices with it.
        notifyBothPages(target, message);
    });
}

// Target and type are read so that non-strings become empty, and the task registered for the type
// runs with the whole event; an unknown type is ignored. An empty target matches only pages
// registered without an id.
void PluginV2Controller::dispatchEvent(QJsonObject event)
{
    const QJsonValue targetValue = event.value(QStringLiteral("target"));
    const QString target = targetValue.isString() ? targetValue.toString() : QString();
    const QJsonValue typeValue = event.value(QStringLiteral("event")).toObject().value(QStringLiteral("type"));
    const QString type = typeValue.isString() ? typeValue.toString() : QString();
    qCDebug(lcWebPlugins) << "[PluginV2Controller][DispatchEvent]" << target << type;
    const auto task = m_eventTasks.constFind(type);
    if (task != m_eventTasks.constEnd())
        (*task)(target, event);
}

// Sends to the plug-in page first, then to the first settings page under the same id; either page
// may be missing without affecting the other. The messages carry no id member, so the pages
// receive them as JSON-RPC notifications.
void PluginV2Controller::notifyBothPages(const QString &target, const QJsonObject &message)
{
    notifyPluginPage(target, message);
    QJsonObject framed = message;
    framed.insert(kJsonRpc, QStringLiteral("2.0"));
    for (const PluginV2Connection &connection : qAsConst(m_propertyConnections))
        if (connection.instanceId == target) {
            send(connection.socket, framed);
            return;
        }
}

// Only the first plug-in page registered under the target is notified. The jsonrpc member is added
// here, so callers build only the method and params.
void PluginV2Controller::notifyPluginPage(const QString &target, const QJsonObject &message)
{
    for (const PluginV2Connection &connection : qAsConst(m_pluginConnections))
        if (connection.instanceId == target) {
            QJsonObject framed = message;
            framed.insert(kJsonRpc, QStringLiteral("2.0"));
            send(connection.socket, framed);
            return;
        }
}
