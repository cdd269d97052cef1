#include "profiles/ProfileControllerThread.h"

#include "settings/CommonSettingController.h"
#include "profiles/KdProfileController.h"
#include "device/KdEffectMetaTypes.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcWorker, "orvel.profiles.worker")

// The elements each code's list needs; a shorter list is dropped rather than written as
// made-up values over the stored ones.
int listLength(int code)
{
    switch (code) {
    case 1:
        return 3;
    case 2:
    case 3:
        return 4;
    case 5:
        return 2;
    case 7:
    case 8:
        return 3;
    default:
        return 0;
    }
}

template <typename Record> bool holds(const QVariant &value)
{
    return value.canConvert<Record>();
}

void dropped(int code, const char *why)
{
    qCWarning(lcWorker) << "[Sync profile] dropped a value of code" << code << ":" << why;
}

} // namespace

ProfileControllerThread::ProfileControllerThread(
    KdProfileController *profileController, CommonSettingController *settings, QObject *parent)
    : QThread(parent)
    , m_profileController(profileController)
    , m_settings(settings)
{
    if (m_profileController) {
        // Whoever owns both, the controller's own destruction stops the worker first.
        connect(
            m_profileController, &KdProfileController::destroying, this, [this] { stop(); }, Qt::DirectConnection);
    }
    start(QThread::InheritPriority);
}

ProfileControllerThread::~ProfileControllerThread()
{
    stop();
}

void ProfileControllerThread::stop()
{
    {
        const std::lock_guard<std::mutex> locker(m_mutex);
        m_running = false;
    }
    m_wake.notify_all();
    wait();
    const std::lock_guard<std::mutex> locker(m_mutex);
    m_profileController = nullptr;
}

void ProfileControllerThread::taskReceived(QObject *sender, int code, const QVariant &value)
{
    Q_UNUSED(sender)
    {
        const std::lock_guard<std::mutex> locker(m_mutex);
        if (!m_profileController || !m_running || !m_slots.post(code, value))
            return;
    }
    m_wake.notify_all();
}

void ProfileControllerThread::run()
{
    for (;;) {
        QList<ProfileTaskSlots::Task> tasks;
        KdProfileController *controller = nullptr;
        bool running = false;
        {
            std::unique_lock<std::mutex> locker(m_mutex);
            m_wake.wait(locker, [this] { return !m_slots.isEmpty() || !m_running; });
            tasks = m_slots.take();
            controller = m_profileController;
            running = m_running;
        }
        // No lock held while writing: the main thread only waits for the copy above.
        for (const ProfileTaskSlots::Task &task : tasks)
            replay(controller, task);
        // A stop during this pass still gets what was posted before it, in one more pass.
        if (!running)
            return;
    }
}

void ProfileControllerThread::runTask(KdProfileController *controller, const QJsonObject &request) const
{
    if (!controller)
        return;
    QJsonObject reply;
    controller->executeTask(request, reply);
}

void ProfileControllerThread::replay(KdProfileController *controller, const ProfileTaskSlots::Task &task) const
{
    const QVariantList list = task.value.toList();
    if (list.size() < listLength(task.code)) {
        dropped(task.code, "too few elements");
        return;
    }
    if (task.code >= 4 && !m_settings)
        return;

    switch (task.code) {
    case 1:
        qCDebug(lcWorker) << "[Sync profile] mixerDeckVolume";
        runTask(
            controller, m_command.updateMixerDeckVolume(list.at(0).toString(), list.at(1).toInt(), list.at(2).toInt()));
        break;
    case 2:
        runTask(controller,
            m_command.updateMixerKnobVolume(
                list.at(0).toString(), list.at(1).toInt(), list.at(2).toInt(), list.at(3).toInt()));
        break;
    case 3:
        runTask(controller,
            m_command.updateMixerKnobMuted(
                list.at(0).toString(), list.at(1).toInt(), list.at(2).toInt(), list.at(3).toBool()));
        break;
    case 4:
        if (!holds<KdEffect::Echo>(task.value))
            return dropped(task.code, "no echo record");
        m_settings->setEcho(task.value.value<KdEffect::Echo>());
        break;
    case 5:
        if (!holds<KdEffect::Reverb>(list.at(1)))
            return dropped(task.code, "no reverb record");
        m_settings->setReverb(list.at(0).toInt(), list.at(1).value<KdEffect::Reverb>());
        break;
    case 6:
        if (!holds<KdEffect::NoiseGate>(task.value))
            return dropped(task.code, "no noise-gate record");
        m_settings->setNoiseGate(task.value.value<KdEffect::NoiseGate>());
        break;
    case 7:
        if (!holds<KdEffect::DynamicRangeCompression>(list.at(0))
            || !holds<KdEffect::DynamicRangeCompression>(list.at(1)))
            return dropped(task.code, "no compressor records");
        m_settings->setDRC(list.at(0).value<KdEffect::DynamicRangeCompression>(),
            list.at(1).value<KdEffect::DynamicRangeCompression>(), list.at(2).toInt());
        break;
    case 8:
        if (!holds<KdEffect::Equalizer>(list.at(2)))
            return dropped(task.code, "no equaliser band record");
        m_settings->setEQ(list.at(0).toInt(), list.at(1).toInt(), list.at(2).value<KdEffect::Equalizer>());
        break;
    default:
        break;
    }
}
