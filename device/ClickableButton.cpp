/*
 * Turns press and release transitions into click events, and supplies a process-wide monotonic
 * clock. On a press, setCurrentStatus emits PRESS and starts a one-shot hold timer, whose timeout
 * emits HOLD. On a release, it emits RELEASE and stops the timer, then emits CLICK or LONG_CLICK
 * from the measured press length. The clock is one shared elapsed timer plus an atomic offset that
 * tests advance.
 */
#include "device/ClickableButton.h"

#include <QElapsedTimer>

#include <atomic>

namespace {
// Shared by all buttons, this offset only grows, through advanceClockForTesting.
std::atomic<qint64> clockOffsetMs { 0 };

const QElapsedTimer &monotonicBase()
{
    // The timer starts on first use through a function-local static, so every reading counts from
    // the same base.
    static const QElapsedTimer base = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return base;
}
} // namespace

ClickableButton::ClickableButton(int id, QObject *parent)
    : QObject(parent)
    , m_id(id)
{
    // The interfaces' signals spell the event type through their own aliases.
    static const bool registered = [] {
        // These registrations run once per process, whichever button is constructed first.
        qRegisterMetaType<ClickableButton::Event>("ClickableButton::Event");
        qRegisterMetaType<ClickableButton::Event>("KdButton::Event");
        qRegisterMetaType<ClickableButton::Event>("KdKnob::Event");
        return true;
    }();
    Q_UNUSED(registered);
    m_holdTimer.setSingleShot(true);
    m_holdTimer.setInterval(kHoldMs);
    connect(&m_holdTimer, &QTimer::timeout, this, &ClickableButton::onOverShortPress);
}

ClickableButton::~ClickableButton() = default;

qint64 ClickableButton::monotonicMs()
{
    return monotonicBase().elapsed() + clockOffsetMs.load();
}

void ClickableButton::advanceClockForTesting(qint64 ms)
{
    clockOffsetMs += ms;
}

void ClickableButton::setCurrentStatus(Sataus status)
{
    // Only edges act: repeating the current status emits nothing and just stores it again.
    if (status == PRESSED && m_currentStatus == RELEASED) {
        emit clicked(PRESS);
        m_pressTimeMs = monotonicMs();
        m_holdTimer.start();
    } else if (status == RELEASED && m_currentStatus == PRESSED) {
        emit clicked(RELEASE);
        m_holdTimer.stop();
        // Whole seconds, as the key's click/long-click border is one second.
        const qint64 heldSeconds = (monotonicMs() - m_pressTimeMs) / 1000;
        // For example, a release after 1999 ms gives 1 s and a long click, while a release after
        // 999 ms gives 0 s and a click.
        emit clicked(heldSeconds < 1 ? CLICK : LONG_CLICK);
    }
    // The status is stored after emitting, so slots called directly during PRESS or RELEASE still
    // read the previous status.
    m_currentStatus = status;
}

void ClickableButton::onOverShortPress()
{
    emit clicked(HOLD);
}
