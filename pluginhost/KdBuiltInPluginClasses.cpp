/*
 * Keeps two process-wide lists that static initialisers fill through the add functions and that
 * every host reads. Registrations run against the host passed in; services are made fresh on each
 * call.
 */
#include "pluginhost/KdBuiltInPluginClasses.h"

namespace {
// Function-local: families add themselves from static initialisers of other files.
std::vector<PluginFamilyRegistration> &familyRegistrations()
{
    static std::vector<PluginFamilyRegistration> registrations;
    return registrations;
}

std::vector<PluginFamilyService> &familyServices()
{
    static std::vector<PluginFamilyService> services;
    return services;
}
} // namespace

bool addBuiltInPluginFamily(PluginFamilyRegistration registration)
{
    // A null registration is skipped but still reports true, so the initialiser's bool is always
    // set.
    if (registration)
        familyRegistrations().push_back(registration);
    return true;
}

bool addPluginFamilyService(PluginFamilyService service)
{
    if (service)
        familyServices().push_back(service);
    return true;
}

void registerBuiltInPluginClasses(KdOrvelPluginSystem &host)
{
    for (const PluginFamilyRegistration registration : familyRegistrations())
        registration(host);
}

std::vector<std::unique_ptr<QObject>> makePluginFamilyServices()
{
    std::vector<std::unique_ptr<QObject>> made;
    for (const PluginFamilyService service : familyServices()) {
        // A factory that returns null, because the process already has its service, adds nothing.
        if (std::unique_ptr<QObject> object = service())
            made.push_back(std::move(object));
    }
    return made;
}
