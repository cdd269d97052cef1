#pragma once

#include <QObject>
#include <QTimer>

// Press/release state machine shared by the function keys and the knobs. A short
// press gives pressed, released, click; a long one pressed, held, released, long click.
class ClickableButton : public QObject {
    Q_OBJECT
public:
    enum Sataus { RELEASED = 0, PRESSED = 1 };
    Q_ENUM(Sataus)
    enum Event { CLICK = 0, HOLD = 1, LONG_CLICK = 2, PRESS = 3, RELEASE = 4 };
    Q_ENUM(Event)

    static constexpr int kHoldMs = 1000;

    ClickableButton(int id, QObject *parent = nullptr);
    ~ClickableButton() override;

    int getId() const { return m_id; }
    Sataus getCurrentStatus() const { return m_currentStatus; }
    virtual void setCurrentStatus(Sataus status);

    // Monotonic milliseconds used for press lengths and debounces: a wall-clock
    // change must neither turn a click into a long click nor silence the keys.
    static qint64 monotonicMs();
    // Moves the monotonic time forward, so tests need not sleep through holds.
    static void advanceClockForTesting(qint64 ms);

signals:
    void clicked(ClickableButton::Event event);

public slots:
    void onOverShortPress();

private:
    int m_id;
    Sataus m_currentStatus = RELEASED;
    qint64 m_pressTimeMs = 0;
    QTimer m_holdTimer;
};

Q_DECLARE_METATYPE(ClickableButton::Event)
