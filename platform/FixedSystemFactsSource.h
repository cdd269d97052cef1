#pragma once

#include "platform/SystemFactsSource.h"

// Fixed facts, for tests.
class FixedSystemFactsSource : public SystemFactsSource {
public:
    FixedSystemFactsSource(const QByteArray &report, const QString &country, const QString &language);

    QByteArray report() override;
    QString countryName() override;
    QString languageName() override;

    void setReport(const QByteArray &report) { m_report = report; }
    int reportCount() const { return m_reportCount; }

private:
    QByteArray m_report;
    QString m_country;
    QString m_language;
    int m_reportCount = 0;
};
