#pragma once

#include <QObject>

#include <memory>
#include <vector>

class KdOrvelPluginSystem;

// The host knows no button family: each family hands the host its registration (and, when its
// plug-ins need one, a service) from its own folder, when the library loads, for example
//   [[maybe_unused]] const bool kSystemFamily = addBuiltInPluginFamily(&registerSystemPluginClasses);

// Binds a family's categories to its classes on one host (host.registerPluginClass).
using PluginFamilyRegistration = void (*)(KdOrvelPluginSystem &host);
// Makes a service that a family's plug-ins need before the first of them is made; null when the
// process has one already.
using PluginFamilyService = std::unique_ptr<QObject> (*)();

// Adds a family's registration; every host runs all of them once, from its init. Returns true.
bool addBuiltInPluginFamily(PluginFamilyRegistration registration);
// Adds a family's service; every host makes each one when it is constructed and lets it go after
// its plug-ins. Returns true.
bool addPluginFamilyService(PluginFamilyService service);

// What the host calls: every family's registration, in the order they were added.
void registerBuiltInPluginClasses(KdOrvelPluginSystem &host);
// What the host calls: the families' services, which the host then owns.
std::vector<std::unique_ptr<QObject>> makePluginFamilyServices();
