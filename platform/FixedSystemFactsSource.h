#pragma once

#include "platform/SystemFactsSource.h"

#include <QMutex>

#include <atomic>

class QSemaphore;
class QThread;

// Fixed facts, for tests.
class FixedSystemFactsSource : public SystemFactsSource {
public:
    FixedSystemFactsSource(const QByteArray &report, const QString &country, const QString &language);

    QByteArray report() override;
    QString countryName() override;
    QString languageName() override;

    void setReport(const QByteArray &report);
    int reportCount() const { return m_reportCount; }
    // A slow source: report() first waits for the gate (at most timeoutMs).
    void setGate(QSemaphore *gate, int timeoutMs);
    // The thread the last report() ran on.
    QThread *reportThread() const { return m_reportThread; }

private:
    mutable QMutex m_lock;
    QByteArray m_report;
    QString m_country;
    QString m_language;
    std::atomic<int> m_reportCount { 0 };
    std::atomic<QThread *> m_reportThread { nullptr };
    QSemaphore *m_gate = nullptr;
    int m_gateTimeoutMs = 0;
};
