/*
 * Holds the process-wide probe as a shared pointer, creating a /proc scanner lazily whenever none
 * is installed. The scanner reads the comm file of each numeric directory under its root.
 */
#include "platform/ProcessProbe.h"

#include <QDir>
#include <QFile>

namespace {
std::shared_ptr<ProcessProbe> &installed()
{
    static std::shared_ptr<ProcessProbe> probe;
    return probe;
}
} // namespace

std::shared_ptr<ProcessProbe> ProcessProbe::instance()
{
    if (!installed())
        installed() = std::make_shared<ProcProcessProbe>();
    return installed();
}

void ProcessProbe::setInstance(std::shared_ptr<ProcessProbe> probe)
{
    installed() = std::move(probe);
}

bool ProcProcessProbe::isRunning(const QString &name)
{
    const QStringList entries = QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        // Only numeric entries are process ids; entries such as self are skipped.
        entry.toLongLong(&number);
        if (!number)
            continue;
        QFile comm(m_root + QLatin1Char('/') + entry + QStringLiteral("/comm"));
        if (!comm.open(QIODevice::ReadOnly))
            continue; // the process ended meanwhile
        // comm ends with a newline, hence the trim; the comparison is exact and case-sensitive.
        if (QString::fromUtf8(comm.readAll()).trimmed() == name)
            return true;
    }
    return false;
}
