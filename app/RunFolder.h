#pragma once

#include <QString>
#include <QTemporaryDir>

// A temporary folder of this run ("<application name>-XXXXXX" in the temporary folder), removed
// as the run ends (by its destructor, or by removeOwnNow where none runs). A run killed outright
// cannot remove its folders: the lock it holds on a file inside while it lives tells a later
// start whose run has ended.
class RunFolder {
public:
    RunFolder();
    ~RunFolder();
    RunFolder(const RunFolder &) = delete;
    RunFolder &operator=(const RunFolder &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Removes this user's folders of runs that have ended (their lock is free); a folder
    // without a lock, a link, or one of another user stays. Gives how many went.
    static int removeEnded();
    // Removes this run's folders at once, for an end that runs no destructor (_exit). Safe from
    // any thread.
    static void removeOwnNow();

private:
    QTemporaryDir m_dir;
    int m_lock = -1;
};
