#include "platform/LinuxSoundPlayer.h"

#include "platform/PulseClient.h"

#include <QAudioBuffer>
#include <QAudioOutput>
#include <QFileInfo>
#include <QtDebug>

#include <algorithm>

namespace {
constexpr int kFeedIntervalMs = 10;
}

LinuxSoundPlayer::LinuxSoundPlayer(QObject *parent)
    : SoundPlayer(parent)
{
    m_format.setSampleRate(kSampleRate);
    m_format.setChannelCount(2);
    m_format.setSampleSize(16);
    m_format.setCodec(QStringLiteral("audio/pcm"));
    m_format.setByteOrder(QAudioFormat::LittleEndian);
    m_format.setSampleType(QAudioFormat::SignedInt);
    m_feedTimer.setInterval(kFeedIntervalMs);
    connect(&m_feedTimer, &QTimer::timeout, this, &LinuxSoundPlayer::feed);
}

LinuxSoundPlayer::~LinuxSoundPlayer()
{
    qDebug("~LinuxSoundPlayer");
    stop();
    unload(); // the decoder and the output go with the next pass of the event loop
}

void LinuxSoundPlayer::getDeviceList(QMap<QString, QString> &devices)
{
    // Straight from the sound server with a bounded wait: Qt's own list is slow and
    // also holds ALSA's pseudo-devices, and the page asks on every mouse press.
    PulseClient client(QStringLiteral("OrvelHub sound board"), kDeviceListWaitMs);
    QList<PulseClient::Device> sinks;
    if (!client.sinks(sinks)) {
        qWarning() << "[LinuxSoundPlayer] no output devices:" << client.lastError();
        return;
    }
    for (const PulseClient::Device &sink : qAsConst(sinks))
        devices.insert(sink.name, sink.description.isEmpty() ? sink.name : sink.description);
}

QAudioDeviceInfo LinuxSoundPlayer::outputDevice() const
{
    if (!m_deviceId.isEmpty()) {
        const QList<QAudioDeviceInfo> devices = QAudioDeviceInfo::availableDevices(QAudio::AudioOutput);
        for (const QAudioDeviceInfo &device : devices) {
            if (device.deviceName() == m_deviceId)
                return device;
        }
    }
    // An empty identifier, or one from another computer: the default output plays.
    return QAudioDeviceInfo::defaultOutputDevice();
}

QAudio::State LinuxSoundPlayer::outputState() const
{
    return m_output ? m_output->state() : QAudio::StoppedState;
}

void LinuxSoundPlayer::setVolume(int volume)
{
    if (!m_loaded)
        return;
    m_volume = std::clamp(volume / 100.0, 0.0, 1.0);
    if (m_output)
        m_output->setVolume(m_volume);
}

void LinuxSoundPlayer::pause()
{
    if (!m_loaded || !m_playing || m_paused || !m_output)
        return;
    m_paused = true;
    m_feedTimer.stop();
    m_output->suspend();
}

void LinuxSoundPlayer::resume()
{
    if (!m_loaded || !m_playing || !m_paused || !m_output)
        return;
    m_paused = false;
    m_output->resume();
    m_feedTimer.start();
    feed();
}

void LinuxSoundPlayer::play()
{
    if (!m_loaded || m_playing)
        return;
    m_playing = true;
    m_paused = false;
    m_written = 0;
    startOutput();
}

void LinuxSoundPlayer::stop()
{
    if (!m_playing)
        return;
    // Cleared first: the output's state change on stopping must not count as an end.
    m_playing = false;
    m_paused = false;
    stopOutput();
    m_written = 0;
}

void LinuxSoundPlayer::setFile(const QString &path)
{
    stop();
    unload();
    ++m_generation;
    m_path = path;
    m_volume = 1.0; // a new sound starts at full volume; the button sets its own
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile() || !file.isReadable()) {
        // Reported after this call returns, as a decoder error would be.
        const quint64 generation = m_generation;
        QMetaObject::invokeMethod(
            this,
            [this, path, generation] {
                if (generation == m_generation) // not replaced by a later setFile
                    fail(QStringLiteral("cannot read ") + path);
            },
            Qt::QueuedConnection);
        return;
    }
    m_loaded = true;
    m_decoder = new QAudioDecoder;
    m_decoder->setAudioFormat(m_format);
    // A file name, never a pipeline text: the path comes from a profile.
    m_decoder->setSourceFilename(file.absoluteFilePath());
    connect(m_decoder, &QAudioDecoder::bufferReady, this, &LinuxSoundPlayer::onBufferReady);
    connect(m_decoder, &QAudioDecoder::finished, this, &LinuxSoundPlayer::onDecodeFinished);
    connect(m_decoder, QOverload<QAudioDecoder::Error>::of(&QAudioDecoder::error), this,
        [this](QAudioDecoder::Error) { fail(m_decoder ? m_decoder->errorString() : QString()); });
    m_decoder->start();
}

void LinuxSoundPlayer::setOutputDevice(const QString &deviceId)
{
    // Taken by the next play(); a sound that plays keeps its device until then.
    m_deviceId = deviceId.isNull() ? QStringLiteral("") : deviceId;
}

void LinuxSoundPlayer::unload()
{
    if (m_decoder) {
        m_decoder->disconnect(this);
        m_decoder->stop();
        m_decoder->deleteLater();
        m_decoder = nullptr;
    }
    m_pcm.clear();
    m_written = 0;
    m_loaded = false;
    m_decoded = false;
}

void LinuxSoundPlayer::fail(const QString &why)
{
    qWarning() << "[LinuxSoundPlayer] cannot play" << m_path << ":" << why;
    const bool wasLoaded = m_loaded || m_path.size();
    stop();
    unload();
    if (wasLoaded)
        emit failed();
}

void LinuxSoundPlayer::onBufferReady()
{
    if (!m_decoder)
        return;
    while (m_decoder && m_decoder->bufferAvailable()) {
        const QAudioBuffer buffer = m_decoder->read();
        if (buffer.isValid())
            m_pcm.append(static_cast<const char *>(buffer.constData()), buffer.byteCount());
    }
    if (m_playing && !m_paused)
        feed();
}

void LinuxSoundPlayer::onDecodeFinished()
{
    if (m_pcm.isEmpty()) {
        fail(QStringLiteral("no audio in the file"));
        return;
    }
    m_decoded = true;
    if (m_playing && !m_paused)
        feed();
}

void LinuxSoundPlayer::startOutput()
{
    stopOutput();
    const QAudioDeviceInfo device = outputDevice();
    m_output = new QAudioOutput(device, m_format);
    m_output->setVolume(m_volume);
    connect(m_output, &QAudioOutput::stateChanged, this, &LinuxSoundPlayer::onOutputState);
    m_sink = m_output->start();
    if (!m_sink) {
        fail(QStringLiteral("the output device %1 does not open").arg(device.deviceName()));
        return;
    }
    m_feedTimer.start();
    feed();
}

void LinuxSoundPlayer::stopOutput()
{
    m_feedTimer.stop();
    m_sink = nullptr;
    if (m_output) {
        m_output->disconnect(this);
        m_output->stop();
        m_output->deleteLater();
        m_output = nullptr;
    }
}

void LinuxSoundPlayer::feed()
{
    if (!m_playing || m_paused || !m_output || !m_sink)
        return;
    int free = m_output->bytesFree();
    while (free > 0 && m_written < m_pcm.size()) {
        const int chunk = std::min(free, int(m_pcm.size()) - m_written);
        const qint64 wrote = m_sink->write(m_pcm.constData() + m_written, chunk);
        if (wrote <= 0)
            break;
        m_written += int(wrote);
        free -= int(wrote);
    }
}

void LinuxSoundPlayer::onOutputState(QAudio::State state)
{
    // The output runs dry at the end of the sound, and also when decoding lags: only
    // a dry output with everything decoded and handed over is the end.
    if (state != QAudio::IdleState || !m_playing || !m_decoded || m_written < m_pcm.size())
        return;
    m_playing = false;
    stopOutput();
    m_written = 0;
    emit finished();
}
