#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A FIFO at a path, and a watch that tells whether anything opened it to read: an open() for
// writing that does not wait succeeds only while a reader has it open. The watch then closes its
// end at once, so a reader blocked in open() or read() goes on (it reads an end of file) and the
// test fails on what it checks rather than hanging.
class FifoWatch {
public:
    explicit FifoWatch(const QString &path)
        : m_path(QFile::encodeName(path))
    {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        if (m_made)
            m_thread = std::thread([this] { watch(); });
    }
    ~FifoWatch()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    FifoWatch(const FifoWatch &) = delete;
    FifoWatch &operator=(const FifoWatch &) = delete;

    bool made() const { return m_made; }
    // How often a reader had it open.
    int openedToRead() const { return m_opened; }

private:
    void watch()
    {
        while (!m_stop) {
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                // Once the FIFO is moved aside a regular file may take its place: not counted.
                struct stat info { };
                if (::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode))
                    ++m_opened;
                ::close(fd);
            }
            // Looked at again after the reader's turn.
            std::this_thread::yield();
            ::usleep(500);
        }
    }

    QByteArray m_path;
    bool m_made = false;
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_opened { 0 };
    std::thread m_thread;
};
