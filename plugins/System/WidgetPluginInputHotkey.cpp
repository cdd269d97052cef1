#include "plugins/System/WidgetPluginInputHotkey.h"

#include "cloud/DelegateGoogleAnalytics.h"
#include "platform/DeadKeys.h"
#include "platform/KeyInjector.h"

#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>

#include <X11/keysym.h>

namespace {
Q_LOGGING_CATEGORY(lcHotkeyPage, "orvel.plugins.system.hotkey")

// Shifted symbols, recorded as Shift and the key that bears them. The key is read from the
// layout in use; the US keyboard's key stands in only for a key event that names no key of
// the X keymap.
const QHash<int, QString> &shiftedSymbols()
{
    static const QHash<int, QString> table {
        { Qt::Key_Exclam, "Shift+1" },
        { Qt::Key_QuoteDbl, "Shift+'" },
        { Qt::Key_NumberSign, "Shift+3" },
        { Qt::Key_Dollar, "Shift+4" },
        { Qt::Key_Percent, "Shift+5" },
        { Qt::Key_Ampersand, "Shift+7" },
        { Qt::Key_ParenLeft, "Shift+9" },
        { Qt::Key_ParenRight, "Shift+0" },
        { Qt::Key_Asterisk, "Shift+8" },
        { Qt::Key_Plus, "Shift+=" },
        { Qt::Key_Colon, "Shift+;" },
        { Qt::Key_Less, "Shift+," },
        { Qt::Key_Greater, "Shift+." },
        { Qt::Key_Question, "Shift+/" },
        { Qt::Key_At, "Shift+2" },
        { Qt::Key_AsciiCircum, "Shift+6" },
        { Qt::Key_Underscore, "Shift+-" },
        { Qt::Key_BraceLeft, "Shift+[" },
        { Qt::Key_Bar, "Shift+\\" },
        { Qt::Key_BraceRight, "Shift+]" },
        { Qt::Key_AsciiTilde, "Shift+`" },
    };
    return table;
}

// The key code of a character keysym, as Qt names the key (by its capital); 0 for a keysym
// that is no character.
int characterKey(unsigned long keysym)
{
    uint character = 0;
    if ((keysym >= 0x21 && keysym <= 0x7e) || (keysym >= 0xa1 && keysym <= 0xff))
        character = uint(keysym);
    else if (keysym >= 0x01000100 && keysym <= 0x0110ffff)
        character = uint(keysym - 0x01000000);
    return character ? int(QChar::toUpper(character)) : 0;
}

// A dead key's accent as a key code, or 0 when the key is no dead key with one. Qt numbers
// its dead keys as X does.
int deadKeyAccent(int key)
{
    if (key < Qt::Key_Dead_Grave || key > Qt::Key_Dead_Horn)
        return 0;
    return characterKey(DeadKeys::accentOf(XK_dead_grave + (key - Qt::Key_Dead_Grave)));
}

QString portableText(int combination)
{
    return QKeySequence(combination).toString(QKeySequence::PortableText);
}
} // namespace

WidgetPluginInputHotkey::WidgetPluginInputHotkey(QWidget *parent)
    : SystemSettingsPage(QStringLiteral("WidgetPluginInputHotkey"), QStringLiteral("lblPluginImageBarKotkey"),
        QStringLiteral("PluginSystemHotkey"), QStringLiteral("Plugin Input Hotkey file saveProfile:"), parent)
{
    lblPluginInputHotkey = ownLabel(QStringLiteral("lblPluginInputHotkey"));
    txtEditPluginInputHotkey = new QKeySequenceEdit(this);
    txtEditPluginInputHotkey->setObjectName(QStringLiteral("txtEditPluginInputHotkey"));
    txtEditPluginInputHotkey->setGeometry(286, 84, 344, 22);
    txtEditPluginInputHotkey->setFixedSize(344, 22);
    QFont font = txtEditPluginInputHotkey->font();
    font.setPointSize(12);
    txtEditPluginInputHotkey->setFont(font);
    txtEditPluginInputHotkey->setStyleSheet(
        QStringLiteral("QLineEdit { background-color: #1E1E1E; color: rgb(255, 255, 255); font-size: 12px; margin: 0px;"
                       " padding: 0px 6px; border: none; border-radius: 3px; }"
                       "QLineEdit:focus { border: 1px solid #FF9900; border-radius: 3px; }"));
    txtEditPluginInputHotkey->installEventFilter(this);
    finishForm();
}

void WidgetPluginInputHotkey::readOwn(const QJsonObject &payload)
{
    m_hotkey = payload.value(QStringLiteral("txtEditPluginInputHotkey")).toString();
}

void WidgetPluginInputHotkey::fillOwn(const QJsonObject &payload)
{
    lblPluginInputHotkey->setText(payload.value(QStringLiteral("lblPluginInputHotkey")).toString());
    QString shown = m_hotkey;
    shown.remove(QStringLiteral("NUMPAD"));
    const QKeySequence sequence = QKeySequence::fromString(shown, QKeySequence::NativeText);
    auto *line = txtEditPluginInputHotkey->findChild<QLineEdit *>();
    // A text that is no combination (the "click to assign" prompt) is shown as the prompt.
    if (sequence.isEmpty() || sequence[0] == Qt::Key_unknown || (sequence[0] & ~Qt::KeyboardModifierMask) == 0) {
        txtEditPluginInputHotkey->clear();
        if (line)
            line->setPlaceholderText(m_hotkey);
    } else {
        txtEditPluginInputHotkey->setKeySequence(sequence);
    }
    txtEditPluginInputHotkey->setAttribute(Qt::WA_InputMethodEnabled, false);
    txtEditPluginInputHotkey->setFocus(Qt::OtherFocusReason);
    setFocusPolicy(Qt::StrongFocus);
}

void WidgetPluginInputHotkey::writeOwn(QJsonObject &settings) const
{
    settings.insert(QStringLiteral("SendHotkey"), m_hotkey);
}

void WidgetPluginInputHotkey::record(const QString &text, bool keypad)
{
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::NativeText);
    txtEditPluginInputHotkey->setKeySequence(sequence);
    const QString recorded
        = sequence.toString(QKeySequence::PortableText) + (keypad ? QStringLiteral("NUMPAD") : QString());
    emit hotkeyDidChange(recorded);
    m_hotkey = recorded;
    saveProfile();
}

bool WidgetPluginInputHotkey::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched != txtEditPluginInputHotkey
        || (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride))
        return SystemSettingsPage::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers();
    const int code = key->key();
    // On X11 the Super and AltGr keys arrive as keys of their own, which the editor would record
    // as the first combination; they only hold the Meta modifier, or choose the character, of
    // the key that follows.
    if (code == Qt::Key_Super_L || code == Qt::Key_Super_R || code == Qt::Key_Hyper_L || code == Qt::Key_Hyper_R
        || code == Qt::Key_AltGr)
        return true;
    // On X11 a keypad key arrives with the keypad modifier.
    const bool keypadDigit = modifiers.testFlag(Qt::KeypadModifier) && code >= Qt::Key_0 && code <= Qt::Key_9;
    QString text;
    bool keypad = false;
    if (keypadDigit && modifiers.testFlag(Qt::ControlModifier))
        text = QStringLiteral("Ctrl+");
    else if (keypadDigit && modifiers.testFlag(Qt::ShiftModifier))
        text = QStringLiteral("Shift+");
    else if (keypadDigit && modifiers.testFlag(Qt::AltModifier))
        text = QStringLiteral("Alt+");
    if (!text.isEmpty()) {
        text += QKeySequence(code).toString(QKeySequence::PortableText);
        keypad = true;
    } else if ((modifiers & ~Qt::KeypadModifier) == Qt::ShiftModifier && shiftedSymbols().contains(code)) {
        text = shiftedText(*key);
        if (text.isEmpty())
            return passOn(watched, *key);
    } else if (const int accent = deadKeyAccent(code)) {
        // The editor has no name for a dead key: it is kept as the accent it types.
        const Qt::KeyboardModifiers held
            = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        text = portableText(int(held) | accent);
    } else {
        return passOn(watched, *key);
    }
    // Recorded once, at the press; the override and the release of the same key are consumed.
    if (type == QEvent::KeyPress)
        record(text, keypad);
    return true;
}

bool WidgetPluginInputHotkey::passOn(QObject *watched, QKeyEvent &key)
{
    // The editor ends a recording when the key it took comes up. X names a release by what the
    // key types at that moment, so a key let go after AltGr or Shift comes up as another one
    // (q after @); it is handed on as the key that went down.
    if (key.type() == QEvent::KeyPress) {
        m_pressedKey = key.key();
        m_pressedScanCode = key.nativeScanCode();
    } else if (key.type() == QEvent::KeyRelease && key.nativeScanCode() != 0
        && key.nativeScanCode() == m_pressedScanCode && key.key() != m_pressedKey) {
        QKeyEvent release(QEvent::KeyRelease, m_pressedKey, key.modifiers(), key.nativeScanCode(),
            key.nativeVirtualKey(), key.nativeModifiers(), key.text(), key.isAutoRepeat(), ushort(key.count()));
        QCoreApplication::sendEvent(txtEditPluginInputHotkey, &release);
        return true;
    }
    return SystemSettingsPage::eventFilter(watched, &key);
}

QString WidgetPluginInputHotkey::shiftedText(const QKeyEvent &key) const
{
    // A key event made by the program names no key of the keymap.
    if (key.nativeScanCode() == 0)
        return shiftedSymbols().value(key.key());
    // Otherwise Shift and the key that was pressed, as the layout in use names it unshifted,
    // so that sending presses that key again; the editor records what the keymap cannot name.
    const unsigned long base = KeyInjector::instance().keysymWithoutShift(
        key.nativeScanCode(), key.nativeModifiers(), key.nativeVirtualKey());
    const int baseKey = base ? characterKey(base) : 0;
    return baseKey ? portableText(Qt::SHIFT | baseKey) : QString();
}

void WidgetPluginInputHotkey::on_txtEditPluginInputHotkey_editingFinished()
{
    const QKeySequence sequence = txtEditPluginInputHotkey->keySequence();
    const QKeySequence first = sequence.isEmpty() ? QKeySequence() : QKeySequence(sequence[0]);
    txtEditPluginInputHotkey->setKeySequence(first);
    const QString text = first.toString(QKeySequence::PortableText);
    if (!text.isEmpty()) {
        emit hotkeyDidChange(text);
        m_hotkey = text;
        saveProfile();
    } else {
        txtEditPluginInputHotkey->clear();
    }
    qCDebug(lcHotkeyPage) << "[MSG][GA] the hotkey=" << m_hotkey;
    if (m_analytics)
        m_analytics->updateTrackingData(QStringLiteral("SettingHotkey"), QStringLiteral("PluginSystem"), m_hotkey, 0);
}
