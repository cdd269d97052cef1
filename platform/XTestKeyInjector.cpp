#include "platform/XTestKeyInjector.h"

#include "platform/DeadKeys.h"

#include <QLoggingCategory>
#include <QX11Info>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace {
Q_LOGGING_CATEGORY(lcKeys, "orvel.platform.keys")

// The group of a key that the layout's current group selects on it.
int keyGroup(XkbDescPtr keymap, int code, int group)
{
    const int groups = XkbKeyNumGroups(keymap, code);
    if (groups == 0)
        return -1;
    return group < groups ? group : group % groups;
}
} // namespace

XTestKeyInjector::XTestKeyInjector() = default;

XTestKeyInjector::~XTestKeyInjector()
{
    if (!m_display)
        return;
    // A server that has gone is left alone: any request would reach Xlib's I/O error handler,
    // and its answer is exit(), in the middle of whatever is ending now.
    if (serverGone()) {
        qCInfo(lcKeys) << "the X display is gone: its key connection is left as it is";
        return;
    }
    if (m_borrowed) {
        KeySym none = NoSymbol;
        XChangeKeyboardMapping(m_display, m_borrowed, 1, &none, 1);
        XSync(m_display, False);
    }
    XCloseDisplay(m_display);
}

bool XTestKeyInjector::serverGone() const
{
    // Without a request: what the socket holds says whether the server closed it (it ended).
    pollfd socket { ConnectionNumber(m_display), POLLIN, 0 };
    if (::poll(&socket, 1, 0) <= 0)
        return false;
    if (socket.revents & (POLLHUP | POLLERR | POLLNVAL))
        return true;
    char byte = 0;
    const ssize_t peeked = ::recv(socket.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return peeked == 0 || (peeked < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

bool XTestKeyInjector::open()
{
    // A display that was not there is tried again at the next use; one that is kept.
    if (m_display)
        return m_hasXTest;
    // On X11 the keys go to the display Qt shows our windows on, which -display may have chosen
    // over $DISPLAY; by its name, on a connection of our own (Qt's is not to be shared). Elsewhere
    // (offscreen, XWayland) the desktop's X display is the one in $DISPLAY.
    QByteArray name;
    if (QX11Info::isPlatformX11() && QX11Info::display())
        name = XDisplayString(QX11Info::display());
    m_display = XOpenDisplay(name.isEmpty() ? nullptr : name.constData());
    if (!m_display) {
        qCWarning(lcKeys).noquote() << "no X display" << (name.isEmpty() ? qgetenv("DISPLAY") : name)
                                    << "to synthesise key input on";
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

unsigned int XTestKeyInjector::modifierMaskOf(XkbDescPtr keymap, unsigned long sym) const
{
    // Read from the server each time: the layout may have changed since the last chord.
    XModifierKeymap *modifiers = XGetModifierMapping(m_display);
    if (!modifiers)
        return 0;
    unsigned int mask = 0;
    for (int modifier = 0; modifier < 8 && !mask; ++modifier) {
        for (int i = 0; i < modifiers->max_keypermod; ++i) {
            const int code = modifiers->modifiermap[modifier * modifiers->max_keypermod + i];
            if (code && code >= keymap->min_key_code && code <= keymap->max_key_code
                && XkbKeyNumGroups(keymap, code) > 0 && XkbKeySymEntry(keymap, code, 0, 0) == sym) {
                mask = 1u << modifier;
                break;
            }
        }
    }
    XFreeModifiermap(modifiers);
    return mask;
}

bool XTestKeyInjector::locate(
    XkbDescPtr keymap, int group, unsigned long sym, unsigned int numLockMask, Press &press) const
{
    // The first level wins over the second on any key: "<" is its own key on a 105-key
    // keyboard, and Shift with the comma only where there is none.
    for (int level = 0; level < 2; ++level) {
        for (int code = keymap->min_key_code; code <= keymap->max_key_code; ++code) {
            const int g = keyGroup(keymap, code, group);
            if (g < 0 || level >= XkbKeyGroupWidth(keymap, code, g) || XkbKeySymEntry(keymap, code, level, g) != sym)
                continue;
            press = Press();
            press.code = static_cast<unsigned char>(code);
            if (level == 0)
                return true;
            // What selects the second level on this key: NumLock on the keypad (so the
            // program sees no Shift), Shift elsewhere.
            const XkbKeyTypePtr type = XkbKeyKeyType(keymap, code, g);
            bool byShift = false;
            bool byNumLock = false;
            for (int i = 0; i < type->map_count; ++i) {
                const XkbKTMapEntryRec &entry = type->map[i];
                if (!entry.active || entry.level != 1)
                    continue;
                byShift = byShift || entry.mods.mask == ShiftMask;
                byNumLock = byNumLock || (numLockMask && entry.mods.mask == numLockMask);
            }
            if (byNumLock)
                press.numLock = true;
            else if (byShift)
                press.shift = true;
            else
                continue;
            return true;
        }
    }
    return false;
}

unsigned char XTestKeyInjector::borrowKeycode(XkbDescPtr keymap, unsigned long sym)
{
    if (m_borrowed && m_borrowedSym == sym)
        return m_borrowed;
    int code = m_borrowed;
    // From the top: the highest keycodes are the least likely to sit on a real key.
    for (int candidate = keymap->max_key_code; !code && candidate >= keymap->min_key_code; --candidate) {
        if (XkbKeyNumGroups(keymap, candidate) == 0)
            code = candidate;
    }
    if (!code)
        return 0;
    KeySym keysym = sym;
    XChangeKeyboardMapping(m_display, code, 1, &keysym, 1);
    XSync(m_display, False);
    m_borrowed = static_cast<unsigned char>(code);
    m_borrowedSym = sym;
    return m_borrowed;
}

bool XTestKeyInjector::sendChord(const Chord &chord)
{
    if (!open())
        return false;
    XkbDescPtr keymap = XkbGetMap(m_display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (!keymap) {
        qCWarning(lcKeys) << "the X server gave no keymap";
        return false;
    }
    XkbStateRec state {};
    XkbGetState(m_display, XkbUseCoreKbd, &state);
    const unsigned int numLockMask = modifierMaskOf(keymap, XK_Num_Lock);
    const auto release = [keymap] { XkbFreeKeyboard(keymap, 0, True); };

    QList<KeyCode> modifiers;
    bool shiftHeld = false;
    for (unsigned long sym : chord.modifiers) {
        Press press;
        if (!locate(keymap, state.group, sym, numLockMask, press) || press.shift || press.numLock) {
            qCWarning(lcKeys) << "modifier keysym" << sym << "has no key in the keymap";
            release();
            return false;
        }
        modifiers << press.code;
        shiftHeld = shiftHeld || sym == XK_Shift_L || sym == XK_Shift_R;
    }
    Press key;
    const unsigned long deadKey = DeadKeys::deadKeyOf(chord.key);
    if (!locate(keymap, state.group, chord.key, numLockMask, key)
        && !(deadKey && locate(keymap, state.group, deadKey, numLockMask, key))) {
        key = Press();
        key.code = borrowKeycode(keymap, chord.key);
        if (!key.code) {
            qCWarning(lcKeys) << "keysym" << chord.key << "has no key in the keymap and no keycode is spare";
            release();
            return false;
        }
    }
    if (key.shift && !shiftHeld) {
        Press shift;
        if (!locate(keymap, state.group, XK_Shift_L, numLockMask, shift)) {
            qCWarning(lcKeys) << "no Shift key in the keymap for keysym" << chord.key;
            release();
            return false;
        }
        modifiers << shift.code;
    }
    release();
    const bool lockNumLock = key.numLock && !(state.locked_mods & numLockMask);

    if (lockNumLock)
        XkbLockModifiers(m_display, XkbUseCoreKbd, numLockMask, numLockMask);
    for (KeyCode code : modifiers)
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_display, key.code, True, CurrentTime);
    XTestFakeKeyEvent(m_display, key.code, False, CurrentTime);
    for (auto it = modifiers.crbegin(); it != modifiers.crend(); ++it)
        XTestFakeKeyEvent(m_display, *it, False, CurrentTime);
    if (lockNumLock)
        XkbLockModifiers(m_display, XkbUseCoreKbd, numLockMask, 0);
    XFlush(m_display);
    return true;
}

unsigned long XTestKeyInjector::keysymWithoutShift(unsigned int keycode, unsigned int state, unsigned long shifted)
{
    if (keycode == 0 || !open())
        return 0;
    // Read from the server each time: the layout may have changed since the last key.
    XkbDescPtr keymap = XkbGetMap(m_display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (!keymap)
        return 0;
    unsigned long base = 0;
    const int code = int(keycode);
    if (code >= keymap->min_key_code && code <= keymap->max_key_code) {
        const int g = keyGroup(keymap, code, XkbGroupForCoreState(state));
        if (g >= 0 && XkbKeyGroupWidth(keymap, code, g) >= 2 && XkbKeySymEntry(keymap, code, 1, g) == shifted)
            base = XkbKeySymEntry(keymap, code, 0, g);
    }
    XkbFreeKeyboard(keymap, 0, True);
    return base;
}
