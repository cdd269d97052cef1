#pragma once

#include "FuzzCost.h"

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Shared by the fuzz targets: quiet logging (the code under test logs every bad input,
// which would drown libFuzzer's own output) and a few input helpers.
namespace FuzzSupport {

// ORVEL_FUZZ_VERBOSE (any value) keeps Qt's logging as it is, for re-running one finding.
inline void quietMessages()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsSet("ORVEL_FUZZ_VERBOSE"))
        return;
    // The rules spare the formatting of every line the handler would drop anyway.
    qputenv("QT_LOGGING_RULES", "*=false");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "qFatal: %s\n", qPrintable(text));
            std::abort();
        }
    });
}

// The application object the Qt event loop and sockets need. Never destroyed: libFuzzer
// leaves through exit(), when Qt's own globals may already be gone.
inline void startApplication(int *argc, char ***argv)
{
    static QCoreApplication *app = new QCoreApplication(*argc, *argv);
    Q_UNUSED(app);
}

// A finding the sanitizers cannot see (a broken invariant): print it and abort, so
// libFuzzer keeps the input.
[[noreturn]] inline void fail(const char *what)
{
    std::fprintf(stderr, "FUZZ INVARIANT BROKEN: %s\n", what);
    std::abort();
}

// Consumes the input front to back; reads past the end give zeros.
class Reader {
public:
    Reader(const uint8_t *data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    bool atEnd() const { return m_pos >= m_size; }
    size_t remaining() const { return m_pos < m_size ? m_size - m_pos : 0; }
    uint8_t u8() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    // Little-endian; the two reads in this order under every compiler, so a seed means the same
    // to the libFuzzer build and to the ordinary build's replay.
    uint16_t u16()
    {
        const uint8_t low = u8();
        return uint16_t(low | u8() << 8);
    }
    QByteArray bytes(size_t count)
    {
        const size_t n = qMin(count, remaining());
        QByteArray out(reinterpret_cast<const char *>(m_data + m_pos), int(n));
        m_pos += n;
        return out;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

} // namespace FuzzSupport
