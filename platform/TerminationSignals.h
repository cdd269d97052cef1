#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP turned into a signal on the main thread, so the program can
// close the console and quit in order instead of dying in the middle of a transfer.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // One per process; installs the handlers.
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

signals:
    void terminationRequested(int signalNumber);

private:
    void onReadable();

    QSocketNotifier *m_notifier = nullptr;
};
