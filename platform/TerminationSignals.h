#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP turned into a signal on the main thread, so the program can
// close the console and quit in order instead of dying in the middle of a transfer. Once caught
// they stay caught until the process ends: a further one during the closing (a session's SIGHUP
// after its SIGTERM, a second Ctrl-C) is told and never cuts it. A signal that was ignored when
// the program started (nohup, a shell's background job) stays ignored, as the one who started
// it asked.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // One per process, made once the application object exists; installs the handlers
    // unless catchEarly did.
    explicit TerminationSignals(QObject *parent = nullptr);
    // Goes as the run ends, while the console may still be closing: the handlers stay, and a
    // thread of its own tells what comes from then on until the process ends.
    ~TerminationSignals() override;

    // Installs the handlers before the application object exists (the start of the program):
    // a signal from then on waits for the object instead of ending the process on the spot.
    static void catchEarly();
    // Whether a signal came that nobody has read yet: a start-up that waits without an event
    // loop (a blocking call to the keyring) still learns of it between its steps. It is taken,
    // so it is not heard a second time; the optional arguments get its number and sender (0: the
    // kernel).
    static bool takePending(int *signalNumber = nullptr, qint64 *senderPid = nullptr);
    // Has something to read while a signal waits to be taken (poll it; read it through
    // takePending); -1 before the handlers are installed.
    static int pendingDescriptor();
    // "SIGTERM from pid 1234 (orvel-console)", for the closing line.
    static QString describe(int signalNumber, qint64 senderPid);
    // The log's line for the first signal that came while the program was already closing.
    static void tellAlreadyClosing(int signalNumber, qint64 senderPid);

signals:
    // senderPid: the process that sent it, 0 when the kernel did (a terminal's Ctrl-C or hang-up).
    void terminationRequested(int signalNumber, qint64 senderPid);

private:
    void onReadable();

    QSocketNotifier *m_notifier = nullptr;
};
