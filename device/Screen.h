#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QTimer>
#include <QVariant>

#include "device/BackgroundSetting.h"
#include "device/FrameEncoder.h"

namespace KdSdk {
class KdCore;
}

// One touch screen of the console. Upward it turns raw touch points and gesture
// reports into key-down, key-up, triggered and gesture signals on a grid of cells;
// downward it queues rendered images and, on a timer, sends the oldest as a JPEG
// frame. Main thread only.
class Screen : public QObject {
    Q_OBJECT
public:
    // Touch-panel gestures, from the library's gesture bits 1, 2, 4 and 8.
    enum EVENT : int { EVENT_0 = 0, EVENT_1 = 1, EVENT_2 = 2, EVENT_3 = 3 };
    Q_ENUM(EVENT)

    static constexpr int kDefaultFrameIntervalMs = 66;
    static constexpr int kMaxFps = 15;
    static constexpr int kMaxQueuedImages = 3;
    static constexpr int kBrightnessDelayMs = 100;
    static constexpr int kJpegQuality = 90;
    static constexpr int kMaxFrameBytes = 200000; // the library refuses larger frames
    static constexpr int kGestureWindowMs = 500;

    Screen(KdSdk::KdCore *core, int id, QObject *parent = nullptr);
    ~Screen() override;

    void init();
    int getId() const { return m_id; }
    void getResolution(int &width, int &height) const;
    void getGridRule(int &columns, int &rows) const;
    void setGridRule(int columns, int rows);

    void pushFrameBuffer(const QImage &image);
    QImage getLastFrame() const;
    int queuedFrames() const { return m_images.size(); }
    void setFPS(int fps);
    int frameInterval() const { return m_frameTimer.interval(); }
    bool isFrameTimerActive() const { return m_frameTimer.isActive(); }

    void setBackgroundSetting(const BackgroundSetting &setting);
    QImage getBackground(const QSize &size) const;
    static QImage getBackground(const BackgroundSetting &setting, const QSize &size);

    int getPowerSaving() const { return m_powerSaving; }
    void setPowerSaving(int seconds);
    void startPowerSaving();
    void stopPowerSaving();

    uchar getBrightness() const { return m_brightness; }
    void setBrightness(uchar value);
    void getBrightnessRange(uchar &minimum, uchar &maximum) const;

    int showDeviceOpening();
    static void calculateMixResult(const QImage &base, const QImage &overlay, QImage &result);

    // The image scaled to `size` as a JPEG of at most kMaxFrameBytes, without history:
    // quality 90 when that fits, else the highest lower quality tried that fits.
    // `startQuality` is the first lower quality to try and receives the one that
    // fitted. Returns the quality of the data, or -1 when even the lowest does not fit
    // (data then holds that attempt) or encoding failed (data empty). The frame timer
    // uses the screen's own FrameEncoder instead, which predicts the quality.
    static int encodeFrame(const QImage &image, const QSize &size, QByteArray &data, int *startQuality = nullptr);

signals:
    void touched(double x, double y);
    void triggered(int column, int row);
    void screenKeyDown(int column, int row);
    void screenKeyUp(int column, int row);
    void eventReceived(Screen::EVENT event);
    void deviceTask(QObject *sender, int task, const QVariant &value);

public slots:
    void onChangePanelBright();
    void onUpdate();
    void onTouchEvent(quint16 x, quint16 y);
    void onGestureEvent(quint8 bits);
    void onRenderStatus(int result, qint64 milliseconds);

private:
    struct Cell {
        int column;
        int row;
        bool operator==(const Cell &other) const { return row == other.row && column == other.column; }
    };
    Cell cellOf(double fx, double fy) const;
    void clearTouch();

    KdSdk::KdCore *m_core;
    int m_id;
    int m_width = 0;
    int m_height = 0;
    int m_columns = 1;
    int m_rows = 1;
    int m_quality = kJpegQuality;
    double m_x0 = 0, m_y0 = 0, m_x1 = 0, m_y1 = 0;
    bool m_gestureSeen = false;
    int m_powerSaving = 0;
    QTimer m_brightnessTimer;
    uchar m_brightness = 0;
    uchar m_brightnessMin = 0;
    uchar m_brightnessMax = 0;
    QList<QImage> m_images;
    QTimer m_frameTimer;
    BackgroundSetting m_background;
    int m_gesture = -1;
    qint64 m_touchStartMs = -1; // monotonic, so a wall-clock change cannot turn a swipe into a tap
    FrameEncoder m_encoder; // remembers the last sizes, so busy content costs one encode per tick
    bool m_oversizeLogged = false;
    // The picture the console shows: the same picture again sends nothing. Forgotten
    // whenever the console may show something else (woken, opening screen, a frame
    // lost on the wire).
    QImage m_shown;
};

Q_DECLARE_METATYPE(Screen::EVENT)
