#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The program's log: every Qt message of the process goes, through the redactor, to standard
// error and to the log file, each level only when the level filter names it ("debug",
// "warning", "critical"); info and fatal lines always. A fatal error before the log opens
// prints what was held on standard error as Qt's own handler would (the only word on why).
// The file holds only the current run's lines, the run before is kept beside it
// (previousLogPath), and only their owner may read them. What started programs print
// (lcProgramOutput) goes to the file only. Safe from any thread, and until the process ends:
// lines raised while static objects are destroyed at exit are still masked and told.
// A start whose display cannot be used ends with status 1 and one line that names the display
// and what is wrong with it (Qt's fatal "no platform plugin" would abort with advice that does
// not fit).
class QrvLogger {
public:
    // From the start of the program: lines are held until the log opens (or closes unopened),
    // then told through the filter the settings name, so no early line escapes the filter.
    static void holdUntilOpen();
    // The log in its standard place, the filter from the settings store.
    static void openLogger();
    // The same with a chosen file and filter (the filter's substrings decide the levels).
    static bool openLogger(const QString &path, const QString &levels);
    static void closeLogger();
    // Ends the process with status 1 after one fatal line on the terminal and in the log: the
    // open log, or, for a start that ends before its log opened, a new log holding only this
    // line (the run before kept beside it, as every start keeps it), so that no earlier run's
    // lines pass for this one's. A log another copy of OrvelHub writes is left alone.
    [[noreturn]] static void endWith(const QByteArray &line);
    // The same for a termination signal that came before the application object could act on
    // it: status 0, as a quit asked by a signal ends, after one info line.
    [[noreturn]] static void endOnSignal(const QByteArray &line);
    static void qrvMessageOutput(QtMsgType type, const QMessageLogContext &context, const QString &message);

    // "QuorvexORVELApp.previous.log" beside "QuorvexORVELApp.log".
    static QString previousLogPath(const QString &path);

    // What ends the run when Qt says its X connection broke: it runs once, on the thread Qt
    // told it on, after that line is written and outside the log's lock, and does not return
    // (Qt's own answer, exit(1) right after, would destroy what running threads use).
    using DisplayLostEnd = void (*)();
    static void setDisplayLostEnd(DisplayLostEnd end);

    static bool isOpen();
    static QString levels();
};
