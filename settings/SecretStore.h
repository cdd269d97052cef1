#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

// Where secrets are kept outside the settings files. Every call is asynchronous: it returns at
// once and its reply runs exactly once, on the application thread. A store answers one call at a
// time in the order asked; its user asks one at a time anyway, so that a keyring shows at most
// one prompt.
class SecretStore : public QObject {
    Q_OBJECT
public:
    enum Result {
        Done,
        NotFound, // read: nothing is stored under the key
        // The keyring keeps it locked: its unlock (or create) prompt was dismissed, or the call
        // was not allowed to prompt.
        Locked,
        Absent, // no keyring to ask (none on the bus, or D-Bus could not start one)
        // The keyring did not answer within the call's time (a daemon stopped, hung or still
        // starting), or what the call looked at kept vanishing under it; it says changed() once
        // it shows life again.
        NoAnswer,
        // The keyring answered with an error; it says changed() at its next sign of life from
        // outside the store's own calls.
        Failed,
        // removeStale: the item was changed after the time given, and stays.
        Newer,
    };
    Q_ENUM(Result)
    using Reply = std::function<void(Result result, const QString &value)>;

    using QObject::QObject;

    // mayPrompt: whether the call may ask the user (unlock a locked keyring, create a missing
    // one); without it a call that would need to answers Locked.
    virtual void read(const QString &key, bool mayPrompt, Reply reply) = 0;
    virtual void write(const QString &key, const QString &value, bool mayPrompt, Reply reply) = 0;
    // Removing a key that is not stored is Done; a removal counts only once the store no longer
    // holds the key.
    virtual void remove(const QString &key, bool mayPrompt, Reply reply) = 0;
    // Removes the key's item, never prompting, unless the keyring changed it after markedAt
    // (seconds since the epoch; negative: whenever): then it answers Newer and the item stays. A
    // settings file names an item stale at a time; a word the keyring took later is newer than
    // that name, which a run that could not write the file could not drop. A store that keeps no
    // times removes.
    virtual void removeStale(const QString &key, qint64 markedAt, Reply reply)
    {
        Q_UNUSED(markedAt)
        remove(key, false, std::move(reply));
    }
    // Stops waiting for the prompt the call in flight opened, if any: that call answers Locked
    // at once, and prompting(false) is told. The prompt itself is left to the keyring, never
    // closed (gnome-keyring 42.1 aborts when an open unlock prompt is dismissed): the user can
    // still answer it, and an unlock there says changed(). Until it closes, a call that would
    // need a prompt answers Locked instead of opening a second one.
    virtual void leavePrompt() = 0;
    // For an end that cannot wait for the event loop (the display ended: Qt ends the process right
    // after): stores each (key, value) before returning, blocking for waitMs at most and running
    // nothing of the application's meanwhile; never prompts. The keys the store took; none when it
    // cannot write this way.
    virtual QStringList writeNow(const QList<QPair<QString, QString>> &words, int waitMs)
    {
        Q_UNUSED(words)
        Q_UNUSED(waitMs)
        return {};
    }
    // Whether this run can hear the store's answers at all: false when a keyring that may well
    // run is out of this run's reach (its Absent is then no word on the keyring).
    virtual bool reachable() const { return true; }
    // How long the keyring has left unanswered what it was sent, in ms: counted from the later of
    // the first message still waiting for its answer and the keyring's last word; -1 while nothing
    // sent waits (nothing sent yet, all answered, or only its prompt open). Any thread. A store
    // that counts nothing is never taken for silent: its own time-out answers NoAnswer.
    virtual qint64 unansweredMs() const { return -1; }

signals:
    // Something of the call in flight was sent to the keyring: its silence may count from here
    // (unansweredMs). Not told before it is sent (a bus still connecting, a busy start).
    void sent();
    // A prompt of the keyring opened (true) or closed.
    void prompting(bool open);
    // The keyring may answer differently now: it appeared on the bus, one of its collections
    // was unlocked, locked or created, or, after a call it left unanswered or failed, it showed
    // life (an answer, its owner appearing, one of its signals; an error is not life).
    void changed();
};
