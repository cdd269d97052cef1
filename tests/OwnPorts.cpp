// Linked into every test program of the application's library: its local servers listen on
// ports the system picks, before anything starts. The fixed ones belong to an OrvelHub that may
// run on the machine, which would say "Port in use" while a test held them (and a test holding
// them would depend on no OrvelHub running). A test that needs a port of its own sets it.
#include "pluginhost/PluginV2Controller.h"
#include "plugins/feeds/ChatboxSessionManager.h"

namespace {
const bool g_ownPorts = [] {
    ChatboxSessionManager::setDefaultPort(0);
    PluginV2Controller::setDefaultPort(0);
    return true;
}();
} // namespace
