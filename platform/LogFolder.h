#pragma once

#include <QLoggingCategory>
#include <QString>

// What programs OrvelHub starts print: kept in the log file, off the terminal OrvelHub runs in
// (OrvelHub's own line about the outcome goes to both). The log knows it by this name, which
// stays readable while the process ends, when the category object may already be gone.
inline constexpr char kProgramOutputCategory[] = "orvel.program.output";
Q_DECLARE_LOGGING_CATEGORY(lcProgramOutput)

// Where OrvelHub keeps its log: "$XDG_STATE_HOME/OrvelHub" (by default
// "~/.local/state/OrvelHub"), the file "QuorvexORVELApp.log" in it.
class LogFolder {
public:
    static QString folderPath();
    static QString logFilePath();
    // Creates the folder (0700) when missing; false when it cannot be made.
    static bool ensureFolder();
};
