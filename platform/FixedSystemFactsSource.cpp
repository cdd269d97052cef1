/*
 * Serves fixed system facts to tests: the report can be replaced, and an optional semaphore gate
 * slows report(), which counts its calls and notes its thread.
 */
#include "platform/FixedSystemFactsSource.h"

#include <QSemaphore>
#include <QThread>

FixedSystemFactsSource::FixedSystemFactsSource(
    const QByteArray &report, const QString &country, const QString &language)
    : m_report(report)
    , m_country(country)
    , m_language(language)
{
}

void FixedSystemFactsSource::setReport(const QByteArray &report)
{
    QMutexLocker lock(&m_lock);
    m_report = report;
}

void FixedSystemFactsSource::setGate(QSemaphore *gate, int timeoutMs)
{
    QMutexLocker lock(&m_lock);
    m_gate = gate;
    m_gateTimeoutMs = timeoutMs;
}

QByteArray FixedSystemFactsSource::report()
{
    m_reportThread = QThread::currentThread();
    QSemaphore *gate = nullptr;
    int timeoutMs = 0;
    {
        QMutexLocker lock(&m_lock);
        gate = m_gate;
        timeoutMs = m_gateTimeoutMs;
    }
    // Gate and timeout were copied under the lock, so setReport and setGate never wait on this; a
    // failed tryAcquire is ignored and the report is returned anyway, counted only after the wait.
    if (gate)
        gate->tryAcquire(1, timeoutMs);
    ++m_reportCount;
    QMutexLocker lock(&m_lock);
    return m_report;
}

QString FixedSystemFactsSource::countryName()
{
    return m_country;
}

QString FixedSystemFactsSource::languageName()
{
    return m_language;
}
