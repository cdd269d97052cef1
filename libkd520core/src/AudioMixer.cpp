/*
 * Routes audio between one console and six virtual devices that m_control creates. create finds
 * the console by vendor and product id, requests any missing virtual devices, polls until they
 * appear, then wraps the console and the virtual devices in AudioStream objects and listens for
 * physical-format changes on them. Console input feeds three virtual outputs, and three virtual
 * inputs feed the console output, through per-channel ring buffers bound to both sides. A rate
 * change stops both directions, moves the console input and all six virtual streams to one rate,
 * waits for each changed stream's listener to confirm, then restarts; m_mutex guards this state
 * against the listener thread.
 */
#include "AudioMixer.h"

#include "AudioDeviceList.h"
#include "AudioRingBuffer.h"
#include "AudioStream.h"
#include "KdClock.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtCore/QStringList>

#include <chrono>
#include <thread>

namespace KdSdk {

namespace {
// Order matters: indexes 0 to 2 are looked up as output devices and 3 to 5 as input devices, and
// the index is also the last field of each virtual UID.
const char *const kVirtualNames[AudioMixer::kVirtualDeviceCount]
    = { "Creator Mix", "Audience Mix", "Chat Mic", "System", "Game", "Chat" };

QMutex g_versionFileMutex;
// Default path of the one-line driver version file; setDriverVersionFile replaces it for every
// mixer in the process, under g_versionFileMutex.
QString g_versionFile = QStringLiteral("/usr/share/orvel-audio-driver/version");

// A field that is not hex never matches; "1f" matches 31.
bool hexField(const QString &field, quint32 expected)
{
    bool ok = false;
    const quint32 value = field.toUInt(&ok, 16);
    return ok && value == expected;
}
} // namespace

AudioMixer::AudioMixer(QObject *parent)
    : QObject(parent)
{
}

AudioMixer::~AudioMixer()
{
    destory();
}

void AudioMixer::setDriverVersionFile(const QString &path)
{
    QMutexLocker lock(&g_versionFileMutex);
    g_versionFile = path;
}

QString AudioMixer::driverVersionFile()
{
    QMutexLocker lock(&g_versionFileMutex);
    return g_versionFile;
}

QString AudioMixer::virtualDeviceName(int index, const QString &consoleName)
{
    if (index < 0 || index >= kVirtualDeviceCount)
        return QString();
    // Index 3 with console name "K" gives "System (K)"; an index outside 0 to 5 gives an empty
    // string.
    return QString::fromLatin1(kVirtualNames[index]) + QStringLiteral(" (%1)").arg(consoleName);
}

QString AudioMixer::virtualDeviceUid(quint16 vendorId, quint16 productId, const QString &nameFilter, int index)
{
    // Ids are printed as four zero-padded lowercase hex digits, so vendor 0x1a, product 0x2b0,
    // filter "x" and index 4 give "001a:02b0:x:4".
    return QStringLiteral("%1:%2:%3:%4")
        .arg(vendorId, 4, 16, QLatin1Char('0'))
        .arg(productId, 4, 16, QLatin1Char('0'))
        .arg(nameFilter)
        .arg(index);
}

// The channel count is the frame's channels divided by three, rounded down, so 6 channels report
// as 2 and 2 channels as 0.
KdSdk::AudioFormat AudioMixer::toAudioFormat(const AudioStreamBasicDescription &format)
{
    KdSdk::AudioFormat result;
    result.sampleRate = quint32(format.mSampleRate);
    result.bitsPerSample = quint8(format.mBitsPerChannel);
    result.channels = quint8(format.mChannelsPerFrame / 3);
    return result;
}

QString AudioMixer::getDriverVersionByCmd() const
{
    QFile file(driverVersionFile());
    // A missing or unreadable file gives an empty version, not an error.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // A version is one short line; anything longer is not read whole.
    return QString::fromUtf8(file.read(256)).section(QLatin1Char('\n'), 0, 0).trimmed();
}

AudioDevice AudioMixer::getDevice(
    AudioDevice::DEVICE_TYPE type, quint16 vendorId, quint16 productId, const QString &nameFilter)
{
    const QList<AudioDevice> devices = AudioDeviceList::getDeviceList(type);
    for (const AudioDevice &device : devices) {
        const QStringList uid = device.getDeviceUID().split(QLatin1Char(':'));
        const QStringList model = device.getModelUID().split(QLatin1Char(':'));
        // Devices whose UID has fewer than four colon fields, or whose model UID has fewer than
        // three, are skipped. Vendor and product come from model fields 1 and 2, a non-empty
        // filter must equal UID field 3, and the first match wins.
        if (uid.size() < 4 || model.size() < 3)
            continue;
        if (!hexField(model[1], vendorId) || !hexField(model[2], productId))
            continue;
        if (!nameFilter.isEmpty() && uid[3] != nameFilter)
            continue;
        return device;
    }
    return AudioDevice();
}

AudioDevice AudioMixer::getVirtualDevice(
    AudioDevice::DEVICE_TYPE type, quint16 vendorId, quint16 productId, const QString &nameFilter, int index)
{
    const QList<AudioDevice> devices = AudioDeviceList::getDeviceList(type);
    for (const AudioDevice &device : devices) {
        // Only devices whose model UID contains driverBundleId() count, and vendor, product,
        // filter and index must all match; unlike getDevice, an empty filter must equal an empty
        // field exactly.
        if (!device.getModelUID().contains(QLatin1String(driverBundleId())))
            continue;
        const QStringList uid = device.getDeviceUID().split(QLatin1Char(':'));
        if (uid.size() < 5)
            continue;
        if (hexField(uid[1], vendorId) && hexField(uid[2], productId) && uid[3] == nameFilter
            && hexField(uid[4], quint32(index)))
            return device;
    }
    return AudioDevice();
}

bool AudioMixer::virtualDeviceReady() const
{
    for (int index = 0; index < kVirtualDeviceCount; ++index) {
        // Indexes 0 to 2 must exist as outputs and 3 to 5 as inputs; one missing device makes the
        // whole set not ready.
        const auto type = index < 3 ? AudioDevice::OUTPUT : AudioDevice::INPUT;
        if (getVirtualDevice(type, m_vendorId, m_productId, m_nameFilter, index).getType() == AudioDevice::NONE)
            return false;
    }
    return true;
}

// The last argument is ignored. A failure after the ids are stored tears down everything built so
// far, including virtual devices already requested, but the driver version is read either way.
int AudioMixer::create(quint16 vendorId, quint16 productId, const QString &nameFilter, bool)
{
    bool changed = false;
    int rc = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_vendorId = vendorId;
        m_productId = productId;
        m_nameFilter = nameFilter;
        if (!AudioSystem::instance()->isAvailable()) {
            // Without a sound server there is nothing to route; the console opens anyway.
            qDebug("no audio system: virtual devices are not created");
        } else if (createVirtualDevice() < 0) {
            qDebug("failed to create virtual device");
            rc = -2;
        } else {
            rc = initialAllDevice(changed);
            if (rc != 0)
                qDebug("failed to init all device");
        }
        // changed is dropped on failure, so no format signal describes devices that were just torn
        // down.
        if (rc != 0) {
            changed = false;
            teardown();
        }
        m_driverVersion = getDriverVersionByCmd();
    }
    // Emitted only after m_mutex is released: getAudioFormat takes that same non-recursive lock,
    // as would any directly connected slot that calls back into the mixer.
    if (changed) {
        KdSdk::AudioFormat format;
        getAudioFormat(format);
        emit audioFormatChanged(format);
    }
    return rc;
}

int AudioMixer::createVirtualDevice()
{
    // The console is looked up as an input device; without it nothing is requested and -1 is
    // returned, which create turns into -2.
    const AudioDevice console = getDevice(AudioDevice::INPUT, m_vendorId, m_productId, m_nameFilter);
    if (console.getType() == AudioDevice::NONE)
        return -1;
    const QString consoleName = console.getDeviceName();
    // Set before anything is created, so teardown removes all six UIDs even if only some were
    // created or none appeared.
    m_devicesRequested = true;
    for (int index = 0; index < kVirtualDeviceCount; ++index) {
        // All six are looked up among output devices: the driver's devices have both sides.
        if (getVirtualDevice(AudioDevice::OUTPUT, m_vendorId, m_productId, m_nameFilter, index).getType()
            == AudioDevice::NONE)
            m_control.create(
                virtualDeviceName(index, consoleName), virtualDeviceUid(m_vendorId, m_productId, m_nameFilter, index));
    }
    KdClock *clock = KdClock::instance();
    // Checks up to kReadyPolls times, sleeping kReadyPollMs before each check; if the devices
    // never appear, this still returns 0, and initialAllDevice reports -6 afterwards.
    clock->sleepMs(kReadyPollMs);
    bool ready = virtualDeviceReady();
    for (int attempt = 0; !ready && attempt < kReadyPolls - 1; ++attempt) {
        qDebug("Virtual device is not ready(%d)", attempt);
        clock->sleepMs(kReadyPollMs);
        ready = virtualDeviceReady();
    }
    if (ready)
        qDebug("Virtual device is ready");
    else
        qDebug("Virtual device is not ready(%d)", kReadyPolls - 1);
    return 0;
}

void AudioMixer::addFormatListener(AudioStream &stream)
{
    // Only streams whose listener was actually added are remembered, so removeFormatListeners
    // removes exactly those.
    const quint32 streamId = stream.getStreamId();
    if (streamId && stream.addStreamFormatListener(&AudioMixer::streamFormatListener, this) == 0)
        m_listenedStreams.append(streamId);
}

void AudioMixer::removeFormatListeners()
{
    // A listener waiting for m_mutex sees m_closing and returns, so the removal
    // (which waits for running listeners) cannot deadlock against our lock.
    m_closing.store(true);
    AudioSystem *system = AudioSystem::instance();
    for (quint32 streamId : qAsConst(m_listenedStreams))
        system->removePropertyListener(
            streamId, { kSelectorPhysicalFormat, kScopeGlobal, 0 }, &AudioMixer::streamFormatListener, this);
    m_listenedStreams.clear();
    // Cleared again so later listeners wait for the lock as usual.
    m_closing.store(false);
}

int AudioMixer::initialAllDevice(bool &changed)
{
    // Each step fills a member and returns at the first failure, leaving partial state that create
    // clears through teardown. -6 means a device is missing and -14 means the console's stream
    // format could not be read.
    m_consoleInput
        = std::make_unique<AudioStream>(getDevice(AudioDevice::INPUT, m_vendorId, m_productId, m_nameFilter));
    if (m_consoleInput->getType() != AudioDevice::INPUT) {
        qDebug("failed to get mixer device");
        return -6;
    }
    addFormatListener(*m_consoleInput);
    m_consoleOutput
        = std::make_unique<AudioStream>(getDevice(AudioDevice::OUTPUT, m_vendorId, m_productId, m_nameFilter));
    if (m_consoleOutput->getType() != AudioDevice::OUTPUT) {
        qDebug("failed to get mixer device");
        return -6;
    }
    // The scan stops at the first missing index, so a gap at index 1 leaves one output and fails
    // the count check below even if index 2 exists.
    for (int index = 0; index < 3; ++index) {
        const AudioDevice device = getVirtualDevice(AudioDevice::OUTPUT, m_vendorId, m_productId, m_nameFilter, index);
        if (device.getType() == AudioDevice::NONE)
            break;
        m_virtualOutputs.push_back(std::make_unique<AudioStream>(device));
        addFormatListener(*m_virtualOutputs.back());
    }
    if (m_virtualOutputs.size() < 3) {
        qDebug("failed to get virtual device");
        return -6;
    }
    for (int index = 3; index < kVirtualDeviceCount; ++index) {
        const AudioDevice device = getVirtualDevice(AudioDevice::INPUT, m_vendorId, m_productId, m_nameFilter, index);
        if (device.getType() == AudioDevice::NONE)
            break;
        m_virtualInputs.push_back(std::make_unique<AudioStream>(device));
        addFormatListener(*m_virtualInputs.back());
    }
    if (m_virtualInputs.size() < 3) {
        qDebug("failed to get input virtual device");
        return -6;
    }
    // The console input's physical format becomes the wanted format. formatChangeById then runs
    // with nothing pending, which aligns the virtual streams' rates to the console's.
    if (m_consoleInput->getStreamFormat(&m_wantedFormat) != 0)
        return -14;
    formatChangeById(m_consoleInput->getStreamId(), changed);
    return 0;
}

void AudioMixer::removeVirtualDevice()
{
    for (int index = 0; index < kVirtualDeviceCount; ++index)
        m_control.remove(virtualDeviceUid(m_vendorId, m_productId, m_nameFilter, index));
}

void AudioMixer::teardown()
{
    // Listeners go first so no format callback can restart streams while they are stopped and
    // released.
    removeFormatListeners();
    mixerOutputStreamStop();
    mixerInputStreamStop();
    m_consoleInput.reset();
    m_consoleOutput.reset();
    m_virtualOutputs.clear();
    m_virtualInputs.clear();
    m_pendingFormats.clear();
    if (m_devicesRequested) {
        removeVirtualDevice();
        m_devicesRequested = false;
    }
}

void AudioMixer::destory()
{
    // Takes m_mutex, so it must not run on a thread that already holds it.
    std::lock_guard<std::mutex> lock(m_mutex);
    teardown();
}

int AudioMixer::initialInputDevice(AudioStream &stream, AudioStreamBasicDescription *format)
{
    if (!format) {
        qDebug("invalid format");
        return -9;
    }
    if (stream.openDevice() != 0) {
        qDebug("failed to open mixer device");
        return -7;
    }
    AudioStreamBasicDescription device;
    // Reads the hardware-side format from the input scope and the client-side format from the
    // output scope, then keeps the client layout but takes channel count and rate from the
    // hardware side.
    if (stream.getFormat(&device, kScopeInput) != 0 || stream.getFormat(format, kScopeOutput) != 0) {
        qDebug("failed to get format");
        return -8;
    }
    format->mChannelsPerFrame = device.mChannelsPerFrame;
    format->mSampleRate = device.mSampleRate;
    if (stream.setFormat(format, kScopeOutput) != 0) {
        qDebug("failed to set format");
        return -8;
    }
    // Device buffer and unit buffer are both set to kFrameSize frames, so the block sizes the
    // start functions compute from getFrameSize use that count.
    if (stream.setDeviceFrameSize(kFrameSize) != 0 || stream.setFrameSize(kFrameSize) != 0) {
        qDebug("failed to set frame size");
        return -8;
    }
    return 0;
}

int AudioMixer::initialOutputDevice(AudioStream &stream, AudioStreamBasicDescription *format)
{
    if (!format) {
        qDebug("invalid format");
        return -9;
    }
    if (stream.openDevice() != 0) {
        qDebug("failed to open virtual device");
        return -7;
    }
    AudioStreamBasicDescription device;
    if (stream.getFormat(&device, kScopeOutput) != 0) {
        qDebug("failed to get format");
        return -8;
    }
    // Only the channel count comes from the device; the rate stays that of the format passed in,
    // which in mixerInputStreamStart is the console's rate.
    format->mChannelsPerFrame = device.mChannelsPerFrame;
    if (stream.setFormat(format, kScopeInput) != 0) {
        qDebug("failed to set format");
        return -8;
    }
    if (stream.setDeviceFrameSize(kFrameSize) != 0 || stream.setFrameSize(kFrameSize) != 0) {
        qDebug("failed to set frame size");
        return -8;
    }
    return 0;
}

void AudioMixer::allocateRingBuffer(std::vector<std::unique_ptr<AudioRingBuffer>> &list, int count, int blockBytes)
{
    // Each ring holds kRingBlocks blocks of blockBytes bytes; with 512 frames at 8 bytes per
    // frame, one block is 4096 bytes.
    for (int i = 0; i < count; ++i)
        list.push_back(std::make_unique<AudioRingBuffer>(blockBytes * kRingBlocks));
}

void AudioMixer::releaseRingBuffer(std::vector<std::unique_ptr<AudioRingBuffer>> &list)
{
    list.clear();
}

int AudioMixer::mixerInputStreamStart()
{
    if (!m_consoleInput)
        return -6;
    AudioStreamBasicDescription format;
    int rc = initialInputDevice(*m_consoleInput, &format);
    if (rc != 0)
        return rc;
    // One ring per console channel, all of them bound to the console input.
    const int channels = int(format.mChannelsPerFrame);
    const int blockBytes = int(m_consoleInput->getFrameSize() * format.mBytesPerFrame);
    allocateRingBuffer(m_inputRings, channels, blockBytes);
    for (auto &output : m_virtualOutputs) {
        if (initialOutputDevice(*output, &format) != 0)
            break;
    }
    // Read after initialOutputDevice has overwritten format's channel count with a virtual
    // output's. With 6 rings and 2 channels per output, rings 0-1 go to output 0, 2-3 to output 1
    // and 4-5 to output 2.
    const int perDevice = qMax(1, int(format.mChannelsPerFrame));
    for (int i = 0; i < int(m_inputRings.size()); ++i) {
        m_consoleInput->bindRingBuffer(m_inputRings[size_t(i)].get());
        const int k = i / perDevice;
        if (k < int(m_virtualOutputs.size()))
            m_virtualOutputs[size_t(k)]->bindRingBuffer(m_inputRings[size_t(i)].get());
    }
    rc = m_consoleInput->startStream();
    if (rc != 0)
        return rc;
    for (auto &output : m_virtualOutputs) {
        if (output->startStream() != 0)
            break;
    }
    return 0;
}

int AudioMixer::mixerOutputStreamStart()
{
    if (!m_consoleOutput)
        return -6;
    AudioStreamBasicDescription format;
    // Each virtual input overwrites format in turn, so the console output's setup starts from the
    // last virtual input's client format.
    for (auto &input : m_virtualInputs) {
        if (initialInputDevice(*input, &format) != 0)
            break;
    }
    int rc = initialOutputDevice(*m_consoleOutput, &format);
    if (rc != 0)
        return rc;
    const int channels = int(format.mChannelsPerFrame);
    const int blockBytes = int(m_consoleOutput->getFrameSize() * format.mBytesPerFrame);
    allocateRingBuffer(m_outputRings, channels, blockBytes);
    const int inputs = int(m_virtualInputs.size());
    for (int i = 0; i < int(m_outputRings.size()); ++i) {
        m_consoleOutput->bindRingBuffer(m_outputRings[size_t(i)].get());
        // Rings are spread evenly by index: with 6 channels and 3 inputs, rings 0-1 go to input 0,
        // 2-3 to input 1 and 4-5 to input 2; the test on channels avoids dividing by zero.
        const int k = channels > 0 ? i * inputs / channels : inputs;
        if (k < inputs)
            m_virtualInputs[size_t(k)]->bindRingBuffer(m_outputRings[size_t(i)].get());
    }
    for (auto &input : m_virtualInputs) {
        if (input->startStream() != 0)
            break;
    }
    // The console output starts last, after the virtual inputs bound to its rings.
    return m_consoleOutput->startStream();
}

void AudioMixer::mixerInputStreamStop()
{
    // Streams stop and close before their rings are released, so no running stream is left bound
    // to a freed ring.
    for (auto &output : m_virtualOutputs) {
        output->stopStream();
        output->closeDevice();
    }
    if (m_consoleInput) {
        m_consoleInput->stopStream();
        m_consoleInput->closeDevice();
    }
    releaseRingBuffer(m_inputRings);
}

void AudioMixer::mixerOutputStreamStop()
{
    if (m_consoleOutput) {
        m_consoleOutput->stopStream();
        m_consoleOutput->closeDevice();
    }
    for (auto &input : m_virtualInputs) {
        input->stopStream();
        input->closeDevice();
    }
    releaseRingBuffer(m_outputRings);
}

int AudioMixer::setSampleRate(double rate, bool &ready)
{
    ready = true;
    if (!m_consoleInput)
        return -14;
    // Called only with nothing pending or every entry confirmed: a finished round
    // must not keep the next one from reporting "nothing to change".
    m_pendingFormats.clear();
    // adjust overwrites m_lastFormat with each stream's current format, so after the loops it
    // holds the last stream read, carrying the new rate. Only streams whose integer rate differs
    // are changed and marked pending as unconfirmed.
    auto adjust = [this, rate](AudioStream &stream) {
        if (stream.getStreamFormat(&m_lastFormat) != 0)
            return -14;
        if (int(m_lastFormat.mSampleRate) != int(rate)) {
            m_lastFormat.mSampleRate = rate;
            if (stream.setStreamFormat(&m_lastFormat) != 0)
                return -15;
            m_pendingFormats.insert(stream.getStreamId(), false);
        }
        return 0;
    };
    // After the first failure the remaining streams are skipped, and streams already changed stay
    // pending.
    int rc = adjust(*m_consoleInput);
    for (auto &input : m_virtualInputs) {
        if (rc == 0)
            rc = adjust(*input);
    }
    for (auto &output : m_virtualOutputs) {
        if (rc == 0)
            rc = adjust(*output);
    }
    if (rc != 0)
        return rc;
    // ready is true only when no stream needed a change; otherwise the format listeners finish the
    // round. Asking for 48000 when every stream already runs at 48000 leaves nothing pending.
    ready = m_pendingFormats.isEmpty();
    return 0;
}

int AudioMixer::formatChangeById(quint32 streamId, bool &changed)
{
    AudioSystem *system = AudioSystem::instance();
    AudioStreamBasicDescription current;
    if (system->physicalFormat(streamId, current) != 0)
        return -14;
    bool goOn = false;
    // Three cases: with nothing pending, a round starts in which streams stop and every rate
    // follows this stream's; a pending round at the requested rate marks this stream confirmed;
    // any other rate is pushed back to the requested one.
    if (m_pendingFormats.isEmpty()) {
        mixerOutputStreamStop();
        mixerInputStreamStop();
        bool ready = true;
        setSampleRate(current.mSampleRate, ready);
        goOn = ready;
    } else if (int(current.mSampleRate) == int(m_lastFormat.mSampleRate)) {
        m_pendingFormats.insert(streamId, true);
        // Continues only once every pending stream has reported true.
        goOn = !m_pendingFormats.values().contains(false);
    } else {
        // Put the rate we asked for back on this stream, keeping its own layout.
        current.mSampleRate = m_lastFormat.mSampleRate;
        if (system->setPhysicalFormat(streamId, current) != 0)
            return -14;
        goOn = true;
    }
    if (!goOn)
        return 0;
    // If the round settled on a rate other than the wanted one, a second round toward the wanted
    // rate starts, and restarting waits for its confirmations. With 48000 wanted and the console
    // switched to 44100, the first round aligns to 44100 and this check then asks for 48000.
    if (int(m_wantedFormat.mSampleRate) != int(m_lastFormat.mSampleRate)) {
        bool ready = true;
        setSampleRate(m_wantedFormat.mSampleRate, ready);
        if (!ready)
            return 0;
    }
    // Input side restarts first, then output; pending is cleared so the next change starts a new
    // round, and changed tells the caller to report the wanted format.
    mixerInputStreamStart();
    mixerOutputStreamStart();
    m_pendingFormats.clear();
    changed = true;
    return 0;
}

int AudioMixer::streamFormatListener(
    AudioObjectID object, quint32 count, const AudioPropertyAddress *addresses, void *data)
{
    auto *mixer = static_cast<AudioMixer *>(data);
    // Returns 0 in every case; a null context or address list is ignored.
    if (!mixer || !addresses)
        return 0;
    for (quint32 i = 0; i < count; ++i) {
        if (addresses[i].mSelector != kSelectorPhysicalFormat)
            continue;
        while (!mixer->m_mutex.try_lock()) {
            if (mixer->m_closing.load())
                return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        bool changed = false;
        mixer->formatChangeById(object, changed);
        // The format is copied under the lock and the signal emitted after unlocking, so connected
        // slots may call back into the mixer.
        KdSdk::AudioFormat format = toAudioFormat(mixer->m_wantedFormat);
        mixer->m_mutex.unlock();
        if (changed)
            emit mixer->audioFormatChanged(format);
    }
    return 0;
}

int AudioMixer::getDriverVersion(QString &version) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    version = m_driverVersion;
    return 0;
}

int AudioMixer::getAudioFormats(QList<KdSdk::AudioFormat> &formats) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_consoleInput)
        return -6;
    QVector<AudioStreamRangedDescription> available;
    if (m_consoleInput->getAvailableStreamFormat(available) != 0)
        return -14;
    // Ranged formats are reduced to rate and bit depth, so entries differing only in channel count
    // collapse into the first one seen; formats is appended to, never cleared.
    for (const AudioStreamRangedDescription &ranged : qAsConst(available)) {
        const KdSdk::AudioFormat format = toAudioFormat(ranged.mFormat);
        bool seen = false;
        for (const KdSdk::AudioFormat &known : qAsConst(formats))
            seen = seen || (known.sampleRate == format.sampleRate && known.bitsPerSample == format.bitsPerSample);
        if (!seen)
            formats.append(format);
    }
    return 0;
}

int AudioMixer::getAudioFormat(KdSdk::AudioFormat &format) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Reports the wanted format, which can differ from the streams' actual rate while a round is
    // pending.
    format = toAudioFormat(m_wantedFormat);
    return 0;
}

int AudioMixer::setAudioFormat(const KdSdk::AudioFormat &format)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the rate is used, compared as an integer; bits and channels in format are ignored, and
    // an equal rate returns 0 at once.
    if (quint32(m_wantedFormat.mSampleRate) == format.sampleRate)
        return 0;
    m_wantedFormat.mSampleRate = format.sampleRate;
    if (!m_consoleInput || !m_pendingFormats.isEmpty())
        return 0; // a pending change completes with the new rate
    mixerOutputStreamStop();
    mixerInputStreamStop();
    bool ready = true;
    const int rc = setSampleRate(format.sampleRate, ready);
    // Streams restart here only when no stream needed changing; otherwise formatChangeById
    // restarts them once every listener has confirmed.
    if (ready) {
        mixerInputStreamStart();
        mixerOutputStreamStart();
    }
    return rc;
}

} // namespace KdSdk
