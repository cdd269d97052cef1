#pragma once

#include <QByteArray>

typedef struct xcb_connection_t xcb_connection_t;

// The X display OrvelHub shows its windows on may be missing at the start (a wrong DISPLAY, a
// session already gone) or end at any moment of the run. Qt's own answers are an abort with a
// core (no platform plugin), a crash inside the GL driver (the web engine's GL start on a dead
// connection) and exit(1) with threads still running. What is here turns each into a status-1
// end with a plain line.
class DisplayLoss {
public:
    // Notes the display the run asks for: -display's value, else $DISPLAY. Before the
    // application object.
    static void noteArguments(int argc, char **argv);
    static QByteArray displayName();
    // Whether Qt is to show the windows on an X display (its default platform here).
    static bool usesX11();

    // What a look at that display finds.
    enum class Found {
        Usable, // an X server took OrvelHub's connection
        Unnamed, // no display is named (DISPLAY unset or empty, or an empty -display)
        NoServer, // nothing takes a connection there
        Refused, // a server answered and refused the connection (its authorization)
        Silent, // something took the connection and has not answered in the wait
        Interrupted, // the wait was cut short (look's `interrupt`) before an answer came
    };
    // How long a look waits for the server's answer to the connection.
    static constexpr int kAnswerWaitMs = 5000;
    // Connects to the display (a connection of its own, closed again), on a thread of its own:
    // a server that takes the connection and never answers would hold the caller for good.
    // The wait ends early, with Interrupted, once `interrupt` (a descriptor, when not -1) has
    // something to read; nothing is read from it.
    static Found look(int interrupt = -1);
    // The one line a start ends with when the display cannot be used (what look() found).
    static QByteArray unusableLine(Found found);
    // The line that tells the display ended under the run (without its time or level).
    static QByteArray endedLine();
    // Whether a fatal message is Qt's "no platform plugin could be initialized", on X11.
    static bool isPlatformPluginFatal(const QByteArray &text);
    // Whether a message is Qt's word that its X connection broke (it calls exit(1) right after).
    static bool isConnectionBroken(const QByteArray &text);

    // Runs the web engine's GL start (its shared OpenGL context) before Qt does, with Qt's X
    // connection known: a fault inside the GL driver while that connection has failed (the
    // server ended) ends the run with status 1 and a line instead of a crash; any other fault
    // stays what it is. To be called before the application object: it runs as the first of
    // Qt's start-up routines.
    static void guardGlStart();
    // What guardGlStart does around the GL start: runs `work`; a segmentation or bus fault inside
    // it while `connection` has failed writes the line and ends the process with status 1.
    static void runGuarded(xcb_connection_t *connection, void (*work)());

    // For tests only: when ORVEL_PAUSE_AT names `moment` (alone or in a list apart by commas), the
    // process says so on standard error ("paused at <moment>: <pid>") and stops itself (SIGSTOP)
    // until continued, so a test can act at that moment every time (end the display, send a signal).
    // Once a run for each moment: the end the test brings may pass the same place again.
    static void pauseAt(const char *moment);
};
