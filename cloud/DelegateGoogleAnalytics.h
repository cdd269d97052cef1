#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;

// The process-wide usage-statistics sender: one Measurement Protocol (version 1) event
// per call, posted only once the user has consented and a client id is known. It lives
// on the main thread; calls from other threads are handed over to it there.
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
    // Main thread only. The next getInstance() builds a fresh sender (consent off, no
    // client id) and reads the analytics configuration again.
    static void deleteInstance();

    // The setters, like updateTrackingData, may be called from any thread.
    void setUserGa(bool userGa);
    // The MD5 of the console's serial number; only the first id of a run is kept.
    void setClientId(const QString &serialNumber);
    // Read on the main thread.
    bool userGa() const { return m_userGa; }
    QString clientId() const { return m_clientId; }
    QString trackingId() const { return m_trackingId; }
    QUrl collectorUrl() const { return m_collectorUrl; }

    // Safe from any thread; never waits for the network and reports nothing back.
    void updateTrackingData(const QString &category, const QString &action, const QString &label, uint value);

    // A record of the calls (whether or not they are sent), for tests of the callers;
    // off unless switched on, and bounded.
    void setRecordingEnabled(bool enabled);
    QList<TrackingData> recordedTrackingData() const;
    void clearRecordedTrackingData();

private:
    DelegateGoogleAnalytics();
    ~DelegateGoogleAnalytics() override;

    // The form body of one event, fields in the collector's order.
    static QByteArray trackingForm(const QString &trackingId, const QString &clientId, const QString &category,
        const QString &action, const QString &label, uint value);
    void record(const TrackingData &data);
    void postTrackingData(const QString &category, const QString &action, const QString &label, uint value);
    QNetworkAccessManager *accessManager();

    static DelegateGoogleAnalytics *m_instance;

    QString m_trackingId;
    QUrl m_collectorUrl;
    QString m_clientId;
    bool m_userGa = false;
    // Made on first use, on the sender's own thread.
    std::unique_ptr<QNetworkAccessManager> m_accessManager;

    mutable QMutex m_recordLock;
    bool m_recording = false;
    QList<TrackingData> m_recorded;
};
