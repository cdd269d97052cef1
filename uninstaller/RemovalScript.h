#pragma once

#include <QByteArray>
#include <QString>

// Runs the removal script "deleteFile" that lies in the Resources folder. It is destructive
// and runs with the user's rights, so it runs only when nobody but root or the user could
// have put it there: its real path is a regular file owned by root or the user and not
// writable by group or others, and so is every folder above it. It gets a clean
// environment and "/" as its working folder.
class RemovalScript {
public:
    static constexpr int kWaitMs = 30000;

    explicit RemovalScript(const QString &path);

    // Empty when the file may run; otherwise why not.
    QString refusal() const;

    // Starts "/bin/sh <path>" and waits up to waitMs. Returns the script's exit status, or
    // -1 when it was refused, could not start, crashed or is still running (it is left to
    // finish then).
    int run(int waitMs = kWaitMs);
    // What the finished script wrote to its standard output: one "removed <path>" or
    // "failed <path>" line per item it found.
    QByteArray output() const { return m_output; }

private:
    QString m_path;
    QByteArray m_output;
};
