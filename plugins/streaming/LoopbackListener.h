#pragma once

#include <QStringList>
#include <QtGlobal>

// Whoever listens on a local streaming application's port is trusted with the buttons (its
// answers drive them, and the OBS Studio password or Streamlabs OBS token goes to it), so a
// link is made only to a listener of our own user.
namespace LoopbackListener {

enum class Owner { Nobody, Us, Someone };
// Who listens for connections to 127.0.0.1 on the port: nobody, only uid, or (also) another
// user. `tables` are kernel TCP tables in the /proc/net/tcp layout; a table that cannot be
// read is skipped.
Owner ownerOf(quint16 port, const QStringList &tables, uint uid);
// True when a listener of uid is there and none of another user.
bool isOurs(quint16 port, const QStringList &tables, uint uid);
// The tables read: the kernel's own unless a test put others in place (empty: the kernel's).
QStringList tables();
void setTables(const QStringList &tables);
// ownerOf for the process's own user and the tables above.
Owner ownerNow(quint16 port);

} // namespace LoopbackListener
