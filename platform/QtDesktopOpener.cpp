#include "platform/QtDesktopOpener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

namespace {

// A browser started by the opener may print for as long as it runs: the log keeps the start.
constexpr qint64 kLoggedBytes = 4096;

// Queries and user names may carry tokens; the log names the place only.
QString shown(const QUrl &url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

} // namespace

bool QtDesktopOpener::openUrl(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty() || !QCoreApplication::instance())
        return QDesktopServices::openUrl(url);

    // Parented to the application: it ends with the run at the latest, the browser it
    // started does not.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProcessChannelMode(QProcess::MergedChannels);
    auto logged = std::make_shared<qint64>(0);
    QObject::connect(process, &QProcess::readyRead, process, [process, logged] {
        const QByteArray output = process->readAll();
        if (*logged >= kLoggedBytes)
            return;
        const QByteArray kept = output.left(int(kLoggedBytes - *logged));
        *logged += kept.size();
        for (const QByteArray &line : kept.split('\n'))
            if (!line.trimmed().isEmpty())
                qInfo().noquote() << "[Opener]" << QString::fromLocal8Bit(line.trimmed());
    });
    QObject::connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), process,
        [process, url](int exitCode, QProcess::ExitStatus status) {
            if (status != QProcess::NormalExit || exitCode != 0)
                qWarning().noquote() << "[Opener] nothing could open" << shown(url) << "(xdg-open ended with"
                                     << exitCode << ")";
            process->deleteLater();
        });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, url](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        qWarning().noquote() << "[Opener] nothing could open" << shown(url) << "(xdg-open did not start)";
        process->deleteLater();
    });
    process->start(opener, { QString::fromUtf8(url.toEncoded()) });
    return true;
}
