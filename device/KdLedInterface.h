#pragma once

#include <QList>
#include <QObject>
#include <QTimer>
#include <QVariant>

#include <kd520core/KdCore.h>

#include "device/KdLedsGroupSetting.h"

// The application's one path to the console's lights. Section changes are collected
// and sent every 300 ms through the device task worker; the closing and upgrade
// patterns and the per-key image colours go to the library directly.
// Main thread only.
class KdLedInterface : public QObject {
    Q_OBJECT
public:
    static constexpr int kSyncIntervalMs = 300;

    KdLedInterface(KdSdk::KdCore *core, QObject *parent = nullptr);
    ~KdLedInterface() override;

    bool init();
    void uninit();

    // What was last sent for the section; a section-0 setting for any other section.
    LedSetting getLeds(LedSetting::LED_SECTION section) const;
    void setLeds(const KdLedsGroupSetting &setting, bool force);
    void setClosingLeds();
    // The closing pattern, in the order it is sent: function keys, knob rings, surround.
    static QList<KdSdk::LedControl> closingLedControls();
    void setFwUpdateLeds();
    void setSingleButtonLed(const int key, KdSdk::LedControl &control);

signals:
    void deviceTask(QObject *sender, int task, QVariant value);

public slots:
    void onSyncLedStatus();

private:
    static int indexOf(LedSetting::LED_SECTION section);

    KdSdk::KdCore *m_core;
    LedSetting m_applied[3];
    LedSetting m_requested[3];
    bool m_force[3] = { false, false, false };
    bool m_dirty = false;
    QTimer m_syncTimer;
};
