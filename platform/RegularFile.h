#pragma once

#include <QByteArray>
#include <QString>

// Reads a file OrvelHub keeps (settings, profiles, configuration) only when it is a regular file,
// and never more of it than a cap: a FIFO, a device or a socket in its place would block an
// open() or a read for good, and a huge file would be read whole into memory. Nothing here waits:
// the kind is looked at with stat() before the file is opened, and the opening (O_NONBLOCK) is
// looked at again with fstat() so that a swap between the two is caught.
class RegularFile {
public:
    enum Kind {
        Missing, // nothing there (or a link that leads nowhere)
        Regular,
        Folder,
        Special, // a FIFO, a device or a socket
        Unknown, // cannot be looked at (a folder above it closed, say)
    };
    // What lies at the path, links followed; `size` gets a regular file's size.
    static Kind kindOf(const QString &path, qint64 *size = nullptr);
    // Whether the path may be handed to a reader that opens it itself (QSettings): nothing is
    // there, or a regular file of at most maxBytes. A folder fails at once in such a reader, so it
    // is let through too; only what would block or be read too far is not.
    static bool safeToOpen(const QString &path, qint64 maxBytes);

    enum Result { Read, NotThere, NotRegular, TooLarge, Failed };
    // Reads at most maxBytes of the file into `bytes`; TooLarge (and nothing read) when it holds
    // more. `error` gets the system's error number of a failure.
    static Result read(const QString &path, qint64 maxBytes, QByteArray &bytes, int *error = nullptr);
    // Words for the log of a result that is not Read ("it is not a regular file", ...).
    static QString describe(Result result, qint64 maxBytes, int error = 0);
};
