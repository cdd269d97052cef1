/*
 * Looks up dead keys and their spacing accents in one fixed table of pairs, scanning it linearly
 * in either direction and returning 0 when nothing matches.
 */
#include "platform/DeadKeys.h"

#include <X11/keysym.h>

namespace {
struct Pair {
    unsigned long dead;
    unsigned long accent;
};

// Accents beyond Latin-1 are named by their Unicode keysyms, as a hotkey's character is.
constexpr Pair kPairs[] = {
    { XK_dead_grave, XK_grave },
    { XK_dead_acute, XK_acute },
    { XK_dead_circumflex, XK_asciicircum },
    { XK_dead_tilde, XK_asciitilde },
    { XK_dead_macron, XK_macron },
    { XK_dead_breve, 0x10002d8 },
    { XK_dead_abovedot, 0x10002d9 },
    { XK_dead_diaeresis, XK_diaeresis },
    { XK_dead_abovering, 0x10002da },
    { XK_dead_doubleacute, 0x10002dd },
    { XK_dead_caron, 0x10002c7 },
    { XK_dead_cedilla, XK_cedilla },
    { XK_dead_ogonek, 0x10002db },
};
} // namespace

unsigned long DeadKeys::accentOf(unsigned long deadKeysym)
{
    for (const Pair &pair : kPairs) {
        if (pair.dead == deadKeysym)
            return pair.accent;
    }
    return 0;
}

// Each accent appears once in the table, so the match is unique; no accent is 0, so an input of 0
// also gives 0.
unsigned long DeadKeys::deadKeyOf(unsigned long accentKeysym)
{
    for (const Pair &pair : kPairs) {
        if (pair.accent == accentKeysym)
            return pair.dead;
    }
    return 0;
}
