/*
 * Captures every Qt message into a list while an instance lives: the constructor installs a
 * logging-category filter and a message handler, and the destructor restores the previous ones.
 * The static self() pointer lets those plain-function callbacks reach the live instance; a newer
 * instance replaces an older one as their target. While it is installed, messages are not passed
 * on to the previous handler.
 */
#pragma once

#include <QLoggingCategory>
#include <QMutex>
#include <QStringList>

// Collects every message (debug lines of the "default" category included, which the
// run's logging rules hide otherwise) while it lives, so tests can assert on them.
class MessageLog {
public:
    MessageLog()
    {
        self() = this;
        // Qt applies a newly installed filter to the categories that already exist, so "default"
        // debug output is enabled from this point on.
        m_previousFilter = QLoggingCategory::installFilter(&MessageLog::filter);
        m_previousHandler = qInstallMessageHandler(&MessageLog::handler);
    }
    ~MessageLog()
    {
        qInstallMessageHandler(m_previousHandler);
        QLoggingCategory::installFilter(m_previousFilter);
        self() = nullptr;
    }
    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        // Returns a copy under the lock, because the handler may append from other threads at the
        // same time.
        return m_lines;
    }
    // Lines that start with the text.
    QStringList starting(const QString &prefix) const
    {
        QStringList found;
        // lines() holds the lock only while copying, so this scan runs on a snapshot.
        for (const QString &line : lines()) {
            if (line.startsWith(prefix))
                found << line;
        }
        return found;
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_lines.clear();
    }

private:
    static MessageLog *&self()
    {
        static MessageLog *current = nullptr;
        return current;
    }
    static void filter(QLoggingCategory *category)
    {
        // The previous filter runs first, so the run's own rules apply; debug for "default" is
        // then forced on over them.
        if (self() && self()->m_previousFilter)
            self()->m_previousFilter(category);
        if (qstrcmp(category->categoryName(), "default") == 0)
            category->setEnabled(QtDebugMsg, true);
    }
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        // Messages that arrive when no instance is live are dropped.
        if (MessageLog *log = self()) {
            QMutexLocker lock(&log->m_mutex);
            log->m_lines.append(message);
        }
    }

    mutable QMutex m_mutex;
    QStringList m_lines;
    QLoggingCategory::CategoryFilter m_previousFilter = nullptr;
    QtMessageHandler m_previousHandler = nullptr;
};
