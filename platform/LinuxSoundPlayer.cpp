#include "platform/LinuxSoundPlayer.h"

#include "platform/PulseClient.h"

#include <QAudioBuffer>
#include <QFileInfo>
#include <QtDebug>

#include <pulse/pulseaudio.h>

#include <algorithm>

namespace {
const QString kClientName = QStringLiteral("OrvelHub sound board");

pa_sample_spec sampleSpec()
{
    pa_sample_spec spec;
    spec.format = PA_SAMPLE_S16LE;
    spec.rate = LinuxSoundPlayer::kSampleRate;
    spec.channels = 2;
    return spec;
}

pa_cvolume streamVolume(double linear)
{
    pa_cvolume volume;
    pa_cvolume_set(&volume, 2, pa_sw_volume_from_linear(linear));
    return volume;
}

// The sink of that name when the server has it, else empty (the default sink).
QString sinkNamed(PulseClient &client, const QString &id)
{
    if (id.isEmpty())
        return QString();
    QList<PulseClient::Device> sinks;
    if (!client.sinks(sinks))
        return QString();
    for (const PulseClient::Device &sink : qAsConst(sinks)) {
        if (sink.name == id)
            return sink.name;
    }
    // An identifier from another computer, or a device that has gone: the default plays.
    return QString();
}
} // namespace

LinuxSoundPlayer::LinuxSoundPlayer(QObject *parent)
    : SoundPlayer(parent)
{
    m_format.setSampleRate(kSampleRate);
    m_format.setChannelCount(2);
    m_format.setSampleSize(16);
    m_format.setCodec(QStringLiteral("audio/pcm"));
    m_format.setByteOrder(QAudioFormat::LittleEndian);
    m_format.setSampleType(QAudioFormat::SignedInt);
    m_pumpTimer.setInterval(kPumpIntervalMs);
    connect(&m_pumpTimer, &QTimer::timeout, this, &LinuxSoundPlayer::pump);
}

LinuxSoundPlayer::~LinuxSoundPlayer()
{
    qDebug("~LinuxSoundPlayer");
    stop();
    unload(); // the decoder goes with the next pass of the event loop
}

void LinuxSoundPlayer::getDeviceList(QMap<QString, QString> &devices)
{
    // Straight from the sound server with a bounded wait: Qt's own list also holds ALSA's
    // pseudo-devices, is slow, and the page asks on every mouse press.
    PulseClient client(kClientName, kDeviceListWaitMs);
    QList<PulseClient::Device> sinks;
    if (!client.sinks(sinks)) {
        qWarning() << "[LinuxSoundPlayer] no output devices:" << client.lastError();
        return;
    }
    for (const PulseClient::Device &sink : qAsConst(sinks))
        devices.insert(sink.name, sink.description.isEmpty() ? sink.name : sink.description);
}

QString LinuxSoundPlayer::outputDevice() const
{
    PulseClient client(kClientName, kDeviceListWaitMs);
    return sinkNamed(client, m_deviceId);
}

bool LinuxSoundPlayer::isStreaming() const
{
    return m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY;
}

void LinuxSoundPlayer::setVolume(int volume)
{
    if (!m_loaded)
        return;
    m_volume = std::clamp(volume / 100.0, 0.0, 1.0);
    m_volumePending = true;
    applyVolume();
}

void LinuxSoundPlayer::applyVolume()
{
    // The stream's own volume on the server, so a sound that plays changes at once; a
    // stream not yet created on the server takes it as soon as it is.
    if (!m_volumePending || !isStreaming())
        return;
    m_volumePending = false;
    const pa_cvolume volume = streamVolume(m_volume);
    if (pa_operation *operation = pa_context_set_sink_input_volume(
            m_client->context(), pa_stream_get_index(m_stream), &volume, nullptr, nullptr))
        pa_operation_unref(operation);
}

void LinuxSoundPlayer::pause()
{
    if (!m_loaded || !m_playing || m_paused || !m_stream)
        return;
    m_paused = true;
    if (pa_operation *operation = pa_stream_cork(m_stream, 1, nullptr, nullptr))
        pa_operation_unref(operation);
    m_client->pump();
}

void LinuxSoundPlayer::resume()
{
    if (!m_loaded || !m_playing || !m_paused || !m_stream)
        return;
    m_paused = false;
    if (pa_operation *operation = pa_stream_cork(m_stream, 0, nullptr, nullptr))
        pa_operation_unref(operation);
    pump();
}

void LinuxSoundPlayer::play()
{
    if (!m_loaded || m_playing)
        return;
    if (!m_atStart)
        rewind();
    m_playing = true;
    m_paused = false;
    startOutput();
}

void LinuxSoundPlayer::stop()
{
    if (!m_playing)
        return;
    // Cleared first: nothing that the stream still reports counts as an end.
    m_playing = false;
    m_paused = false;
    stopOutput();
}

void LinuxSoundPlayer::setFile(const QString &path)
{
    stop();
    unload();
    ++m_generation;
    m_path = path;
    m_volume = 1.0; // a new sound starts at full volume; the button sets its own
    m_volumePending = false;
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
    m_atStart = true;
    m_keepWhole = true;
    m_decoder = new QAudioDecoder;
    m_decoder->setAudioFormat(m_format);
    // A file name, never a pipeline text: the path comes from a profile.
    m_decoder->setSourceFilename(file.absoluteFilePath());
    connect(m_decoder, &QAudioDecoder::bufferReady, this, [this] {
        readDecoded();
        if (m_playing && !m_paused)
            writeQueued();
    });
    connect(m_decoder, &QAudioDecoder::finished, this, &LinuxSoundPlayer::onDecodeFinished);
    connect(m_decoder, QOverload<QAudioDecoder::Error>::of(&QAudioDecoder::error), this,
        [this](QAudioDecoder::Error) { fail(m_decoder ? m_decoder->errorString() : QString()); });
    // Decoding starts now, so the first second is ready when play() comes.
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
    m_queue.clear();
    m_queueOffset = 0;
    m_whole.clear();
    m_decoderFinished = false;
    m_decodedBytes = 0;
    m_loaded = false;
}

void LinuxSoundPlayer::rewind()
{
    m_queue.clear();
    m_queueOffset = 0;
    m_atStart = true;
    if (m_decoderFinished && m_keepWhole) {
        m_queue = m_whole; // shared, not copied
        return;
    }
    // Too long to keep: decoded again from the file's beginning.
    m_whole.clear();
    m_keepWhole = true;
    m_decoderFinished = false;
    m_decodedBytes = 0;
    m_decoder->stop();
    m_decoder->start();
}

void LinuxSoundPlayer::appendDecoded(const char *data, int size)
{
    if (m_queueOffset > 0 && m_queueOffset == m_queue.size()) {
        m_queue.clear();
        m_queueOffset = 0;
    } else if (m_queueOffset > kQueueBytes / 2) {
        m_queue.remove(0, m_queueOffset);
        m_queueOffset = 0;
    }
    m_queue.append(data, size);
    m_decodedBytes += size;
    if (!m_keepWhole)
        return;
    m_whole.append(data, size);
    if (m_whole.size() > kKeepWholeBytes) {
        m_keepWhole = false;
        m_whole = QByteArray();
    }
}

void LinuxSoundPlayer::readDecoded()
{
    // What is not read stays in the decoder, which then waits: that is what bounds memory.
    while (m_decoder && queued() < kQueueBytes && m_decoder->bufferAvailable()) {
        const QAudioBuffer buffer = m_decoder->read();
        if (buffer.isValid() && buffer.byteCount() > 0)
            appendDecoded(static_cast<const char *>(buffer.constData()), buffer.byteCount());
    }
}

void LinuxSoundPlayer::onDecodeFinished()
{
    readDecoded();
    m_decoderFinished = true;
    if (m_decodedBytes == 0) {
        fail(QStringLiteral("no audio in the file"));
        return;
    }
    if (m_playing && !m_paused)
        pump();
}

void LinuxSoundPlayer::startOutput()
{
    stopOutput();
    m_client = std::make_unique<PulseClient>(kClientName, kDeviceListWaitMs);
    if (!m_client->connect()) {
        fail(QStringLiteral("no sound server: ") + m_client->lastError());
        return;
    }
    const QByteArray sink = sinkNamed(*m_client, m_deviceId).toUtf8();
    const pa_sample_spec spec = sampleSpec();
    m_stream = pa_stream_new(m_client->context(), "Sound board", &spec, nullptr);
    if (!m_stream) {
        fail(QStringLiteral("the sound server refused the stream"));
        return;
    }
    pa_buffer_attr buffer;
    buffer.maxlength = uint32_t(-1);
    buffer.tlength = uint32_t(pa_usec_to_bytes(pa_usec_t(kStreamBufferMs) * 1000, &spec));
    buffer.prebuf = uint32_t(-1);
    buffer.minreq = uint32_t(-1);
    buffer.fragsize = uint32_t(-1);
    const pa_cvolume volume = streamVolume(m_volume);
    if (pa_stream_connect_playback(m_stream, sink.isEmpty() ? nullptr : sink.constData(), &buffer,
            PA_STREAM_NOFLAGS, &volume, nullptr)
        < 0) {
        fail(QStringLiteral("the output device %1 does not open").arg(QString::fromUtf8(sink)));
        return;
    }
    m_volumePending = false;
    m_drained = false;
    m_pumpTimer.start();
    pump();
}

void LinuxSoundPlayer::stopOutput()
{
    m_pumpTimer.stop();
    if (m_drainOperation) {
        pa_operation_cancel(m_drainOperation);
        pa_operation_unref(m_drainOperation);
        m_drainOperation = nullptr;
    }
    if (m_stream) {
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }
    // Closing the connection ends the stream on the server at once.
    m_client.reset();
    m_drained = false;
}

void LinuxSoundPlayer::pump()
{
    if (!m_playing || !m_stream)
        return;
    if (!m_client->pump()) {
        fail(QStringLiteral("the sound server went away: ") + m_client->lastError());
        return;
    }
    const pa_stream_state_t state = pa_stream_get_state(m_stream);
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
        fail(QStringLiteral("the sound server ended the stream: ")
            + QString::fromUtf8(pa_strerror(pa_context_errno(m_client->context()))));
        return;
    }
    if (state != PA_STREAM_READY)
        return;
    applyVolume();
    if (m_drained) {
        end();
        return;
    }
    if (m_paused)
        return;
    readDecoded();
    writeQueued();
    if (m_decoderFinished && queued() == 0 && !m_drainOperation && (!m_decoder || !m_decoder->bufferAvailable()))
        drain();
    m_client->pump();
}

void LinuxSoundPlayer::writeQueued()
{
    if (!isStreaming())
        return;
    size_t room = pa_stream_writable_size(m_stream);
    if (room == size_t(-1))
        return;
    room = std::min<size_t>(room, size_t(queued()));
    room -= room % kBytesPerFrame;
    if (room == 0)
        return;
    if (pa_stream_write(m_stream, m_queue.constData() + m_queueOffset, room, nullptr, 0, PA_SEEK_RELATIVE) < 0)
        return;
    m_queueOffset += int(room);
    m_atStart = false;
}

void LinuxSoundPlayer::drain()
{
    // All of the sound is with the server. A clip shorter than the stream's buffer would
    // wait for more data before it starts: trigger it, then wait until it has been played.
    if (pa_operation *operation = pa_stream_trigger(m_stream, nullptr, nullptr))
        pa_operation_unref(operation);
    m_drainOperation = pa_stream_drain(
        m_stream,
        [](pa_stream *, int, void *data) {
            auto *player = static_cast<LinuxSoundPlayer *>(data);
            player->m_drained = true;
        },
        this);
    if (!m_drainOperation)
        m_drained = true; // nothing to wait for
}

void LinuxSoundPlayer::end()
{
    m_playing = false;
    m_paused = false;
    stopOutput();
    emit finished();
}

void LinuxSoundPlayer::fail(const QString &why)
{
    qWarning() << "[LinuxSoundPlayer] cannot play" << m_path << ":" << why;
    const bool wasLoaded = m_loaded || m_path.size();
    m_playing = false;
    m_paused = false;
    stopOutput();
    unload();
    if (wasLoaded)
        emit failed();
}
