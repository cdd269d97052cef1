#include "platform/FixedSystemFactsSource.h"

FixedSystemFactsSource::FixedSystemFactsSource(
    const QByteArray &report, const QString &country, const QString &language)
    : m_report(report)
    , m_country(country)
    , m_language(language)
{
}

QByteArray FixedSystemFactsSource::report()
{
    ++m_reportCount;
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
