#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

// The process-wide usage-statistics sender. For now it only keeps the events it is
// given (the most recent ones), so callers and tests can see what would be reported;
// it sends nothing.
class DelegateGoogleAnalytics : public QObject {
    Q_OBJECT
public:
    struct TrackingData {
        QString category;
        QString action;
        QString label;
        uint value = 0;
    };

    static DelegateGoogleAnalytics *getInstance();

    // Safe from any thread; never fails.
    void updateTrackingData(const QString &category, const QString &action, const QString &label, uint value);

    // The recorded events, oldest first.
    QList<TrackingData> recordedTrackingData() const;
    void clearRecordedTrackingData();

private:
    DelegateGoogleAnalytics() = default;

    mutable QMutex m_recordLock;
    QList<TrackingData> m_recorded;
};
