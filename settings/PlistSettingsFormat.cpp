#include "PlistSettingsFormat.h"

#include "PlistBinaryReader.h"
#include "PlistReading.h"
#include "PlistXmlReader.h"

#include <QtCore/QDataStream>
#include <QtCore/QDateTime>
#include <QtCore/QFileDevice>
#include <QtCore/QIODevice>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>

#include <plist/plist.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <utility>

#include <unistd.h>

namespace {

constexpr QChar kMiddleDot(0x00B7);
// Seconds from the Unix epoch to the property-list epoch, 2001-01-01 UTC.
constexpr qint64 kPlistEpochOffset = 978307200;

struct PlistDeleter {
    void operator()(void *node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// QSettings' own escaping of texts: a leading "@" is doubled, and values with no
// property-list type travel as "@Variant(<QDataStream bytes>)".
QString escapeString(const QString &text)
{
    return text.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + text : text;
}

QString variantToEscapedString(const QVariant &value)
{
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_4_0);
        stream << value;
    }
    return QStringLiteral("@Variant(") + QString::fromLatin1(bytes.constData(), bytes.size()) + QLatin1Char(')');
}

// A text with NUL characters cannot be a property-list string; like QSettings on
// macOS it is stored as data holding its UTF-8 bytes. So is one with any other character an
// XML list cannot hold as it is (control characters, U+FFFE, a lone surrogate): no XML reader
// would read the file back.
plist_t textNode(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    if (!PlistReading::xmlCanHold(text))
        return plist_new_data(utf8.constData(), uint64_t(utf8.size()));
    return plist_new_string(utf8.constData());
}

// Whether a map's keys can be a dictionary's: each a text an XML list can hold (no NUL), none
// twice (QDataStream keeps both entries of a key met twice). Else the map is escaped whole.
bool dictionaryCanHold(const QVariantMap &map)
{
    const QString *last = nullptr;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!PlistReading::xmlCanHold(it.key()) || (last && *last == it.key()))
            return false;
        last = &it.key();
    }
    return true;
}

plist_t toNode(const QVariant &value)
{
    switch (int(value.type())) {
    case QVariant::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case QVariant::Int:
    case QVariant::LongLong:
        return plist_new_uint(uint64_t(value.toLongLong()));
    case QVariant::UInt:
    case QVariant::ULongLong:
        return plist_new_uint(value.toULongLong());
    case QVariant::Double:
        return plist_new_real(value.toDouble());
    case QVariant::ByteArray: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), uint64_t(bytes.size()));
    }
    case QVariant::String:
        return textNode(escapeString(value.toString()));
    case QVariant::StringList:
    case QVariant::List: {
        plist_t array = plist_new_array();
        for (const QVariant &item : value.toList())
            plist_array_append_item(array, toNode(item));
        return array;
    }
    case QVariant::Map: {
        const QVariantMap map = value.toMap();
        if (!dictionaryCanHold(map))
            return textNode(variantToEscapedString(value));
        plist_t dict = plist_new_dict();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            plist_dict_set_item(dict, it.key().toUtf8().constData(), toNode(it.value()));
        return dict;
    }
    case QVariant::DateTime: {
        const qint64 ms = value.toDateTime().toMSecsSinceEpoch() - kPlistEpochOffset * 1000;
        const qint64 sec = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
        return plist_new_date(int32_t(sec), int32_t((ms - sec * 1000) * 1000));
    }
    case QVariant::Invalid:
        return plist_new_string("@Invalid()");
    default:
        return textNode(variantToEscapedString(value));
    }
}

} // namespace

QString PlistSettingsFormat::toPlistKey(const QString &settingsKey)
{
    QString key = settingsKey;
    key.replace(QLatin1Char('.'), kMiddleDot);
    key.replace(QLatin1Char('/'), QLatin1Char('.'));
    return key;
}

QString PlistSettingsFormat::fromPlistKey(const QString &plistKey)
{
    QString key = plistKey;
    key.replace(QLatin1Char('.'), QLatin1Char('/'));
    key.replace(kMiddleDot, QLatin1Char('.'));
    return key;
}

namespace {
thread_local PlistSettingsFormat::ReadRecord t_lastRead;

// The bytes of the device, at most one more than the cap: a larger file is never read whole.
QByteArray takeCapped(QIODevice &device)
{
    constexpr qint64 kChunk = 1 << 20;
    QByteArray bytes;
    while (bytes.size() <= PlistSettingsFormat::kMaxFileBytes) {
        const QByteArray chunk = device.read(qMin(kChunk, PlistSettingsFormat::kMaxFileBytes + 1 - bytes.size()));
        if (chunk.isEmpty())
            break;
        bytes.append(chunk);
    }
    return bytes;
}
} // namespace

bool PlistSettingsFormat::read(QIODevice &device, QSettings::SettingsMap &map)
{
    t_lastRead = ReadRecord();
    const auto *file = qobject_cast<const QFileDevice *>(&device);
    const QString name = file ? file->fileName() : QStringLiteral("a property list");
    const auto refuse = [&name](const QString &why, qint64 size) {
        t_lastRead.refusal = why;
        qWarning("[PlistSettingsFormat] %s cannot be read (%lld bytes): %s", qUtf8Printable(name), size,
            qUtf8Printable(why));
        return false;
    };
    const qint64 size = device.isSequential() ? 0 : device.size() - device.pos();
    if (size > kMaxFileBytes)
        return refuse(QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes), size);
    const QByteArray bytes = takeCapped(device);
    t_lastRead.bytesTaken = bytes.size();
    if (bytes.size() > kMaxFileBytes)
        return refuse(QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes), bytes.size());
    if (bytes.isEmpty())
        return true; // a new, empty file

    PlistReading reading;
    QVariantMap root;
    if (bytes.startsWith("bplist00"))
        PlistBinaryReader(bytes, reading).read(root);
    else
        PlistXmlReader(bytes, reading).read(root);
    t_lastRead.values = reading.values();
    t_lastRead.valueBytes = reading.valueBytes();
    t_lastRead.deepest = reading.deepest();
    if (reading.refused())
        return refuse(reading.refusal(), bytes.size());
    for (auto it = root.cbegin(); it != root.cend(); ++it)
        map.insert(fromPlistKey(it.key()), it.value());
    return true;
}

PlistSettingsFormat::ReadRecord PlistSettingsFormat::takeReadRecord()
{
    return std::exchange(t_lastRead, ReadRecord());
}

namespace {
thread_local PlistSettingsFormat::WriteRecord t_lastWrite;

QMutex &faultsLock()
{
    static QMutex lock;
    return lock;
}

PlistSettingsFormat::WriteFaults &faults()
{
    static PlistSettingsFormat::WriteFaults injected;
    return injected;
}

bool writeFailed(int error)
{
    t_lastWrite.done = false;
    t_lastWrite.error = error ? error : EIO;
    return false;
}
} // namespace

bool PlistSettingsFormat::write(QIODevice &device, const QSettings::SettingsMap &map)
{
    auto *file = qobject_cast<QFileDevice *>(&device);
    if (file)
        t_lastWrite = { true, false, 0, file->fileName() };
    WriteFault fault;
    if (file) {
        QMutexLocker locker(&faultsLock());
        if (faults())
            fault = faults()(file->fileName());
    }

    PlistPtr root(plist_new_dict());
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        plist_dict_set_item(root.get(), toPlistKey(it.key()).toUtf8().constData(), toNode(it.value()));
    char *xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    if (!xml)
        return writeFailed(ENOMEM);
    const std::unique_ptr<char, decltype(&std::free)> owner(xml, &std::free);
    QByteArray bytes = QByteArray::fromRawData(xml, int(length));
    // libplist writes a carriage return as it is, which XML readers turn into a line feed.
    if (bytes.contains('\r'))
        bytes.replace('\r', "&#13;");
    if (fault.error && !fault.atSync) {
        device.write(bytes.constData(), bytes.size() / 2);
        return writeFailed(fault.error);
    }
    errno = 0;
    if (device.write(bytes) != qint64(bytes.size()))
        return writeFailed(errno);
    if (!file)
        return true;
    // Every byte on the disk before the file takes the old one's place: a disk that fills up
    // or fails only now says so here, and the old file stays.
    if (!file->flush())
        return writeFailed(errno);
    if (fault.error)
        return writeFailed(fault.error);
    if (file->handle() >= 0 && ::fsync(file->handle()) != 0 && errno != EINVAL)
        return writeFailed(errno);
    t_lastWrite.done = true;
    return true;
}

qint64 PlistSettingsFormat::maxFileBytes(const QString &)
{
    return kMaxFileBytes;
}

PlistSettingsFormat::WriteRecord PlistSettingsFormat::takeWriteRecord()
{
    return std::exchange(t_lastWrite, WriteRecord());
}

void PlistSettingsFormat::setWriteFaults(WriteFaults injected)
{
    QMutexLocker locker(&faultsLock());
    faults() = std::move(injected);
}

QSettings::Format PlistSettingsFormat::format()
{
    static const QSettings::Format registered
        = QSettings::registerFormat(QStringLiteral("plist"), &PlistSettingsFormat::read, &PlistSettingsFormat::write);
    return registered;
}
