#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP turned into a signal on the main thread, so the program can
// close the console and quit in order instead of dying in the middle of a transfer.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // One per process, made once the application object exists; installs the handlers
    // unless catchEarly did.
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // Installs the handlers before the application object exists (the start of the program):
    // a signal from then on waits for the object instead of ending the process on the spot.
    static void catchEarly();
    // Whether a signal came that nobody has read yet: a start-up that waits without an event
    // loop (a blocking call to the keyring) still learns of it between its steps.
    static bool pending();

signals:
    void terminationRequested(int signalNumber);

private:
    void onReadable();

    QSocketNotifier *m_notifier = nullptr;
};
