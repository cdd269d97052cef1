#include "cloud/DelegateGoogleAnalytics.h"

namespace {
// Bounds the record over a long session.
constexpr int kMaxRecorded = 1000;
} // namespace

DelegateGoogleAnalytics *DelegateGoogleAnalytics::getInstance()
{
    static DelegateGoogleAnalytics instance;
    return &instance;
}

void DelegateGoogleAnalytics::updateTrackingData(
    const QString &category, const QString &action, const QString &label, uint value)
{
    QMutexLocker locker(&m_recordLock);
    if (m_recorded.size() >= kMaxRecorded)
        m_recorded.removeFirst();
    m_recorded.append({ category, action, label, value });
}

QList<DelegateGoogleAnalytics::TrackingData> DelegateGoogleAnalytics::recordedTrackingData() const
{
    QMutexLocker locker(&m_recordLock);
    return m_recorded;
}

void DelegateGoogleAnalytics::clearRecordedTrackingData()
{
    QMutexLocker locker(&m_recordLock);
    m_recorded.clear();
}
