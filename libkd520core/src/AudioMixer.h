#pragma once

#include <kd520core/KdCore.h>

#include <QtCore/QList>
#include <QtCore/QObject>

namespace KdSdk {

// Keeps the console's mixes and playback channels as six virtual stereo devices.
class AudioMixer : public QObject {
    Q_OBJECT
public:
    explicit AudioMixer(QObject *parent = nullptr);
    ~AudioMixer() override;

    int create(quint16 vendorId, quint16 productId, const QString &nameFilter, bool flag);
    void destory();
    int getDriverVersion(QString &version) const;
    int getAudioFormats(QList<KdSdk::AudioFormat> &formats) const;
    int getAudioFormat(KdSdk::AudioFormat &format) const;
    int setAudioFormat(const KdSdk::AudioFormat &format);

signals:
    void audioFormatChanged(const KdSdk::AudioFormat &format);

private:
    bool m_created = false;
    QString m_driverVersion;
    KdSdk::AudioFormat m_wanted;
};

} // namespace KdSdk
