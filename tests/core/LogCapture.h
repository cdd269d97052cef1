#pragma once

#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>
#include <QtCore/QStringList>

// Collects the library's debug lines (from any thread) while it lives, so tests can
// assert on them; the run's QT_LOGGING_RULES hide debug output otherwise.
class LogCapture {
public:
    LogCapture()
    {
        self() = this;
        m_previousFilter = QLoggingCategory::installFilter(&LogCapture::filter);
        m_previousHandler = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previousHandler);
        QLoggingCategory::installFilter(m_previousFilter);
        self() = nullptr;
    }
    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    bool contains(const QString &line) const { return lines().contains(line); }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_lines.clear();
    }

private:
    static LogCapture *&self()
    {
        static LogCapture *current = nullptr;
        return current;
    }
    static void filter(QLoggingCategory *category)
    {
        if (self() && self()->m_previousFilter)
            self()->m_previousFilter(category);
        if (qstrcmp(category->categoryName(), "default") == 0)
            category->setEnabled(QtDebugMsg, true);
    }
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        LogCapture *capture = self();
        if (capture && type == QtDebugMsg) {
            QMutexLocker lock(&capture->m_mutex);
            capture->m_lines.append(message);
            return;
        }
        if (capture && capture->m_previousHandler)
            capture->m_previousHandler(type, context, message);
    }

    mutable QMutex m_mutex;
    QStringList m_lines;
    QLoggingCategory::CategoryFilter m_previousFilter = nullptr;
    QtMessageHandler m_previousHandler = nullptr;
};
