#include "plugins/streaming/LoopbackListener.h"

#include <QFile>
#include <QList>

#include <unistd.h>

namespace LoopbackListener {

namespace {
// Function-local static, so it is built on first use; it holds the files set by setTables.
QStringList &tablesOverride()
{
    static QStringList tables;
    return tables;
}

// A listener on one of these accepts a connection to 127.0.0.1.
bool acceptsLoopback(const QByteArray &address)
{
    static const QList<QByteArray> addresses { "0100007F", "00000000", "00000000000000000000000000000000",
        "0000000000000000FFFF00000100007F" };
    return addresses.contains(address.toUpper());
}
} // namespace

// Files that cannot be opened are skipped, so with none readable the answer is Nobody.
Owner ownerOf(quint16 port, const QStringList &tables, uint uid)
{
    bool ours = false;
    for (const QString &table : tables) {
        QFile file(table);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (int i = 1; i < lines.size(); ++i) { // the first line names the columns
            const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
            if (fields.size() < 8 || fields.at(3) != "0A") // 0A: listening
                continue;
            // The local address is address:port with the port in hex: port 8080 appears as 1F90.
            const QList<QByteArray> local = fields.at(1).split(':');
            bool ok = false;
            if (local.size() != 2 || local.at(1).toUInt(&ok, 16) != port || !ok || !acceptsLoopback(local.at(0)))
                continue;
            // One listener under another user decides the answer at once, even if a matching
            // listener of ours was already seen.
            if (fields.at(7).toUInt(&ok) != uid || !ok)
                return Owner::Someone; // someone else could answer our connection
            ours = true;
        }
    }
    return ours ? Owner::Us : Owner::Nobody;
}

bool isOurs(quint16 port, const QStringList &tables, uint uid)
{
    return ownerOf(port, tables, uid) == Owner::Us;
}

// An empty override means the two default kernel tables.
QStringList tables()
{
    if (!tablesOverride().isEmpty())
        return tablesOverride();
    return { QStringLiteral("/proc/net/tcp"), QStringLiteral("/proc/net/tcp6") };
}

void setTables(const QStringList &tables)
{
    tablesOverride() = tables;
}

Owner ownerNow(quint16 port)
{
    return ownerOf(port, tables(), uint(::getuid()));
}

} // namespace LoopbackListener
