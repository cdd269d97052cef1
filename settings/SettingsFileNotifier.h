#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

class QTimer;

// Tells, on the application thread, what became of the store's files (see SettingsFile), and
// writes again, on a timer, what a failed write left in memory until it is on disk.
class SettingsFileNotifier : public QObject {
    Q_OBJECT
public:
    explicit SettingsFileNotifier(QObject *parent = nullptr);

    // From any thread: a file waits to be written; the timer tries until none waits.
    void retrySoon();
    void setRetryIntervalMs(int ms);

    // A damaged file met while nobody listened (the log's filter and the version are read
    // before the application's controller connects), for the listener that comes: the first
    // few, as damagedFileKeptAside told them. Any thread.
    struct Damaged {
        QString path;
        QString aside;
        bool runValuesKept = false;
    };
    QList<Damaged> takeUntoldDamage();

signals:
    // A write of the file failed (errorCode: the system's error number), the first of its
    // files since they were last all saved: what was set is kept in memory.
    void writeFailed(const QString &path, int errorCode);
    // A change to the file was refused, as its reader would not read the file back: `full`
    // when it would pass a limit (errorCode EFBIG), else for a value it would not give back.
    // The file keeps what it held; nothing is tried again.
    void writeRefused(const QString &path, bool full, int errorCode);
    // What was kept in memory since a failed write is on disk now.
    void writtenAgain(const QString &path);
    // The file could not be read, was kept as `aside` and is made anew: with what this run
    // used of it (runValuesKept), else with the defaults. An empty `aside`: the file was found
    // empty, and nothing of it is kept.
    void damagedFileKeptAside(const QString &path, const QString &aside, bool runValuesKept);

private:
    void retry();

    QTimer *m_timer;
    QMutex m_untoldLock;
    QList<Damaged> m_untold;
};
