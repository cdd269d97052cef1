#include "platform/KeyInjector.h"

#include "platform/XTestKeyInjector.h"

#include <QCoreApplication>

#include <utility>

namespace {
KeyInjector *g_installed = nullptr;
XTestKeyInjector *g_xtest = nullptr;

// The XTest backend ends with the application object, while the display is known to be there
// (a run whose display went away ends through exit() and never gets here): not as a static at
// exit, when its display may be gone and Xlib's answer to that is another exit().
void endXTest()
{
    delete std::exchange(g_xtest, nullptr);
}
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
    if (!g_xtest) {
        g_xtest = new XTestKeyInjector;
        qAddPostRoutine(endXTest);
    }
    return *g_xtest;
}

void KeyInjector::setInstance(KeyInjector *injector)
{
    g_installed = injector;
}
