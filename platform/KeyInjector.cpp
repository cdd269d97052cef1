#include "platform/KeyInjector.h"

#include "platform/XTestKeyInjector.h"

#include <QCoreApplication>

#include <utility>

namespace {
KeyInjector *g_installed = nullptr;
XTestKeyInjector *g_xtest = nullptr;

// The XTest backend ends with the application object, not as a static at exit: a run whose
// display went away ends through Qt's exit(1), and closing the connection to the dead server
// then would bring Xlib's answer to that, another exit() in the middle of the first.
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
