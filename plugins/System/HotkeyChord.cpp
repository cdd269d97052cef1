/*
 * Turns a hotkey text into an X11 chord of modifier keysyms and one key keysym. hotkeyChord splits
 * off the last part as the key and maps each earlier part through modifierKeysym. It then reads
 * the key with QKeySequence portable text and maps the Qt key code through keypadKeysym when the
 * part ended in NUMPAD, or mainKeysym otherwise. Any failure returns false with a log line.
 */
#include "plugins/System/HotkeyChord.h"

#include <QHash>
#include <QKeySequence>
#include <QLoggingCategory>
#include <QStringList>

#include <X11/keysym.h>

namespace {
Q_LOGGING_CATEGORY(lcHotkey, "orvel.plugins.hotkey")

constexpr int kMaxParts = 5;
const QString kNumpad = QStringLiteral("NUMPAD");

// Names are matched case-sensitively; any other name gives 0, which the caller rejects.
unsigned long modifierKeysym(const QString &name)
{
    if (name == QLatin1String("Ctrl"))
        return XK_Control_L;
    if (name == QLatin1String("Alt"))
        return XK_Alt_L;
    if (name == QLatin1String("Shift"))
        return XK_Shift_L;
    if (name == QLatin1String("Meta"))
        return XK_Super_L;
    return 0;
}

// Digits map in order, so Qt::Key_7 gives XK_KP_0 + 7. Enter and Return both give the keypad
// Enter, and anything unlisted gives 0.
unsigned long keypadKeysym(int key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return XK_KP_0 + (key - Qt::Key_0);
    switch (key) {
    case Qt::Key_Plus:
        return XK_KP_Add;
    case Qt::Key_Minus:
        return XK_KP_Subtract;
    case Qt::Key_Asterisk:
        return XK_KP_Multiply;
    case Qt::Key_Slash:
        return XK_KP_Divide;
    case Qt::Key_Period:
        return XK_KP_Decimal;
    case Qt::Key_Equal:
        return XK_KP_Equal;
    case Qt::Key_Enter:
    case Qt::Key_Return:
        return XK_KP_Enter;
    default:
        return 0;
    }
}

unsigned long mainKeysym(int key)
{
    // Function keys are contiguous in both sets, so F5 gives XK_F1 + 4.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return XK_F1 + (key - Qt::Key_F1);
    static const QHash<int, unsigned long> table {
        { Qt::Key_Escape, XK_Escape },
        { Qt::Key_Tab, XK_Tab },
        { Qt::Key_Backspace, XK_BackSpace },
        { Qt::Key_Return, XK_Return },
        { Qt::Key_Enter, XK_Return },
        { Qt::Key_Delete, XK_Delete },
        { Qt::Key_Insert, XK_Insert },
        { Qt::Key_Clear, XK_Clear },
        { Qt::Key_Help, XK_Help },
        { Qt::Key_CapsLock, XK_Caps_Lock },
        { Qt::Key_Home, XK_Home },
        { Qt::Key_End, XK_End },
        { Qt::Key_PageUp, XK_Prior },
        { Qt::Key_PageDown, XK_Next },
        { Qt::Key_Left, XK_Left },
        { Qt::Key_Right, XK_Right },
        { Qt::Key_Up, XK_Up },
        { Qt::Key_Down, XK_Down },
        { Qt::Key_Print, XK_Print },
        { Qt::Key_Pause, XK_Pause },
        { Qt::Key_ScrollLock, XK_Scroll_Lock },
        { Qt::Key_Shift, XK_Shift_L },
        { Qt::Key_Control, XK_Control_L },
        { Qt::Key_Meta, XK_Super_L },
        { Qt::Key_Alt, XK_Alt_L },
    };
    // A key missing from the table reads as 0 and falls through to character handling.
    if (const unsigned long sym = table.value(key, 0))
        return sym;
    // A character key: Qt names it by its capital, X by the character the key bears
    // unshifted. Latin-1 keysyms are the characters themselves ("<", "#", "ü" on the layout
    // in use); other characters have Unicode keysyms. Shift, where the layout needs it for
    // the character, is added when the chord is sent.
    if (key >= Qt::Key_Space && key <= 0x10ffff && key != Qt::Key_unknown && (key < 0x7f || key >= 0xa0)) {
        const uint lower = QChar::toLower(uint(key));
        // Qt::Key_A (0x41) lowers to 0x61, used as is. A code point c at or above 0x100 becomes
        // 0x01000000 + c.
        return lower < 0x100 ? lower : 0x01000000ul + lower;
    }
    return 0;
}
} // namespace

bool hotkeyChord(const QString &text, KeyInjector::Chord &chord)
{
    chord = KeyInjector::Chord();
    if (text.isEmpty()) {
        qCInfo(lcHotkey) << "no hotkey assigned: nothing sent";
        return false;
    }
    // A lone "+" means the keypad plus, not the main-row plus.
    if (text == QLatin1String("+")) {
        chord.key = XK_KP_Add;
        return true;
    }

    // "Ctrl++": the key part is the plus itself, not an empty part.
    QString body = text;
    QString keyPart;
    // "Ctrl++" gives the key part "+" and the body "Ctrl". Splitting at the last plus would
    // instead leave an empty key part.
    if (body.endsWith(QLatin1String("++"))) {
        keyPart = QStringLiteral("+");
        body.chop(2);
    } else {
        // "Ctrl+Shift+S" splits at the last plus into the key part "S" and the body "Ctrl+Shift".
        const int split = body.lastIndexOf(QLatin1Char('+'));
        keyPart = split < 0 ? body : body.mid(split + 1);
        body = split < 0 ? QString() : body.left(split);
    }
    const QStringList modifierParts = body.isEmpty() ? QStringList() : body.split(QLatin1Char('+'));
    if (modifierParts.size() + 1 > kMaxParts) {
        qCWarning(lcHotkey) << "hotkey of more than" << kMaxParts << "parts: nothing sent";
        return false;
    }
    for (const QString &part : modifierParts) {
        const unsigned long sym = modifierKeysym(part);
        if (sym == 0) {
            qCWarning(lcHotkey) << "unknown modifier in hotkey:" << part;
            return false;
        }
        chord.modifiers << sym;
    }

    // "1NUMPAD" selects the keypad with the key part "1".
    const bool keypad = keyPart.endsWith(kNumpad);
    if (keypad)
        keyPart.chop(kNumpad.size());
    const QKeySequence sequence(keyPart, QKeySequence::PortableText);
    // Masking off the modifier bits leaves the Qt key code; an unparsable part gives 0, which is
    // rejected below.
    const int key = sequence.isEmpty() ? 0 : int(sequence[0] & ~Qt::KeyboardModifierMask);
    chord.key = keypad ? keypadKeysym(key) : mainKeysym(key);
    if (chord.key == 0) {
        qCWarning(lcHotkey) << "unknown key in hotkey:" << keyPart;
        // The chord is reset so that modifiers collected earlier are not left in it.
        chord = KeyInjector::Chord();
        return false;
    }
    return true;
}
