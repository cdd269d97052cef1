#pragma once

// The dead keys of X layouts and the spacing accents they stand for, as X keysyms
// (XK_dead_circumflex and XK_asciicircum). A recorded dead key is kept as its accent, the
// character a key sequence can name; sending finds the dead key again where no key of the
// layout bears the accent itself.
namespace DeadKeys {
// The accent of a dead key, or 0 when the keysym is no dead key with a spacing accent.
unsigned long accentOf(unsigned long deadKeysym);
// The dead key of an accent, or 0 when there is none.
unsigned long deadKeyOf(unsigned long accentKeysym);
} // namespace DeadKeys
