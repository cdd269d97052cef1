#include "platform/QtDesktopOpener.h"

#include "platform/LogFolder.h"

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
    // What it prints comes in chunks that may end inside a line: the rest of the line waits for
    // the next chunk, or for the end.
    struct Output {
        qint64 logged = 0;
        QByteArray partial;
    };
    auto output = std::make_shared<Output>();
    const auto logLine = [](const QByteArray &line) {
        if (!line.trimmed().isEmpty())
            qCInfo(lcProgramOutput).noquote() << "[Opener]" << QString::fromLocal8Bit(line.trimmed());
    };
    const auto take = [process, output, logLine](bool ended) {
        const QByteArray chunk = process->readAll();
        const QByteArray kept = chunk.left(int(qMax<qint64>(0, kLoggedBytes - output->logged)));
        output->logged += kept.size();
        output->partial += kept;
        const int end = ended ? output->partial.size() : output->partial.lastIndexOf('\n');
        if (end < 0)
            return;
        for (const QByteArray &line : output->partial.left(end).split('\n'))
            logLine(line);
        output->partial.remove(0, end + 1);
    };
    QObject::connect(process, &QProcess::readyRead, process, [take] { take(false); });
    QObject::connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), process,
        [process, url, take](int exitCode, QProcess::ExitStatus status) {
            take(true);
            // An info line, so the default filter says why the key did nothing.
            if (status != QProcess::NormalExit || exitCode != 0)
                qInfo().noquote() << "[Opener] nothing could open" << shown(url) << "(xdg-open ended with" << exitCode
                                  << ")";
            process->deleteLater();
        });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, url](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        qInfo().noquote() << "[Opener] nothing could open" << shown(url) << "(xdg-open did not start)";
        process->deleteLater();
    });
    process->start(opener, { QString::fromUtf8(url.toEncoded()) });
    return true;
}
