/*
 * Keeps secrets in a hash and answers read, write and remove calls at once, with switches that
 * make it act as an unreachable, held or locked keyring. Each public call builds a Call and passes
 * it to ask(), which counts it. ask() then parks it while the store is held, answers Locked or
 * parks it behind a single prompt while locked, and otherwise hands it to answer(), which reads or
 * changes the entries. release(), runOut(), answerPrompt() and leavePrompt() later drain the
 * parked lists. One mutex guards all state, and every reply and signal is sent after it is
 * released, so a reply may call back into the store.
 */
#include "settings/InMemorySecretStore.h"

#include <QDateTime>
#include <QMutexLocker>

#include <utility>

InMemorySecretStore::InMemorySecretStore(const QHash<QString, QString> &entries)
    : m_entries(entries)
{
}

void InMemorySecretStore::read(const QString &key, bool mayPrompt, Reply reply)
{
    ask({ Call::Read, key, QString(), mayPrompt, std::move(reply) });
}

void InMemorySecretStore::write(const QString &key, const QString &value, bool mayPrompt, Reply reply)
{
    ask({ Call::Write, key, value, mayPrompt, std::move(reply) });
}

void InMemorySecretStore::remove(const QString &key, bool mayPrompt, Reply reply)
{
    ask({ Call::Remove, key, QString(), mayPrompt, std::move(reply) });
}

void InMemorySecretStore::removeStale(const QString &key, qint64 markedAt, Reply reply)
{
    // Never prompts; keepNewerThan lets answer() keep an item written after markedAt.
    Call call { Call::Remove, key, QString(), false, std::move(reply) };
    call.keepNewerThan = markedAt;
    ask(std::move(call));
}

void InMemorySecretStore::setModifiedAt(const QString &key, qint64 secs)
{
    QMutexLocker locker(&m_lock);
    m_modified.insert(key, secs);
}

void InMemorySecretStore::ask(Call call)
{
    bool openPrompt = false;
    bool parked = false;
    // It has the call at once: there is no bus between.
    emit sent();
    {
        QMutexLocker locker(&m_lock);
        ++m_calls;
        if (m_held) {
            // The timer starts only with the first call held since the list was last emptied, so
            // unansweredMs() measures the oldest waiting call.
            if (m_heldCalls.isEmpty())
                m_heldSince.start();
            m_heldCalls << call;
            return;
        }
        if (m_reachable && m_locked) {
            // A read or remove of a key the store lacks answers at once even when locked; a write
            // always needs the unlock.
            const bool needsUnlock = call.kind == Call::Write || m_entries.contains(call.key);
            if (needsUnlock && !call.mayPrompt) {
                locker.unlock();
                call.reply(Locked, QString());
                return;
            }
            if (needsUnlock && m_promptLeft) {
                // Its earlier prompt is still on screen: no second one over it.
                locker.unlock();
                call.reply(Locked, QString());
                return;
            }
            if (needsUnlock) {
                // Only the call that finds no prompt open opens one and counts it: two writes in a
                // row give one prompting(true), m_prompts 1, and both calls wait.
                openPrompt = !std::exchange(m_promptOpen, true);
                if (openPrompt)
                    ++m_prompts;
                m_waitingForPrompt << call;
                parked = true;
            }
        }
    }
    if (openPrompt)
        emit prompting(true);
    if (!parked)
        answer(call);
}

void InMemorySecretStore::answer(const Call &call)
{
    Result result = Done;
    QString value;
    {
        QMutexLocker locker(&m_lock);
        // Unreachable answers Absent for any call and leaves the entries as they are.
        if (!m_reachable) {
            result = Absent;
        } else if (call.kind == Call::Read) {
            const auto it = m_entries.constFind(call.key);
            if (it == m_entries.constEnd())
                result = NotFound;
            else
                value = *it;
        } else if (call.kind == Call::Write) {
            m_entries.insert(call.key, call.value);
            m_modified.insert(call.key, QDateTime::currentSecsSinceEpoch());
        } else if (call.keepNewerThan >= 0 && m_entries.contains(call.key)
            && m_modified.value(call.key, -1) > call.keepNewerThan) {
            result = Newer;
        } else {
            m_entries.remove(call.key);
            m_modified.remove(call.key);
        }
    }
    call.reply(result, value);
}

QHash<QString, QString> InMemorySecretStore::entries() const
{
    QMutexLocker locker(&m_lock);
    return m_entries;
}

int InMemorySecretStore::calls() const
{
    QMutexLocker locker(&m_lock);
    return m_calls;
}

void InMemorySecretStore::setReachable(bool reachable)
{
    bool comesBack = false;
    {
        QMutexLocker locker(&m_lock);
        comesBack = reachable && !m_reachable;
        m_reachable = reachable;
    }
    if (comesBack)
        emit changed();
}

void InMemorySecretStore::hold()
{
    QMutexLocker locker(&m_lock);
    m_held = true;
}

void InMemorySecretStore::runOut()
{
    QList<Call> calls;
    {
        QMutexLocker locker(&m_lock);
        m_ranOut = true;
        // The held list is emptied but m_held stays true, so later calls are held again.
        calls.swap(m_heldCalls);
    }
    for (const Call &call : qAsConst(calls))
        call.reply(NoAnswer, QString());
}

void InMemorySecretStore::release()
{
    QList<Call> calls;
    bool ranOut = false;
    {
        QMutexLocker locker(&m_lock);
        m_held = false;
        ranOut = std::exchange(m_ranOut, false);
        calls.swap(m_heldCalls);
    }
    if (ranOut)
        emit changed();
    // Asked again in order, now that the store answers (a locked one may still prompt).
    for (Call &call : calls) {
        QMutexLocker locker(&m_lock);
        // ask() counts the call a second time, so this keeps each call counted once.
        --m_calls;
        locker.unlock();
        ask(std::move(call));
    }
}

void InMemorySecretStore::lock()
{
    QMutexLocker locker(&m_lock);
    m_locked = true;
}

void InMemorySecretStore::unlockFromOutside()
{
    {
        QMutexLocker locker(&m_lock);
        // On an unlocked store nothing happens and changed() is not emitted.
        if (!m_locked)
            return;
    }
    answerPrompt(true);
    emit changed();
}

bool InMemorySecretStore::isPromptOpen() const
{
    QMutexLocker locker(&m_lock);
    return m_promptOpen;
}

int InMemorySecretStore::promptsShown() const
{
    QMutexLocker locker(&m_lock);
    return m_prompts;
}

void InMemorySecretStore::answerPrompt(bool unlock)
{
    QList<Call> waiting;
    bool wasOpen = false;
    bool wasLeft = false;
    {
        QMutexLocker locker(&m_lock);
        wasOpen = std::exchange(m_promptOpen, false);
        // A left prompt already emitted prompting(false) in leavePrompt(), so it is not emitted
        // twice.
        wasLeft = std::exchange(m_promptLeft, false);
        if (unlock)
            m_locked = false;
        waiting.swap(m_waitingForPrompt);
    }
    if (wasOpen && !wasLeft)
        emit prompting(false);
    // A prompt nobody waits for any more unlocks the store all the same, as the keyring's does.
    if (wasLeft && unlock)
        emit changed();
    for (const Call &call : qAsConst(waiting)) {
        // Unlocked, each waiting call is carried out in the order it was parked; dismissed, each
        // answers Locked.
        if (unlock)
            answer(call);
        else
            call.reply(Locked, QString());
    }
}

void InMemorySecretStore::leavePrompt()
{
    QList<Call> waiting;
    {
        QMutexLocker locker(&m_lock);
        // Only an open prompt that has not been left yet can be left; otherwise this does nothing.
        if (!m_promptOpen || m_promptLeft)
            return;
        m_promptLeft = true;
        waiting.swap(m_waitingForPrompt);
    }
    emit prompting(false);
    for (const Call &call : qAsConst(waiting))
        call.reply(Locked, QString());
}

qint64 InMemorySecretStore::unansweredMs() const
{
    QMutexLocker locker(&m_lock);
    return m_held && !m_heldCalls.isEmpty() ? m_heldSince.elapsed() : -1;
}
