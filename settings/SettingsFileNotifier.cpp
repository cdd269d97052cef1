#include "settings/SettingsFileNotifier.h"

#include "settings/SettingsFile.h"

#include <QTimer>

namespace {
// Often enough that a disk given room again soon has the changes, seldom enough to cost
// nothing while it stays full.
constexpr int kRetryIntervalMs = 10000;
} // namespace

SettingsFileNotifier::SettingsFileNotifier(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(kRetryIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &SettingsFileNotifier::retry);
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
