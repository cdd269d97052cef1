#include "platform/KeyInjector.h"

#include "platform/XTestKeyInjector.h"

namespace {
KeyInjector *g_installed = nullptr;
} // namespace

KeyInjector::~KeyInjector() = default;

unsigned long KeyInjector::keysymWithoutShift(unsigned int, unsigned int, unsigned long)
{
    return 0;
}

KeyInjector &KeyInjector::instance()
{
    if (g_installed)
        return *g_installed;
    static XTestKeyInjector xtest;
    return xtest;
}

void KeyInjector::setInstance(KeyInjector *injector)
{
    g_installed = injector;
}
