/*
 * Classifies a path with stat and reads a regular file into memory up to a byte cap, refusing
 * special files before they are ever opened. read() looks at the path, opens it without blocking,
 * checks the opened descriptor again and reads until end of file or one byte past the cap.
 * describe() turns a result and its saved errno into words.
 */
#include "platform/RegularFile.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
RegularFile::Kind kindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return RegularFile::Regular;
    if (S_ISDIR(mode))
        return RegularFile::Folder;
    return RegularFile::Special;
}
} // namespace

RegularFile::Kind RegularFile::kindOf(const QString &path, qint64 *size)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Missing : Unknown;
    if (size)
        *size = qint64(info.st_size);
    return kindOfMode(info.st_mode);
}

bool RegularFile::safeToOpen(const QString &path, qint64 maxBytes)
{
    qint64 size = 0;
    // Only a special file, or a regular one over the cap, is refused; a missing path, a folder or
    // an unknown state answers true.
    switch (kindOf(path, &size)) {
    case Regular:
        return size <= maxBytes;
    case Special:
        return false;
    case Missing:
    case Folder:
    case Unknown:
        break;
    }
    return true;
}

RegularFile::Result RegularFile::read(const QString &path, qint64 maxBytes, QByteArray &bytes, int *error)
{
    bytes.clear();
    int ignored = 0;
    // With a null error pointer the errno goes into a local, so the body writes it without checks.
    int &told = error ? *error : ignored;
    told = 0;
    const QByteArray name = QFile::encodeName(path);
    // Looked at before it is opened: opening some devices does something (a tape rewinds).
    struct stat info { };
    if (::stat(name.constData(), &info) != 0) {
        told = errno;
        return told == ENOENT || told == ENOTDIR ? NotThere : Failed;
    }
    if (!S_ISREG(info.st_mode))
        return NotRegular;
    // O_NONBLOCK keeps the open from waiting, as it would on a FIFO put in place after the stat;
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        told = errno;
        return told == ENOENT ? NotThere : Failed;
    }
    Result result = Read;
    // The path may have changed between stat and open, so fstat checks what was actually opened.
    if (::fstat(fd, &info) != 0) {
        told = errno;
        result = Failed;
    } else if (!S_ISREG(info.st_mode)) {
        result = NotRegular;
    } else if (qint64(info.st_size) > maxBytes) {
        result = TooLarge;
    } else {
        // The size said is no promise (the file may grow): one byte past the cap tells.
        bytes.resize(int(qMin<qint64>(info.st_size, maxBytes) + 1));
        qint64 got = 0;
        for (;;) {
            if (got == bytes.size()) {
                if (got > maxBytes)
                    break;
                // Example, cap 100: a 10-byte file gets an 11-byte buffer, a read fills 10, the
                // next returns 0, and the result is Read with 10 bytes. Had it grown, a full 11
                // bytes (not past 100) doubles the buffer to 22, never beyond 101; filling 101
                // bytes ends the loop as TooLarge.
                bytes.resize(int(qMin<qint64>(qint64(bytes.size()) * 2, maxBytes + 1)));
            }
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                told = errno;
                result = Failed;
                break;
            }
            if (n == 0)
                break;
            got += n;
        }
        if (result == Read && got > maxBytes)
            result = TooLarge;
        // Any result other than Read leaves bytes empty.
        bytes.resize(result == Read ? int(got) : 0);
    }
    ::close(fd);
    return result;
}

QString RegularFile::describe(Result result, qint64 maxBytes, int error)
{
    switch (result) {
    case Read:
        return QString();
    case NotThere:
        return QStringLiteral("it is not there");
    case NotRegular:
        return QStringLiteral("it is not a regular file");
    case TooLarge:
        return QStringLiteral("it holds more than %1 bytes").arg(maxBytes);
    case Failed:
        break;
    }
    // Failed gives the system's text for the saved errno.
    return qt_error_string(error);
}
