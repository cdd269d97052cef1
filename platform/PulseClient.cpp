/*
 * Runs a libpulse main loop that only turns while a call is in progress, so nothing happens
 * between calls. connect() makes the loop and context, connects without autospawn, and turns the
 * loop until the context is ready. Each query or module call connects first, sends one request,
 * and lets its callback fill a struct on the caller's stack and set a done flag. awaitOperation()
 * then turns the loop until that flag is set or m_waitMs runs out. Failures leave their text in
 * m_error.
 */
#include "platform/PulseClient.h"

#include <QElapsedTimer>
#include <QtDebug>

#include <pulse/pulseaudio.h>

namespace {
// pa_proplist_gets gives null for values that are not strings, so only string properties are
// copied.
QMap<QString, QString> propertiesOf(const pa_proplist *list)
{
    QMap<QString, QString> properties;
    void *state = nullptr;
    while (const char *key = pa_proplist_iterate(list, &state)) {
        if (const char *value = pa_proplist_gets(list, key))
            properties.insert(QString::fromUtf8(key), QString::fromUtf8(value));
    }
    return properties;
}

// Shared between a list callback and the caller waiting on it. done ends the wait, and failed
// records that the server ended the list with an error.
struct DeviceQuery {
    QList<PulseClient::Device> *devices;
    bool done = false;
    bool failed = false;
};

// The server calls this once per entry with eol 0, then once more with eol 1 at the end, or with a
// negative eol on error. Any nonzero eol ends the wait.
template <typename Info> void collect(const Info *info, int eol, DeviceQuery *query)
{
    if (eol < 0)
        query->failed = true;
    if (eol != 0) {
        query->done = true;
        return;
    }
    PulseClient::Device device;
    device.index = info->index;
    device.name = QString::fromUtf8(info->name);
    // The name stands in when the server gives no description.
    device.description = QString::fromUtf8(info->description ? info->description : info->name);
    device.ownerModule = info->owner_module;
    device.properties = propertiesOf(info->proplist);
    query->devices->append(device);
}
} // namespace

PulseClient::PulseClient(const QString &clientName, int waitMs)
    : m_clientName(clientName)
    , m_waitMs(waitMs)
{
}

PulseClient::~PulseClient()
{
    disconnect();
}

// The context is released before the loop whose API it was made on. Calling this again does
// nothing, since both pointers are reset.
void PulseClient::disconnect()
{
    if (m_context) {
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    if (m_loop) {
        pa_mainloop_free(m_loop);
        m_loop = nullptr;
    }
}

bool PulseClient::isConnected() const
{
    return m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY;
}

// A null operation means the request was never sent, so there is nothing to wait for. On timeout
// the operation is cancelled, so its callback cannot later write into a struct on the caller's
// stack that no longer exists.
bool PulseClient::awaitOperation(pa_operation *operation, const bool &done)
{
    if (!operation)
        return false;
    const bool ok = iterateUntil(done);
    if (!ok)
        pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return ok;
}

// The deadline counts from entry, not per round. For example, with m_waitMs 1500 and 400 ms gone,
// left is 1100 and the poll waits at most 1,100,000 µs.
bool PulseClient::iterateUntil(const bool &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done) {
        const qint64 left = m_waitMs - timer.elapsed();
        if (left <= 0) {
            m_error = QStringLiteral("the sound server did not answer within %1 ms").arg(m_waitMs);
            return false;
        }
        // Prepare, poll and dispatch are called one by one so each poll can be capped at the time
        // that is left.
        if (pa_mainloop_prepare(m_loop, int(left * 1000)) < 0 || pa_mainloop_poll(m_loop) < 0
            || pa_mainloop_dispatch(m_loop) < 0) {
            m_error = QStringLiteral("the sound server's main loop failed");
            return false;
        }
        // A failed or ended context ends the wait at once with the server's error, instead of at
        // the deadline.
        if (m_context) {
            const pa_context_state_t state = pa_context_get_state(m_context);
            if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
                m_error = QString::fromUtf8(pa_strerror(pa_context_errno(m_context)));
                return false;
            }
        }
    }
    return true;
}

// Dispatches whatever events are pending without blocking. It returns false when the loop fails or
// the context has died.
bool PulseClient::pump()
{
    if (!m_loop || !m_context)
        return false;
    // A few rounds at most: each dispatches what one poll found.
    for (int round = 0; round < 8; ++round) {
        const int dispatched = pa_mainloop_iterate(m_loop, 0, nullptr);
        if (dispatched < 0) {
            m_error = QStringLiteral("the sound server's main loop failed");
            return false;
        }
        if (dispatched == 0)
            break;
    }
    const pa_context_state_t state = pa_context_get_state(m_context);
    if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
        m_error = QString::fromUtf8(pa_strerror(pa_context_errno(m_context)));
        return false;
    }
    return true;
}

bool PulseClient::connect()
{
    if (isConnected())
        return true;
    // Any loop or context left from a dropped connection is torn down before a new one is made.
    disconnect();
    m_loop = pa_mainloop_new();
    if (!m_loop)
        return false;
    pa_proplist *properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, m_clientName.toUtf8().constData());
    m_context
        = pa_context_new_with_proplist(pa_mainloop_get_api(m_loop), m_clientName.toUtf8().constData(), properties);
    pa_proplist_free(properties);
    if (!m_context) {
        disconnect();
        return false;
    }
    // No autospawn: OrvelHub uses the desktop's server and never starts one itself.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        m_error = QString::fromUtf8(pa_strerror(pa_context_errno(m_context)));
        disconnect();
        return false;
    }
    // The state callback sets this flag once the context reaches READY.
    bool ready = false;
    struct Watch {
        bool *ready;
    } watch { &ready };
    pa_context_set_state_callback(
        m_context,
        [](pa_context *context, void *data) {
            if (pa_context_get_state(context) == PA_CONTEXT_READY)
                *static_cast<Watch *>(data)->ready = true;
        },
        &watch);
    const bool ok = iterateUntil(ready);
    // The callback points at watch on this stack frame, so it is cleared before returning.
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    if (!ok) {
        disconnect();
        return false;
    }
    return true;
}

bool PulseClient::modules(QList<Module> &modules)
{
    modules.clear();
    if (!connect())
        return false;
    struct Query {
        QList<Module> *modules;
        bool done = false;
        bool failed = false;
    } query { &modules };
    pa_operation *operation = pa_context_get_module_info_list(
        m_context,
        [](pa_context *, const pa_module_info *info, int eol, void *data) {
            auto *q = static_cast<Query *>(data);
            if (eol < 0)
                q->failed = true;
            if (eol != 0) {
                q->done = true;
                return;
            }
            // A module with no argument is stored with an empty string.
            q->modules->append({ info->index, QString::fromUtf8(info->name),
                QString::fromUtf8(info->argument ? info->argument : "") });
        },
        &query);
    const bool ok = awaitOperation(operation, query.done);
    return ok && !query.failed;
}

bool PulseClient::sinks(QList<Device> &devices)
{
    devices.clear();
    if (!connect())
        return false;
    DeviceQuery query { &devices };
    pa_operation *operation = pa_context_get_sink_info_list(
        m_context,
        [](pa_context *, const pa_sink_info *info, int eol, void *data) {
            collect(info, eol, static_cast<DeviceQuery *>(data));
        },
        &query);
    const bool ok = awaitOperation(operation, query.done);
    return ok && !query.failed;
}

bool PulseClient::sources(QList<Device> &devices)
{
    devices.clear();
    if (!connect())
        return false;
    DeviceQuery query { &devices };
    pa_operation *operation = pa_context_get_source_info_list(
        m_context,
        [](pa_context *, const pa_source_info *info, int eol, void *data) {
            collect(info, eol, static_cast<DeviceQuery *>(data));
        },
        &query);
    const bool ok = awaitOperation(operation, query.done);
    return ok && !query.failed;
}

qint64 PulseClient::loadModule(const QString &name, const QString &argument)
{
    if (!connect())
        return -1;
    struct Load {
        qint64 index = -1;
        bool done = false;
    } load;
    pa_operation *operation = pa_context_load_module(
        m_context, name.toUtf8().constData(), argument.toUtf8().constData(),
        [](pa_context *, uint32_t index, void *data) {
            auto *l = static_cast<Load *>(data);
            // PA_INVALID_INDEX becomes -1, the same value this method returns for every failure.
            l->index = index == PA_INVALID_INDEX ? -1 : qint64(index);
            l->done = true;
        },
        &load);
    // A request that could not be sent returns -1 and leaves m_error as it was.
    if (!operation)
        return -1;
    const bool ok = awaitOperation(operation, load.done);
    // The server answered but refused the load, so the reason comes from the context's last error.
    if (ok && load.index < 0)
        m_error = QString::fromUtf8(pa_strerror(pa_context_errno(m_context)));
    return ok ? load.index : -1;
}

bool PulseClient::unloadModule(quint32 index)
{
    if (!connect())
        return false;
    struct Unload {
        bool success = false;
        bool done = false;
    } unload;
    pa_operation *operation = pa_context_unload_module(
        m_context, index,
        [](pa_context *, int success, void *data) {
            auto *u = static_cast<Unload *>(data);
            u->success = success != 0;
            u->done = true;
        },
        &unload);
    const bool ok = awaitOperation(operation, unload.done);
    // Both an answer within the wait and the server's success flag are needed.
    return ok && unload.success;
}

// Returns the index of the first entry that is not a monitor, sits on USB and has matching ids. If
// no entry matches, it returns -1.
int PulseClient::findUsbDevice(const QList<Device> &devices, quint16 vendorId, quint16 productId, const QString &serial)
{
    for (int i = 0; i < devices.size(); ++i) {
        const QMap<QString, QString> &p = devices.at(i).properties;
        if (p.value(QStringLiteral("device.class")) == QLatin1String("monitor")
            || p.value(QStringLiteral("device.bus")) != QLatin1String("usb"))
            continue;
        bool vendorOk = false;
        bool productOk = false;
        // Ids are read as hex, so "046d" becomes 0x046D. An entry whose id is missing or does not
        // parse is skipped.
        const uint vendor = p.value(QStringLiteral("device.vendor.id")).toUInt(&vendorOk, 16);
        const uint product = p.value(QStringLiteral("device.product.id")).toUInt(&productOk, 16);
        if (!vendorOk || !productOk || vendor != vendorId || product != productId)
            continue;
        // An empty serial matches any entry, while a non-empty one must equal device.serial
        // exactly.
        if (!serial.isEmpty() && p.value(QStringLiteral("device.serial")) != serial)
            continue;
        return i;
    }
    return -1;
}
