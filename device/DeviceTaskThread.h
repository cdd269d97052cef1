#pragma once

#include <QMutex>
#include <QThread>
#include <QVariant>
#include <QWaitCondition>

#include <kd520core/KdCore.h>

#include "device/EqItem.h"

// Applies slow or rapidly repeated console settings (lights, back-light, microphone
// gain, effect parameters) on its own thread. Only the latest value per task id is
// kept, and what is pending is applied in a fixed order. One worker per connection;
// it must be stopped (deleteInstance) before the KdCore it uses is deleted.
class DeviceTaskThread : public QThread {
    Q_OBJECT
public:
    enum TaskId {
        TASK_LED_CONTROL = 1,
        TASK_BACK_LIGHT = 2,
        TASK_SPEAKER_SOURCE = 3,
        TASK_LINE_OUT_SOURCE = 4,
        TASK_SPEAKER_VOLUME = 5,
        TASK_LINE_OUT_VOLUME = 6,
        TASK_MIC_GAIN = 7,
        TASK_ECHO_ENABLE = 8,
        TASK_ECHO = 9,
        TASK_REVERB_ENABLE = 10,
        TASK_REVERB = 11,
        TASK_NOISE_GATE_ENABLE = 12,
        TASK_NOISE_GATE = 13,
        TASK_DRC_ENABLE = 14,
        TASK_DRC = 15,
        TASK_EQ_ENABLE = 16,
        TASK_EQ = 17,
        TASK_VOICE_CHANGER = 18,
        TASK_SYSTEM_SOUND = 19,
    };
    static constexpr int kBandCount = 8;

    // The existing worker whatever core is passed; else a new, started one for this core.
    static DeviceTaskThread *getInstance(KdSdk::KdCore *core);
    // Stops and joins the worker, then releases it. Nothing runs on the core afterwards.
    static void deleteInstance();
    // For a closing that joins the worker off the application thread: the worker is detached
    // (the next getInstance makes a new one) and asked to stop; its last pass still applies the
    // settings pending, but no light (the closing pattern follows). The caller joins it (wait())
    // and releases it with deleteTaken.
    static DeviceTaskThread *takeInstance();
    static void deleteTaken(DeviceTaskThread *worker);

    KdSdk::KdCore *core() const { return m_core; }
    // True while a task waits to be taken by the worker.
    bool hasPendingTasks() const;
    // True once deleteInstance has asked the worker to stop (it may still be finishing).
    bool isStopping() const;

public slots:
    void taskReceived(QObject *sender, int id, const QVariant &value);

protected:
    void run() override;

private:
    template <typename T> struct Slot {
        T value {};
        bool pending = false;
    };
    struct Compressor {
        KdEffect::DynamicRangeCompression first;
        KdEffect::DynamicRangeCompression second;
        int gain = 0;
    };
    struct Pending {
        Slot<KdSdk::LedControl> ledKeys; // group 1
        Slot<KdSdk::LedControl> ledRings; // group 0
        Slot<KdSdk::LedControl> ledSurround; // group 6
        Slot<int> speakerSource;
        Slot<int> lineOutSource;
        Slot<int> speakerVolume;
        Slot<int> lineOutVolume;
        Slot<int> backLight;
        Slot<int> micGain;
        Slot<bool> echoEnable { true };
        Slot<KdEffect::Echo> echo;
        Slot<bool> reverbEnable { true };
        Slot<KdEffect::Reverb> reverb;
        Slot<bool> noiseGateEnable { true };
        Slot<KdEffect::NoiseGate> noiseGate;
        Slot<bool> drcEnable { true };
        Slot<Compressor> drc;
        Slot<bool> eqEnable { true };
        EqItem eq[kBandCount];
        Slot<int> voiceChanger;
        Slot<quint8> systemSound;

        bool any() const;
        void clearFlags();
    };

    explicit DeviceTaskThread(KdSdk::KdCore *core);
    // Only deleteInstance and deleteTaken release the worker, so the static pointer never dangles.
    ~DeviceTaskThread() override;
    void stop();
    // last: the pass made when the worker is stopped.
    void apply(const Pending &batch, bool last = false);
    static constexpr int kConsoleClosed = -8; // the library's answer once the console is gone
    static constexpr int kRefused = -9; // the library's answer to a value outside its ranges

    KdSdk::KdCore *m_core;
    bool m_running = true; // guarded by m_mutex
    mutable QMutex m_mutex;
    Pending m_pending; // guarded by m_mutex
    QWaitCondition m_condition;
};
