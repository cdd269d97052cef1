#pragma once

#include <QString>

#include <memory>

class QLockFile;

// Keeps a second copy of the program of the same user from running: a lock file in a folder
// found from the user id alone (so every session of the user finds it, whatever its
// environment), held for the owner's life, and beside it one byte through which another
// program asks the owner something: "0" nothing asked, "1" show itself (a second copy), "2"
// quit (the uninstaller). The folder is one no other user can make, take or rename: the login
// manager's runtime folder of the user, else one in the user's own home, never a folder
// shared with others. Another user's copy has its own folder, and a lock left by a dead
// process is stale, so neither blocks a start: it is taken over, and where it cannot be
// removed (a folder that became read-only) the next place serves. Main thread only.
class SingleInstanceGuard {
public:
    // What OrvelHub's copies hold (and the uninstaller looks for).
    static constexpr const char *kOrvelHubKey = "com.quorvex.ORVEL";

    enum Request { NoRequest = 0, ShowRequest, QuitRequest };

    explicit SingleInstanceGuard(const QString &key);
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard &) = delete;
    SingleInstanceGuard &operator=(const SingleInstanceGuard &) = delete;

    // Another live copy of this user holds the guard.
    bool otherInstanceRunning() const { return m_otherRunning; }
    // This process holds it (false also when no folder could be used).
    bool isOwner() const { return m_lock != nullptr; }
    // Why neither is true: no guard could be held, so another copy would go unnoticed. Empty
    // when this process or another holds the guard.
    QString problem() const { return m_problem; }
    // A second copy leaves "1" for the owner (a quit asked before it stays asked); false when
    // there is nobody to tell.
    bool notifyOwner();
    // Leaves "2" for the owner; false when there is nobody to ask.
    bool askOwnerToQuit();
    // Takes back the quit this object asked for while the owner has not taken it (a request
    // written since, or one the owner took, stays as it is); true when it was taken back.
    bool withdrawQuitRequest();
    // The process that held the guard when this one was made (0: none, or not known).
    qint64 ownerPid() const { return m_ownerPid; }
    // Whether that process still runs (one that ended and waits for its parent does not).
    bool ownerRuns() const;
    // The owner: what was asked since the last look; the byte is "0" again afterwards.
    Request takeNotification();
    // Lets a new process take the guard while this one still ends (restart).
    void release();

    // The first place where the guard may lie for this user (the copies themselves pass over a
    // place where its lock or request byte cannot be made, to the next); empty when no usable
    // folder exists (the log says why). The base folder ORVEL_INSTANCE_BASE names (tests that run copies side by side)
    // stands in for the runtime folder: <base>/orvelhub-<uid>, used only when it is the user's
    // private folder, else the one in the home folder ($HOME for such runs).
    static QString folderPath();
    // The choice under the given roots: <runtime root>/<uid> (the login manager's folder of
    // the user) when it is the user's private folder, else the first of
    // <home>/.cache/orvelhub-<host>, <home>/.config/orvelhub-<host> (beside the settings folder)
    // and <home>/.orvelhub-<host> that is, once made when missing, the user's private folder in
    // folders no other user may change; empty when none is. An empty runtime root is not looked
    // at.
    static QString folderPathIn(const QString &runtimeRoot, const QString &home);

private:
    // Takes the guard in `folder` (over a stale lock), or finds the live copy that holds it
    // there; else why the folder cannot hold it (then nothing is kept).
    QString holdIn(const QString &folder, const QString &name);

    QString m_lockPath;
    QString m_notificationPath;
    QString m_problem;
    std::unique_ptr<QLockFile> m_lock;
    bool m_otherRunning = false;
    bool m_askedToQuit = false;
    qint64 m_ownerPid = 0;
};
