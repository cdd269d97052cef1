#pragma once

#include <QString>

// Where OrvelHub keeps its log: "$XDG_STATE_HOME/OrvelHub" (by default
// "~/.local/state/OrvelHub"), the file "QuorvexORVELApp.log" in it.
class LogFolder {
public:
    static QString folderPath();
    static QString logFilePath();
    // Creates the folder (0700) when missing; false when it cannot be made.
    static bool ensureFolder();
};
