#pragma once

#include <QtCore/QThread>

#include <atomic>

namespace KdSdk {

// A thread that calls one callback over and over while its running flag is set;
// the callback does its own waiting.
class Thread : public QThread {
    Q_OBJECT
public:
    using Callback = void (*)(void *);

    explicit Thread(QObject *parent = nullptr);
    ~Thread() override;

    void setCallback(Callback callback, void *userData);
    // The thread asks for short scheduler turns (requestShortTimeSlice) as it starts.
    void setShortTurns(bool shortTurns);
    void start(QThread::Priority priority = QThread::InheritPriority);
    void stop(bool wait);
    bool isStopping() const;

protected:
    void run() override;

private:
    std::atomic<bool> m_running{false};
    Callback m_callback = nullptr;
    void *m_userData = nullptr;
    bool m_shortTurns = false;
};

} // namespace KdSdk
