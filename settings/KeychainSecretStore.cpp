#include "settings/KeychainSecretStore.h"

#include "settings/KeyringWatch.h"
#include "settings/SecretServiceEntry.h"

#include <qt5keychain/keychain.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

Q_LOGGING_CATEGORY(lcKeychain, "orvel.secrets.keychain")

KeychainSecretStore::KeychainSecretStore(const QString &service, int timeoutMs)
    : m_service(service)
    , m_timeoutMs(timeoutMs)
{
}

KeychainSecretStore::~KeychainSecretStore()
{
    if (m_watch)
        m_watch->deleteLater();
}

SecretStore::Result KeychainSecretStore::read(const QString &key, QString &value)
{
    return run(Read, key, value);
}

SecretStore::Result KeychainSecretStore::write(const QString &key, const QString &value)
{
    QString text = value;
    return run(Write, key, text);
}

SecretStore::Result KeychainSecretStore::remove(const QString &key)
{
    if (!QCoreApplication::instance())
        return Failed; // no event loop to run a job in
    // A locked entry is neither deleted nor reported: ask for it to be unlocked, and call it
    // removed only once the service no longer holds it.
    SecretServiceEntry entry(m_service, key, m_timeoutMs);
    const SecretServiceEntry::State before = entry.state();
    if (before == SecretServiceEntry::NoAnswer)
        return m_lastTrouble = NoAnswer; // the job would wait as long again
    if (before == SecretServiceEntry::Locked && !entry.unlock()) {
        qCDebug(lcKeychain) << key << "stays locked in the keyring: not removed";
        return Failed;
    }
    QString unused;
    const Result result = run(Remove, key, unused);
    const SecretServiceEntry::State after = result == Done ? entry.state() : SecretServiceEntry::Unknown;
    if (after == SecretServiceEntry::Unlocked || after == SecretServiceEntry::Locked) {
        qCDebug(lcKeychain) << key << "is still in the keyring after its removal";
        return Failed;
    }
    return result;
}

SecretStore::Result KeychainSecretStore::run(Kind kind, const QString &key, QString &value)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return Failed; // no event loop to run a job in
    if (QThread::currentThread() == app->thread()) {
        const Result result = runHere(kind, key, value);
        if (result == Failed || result == NoAnswer)
            m_lastTrouble = result;
        return result;
    }
    // QtKeychain's job queue belongs to the application thread.
    Result result = Failed;
    QMetaObject::invokeMethod(
        app, [&] { result = runHere(kind, key, value); }, Qt::BlockingQueuedConnection);
    if (result == Failed || result == NoAnswer)
        m_lastTrouble = result;
    return result;
}

SecretStore::Result KeychainSecretStore::runHere(Kind kind, const QString &key, QString &value)
{
    // The job deletes itself once it finishes, even after we stopped waiting for it.
    QKeychain::Job *job = nullptr;
    switch (kind) {
    case Read:
        job = new QKeychain::ReadPasswordJob(m_service);
        break;
    case Write: {
        auto *writeJob = new QKeychain::WritePasswordJob(m_service);
        writeJob->setTextData(value);
        job = writeJob;
        break;
    }
    case Remove:
        job = new QKeychain::DeletePasswordJob(m_service);
        break;
    }
    job->setKey(key);
    // Never plain text in a settings file: that is what this store replaces.
    job->setInsecureFallback(false);

    bool finished = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString errorText;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *done) {
        finished = true;
        error = done->error();
        errorText = done->errorString();
        if (auto *readJob = qobject_cast<QKeychain::ReadPasswordJob *>(done); readJob && error == QKeychain::NoError)
            value = readJob->textData();
        loop.quit();
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(m_timeoutMs);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (!finished) {
        qCDebug(lcKeychain) << "no answer from the keyring within" << m_timeoutMs << "ms for" << key;
        // The keyring may still answer (and carry the call out): then it is worth asking again.
        QObject::connect(job, &QKeychain::Job::finished, watch(), &KeyringWatch::look);
        return NoAnswer;
    }
    if (error == QKeychain::NoError)
        return Done;
    if (error == QKeychain::EntryNotFound)
        return kind == Remove ? Done : NotFound;
    // The error text comes from the keyring library and never holds the secret.
    qCDebug(lcKeychain) << "keyring call failed for" << key << ":" << error << errorText;
    return Failed;
}

KeyringWatch *KeychainSecretStore::watch()
{
    if (!m_watch)
        m_watch = new KeyringWatch(m_service, QCoreApplication::instance());
    return m_watch;
}

void KeychainSecretStore::whenAnswering(std::function<void()> answered)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    const bool lookNow = m_lastTrouble == NoAnswer;
    // The watch lives on the application thread, where the keyring's jobs run.
    const auto arm = [this, lookNow, &answered] {
        watch()->watch(std::move(answered));
        // A keyring that did not answer is asked again (without waiting) and answers when it
        // can; one that answered no is asked again only once something changes.
        if (lookNow)
            watch()->look();
    };
    if (QThread::currentThread() == app->thread())
        arm();
    else
        QMetaObject::invokeMethod(app, arm, Qt::BlockingQueuedConnection);
}
