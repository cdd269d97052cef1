/*
 * Captures log messages while an instance lives, so tests can check them. The constructor
 * registers the instance in a process-wide slot and installs both a category filter and a message
 * handler; the destructor puts back the previous ones in reverse order and clears the slot. The
 * filter switches on the levels to capture. The handler stores matching messages under a mutex,
 * because logging may come from any thread, and passes everything else on. Only one capture is
 * active at a time; a newer one replaces the slot.
 */
#pragma once

#include <QtCore/QList>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>
#include <QtCore/QPair>
#include <QtCore/QStringList>

// Collects log lines (from any thread) while it lives, so tests can assert on them;
// the run's QT_LOGGING_RULES hide debug output otherwise.
class LogCapture {
public:
    enum Scope {
        DefaultDebug, // the library's debug lines (default category); everything else passes on
        Everything, // every line of every category and level; nothing passes on
    };

    explicit LogCapture(Scope scope = DefaultDebug)
        : m_scope(scope)
    {
        // The slot is set before the filter goes in, because Qt runs a newly installed filter on
        // existing categories at once, and the filter reads the slot.
        self() = this;
        m_previousFilter = QLoggingCategory::installFilter(&LogCapture::filter);
        m_previousHandler = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previousHandler);
        QLoggingCategory::installFilter(m_previousFilter);
        // Restored before the slot is cleared, so neither callback runs again for this instance.
        self() = nullptr;
    }
    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        return textsLocked();
    }
    QStringList lines(QtMsgType type) const
    {
        QMutexLocker lock(&m_mutex);
        return textsLocked(&type);
    }
    bool contains(const QString &line) const { return lines().contains(line); }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_lines.clear();
    }
    // The lines so far, leaving none behind (a line logged meanwhile is never lost).
    QStringList take()
    {
        QMutexLocker lock(&m_mutex);
        const QStringList out = textsLocked();
        m_lines.clear();
        return out;
    }

private:
    // A null type pointer means all types; otherwise only matching messages are returned, in
    // logging order.
    QStringList textsLocked(const QtMsgType *only = nullptr) const
    {
        QStringList out;
        for (const auto &line : m_lines) {
            if (!only || line.first == *only)
                out.append(line.second);
        }
        return out;
    }
    // A function-local static holds the one active capture for both static callbacks.
    static LogCapture *&self()
    {
        static LogCapture *current = nullptr;
        return current;
    }
    static void filter(QLoggingCategory *category)
    {
        LogCapture *capture = self();
        // The previous filter runs first, so this one can only switch more levels on, never off.
        if (capture && capture->m_previousFilter)
            capture->m_previousFilter(category);
        if (capture && capture->m_scope == Everything) {
            for (QtMsgType type : { QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg })
                category->setEnabled(type, true);
        } else if (qstrcmp(category->categoryName(), "default") == 0) {
            category->setEnabled(QtDebugMsg, true);
        }
    }
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        LogCapture *capture = self();
        // Any debug message that reaches the handler is kept in DefaultDebug, whatever its
        // category.
        if (capture && (capture->m_scope == Everything || type == QtDebugMsg)) {
            QMutexLocker lock(&capture->m_mutex);
            capture->m_lines.append({ type, message });
            return;
        }
        // Messages that are not captured go on to the handler that was installed before this one,
        // if there was one.
        if (capture && capture->m_previousHandler)
            capture->m_previousHandler(type, context, message);
    }

    const Scope m_scope;
    mutable QMutex m_mutex;
    QList<QPair<QtMsgType, QString>> m_lines;
    QLoggingCategory::CategoryFilter m_previousFilter = nullptr;
    QtMessageHandler m_previousHandler = nullptr;
};
