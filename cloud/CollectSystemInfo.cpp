/*
 * Collects the computer's hardware and locale facts. exec() has the facts source write its report
 * on a worker thread, and the thread's finished signal brings the bytes back to this object's
 * thread. readSystemInfo() then picks the wanted values out of the report's "Name: value" lines,
 * stores them in the members and emits done(). reportTrackingData() sends the stored values as
 * usage events, and m_running keeps a second collection from starting while one runs.
 */
#include "cloud/CollectSystemInfo.h"

#include "cloud/DelegateGoogleAnalytics.h"
#include "device/KdStrings.h"
#include "platform/LinuxSystemFactsSource.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QStringList>
#include <QThread>

namespace {
// The text between the first and the second colon of the first line holding `search`.
bool findValue(const QStringList &lines, const QString &search, QString &value)
{
    // The search text may sit anywhere in a line, and the first match in report order wins.
    // Example: "Serial Number (system): C02X" gives " C02X" with its leading blank, and a value
    // holding a colon, such as "12:30", is cut to " 12".
    const QStringList found = lines.filter(search, Qt::CaseSensitive);
    if (found.isEmpty())
        return false;
    value = found.first().split(QLatin1Char(':')).value(1);
    return true;
}
} // namespace

CollectSystemInfo::CollectSystemInfo(QObject *parent)
    : CollectSystemInfo(std::make_unique<LinuxSystemFactsSource>(), parent)
{
}

CollectSystemInfo::CollectSystemInfo(std::unique_ptr<SystemFactsSource> source, QObject *parent)
    : QObject(parent)
    , m_source(std::move(source))
{
}

// The deferred collection is bound to this object, so one cut short is neither parsed
// nor signalled.
CollectSystemInfo::~CollectSystemInfo() = default;

void CollectSystemInfo::exec()
{
    if (m_running)
        return;
    m_running = true;
    // prepare() runs on the caller's thread, before the worker starts.
    m_source->prepare();
    // The window never waits for the facts: they are read on a thread of their own and
    // handed back queued. The worker shares the source and the result, not this object.
    const std::shared_ptr<SystemFactsSource> source = m_source;
    const auto output = std::make_shared<QByteArray>();
    QThread *worker = QThread::create([source, output] { *output = source->report(); });
    connect(worker, &QThread::finished, this, [this, output] {
        m_output = *output;
        // The flag is cleared before parsing, so a handler of done() may start the next
        // collection.
        m_running = false;
        readSystemInfo();
    });
    // The thread object deletes itself once its run ends, whatever happens to this object.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start(QThread::LowPriority);
}

void CollectSystemInfo::readSystemInfo()
{
    // The report ends at its first NUL byte if there is one; reading the bytes as Latin-1 means no
    // byte sequence can fail to decode.
    const int end = m_output.indexOf('\0');
    const QString text = QString::fromLatin1(end < 0 ? m_output : m_output.left(end));
    qDebug() << "Collect System Info:" << text;

    // Only lines with a colon can hold a value, so findValue only ever splits lines that have one.
    const QStringList lines = text.split(QLatin1Char('\n')).filter(QLatin1String(":"), Qt::CaseSensitive);
    QString value;

    // The model id, system id and processor are cleared first, so they never keep an earlier run's
    // value; the later facts are written only when found and otherwise keep what they held.
    m_modelId.clear();
    if (findValue(lines, QStringLiteral("Model Identifier:"), value)) {
        m_modelId = QStringLiteral("model id ") + value;
        qDebug() << "[GA][ModelId]" << m_modelId;
    } else {
        m_modelId = QStringLiteral("unknown");
        qDebug() << Q_FUNC_INFO << "[GA][not found model identifier]" << m_modelId;
    }

    m_systemId.clear();
    if (findValue(lines, QStringLiteral("Serial Number"), value)) {
        // Only the 32-character MD5 hex digest of the serial is kept, and the leading blank is
        // part of what is hashed.
        m_systemId = QString::fromLatin1(QCryptographicHash::hash(value.toUtf8(), QCryptographicHash::Md5).toHex());
        qDebug() << Q_FUNC_INFO << "[GA][SystemId]" << m_systemId;
    } else {
        m_systemId = QStringLiteral("unavailable");
        qDebug() << Q_FUNC_INFO << "[GA][SystemId][NotFound]" << m_systemId;
    }

    m_processor.clear();
    if (findValue(lines, QStringLiteral("Processor Name:"), value)) {
        QString speed;
        if (findValue(lines, QStringLiteral("Processor Speed:"), speed)) {
            m_processor = value + QLatin1Char(' ') + speed;
            qDebug() << "[GA][ProcessorName]" << m_processor;
        } else {
            // A name without a speed gives "unknown", while a missing name leaves the processor
            // empty.
            m_processor = QStringLiteral("unknown");
            qDebug() << Q_FUNC_INFO << "[GA][ProcessorName][NotFound]" << m_processor;
        }
    } else {
        qDebug() << Q_FUNC_INFO << "[GA][ProcessorName][NotFound]";
    }

    if (findValue(lines, QStringLiteral("Memory:"), m_memory))
        qDebug() << "RAM Size" << m_memory;
    else
        qDebug() << Q_FUNC_INFO << "not found memory";

    if (findValue(lines, QStringLiteral("Chipset Model:"), m_chipsetModel))
        qDebug() << "[GA]GPU Model" << m_chipsetModel;
    else
        qDebug() << Q_FUNC_INFO << "[GA]not found chipset model";

    if (findValue(lines, QStringLiteral("Resolution:"), m_resolution))
        qDebug() << "[GA]Resolution" << m_resolution;
    else
        qDebug() << Q_FUNC_INFO << "[GA]not found resolution";

    if (findValue(lines, QStringLiteral("Pixel Depth:"), m_pixelDepth)) {
        qDebug() << "[GA]Pixel Depth" << m_pixelDepth;
    } else {
        qDebug() << Q_FUNC_INFO << "[GA]not found pixel depth";
        // When no pixel depth is reported, a framebuffer depth line fills the same fact.
        if (findValue(lines, QStringLiteral("Framebuffer Depth:"), m_pixelDepth))
            qDebug() << "[GA]Framebuffer Depth" << m_pixelDepth;
        else
            qDebug() << Q_FUNC_INFO << "[GA]not found framebuffer depth";
    }

    if (findValue(lines, QStringLiteral("System Version:"), m_systemVersion))
        qDebug() << "System Version" << m_systemVersion;
    else
        qDebug() << Q_FUNC_INFO << "not found system version";

    if (findValue(lines, QStringLiteral("Kernel Version:"), m_kernelVersion))
        qDebug() << "Kernel Version" << m_kernelVersion;
    else
        qDebug() << Q_FUNC_INFO << "not found kernel version";

    // Country and language come from the source directly, not from the report.
    m_country = m_source->countryName();
    qDebug() << "[Collect Sys Info]Country" << m_country;
    m_language = m_source->languageName();
    qDebug() << "[Collect Sys Info] Language" << m_language;

    emit done();
}

void CollectSystemInfo::reportTrackingData() const
{
    qDebug() << "[GA][ModelId]" << m_modelId << m_systemId << m_processor;
    DelegateGoogleAnalytics *analytics = DelegateGoogleAnalytics::getInstance();
    // The entries hold references to the members, valid only during this call.
    const struct {
        QLatin1String action;
        const QString &label;
    } facts[] = {
        { KdAnalytics::kActionProcessorName, m_processor },
        { KdAnalytics::kActionRAMSize, m_memory },
        { KdAnalytics::kActionChipsetModel, m_chipsetModel },
        { KdAnalytics::kActionResolution, m_resolution },
        { KdAnalytics::kActionPixelDepth, m_pixelDepth },
        { KdAnalytics::kActionSystemVersion, m_systemVersion },
        { KdAnalytics::kActionKernelVersion, m_kernelVersion },
        { KdAnalytics::kActionCountry, m_country },
        { KdAnalytics::kActionLanguage, m_language },
    };
    for (const auto &fact : facts)
        analytics->updateTrackingData(m_modelId, fact.action, fact.label, 0);
    analytics->updateTrackingData(m_modelId, KdAnalytics::kActionDeviceName, QString(KdApp::kAnalyticsDeviceName), 0);
}
