#pragma once

#include <QList>
#include <QMap>
#include <QString>

struct pa_context;
struct pa_mainloop;
struct pa_operation;

// A small synchronous client of the desktop's sound server (PulseAudio, or
// PipeWire's PulseAudio server): every call runs the server's main loop on the
// calling thread until the answer arrives or the wait runs out, so a hung server
// never blocks its caller for longer than the wait. One object per thread.
class PulseClient {
public:
    struct Module {
        quint32 index = 0;
        QString name;
        QString argument;
    };
    struct Device {
        quint32 index = 0;
        QString name; // stable id, e.g. "alsa_output.usb-...": what a profile stores
        QString description; // what a person reads
        quint32 ownerModule = 0xffffffffu;
        QMap<QString, QString> properties;
    };

    static constexpr int kDefaultWaitMs = 1500;

    explicit PulseClient(const QString &clientName = QStringLiteral("OrvelHub"), int waitMs = kDefaultWaitMs);
    ~PulseClient();
    PulseClient(const PulseClient &) = delete;
    PulseClient &operator=(const PulseClient &) = delete;

    // Connects on first use; false when no server answers within the wait.
    bool connect();
    bool isConnected() const;
    QString lastError() const { return m_error; }

    bool modules(QList<Module> &modules);
    bool sinks(QList<Device> &devices);
    bool sources(QList<Device> &devices);
    // The index of the loaded module, or -1.
    qint64 loadModule(const QString &name, const QString &argument);
    bool unloadModule(quint32 index);

    // The console's own USB audio device among `devices`: the first that the server
    // describes as a USB device with these ids (and this serial, unless empty);
    // monitors of sinks never count. -1 when none fits.
    static int findUsbDevice(
        const QList<Device> &devices, quint16 vendorId, quint16 productId, const QString &serial = QString());

    // Runs the main loop until `done` is true or the wait runs out.
    bool iterateUntil(const bool &done);
    // Dispatches what the server has sent and sends what is queued, without waiting: for a
    // caller that drives a stream from its own event loop. False once the connection is lost.
    bool pump();
    // The connection, for streams of the caller's own (null before connect()).
    pa_context *context() const { return m_context; }
    // Waits for one server operation (none: false), cancels it when the wait fails, and releases it.
    bool awaitOperation(pa_operation *operation, const bool &done);

private:
    void disconnect();

    QString m_clientName;
    int m_waitMs;
    pa_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    QString m_error;
};
