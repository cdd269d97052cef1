#pragma once

// The end of a run whose display ended. Qt's own answer, exit(1) as soon as it notices, runs
// the static destructors while the console's threads still use what they destroy, and says
// nothing on the terminal. Here, told by the log's handler (Qt's "The X11 connection broke"
// warning comes first), the run ends in order instead: one line on the terminal and in the log,
// the keyring given what waits for it (bounded), the profile store's waiting saves handed over
// and its write under way waited for, as at a quit; then a last try for what a failed settings
// write left in memory (written, or named in the log as lost) and for a settings file damaged or
// emptied since the run read it (made whole), the log closed, then status 1, with no destructor
// running under a thread.
class LostDisplayEnd {
public:
    // How long the keyring is given to take what waits for it.
    static constexpr int kSecretsWaitMs = 1000;

    // Makes end() the log's answer to a lost display.
    static void install();
    // Starts the end once, and waits for it: the thread told never returns to Qt's exit(1).
    [[noreturn]] static void end();
};
