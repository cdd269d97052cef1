#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <kd520core/KdCore.h>

#include "device/DeviceEventCode.h"
#include "device/AudioMixer.h"
#include "device/KdButton.h"
#include "device/KdKnob.h"
#include "device/KdScreen.h"

class DeviceTaskThread;
class KdAudioEffectInterface;
class KdButtonInterface;
class KdHotKeyWidgetInterface;
class KdKnobInterface;
class KdLedInterface;

// The application's single face of the opened console: the per-feature interfaces
// and the task worker around one KdCore, the library's signals turned into event
// codes (251 to 264 of the application's code table), and the device-wide operations.
// Process-wide: created by the first getInstance and kept for the life of the process.
// Main thread only.
class KdDeviceInterface : public QObject {
    Q_OBJECT
public:
    enum DEVICE_TYPE : int { DEVICE_TYPE_NONE = 0, DEVICE_TYPE_ORVEL = 1 };

    // Positions in the list of a level report (code 264).
    static constexpr int kLevelListSize = 50;
    static constexpr int kLevelMixPosition = 19;
    static constexpr int kLevelPosition = 24;
    static constexpr int kLevelOutputPosition = 25;

    static constexpr int kButtonCount = 4;
    static constexpr int kScreenCount = 1;
    static constexpr int kKnobCount = 6;
    static constexpr int kMicGainDelayMs = 300;

    // The one instance; later calls return it whatever type they pass.
    static KdDeviceInterface *getInstance(DEVICE_TYPE type = DEVICE_TYPE_ORVEL);

    KdDeviceInterface(DEVICE_TYPE type, QObject *parent = nullptr);
    ~KdDeviceInterface() override;

    virtual bool init(KdSdk::KdCore *core);
    virtual void uninit();
    // The device task worker, detached and asked to stop, for a closing that joins it off the
    // application thread (DeviceTaskThread::takeInstance); uninit then leaves it alone.
    DeviceTaskThread *takeTaskThread();

    DEVICE_TYPE getDeviceType() const { return m_deviceType; }
    void getUniqueId(quint16 &vendorId, quint16 &productId, QString &id) const;
    KdSdk::KdCore *getCore() const { return m_core; }

    KdButtonInterface *getButtonInterface() const { return m_buttonInterface; }
    KdHotKeyWidgetInterface *getScreenInterface() const { return m_screenInterface; }
    KdKnobInterface *getKnobInterface() const { return m_knobInterface; }
    KdLedInterface *getLedInterface() const { return m_ledInterface; }
    KdAudioEffectInterface *getAudioEffectInterface() const { return m_audioEffectInterface; }
    // Takes ownership; replaces (and deletes) the previous one. Lets the light
    // interface be exercised with keys but without a whole connection.
    void setButtonInterface(KdButtonInterface *buttons);

    // Device-wide wrappers: false at once while an upgrade runs or without a core,
    // else whether the library answered 0.
    bool getAudioFormats(QList<KdSdk::AudioFormat> &formats) const;
    bool setSampleRate(const KdSdk::AudioFormat *format);
    bool getSampleRate(KdSdk::AudioFormat *format);
    bool saveToFlash();
    bool setMicType(AudioMixer::MicType type);
    bool setMixerLevelEnable(bool enable);
    bool getSN(QString &serial);
    bool getDriverVersion(QString &version) const;
    bool getTouchVersion(quint8 &version) const;
    bool getFirmwareVersion(QString &version) const;
    bool getFirmwareMajorVersion(QString &version) const;

    // Debounced: the last gain within 300 ms leaves as device task 7.
    bool setPGAGain(const int &gain);
    bool upgradeFirmware(const QString &packagePath, bool withTouch);

    // The folder a package unpacks into: the package path without the suffix of its
    // file name (the folders above it keep their dots).
    static QString unpackFolderOf(const QString &packagePath);

signals:
    void eventDidDispatch(QObject *sender, int code, QVariant value);
    void upgradeProgress(int percent);
    void upgradeFailed();
    void upgradeFwVersion(QString version, QString packagePath);
    void deviceTask(QObject *sender, int task, const QVariant &value);

public slots:
    void onButtonEvent(int id, KdButton::Event event);
    void onScreenTriggered(int screen, int column, int row);
    void onScreenKeyDown(int screen, int column, int row);
    void onScreenKeyUp(int screen, int column, int row);
    void onScreenEvent(int screen, KdScreen::EVENT event);
    void onKnobEvent(int id, KdKnob::Event event);
    void onKnobTurned(int id, quint8 value);
    void onUpgradeProgress(quint64 done, quint64 total);
    void onUpgradeStatus(int code);
    void onMixerLevel(
        int mix, const KdSdk::MixerLevel &first, const KdSdk::MixerLevel &second, const quint16 x, const quint16 y);
    void onRenderStatus(int result, qint64 milliseconds);
    void onSendMicGainTask();

private:
    bool usable() const;
    bool readFirmwareVersion(KdSdk::FirmwareVersion &version) const;
    void raise(int code, const QVariant &value);

    DEVICE_TYPE m_deviceType;
    KdSdk::KdCore *m_core = nullptr;
    KdButtonInterface *m_buttonInterface = nullptr;
    KdHotKeyWidgetInterface *m_screenInterface = nullptr;
    KdKnobInterface *m_knobInterface = nullptr;
    KdLedInterface *m_ledInterface = nullptr;
    KdAudioEffectInterface *m_audioEffectInterface = nullptr;
    DeviceTaskThread *m_taskThread = nullptr;
    quint16 m_vendorId;
    quint16 m_productId;
    QString m_uniqueId;
    QTimer m_micGainTimer;
    int m_pendingGain = 0;
};
