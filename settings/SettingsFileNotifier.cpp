#include "settings/SettingsFileNotifier.h"

#include "settings/SettingsFile.h"

#include <QTimer>

#include <utility>

namespace {
// Often enough that a disk given room again soon has the changes, seldom enough to cost
// nothing while it stays full.
constexpr int kRetryIntervalMs = 10000;
// A start meets each of its few files once: more would only be the same files again.
constexpr int kMostUntold = 8;
} // namespace

SettingsFileNotifier::SettingsFileNotifier(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(kRetryIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &SettingsFileNotifier::retry);
    // Direct: on the thread that met the file, as it tells; this is the only receiver until
    // someone listens.
    connect(
        this, &SettingsFileNotifier::damagedFileKeptAside, this,
        [this](const QString &path, const QString &aside, bool runValuesKept) {
            if (receivers(SIGNAL(damagedFileKeptAside(QString, QString, bool))) > 1)
                return;
            QMutexLocker locker(&m_untoldLock);
            if (m_untold.size() < kMostUntold)
                m_untold << Damaged { path, aside, runValuesKept };
        },
        Qt::DirectConnection);
}

QList<SettingsFileNotifier::Damaged> SettingsFileNotifier::takeUntoldDamage()
{
    QMutexLocker locker(&m_untoldLock);
    return std::exchange(m_untold, {});
}

void SettingsFileNotifier::retrySoon()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_timer->isActive())
                m_timer->start();
        },
        Qt::AutoConnection);
}

void SettingsFileNotifier::setRetryIntervalMs(int ms)
{
    QMetaObject::invokeMethod(
        this, [this, ms] { m_timer->setInterval(ms > 0 ? ms : kRetryIntervalMs); }, Qt::AutoConnection);
}

void SettingsFileNotifier::retry()
{
    if (SettingsFile::writeUnsaved())
        m_timer->stop();
}
