#include "platform/XTestKeyInjector.h"

#include <QLoggingCategory>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {
Q_LOGGING_CATEGORY(lcKeys, "orvel.platform.keys")
}

XTestKeyInjector::XTestKeyInjector() = default;

XTestKeyInjector::~XTestKeyInjector()
{
    if (m_display)
        XCloseDisplay(m_display);
}

bool XTestKeyInjector::open()
{
    // A display that was not there is tried again at the next use; one that is kept.
    if (m_display)
        return m_hasXTest;
    m_display = XOpenDisplay(nullptr);
    if (!m_display) {
        qCWarning(lcKeys) << "no X display: key input cannot be synthesised";
        return false;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    m_hasXTest = XTestQueryExtension(m_display, &event, &error, &major, &minor);
    if (!m_hasXTest)
        qCWarning(lcKeys) << "the X server has no XTest extension";
    return m_hasXTest;
}

bool XTestKeyInjector::available()
{
    return open();
}

bool XTestKeyInjector::sendChord(const Chord &chord)
{
    if (!open())
        return false;
    QList<KeyCode> modifiers;
    for (unsigned long sym : chord.modifiers) {
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        if (code == 0) {
            qCWarning(lcKeys) << "modifier keysym" << sym << "has no key in the keymap";
            return false;
        }
        modifiers << code;
    }
    const KeyCode key = XKeysymToKeycode(m_display, chord.key);
    if (key == 0) {
        qCWarning(lcKeys) << "keysym" << chord.key << "has no key in the keymap";
        return false;
    }
    for (KeyCode code : modifiers)
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_display, key, True, CurrentTime);
    XTestFakeKeyEvent(m_display, key, False, CurrentTime);
    for (auto it = modifiers.crbegin(); it != modifiers.crend(); ++it)
        XTestFakeKeyEvent(m_display, *it, False, CurrentTime);
    XFlush(m_display);
    return true;
}
