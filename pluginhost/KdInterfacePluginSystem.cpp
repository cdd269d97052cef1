/*
 * Only the abstract interface's constructor and destructor are defined here.
 */
#include "pluginhost/KdInterfacePluginSystem.h"

KdInterfacePluginSystem::KdInterfacePluginSystem(QObject *parent)
    : QObject(parent)
{
}

KdInterfacePluginSystem::~KdInterfacePluginSystem() = default;
