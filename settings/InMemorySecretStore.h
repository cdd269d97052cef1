#pragma once

#include "settings/SecretStore.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMutex>

#include <functional>

// A secret store in memory, for tests: it can be seeded with what an earlier run left, shows
// what it holds, and can play a keyring that is absent, silent or locked. It answers at once,
// before the call returns, unless it is held or waits for its prompt.
class InMemorySecretStore : public SecretStore {
    Q_OBJECT
public:
    explicit InMemorySecretStore(const QHash<QString, QString> &entries = {});

    void read(const QString &key, bool mayPrompt, Reply reply) override;
    void write(const QString &key, const QString &value, bool mayPrompt, Reply reply) override;
    void remove(const QString &key, bool mayPrompt, Reply reply) override;
    void removeStale(const QString &key, qint64 markedAt, Reply reply) override;
    // The calls waiting for the prompt answer Locked; the prompt stays open until answerPrompt().
    void leavePrompt() override;
    // Since the first held call was asked (a held store is a keyring that got the call and says
    // nothing); -1 when none is held.
    qint64 unansweredMs() const override;

    QHash<QString, QString> entries() const;
    // When the key's item was last written (seconds since the epoch), as a keyring keeps it; the
    // items it was made with have none (older than any time).
    void setModifiedAt(const QString &key, qint64 secs);
    // Every call asked so far.
    int calls() const;

    // An unreachable store answers Absent and keeps what it holds; made reachable again it says
    // it changed, as a keyring appearing on the bus does.
    void setReachable(bool reachable);
    // A held store answers no call, as a stopped daemon does; on release it answers them all in
    // order, carrying out what they asked.
    void hold();
    void release();
    // The calls held so far run out of time (NoAnswer); the store stays held. Its release then
    // says it changed, as a keyring that shows life again does.
    void runOut();
    // A locked store answers reads of keys it does not hold at once (a search finds nothing to
    // unlock); any other call needs an unlock: without mayPrompt it answers Locked, else it opens
    // its prompt (one at a time) and waits for answerPrompt(). Unlocked from outside, it says it
    // changed.
    void lock();
    void unlockFromOutside();
    bool isPromptOpen() const;
    int promptsShown() const;
    // The user answers the open prompt: unlocked, or dismissed (every call waiting for it then
    // answers Locked). A prompt the store left unlocks it all the same and says it changed.
    void answerPrompt(bool unlock);

private:
    struct Call {
        enum Kind { Read, Write, Remove } kind;
        QString key;
        QString value;
        bool mayPrompt;
        Reply reply;
        qint64 keepNewerThan = -1; // a removal of a stale item (removeStale)
    };
    void ask(Call call);
    // Carries the call out now (the store neither held nor locked for it).
    void answer(const Call &call);

    mutable QMutex m_lock;
    QHash<QString, QString> m_entries;
    QHash<QString, qint64> m_modified;
    int m_calls = 0;
    bool m_reachable = true;
    bool m_held = false;
    bool m_ranOut = false;
    bool m_locked = false;
    bool m_promptOpen = false;
    // Still open, but no call waits for it (leavePrompt).
    bool m_promptLeft = false;
    int m_prompts = 0;
    QList<Call> m_heldCalls;
    QElapsedTimer m_heldSince;
    QList<Call> m_waitingForPrompt;
};
