/*
 * Owns every plug-in instance by id, builds them through creators that families register per
 * category, routes events down to them and relays their events up to the application. init fixes
 * the category groups, runs the family registrations and builds the category tree from the
 * built-in catalogue plus the web controller's catalogue. Each call into a plug-in runs inside a
 * CallScope, and every removal goes through dispose, which defers deletion while that plug-in's
 * code is on the stack. Lookups made after a plug-in call check the map again, because the call
 * may have created or removed instances.
 */
#include "pluginhost/KdOrvelPluginSystem.h"

#include "device/KdStrings.h"
#include "pluginhost/KDPlugin.h"
#include "pluginhost/KdBuiltInPluginClasses.h"
#include "pluginhost/PluginEvent.h"
#include "pluginhost/PluginV2Controller.h"

#include <QFile>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QUuid>
#include <QVector>

#include <utility>

// Outside any namespace: Q_INIT_RESOURCE declares the resource's initialiser where it is used.
// Calling it from here also keeps the resource in binaries that link the static library.
static void initPluginCategoryResource()
{
    Q_INIT_RESOURCE(pluginCategories);
}

namespace {
Q_LOGGING_CATEGORY(lcPluginHost, "orvel.plugins.host")

const char kSourceFile[] = "pluginhost/KdOrvelPluginSystem";

// Payloads may hold what users typed: logs get their size and keys only.
QString payloadSummary(const QJsonObject &payload)
{
    // The byte count is of the compact JSON text: {"a":1} gives 7.
    return QStringLiteral("{%1 bytes, keys: %2}")
        .arg(QJsonDocument(payload).toJson(QJsonDocument::Compact).size())
        .arg(payload.keys().join(QLatin1Char(',')));
}
} // namespace

// Marks a plug-in's code as being on the stack for as long as the scope lives, so that a
// plug-in removed from inside its own call is unregistered at once but deleted later.
class KdOrvelPluginSystem::CallScope {
public:
    CallScope(KdOrvelPluginSystem &host, const KDPlugin *plugin)
        : m_host(host)
        , m_plugin(plugin)
    {
        // operator[] inserts a zero count for an untracked plug-in, so nested scopes on one
        // plug-in add up and dispose sees a positive depth while any of them is open.
        ++m_host.m_callDepth[m_plugin];
    }
    ~CallScope()
    {
        auto it = m_host.m_callDepth.find(m_plugin);
        // The entry is erased once its count reaches zero, so m_callDepth holds only plug-ins
        // whose code is on the stack; a missing entry is tolerated.
        if (it != m_host.m_callDepth.end() && --it.value() <= 0)
            m_host.m_callDepth.erase(it);
    }
    CallScope(const CallScope &) = delete;
    CallScope &operator=(const CallScope &) = delete;

private:
    KdOrvelPluginSystem &m_host;
    const KDPlugin *m_plugin;
};

KdOrvelPluginSystem::KdOrvelPluginSystem(QObject *parent)
    : KdInterfacePluginSystem(parent)
{
    // The function-local static initialises the resource once per process, however many hosts are
    // built.
    static const bool resourceReady = (initPluginCategoryResource(), true);
    Q_UNUSED(resourceReady)
    m_familyServices = makePluginFamilyServices();
    m_webPlugins = std::make_unique<PluginV2Controller>();
    connect(m_webPlugins.get(), &PluginV2Controller::sentEventV2, this, &KdOrvelPluginSystem::eventReceivedV2);
    // The Streamlabs token goes only to pages of buttons that exist now.
    m_webPlugins->setWebAppInstanceCheck([this](const QString &id) {
        // Passes only for an id registered now whose instance was built by a web-app creator.
        const auto it = m_plugins.find(id);
        return it != m_plugins.end() && m_webAppInstances.contains(it->second.get());
    });
}

KdOrvelPluginSystem::~KdOrvelPluginSystem()
{
    // Nothing in the application destroys the host before the end, but leave no instance behind.
    deleteAllPlugins();
    m_webPlugins.reset();
    m_familyServices.clear();
}

QStringList KdOrvelPluginSystem::allCategories()
{
    using namespace KdPluginCategory;
    // registerPluginClass accepts only these categories; init copies the list as the supported
    // categories, whose order sets the order of direct constructions.
    return {
        kMixerMixerVolumes,
        kQuorvexMixerGroup,
        kQuorvexMixerMuteAudioChannel,
        kQuorvexMixerEQ,
        kQuorvexMixerSwitchHotkeyProfile,
        kQuorvexMixerSwitchMixerProfile,
        kQuorvexMixerMonitor,
        kQuorvexMixerMixSwitch,
        kMixerSoundboardPlayer,
        kMixerSoundboardStop,
        kSystemOpenurl,
        kSystemOpenapp,
        kSystemHotkey,
        kSystemText,
        kSystemMultimedia,
        kObsStudioScene,
        kObsStudioSource,
        kObsStudioMixerAudio,
        kObsStudioRecord,
        kObsStudioStream,
        kVidorraScene,
        kVidorraSource,
        kVidorraScreenshot,
        kVidorraRecord,
        kVidorraStream,
        kYoutubeFollower,
        kYoutubeSubscribe,
        kYoutubeChatbox,
        kTwitchChatbox,
        kTwitchViewer,
        kTwitchFollower,
        kSpotifyPlay,
        kSpotifyNext,
        kSpotifyPrevious,
        kSpotifyVolumeUp,
        kSpotifyVolumeDown,
        kSpotifyShuffle,
        kSpotifyRepeat,
        kSpotifyInfo,
        kSlobsWebappRecord,
        kSlobsWebappStream,
        kSlobsWebappScene,
        kSlobsWebappMute,
        kSlobsWebappSource,
        kSlobsMixeraudio,
        kSlobsRecord,
        kSlobsStream,
        kSlobsScene,
        kSlobsSource,
    };
}

bool KdOrvelPluginSystem::init()
{
    // A second call changes nothing and returns true, so the family registrations run once per
    // host.
    if (m_initialised)
        return true;
    m_initialised = true;

    m_supportedCategories = allCategories();

    using namespace KdPluginCategory;
    // Together with the direct list built below, these groups split the supported categories
    // without overlap; constructionOf tests them in this order, and a category in none of them is
    // Unsupported.
    m_plainCreators = QStringList() << kSlobsMixeraudio << kSlobsRecord << kSlobsStream << kSlobsScene << kSlobsSource;
    m_webAppCreators = QStringList() << kSlobsWebappRecord << kSlobsWebappStream << kSlobsWebappScene
                                     << kSlobsWebappMute << kSlobsWebappSource;
    // This set also decides which requests get plug-in info from the web controller.
    m_webAppCategories = QSet<QString>(m_webAppCreators.cbegin(), m_webAppCreators.cend());
    m_dashboardCreators = QStringList(kMixerMixerVolumes);
    // Everything else is built directly, tried in the order of the supported list.
    m_directConstructions.clear();
    for (const QString &category : qAsConst(m_supportedCategories)) {
        if (!m_plainCreators.contains(category) && !m_webAppCategories.contains(category)
            && !m_dashboardCreators.contains(category))
            m_directConstructions.append(category);
    }
    registerBuiltInPluginClasses(*this);

    // loadBuiltInCatalog replaces m_categoryTree, so the web catalogue must be inserted after it;
    // when the file is missing or broken, the tree holds only the web entry.
    loadBuiltInCatalog();
    const QJsonArray webPlugins = m_webPlugins->catalog();
    qCDebug(lcPluginHost).noquote() << "[PluginSystem][MergePluginsWithV2]"
                                    << QJsonDocument(webPlugins).toJson(QJsonDocument::Compact);
    m_categoryTree.insert(KdPluginHost::kV2, webPlugins);

    return !m_categoryTree.isEmpty();
}

void KdOrvelPluginSystem::loadBuiltInCatalog()
{
    const QString path = KdPluginHost::kBuiltInCatalogPath;
    QFile file(path);
    if (!file.exists()) {
        qCCritical(lcPluginHost) << "Failed to find json file from bundle.Resources" << path;
        Q_ASSERT_X(false, kSourceFile, "built-in plug-in catalogue missing from the resources");
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qCCritical(lcPluginHost) << "Failed to load json file from bundle.Resources" << path;
        Q_ASSERT_X(false, kSourceFile, "built-in plug-in catalogue not readable");
        return;
    }
    // simplified collapses each run of whitespace, newlines included, to one space and trims both
    // ends.
    QByteArray text = file.readAll().simplified();
    text.replace('\n', QByteArray()).replace('\r', QByteArray());
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // A top-level array or scalar is rejected just like a parse error; either way the tree is left
    // unchanged.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCCritical(lcPluginHost) << "[KdOrvelPluginSystem][Init] built-in catalogue does not parse:"
                                 << error.errorString() << "at" << error.offset;
        return;
    }
    m_categoryTree = document.object();
}

void KdOrvelPluginSystem::queryAllPluginCategory(QJsonObject &categories)
{
    // Hands back the whole tree: the built-in catalogue's keys plus the web catalogue under kV2.
    categories = m_categoryTree;
}

QStringList KdOrvelPluginSystem::supportedCategoryList() const
{
    return m_supportedCategories;
}

bool KdOrvelPluginSystem::registerPluginClass(const QString &category, PluginCreator creator)
{
    // Checks against the full list rather than m_supportedCategories, so registration works before
    // init has filled it.
    if (!allCategories().contains(category)) {
        qCWarning(lcPluginHost) << "[KdOrvelPluginSystem][RegisterPluginClass] not a supported category:" << category;
        return false;
    }
    // A null creator unregisters the category; registering a category again replaces its earlier
    // creator.
    if (creator)
        m_pluginClasses.insert(category, std::move(creator));
    else
        m_pluginClasses.remove(category);
    return true;
}

KdOrvelPluginSystem::Construction KdOrvelPluginSystem::constructionOf(const QString &category) const
{
    if (m_plainCreators.contains(category))
        return Construction::PlainCreator;
    if (m_webAppCreators.contains(category))
        return Construction::WebAppCreator;
    if (m_dashboardCreators.contains(category))
        return Construction::DashboardCreator;
    if (m_directConstructions.contains(category))
        return Construction::Direct;
    return Construction::Unsupported;
}

void KdOrvelPluginSystem::createPluginInstance(const QJsonObject &request, QJsonObject &reply)
{
    const QString category = request.value(KdPluginHost::kCategory).toString();
    QString id = request.value(KdPluginHost::kId).toString();
    // An empty or absent id gets a fresh UUID without braces, and the reply returns it.
    if (id.isEmpty())
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);

    // An id already in use is answered with that id and no error, whatever category was asked for.
    if (m_plugins.count(id) != 0) {
        reply.insert(KdPluginHost::kId, id);
        return;
    }

    const Construction construction = constructionOf(category);
    // Unsupported replaces the whole reply with just the error.
    if (construction == Construction::Unsupported) {
        qCCritical(lcPluginHost) << "[[KdOrvelPluginSystem][CreatePluginInstance][InvalidCategory]" << category;
        reply = QJsonObject { { KdPluginHost::kError, KdPluginHost::kErrorUnsupportedCategory } };
        return;
    }
    if (construction == Construction::PlainCreator)
        qCDebug(lcPluginHost) << "[SLOBS]" << category;
    else if (construction == Construction::WebAppCreator)
        qCDebug(lcPluginHost) << "[SLOBS Web App]" << category;

    const PluginCreator creator = m_pluginClasses.value(category);
    // A category without a registered creator and a creator that returns null both end with the
    // failed-to-initialise error.
    std::unique_ptr<KDPlugin> plugin = creator ? creator(category) : nullptr;
    if (!plugin) {
        if (!creator)
            qCWarning(lcPluginHost) << "[KdOrvelPluginSystem][CreatePluginInstance][NoPluginClass]" << category;
        else if (construction == Construction::DashboardCreator)
            qCCritical(lcPluginHost) << "Can note create plugin !!" << category;
        else
            qCCritical(lcPluginHost) << "Can not create plugin properly." << category;
        reply.insert(KdPluginHost::kError, KdPluginHost::kErrorFailedToInitialize);
        return;
    }

    KDPlugin *raw = plugin.get();
    // The id record and connections are in place before init, so events the plug-in sends from
    // init are relayed and their set-settings target can be checked.
    m_givenIds.insert(raw, id);
    connect(raw, &KDPlugin::eventSent, this, &KdOrvelPluginSystem::onEventReceived);
    if (construction == Construction::WebAppCreator) {
        connect(raw, &KDPlugin::eventPassThrough, m_webPlugins.get(), &PluginV2Controller::dispatchEvent);
        // Membership here is what the constructor's instance check tests, and only web-app
        // instances forward pass-through events to the web controller.
        m_webAppInstances.insert(raw);
    }

    QJsonObject initData;
    if (request.contains(KdPluginHost::kPreset)) {
        const QJsonObject preset = request.value(KdPluginHost::kPreset).toObject();
        qCDebug(lcPluginHost) << "[KdOrvelPluginSystem][CreatePluginInstanceWithPreset]" << preset;
        initData.insert(KdPluginHost::kPreset, preset);
    }
    if (request.contains(KdPluginHost::kPayload)) {
        qCDebug(lcPluginHost) << "[KdOrvelPluginSystem][CreatePluginInstanceWithPayload]" << id
                              << payloadSummary(request.value(KdPluginHost::kPayload).toObject());
        initData.insert(KdPluginHost::kPayload, request.value(KdPluginHost::kPayload).toObject());
    }
    if (m_webAppCategories.contains(category)) {
        const QJsonObject info = m_webPlugins->pluginInfo(category);
        qCDebug(lcPluginHost).noquote() << "Web App Catalog" << QJsonDocument(info).toJson(QJsonDocument::Compact);
        initData.insert(KdPluginHost::kPluginInfo, info);
    }

    bool ready = false;
    {
        // The scope closes before dispose below, so an instance that init rejects is deleted at
        // once rather than deferred.
        CallScope scope(*this, raw);
        ready = raw->init(id, initData);
    }
    if (!ready) {
        reply.insert(KdPluginHost::kError, KdPluginHost::kErrorFailedToInitialize);
        // dispose also undoes the id record, the connections and the web-app membership set above.
        dispose(std::move(plugin));
        return;
    }
    if (m_plugins.count(id) != 0) {
        // The same id was created from inside this init: keep the instance that got there first.
        dispose(std::move(plugin));
        reply.insert(KdPluginHost::kId, id);
        return;
    }

    m_plugins.emplace(id, std::move(plugin));
    reply.insert(KdPluginHost::kId, id);
    // Called only once the instance is in m_plugins, where the constructor's instance check looks
    // it up.
    if (construction == Construction::WebAppCreator)
        m_webPlugins->webAppIsLive(id);
    qCDebug(lcPluginHost) << "[KdOrvelPluginSystem][CreatePluginInstance]" << category << raw->category() << id;

    // Every new instance receives a did-receive-settings event, carrying the request's payload
    // when there is one; the plug-in's reply to it is thrown away.
    const QJsonObject settings = request.contains(KdPluginHost::kPayload)
        ? PluginEvent::make(id, KdPluginEvent::kDidReceiveSettings, request.value(KdPluginHost::kPayload).toObject())
        : PluginEvent::make(id, KdPluginEvent::kDidReceiveSettings);
    QJsonObject dropped;
    deliver(raw, settings, dropped);
}

void KdOrvelPluginSystem::deletePluginInstance(const QString &id, QJsonObject &reply)
{
    auto it = m_plugins.find(id);
    if (it == m_plugins.end()) {
        reply.insert(KdPluginHost::kError, KdPluginHost::kErrorNoSuchPlugin);
        return;
    }
    KDPlugin *raw = it->second.get();
    QJsonObject dropped;
    // The farewell's reply is discarded; the caller's reply gets only the success entry.
    deliver(raw, PluginEvent::make(id, KdPluginEvent::kWillRemove), dropped);

    // The farewell may have led to this very instance being removed already.
    it = m_plugins.find(id);
    // Comparing the pointer as well as the id keeps a new instance that was created under the same
    // id during the farewell from being removed.
    if (it != m_plugins.end() && it->second.get() == raw) {
        std::unique_ptr<KDPlugin> owned = std::move(it->second);
        m_plugins.erase(it);
        dispose(std::move(owned));
    }
    // Success is reported even when the farewell already led to the instance's removal.
    reply.insert(KdPluginHost::kSuccess, QJsonObject { { KdPluginHost::kId, id } });
}

void KdOrvelPluginSystem::deleteAllPlugins()
{
    std::map<QString, std::unique_ptr<KDPlugin>> plugins;
    // Swapping empties m_plugins before any instance goes, so plug-in code that runs during
    // disposal finds no instances; no will-remove event is sent here.
    plugins.swap(m_plugins);
    for (auto &entry : plugins)
        dispose(std::move(entry.second));
}

void KdOrvelPluginSystem::sentEvent(const QJsonObject &event, QJsonObject &reply)
{
    // An event that names a target goes only to that instance, with the caller's reply; an unknown
    // target is an error.
    const QString target = PluginEvent::target(event);
    if (!target.isEmpty()) {
        const auto it = m_plugins.find(target);
        if (it == m_plugins.end()) {
            reply.insert(KdPluginHost::kError, KdPluginHost::kErrorTargetInvalid);
            return;
        }
        deliver(it->second.get(), event, reply);
        return;
    }

    // A plug-in may create or remove instances while it handles the event: walk a snapshot and
    // skip whoever is gone by the time its turn comes.
    QVector<QPair<QString, const KDPlugin *>> snapshot;
    snapshot.reserve(int(m_plugins.size()));
    for (const auto &entry : m_plugins)
        snapshot.append({ entry.first, entry.second.get() });
    // All recipients write into the same reply, so a later plug-in can overwrite keys an earlier
    // one set.
    for (const auto &entry : qAsConst(snapshot)) {
        const auto it = m_plugins.find(entry.first);
        if (it != m_plugins.end() && it->second.get() == entry.second)
            deliver(it->second.get(), event, reply);
    }
}

QWidget *KdOrvelPluginSystem::queryPluginWidget(const QString &id)
{
    qCDebug(lcPluginHost) << "[KdOrvelPluginSystem][QueryPluginWidget]" << id;
    const auto it = m_plugins.find(id);
    if (it == m_plugins.end()) {
        qCDebug(lcPluginHost) << "[KdOrvelPluginSystem][QueryPluginWidget][NoSuch UUID]" << id;
        return nullptr;
    }
    qCDebug(lcPluginHost) << "[KdOrvelPluginSystem][QueryPluginWidget][Category]" << it->second->category();
    // A null widget is logged but still returned, so the caller must handle null.
    QWidget *widget = it->second->pluginWidget();
    if (!widget)
        qCCritical(lcPluginHost) << "[KdOrvelPluginSystem][QueryPluginWidget][InvalidWidget]" << id;
    return widget;
}

QWidget *KdOrvelPluginSystem::queryPluginPropertyWidget(const QString &id)
{
    const auto it = m_plugins.find(id);
    // An unknown id gives null without logging, unlike queryPluginWidget.
    return it == m_plugins.end() ? nullptr : it->second->propertyWidget();
}

bool KdOrvelPluginSystem::hasPluginInstance(const QString &id) const
{
    return m_plugins.count(id) != 0;
}

void KdOrvelPluginSystem::onEventReceived(const QJsonObject &event)
{
    // When the sender is not a plug-in, for example when the slot is called directly, the event is
    // passed on unchecked.
    auto *plugin = qobject_cast<KDPlugin *>(sender());
    if (!plugin) {
        emit eventSent(event);
        return;
    }
    CallScope scope(*this, plugin);
    // A plug-in stores only its own settings: the application would otherwise overwrite the
    // stored settings of whichever instance the envelope names.
    if (PluginEvent::type(event) == KdPluginEvent::kSetSettings) {
        // An instance missing from m_givenIds yields an empty id, so its set-settings events pass
        // only when their target is empty too.
        const QString ownId = m_givenIds.value(plugin);
        const QString target = PluginEvent::target(event);
        if (target != ownId) {
            qCWarning(lcPluginHost) << "[KdOrvelPluginSystem][SetSettings] dropped: instance" << ownId
                                    << "named another target" << target;
            return;
        }
    }
    emit eventSent(event);
}

void KdOrvelPluginSystem::eventReceivedV2(const QJsonObject &request)
{
    // Requests without an object under params, or naming no current instance, are dropped
    // silently.
    const QJsonValue params = request.value(QStringLiteral("params"));
    if (!params.isObject())
        return;
    const auto it = m_plugins.find(params.toObject().value(KdPluginHost::kId).toString());
    if (it == m_plugins.end())
        return;
    KDPlugin *plugin = it->second.get();
    CallScope scope(*this, plugin);
    QJsonObject dropped;
    // Version 2 reaches the plug-in's three-argument eventReceived; its reply goes nowhere.
    plugin->eventReceived(request, dropped, 2);
}

void KdOrvelPluginSystem::deliver(KDPlugin *plugin, const QJsonObject &event, QJsonObject &reply)
{
    CallScope scope(*this, plugin);
    plugin->eventReceived(event, reply);
}

void KdOrvelPluginSystem::dispose(std::unique_ptr<KDPlugin> plugin)
{
    KDPlugin *raw = plugin.get();
    // Disconnecting first means a plug-in whose deletion is deferred can no longer reach the host
    // or the web controller.
    disconnect(raw, nullptr, this, nullptr);
    disconnect(raw, nullptr, m_webPlugins.get(), nullptr);
    m_givenIds.remove(raw);
    m_webAppInstances.remove(raw);
    // value gives 0 for a plug-in that is not on the stack.
    if (m_callDepth.value(raw) > 0) {
        // Its own code is still on the stack (an event it handles or sends): delete it once
        // control is back in the event loop.
        plugin.release()->deleteLater();
        return;
    }
    plugin.reset();
}
