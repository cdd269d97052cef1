#pragma once

#include "platform/KeyInjector.h"

#include <QString>

// Turns a stored hotkey text (Qt's portable key-sequence text of one combination, for
// example "Ctrl+Shift+S", "F5", "Meta+Left"; "NUMPAD" appended for a keypad key; "+" alone
// for the keypad plus) into the chord to send. On Linux "Ctrl" is Control and "Meta" is Super;
// a character key is the keysym of that character ("<", "#", "ü"), whatever key bears it on
// the layout in use.
// False, with a log line, when there is nothing sensible to send: an empty or unknown key, an
// unknown modifier, more than four modifiers.
bool hotkeyChord(const QString &text, KeyInjector::Chord &chord);
