#pragma once

// A start on a display that cannot be used ends before Qt opens it: with no display named or
// no server there Qt would abort, and on a server that takes the connection and never answers
// (a stopped or hung one) it would wait for good, saying nothing.
class DisplayStartCheck {
public:
    // Before the application object: when the X display Qt is to open cannot be used (none
    // named, nothing there, a server that refuses OrvelHub or does not answer in a few
    // seconds), the run ends with status 1 and one line that says which. A termination signal
    // during the check ends the start at once as a quit on that signal does (status 0, the
    // closing line naming it). TerminationSignals::catchEarly must have run.
    static void endIfUnusable();
};
