/*
 * Sends usage events as form posts to a statistics collector and keeps a bounded in-memory record
 * of them. One instance is made on demand and moved to the application's thread. The setters and
 * updateTrackingData() forward calls from other threads as queued invocations, so the opt-in flag,
 * client id and network manager are only touched there. Only the record is shared between threads,
 * behind its own mutex, and an event is posted only once the user has opted in and a client id is
 * set.
 */
#include "cloud/DelegateGoogleAnalytics.h"

#include "cloud/ServiceRequest.h"
#include "device/KdStrings.h"
#include "settings/CommonSettingController.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>

DelegateGoogleAnalytics *DelegateGoogleAnalytics::m_instance = nullptr;

namespace {
// Bounds the record over a long session.
constexpr int kMaxRecorded = 1000;

// A function-local static is built on first use, and its construction is thread-safe, so
// getInstance can lock it from any thread.
QMutex &instanceLock()
{
    static QMutex lock;
    return lock;
}

// Everything but the unreserved characters is percent-encoded: a blank is %20 and "+",
// "&", "=" and "%" inside a text cannot change how the collector splits or decodes it.
void appendField(QByteArray &form, const char *name, const QString &value)
{
    // Separators go only between fields, so the first field starts the form without one.
    if (!form.isEmpty())
        form += '&';
    form += name;
    form += '=';
    form += QUrl::toPercentEncoding(value);
}

QUrl configuredCollector()
{
    const QString text = CommonSettingController::getInstance()->getGoogleAnalyticsCollectorUrl();
    const QUrl url(text, QUrl::StrictMode);
    // Any text that does not parse strictly as an http or https address with a host falls back to
    // the built-in collector.
    const bool usable = url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
    if (usable)
        return url;
    qWarning() << "[GA] unusable collector address" << text << "- using the standard collector";
    return QUrl(KdApp::kAnalyticsCollectorUrl);
}
} // namespace

DelegateGoogleAnalytics *DelegateGoogleAnalytics::getInstance()
{
    // Settings writers on the profile worker may be the first to ask.
    QMutexLocker locker(&instanceLock());
    // Holding the lock here makes two first callers on different threads share one instance.
    if (!m_instance) {
        m_instance = new DelegateGoogleAnalytics();
        QCoreApplication *app = QCoreApplication::instance();
        // Moving the instance puts queued calls and the lazily made network manager on the
        // application's thread, whichever thread asked first.
        if (app && m_instance->thread() != app->thread())
            m_instance->moveToThread(app->thread());
    }
    return m_instance;
}

void DelegateGoogleAnalytics::deleteInstance()
{
    QMutexLocker locker(&instanceLock());
    delete m_instance;
    m_instance = nullptr;
}

DelegateGoogleAnalytics::DelegateGoogleAnalytics()
{
    const QString trackId = CommonSettingController::getInstance()->getGoogleAnalyticsTrackId();
    // An empty tracking id in the settings means the built-in one.
    m_trackingId = trackId.isEmpty() ? QString(KdApp::kAnalyticsTrackId) : trackId;
    m_collectorUrl = configuredCollector();
    // The store's microphone setters report through us from any thread; updateTrackingData
    // hands over to our thread itself.
    CommonSettingController::setUsageReporter(
        [this](const QString &category, const QString &action, const QString &label, uint value) {
            updateTrackingData(category, action, label, value);
        });
}

DelegateGoogleAnalytics::~DelegateGoogleAnalytics()
{
    // Clearing the reporter keeps the settings store from calling into a deleted sender.
    CommonSettingController::setUsageReporter({});
}

void DelegateGoogleAnalytics::setUserGa(bool userGa)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, userGa] { setUserGa(userGa); }, Qt::QueuedConnection);
        return;
    }
    m_userGa = userGa;
}

void DelegateGoogleAnalytics::setClientId(const QString &serialNumber)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, serialNumber] { setClientId(serialNumber); }, Qt::QueuedConnection);
        return;
    }
    // The first client id stays for the life of the sender; later calls are ignored.
    if (!m_clientId.isEmpty())
        return;
    m_clientId = QString::fromLatin1(QCryptographicHash::hash(serialNumber.toUtf8(), QCryptographicHash::Md5).toHex());
}

void DelegateGoogleAnalytics::updateTrackingData(
    const QString &category, const QString &action, const QString &label, uint value)
{
    // Recording happens at once on the caller's thread, even when nothing will be sent.
    record({ category, action, label, value });
    if (QThread::currentThread() != thread()) {
        // Queued calls keep their order, also behind a setUserGa/setClientId from the same thread.
        QMetaObject::invokeMethod(
            this, [=] { postTrackingData(category, action, label, value); }, Qt::QueuedConnection);
        return;
    }
    postTrackingData(category, action, label, value);
}

QByteArray DelegateGoogleAnalytics::trackingForm(const QString &trackingId, const QString &clientId,
    const QString &category, const QString &action, const QString &label, uint value)
{
    QByteArray form;
    appendField(form, "v", QStringLiteral("1"));
    appendField(form, "t", QStringLiteral("event"));
    // Example: category "Mixer", action "Mute", no label and value 1 give ec=Mixer&ea=Mute&ev=1
    // after the v, t, tid and cid fields; v, t and ev are always present, empty texts are left
    // out.
    if (!trackingId.isEmpty())
        appendField(form, "tid", trackingId);
    if (!clientId.isEmpty())
        appendField(form, "cid", clientId);
    if (!category.isEmpty())
        appendField(form, "ec", category);
    if (!action.isEmpty())
        appendField(form, "ea", action);
    if (!label.isEmpty())
        appendField(form, "el", label);
    appendField(form, "ev", QString::number(value));
    return form;
}

void DelegateGoogleAnalytics::postTrackingData(
    const QString &category, const QString &action, const QString &label, uint value)
{
    // Events that arrive before opt-in or before a client id is set are dropped, not held for
    // later.
    if (!m_userGa || m_clientId.isEmpty())
        return;
    qDebug() << "[GA][Prepare to Upload tracking data]" << m_userGa << m_clientId << category << action << label;

    QNetworkRequest request(m_collectorUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply *reply
        = accessManager()->post(request, trackingForm(m_trackingId, m_clientId, category, action, label, value));
    // The collector answers with a pixel or nothing: a small cap, and a time-out.
    ServiceRequest::limit(reply, { 64 * ServiceRequest::kKiB, 30000 });
    connect(reply, &QNetworkReply::finished, this, [reply] {
        // Only the first 512 characters of the answer are logged.
        qDebug() << "[GA][RequestDidFinish]" << ServiceRequest::readBody(reply).left(512);
        reply->deleteLater();
    });
}

QNetworkAccessManager *DelegateGoogleAnalytics::accessManager()
{
    // The manager is made on the first post, which runs on this object's thread, so it lives there
    // too.
    if (!m_accessManager) {
        m_accessManager = std::make_unique<QNetworkAccessManager>();
        connect(m_accessManager.get(), &QNetworkAccessManager::finished, this, [](QNetworkReply *reply) {
            // This logs every reply of the manager, in addition to the per-reply handler in
            // postTrackingData.
            qDebug() << "The request is finished" << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        });
    }
    return m_accessManager.get();
}

void DelegateGoogleAnalytics::setRecordingEnabled(bool enabled)
{
    QMutexLocker locker(&m_recordLock);
    m_recording = enabled;
    // Turning recording off also empties the record, so it starts empty when turned back on.
    if (!enabled)
        m_recorded.clear();
}

void DelegateGoogleAnalytics::record(const TrackingData &data)
{
    QMutexLocker locker(&m_recordLock);
    if (!m_recording)
        return;
    // With 1000 events held, each new one pushes out the oldest.
    if (m_recorded.size() >= kMaxRecorded)
        m_recorded.removeFirst();
    m_recorded.append(data);
}

QList<DelegateGoogleAnalytics::TrackingData> DelegateGoogleAnalytics::recordedTrackingData() const
{
    QMutexLocker locker(&m_recordLock);
    // The caller gets a copy, taken under the lock.
    return m_recorded;
}

void DelegateGoogleAnalytics::clearRecordedTrackingData()
{
    QMutexLocker locker(&m_recordLock);
    m_recorded.clear();
}
