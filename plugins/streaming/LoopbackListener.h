#pragma once

#include <QStringList>
#include <QtGlobal>

// Whoever listens on a local streaming application's port is trusted with the buttons (its
// answers drive them, and the OBS Studio password or Streamlabs OBS token goes to it), so a
// link is made only to a listener of our own user.
namespace LoopbackListener {

// True when a listener that accepts connections to 127.0.0.1 on the port belongs to uid and
// no listener of another user shares the port. `tables` are kernel TCP tables in the
// /proc/net/tcp layout; a table that cannot be read is skipped.
bool isOurs(quint16 port, const QStringList &tables, uint uid);
// The tables read: the kernel's own unless a test put others in place (empty: the kernel's).
QStringList tables();
void setTables(const QStringList &tables);
// isOurs for the process's own user and the tables above.
bool isOursNow(quint16 port);

} // namespace LoopbackListener
