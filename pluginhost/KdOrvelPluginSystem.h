#pragma once

#include "pluginhost/KdInterfacePluginSystem.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class KDPlugin;

// The plug-in host: turns category identifiers into live plug-ins, keeps them by instance id,
// routes events to them and hands out their key faces and settings pages. The host alone owns
// every instance (they have no parent).
class PluginV2Controller;

class KdOrvelPluginSystem : public KdInterfacePluginSystem {
    Q_OBJECT
public:
    // Builds a new plug-in object, without a parent, for the category it is given.
    using PluginCreator = std::function<std::unique_ptr<KDPlugin>(const QString &category)>;

    // How the host builds a category. createPluginInstance looks a category up in this order:
    // plain creators, web-app creators, dashboard creators, then the direct constructions.
    enum class Construction { Unsupported, PlainCreator, WebAppCreator, DashboardCreator, Direct };

    explicit KdOrvelPluginSystem(QObject *parent = nullptr);
    ~KdOrvelPluginSystem() override;

    bool init() override;
    void queryAllPluginCategory(QJsonObject &categories) override;
    QStringList supportedCategoryList() const override;
    void createPluginInstance(const QJsonObject &request, QJsonObject &reply) override;
    void deletePluginInstance(const QString &id, QJsonObject &reply) override;
    void deleteAllPlugins() override;
    void sentEvent(const QJsonObject &event, QJsonObject &reply) override;
    QWidget *queryPluginWidget(const QString &id) override;
    QWidget *queryPluginPropertyWidget(const QString &id) override;
    // Whether a live instance has the id; asks nothing of the plug-in.
    bool hasPluginInstance(const QString &id) const;

    // Binds a supported category to the class that answers to it; a null creator unbinds it.
    // Each button family registers its classes through addBuiltInPluginFamily(). A supported
    // category without a class is answered like a plug-in that failed to initialise.
    // Returns false, and changes nothing, for a category outside the supported identifiers.
    bool registerPluginClass(const QString &category, PluginCreator creator);
    template <class T> static PluginCreator creatorOf()
    {
        return [](const QString &) -> std::unique_ptr<KDPlugin> { return std::make_unique<T>(); };
    }

    // Which creator table or direct construction answers to the category (after init).
    Construction constructionOf(const QString &category) const;

public slots:
    // Connected to the eventSent of every instance; re-emits the host's eventSent unchanged.
    void onEventReceived(const QJsonObject &event);
    // A web plug-in page's request for the instance its "params"."id" names (version 2).
    void eventReceivedV2(const QJsonObject &request);

public:
    PluginV2Controller *webPluginController() const { return m_webPlugins.get(); }

private:
    class CallScope;

    static QStringList allCategories();
    void loadBuiltInCatalog();
    void deliver(KDPlugin *plugin, const QJsonObject &event, QJsonObject &reply);
    void dispose(std::unique_ptr<KDPlugin> plugin);

    bool m_initialised = false;
    QStringList m_supportedCategories;
    QJsonObject m_categoryTree;
    // Ascending order of id: broadcasts and deleteAllPlugins run in this order.
    std::map<QString, std::unique_ptr<KDPlugin>> m_plugins;
    // The families' services (the chat-box session server), made before any plug-in; they go
    // after the plug-ins and before the application object.
    std::vector<std::unique_ptr<QObject>> m_familyServices;
    // The web plug-ins' catalogue and server; after the plug-ins, which its pages talk to.
    std::unique_ptr<PluginV2Controller> m_webPlugins;
    // The creator tables: which categories each one serves, in lookup order.
    QStringList m_plainCreators;
    QStringList m_webAppCreators;
    QSet<QString> m_webAppCategories;
    // Instances made by a web-app creator and not yet disposed of.
    QSet<const KDPlugin *> m_webAppInstances;
    QStringList m_dashboardCreators;
    QStringList m_directConstructions;
    QHash<QString, PluginCreator> m_pluginClasses;
    // The id the host gave each object it made and has not yet disposed of.
    QHash<const KDPlugin *, QString> m_givenIds;
    // How many calls into (or emissions from) each plug-in are on the stack right now.
    QHash<const KDPlugin *, int> m_callDepth;
};
