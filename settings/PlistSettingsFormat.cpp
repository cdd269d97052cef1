#include "PlistSettingsFormat.h"

#include <QtCore/QDataStream>
#include <QtCore/QDateTime>
#include <QtCore/QFileDevice>
#include <QtCore/QIODevice>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>
#include <QtCore/QStringList>
#include <QtCore/QTimeZone>

#include <plist/plist.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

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

// Deepest nesting of arrays and dictionaries a file may have, counting the lists and maps
// inside an "@Variant(" escape as levels too. The stores write flat dictionaries; libplist,
// QDataStream and the conversions below recurse once per level, so a crafted file nested
// tens of thousands deep would overflow the stack.
constexpr int kMaxNesting = 512;

// QDataStream trusts the counts and nesting in the bytes of an "@Variant(" escape: a list
// count of 2^31 makes it reserve that many slots, a map nested 100,000 deep overflows the
// stack. So the bytes are walked first, as QDataStream (version 4.0) would read them: every
// count and length is checked against the bytes that are left, every list or map against the
// levels that are left, and only types whose layout is known here pass (all a settings store
// writes; a type decoded by a reader of its own, such as a picture, never).
class EscapedVariantWalk {
public:
    explicit EscapedVariantWalk(const QByteArray &bytes)
        : m_at(reinterpret_cast<const uchar *>(bytes.constData()))
        , m_left(quint64(bytes.size()))
    {
    }

    bool variant(int levelsLeft)
    {
        quint32 type = 0;
        if (!number(type))
            return false;
        switch (type) {
        case 0: // invalid: an empty text follows
        case 10: // QString
        case 18: // QLocale, by name
            return string();
        case 1: // bool
        case 131: // char
        case 134: // uchar
        case 137: // signed char
            return skip(1);
        case 7: // QChar
        case 130: // short
        case 133: // ushort
            return skip(2);
        case 2: // int
        case 3: // uint
        case 14: // QDate
        case 15: // QTime
        case 135: // float
            return skip(4);
        case 4: // qlonglong
        case 5: // qulonglong
        case 6: // double
        case 21: // QSize
        case 25: // QPoint
        case 129: // long
        case 132: // ulong
            return skip(8);
        case 16: // QDateTime: date, time, time spec
            return skip(9);
        case 67: // QColor
            return skip(11);
        case 19: // QRect
        case 22: // QSizeF
        case 23: // QLine
        case 26: // QPointF
            return skip(16);
        case 20: // QRectF
        case 24: // QLineF
            return skip(32);
        case 12: // QByteArray
        case 17: // QUrl, as its encoded bytes
            return byteArray();
        case 13: // QBitArray
            return bitArray();
        case 11: // QStringList
            return levelsLeft > 0 && items(4, [this] { return string(); });
        case 9: // QVariantList
            return levelsLeft > 0 && items(4, [this, levelsLeft] { return variant(levelsLeft - 1); });
        case 8: // QVariantMap
        case 28: // QVariantHash
            return levelsLeft > 0 && items(8, [this, levelsLeft] { return string() && variant(levelsLeft - 1); });
        default:
            return false;
        }
    }

private:
    bool skip(quint64 size)
    {
        if (size > m_left)
            return false;
        m_at += size;
        m_left -= size;
        return true;
    }

    bool number(quint32 &value)
    {
        if (m_left < 4)
            return false;
        value = quint32(m_at[0]) << 24 | quint32(m_at[1]) << 16 | quint32(m_at[2]) << 8 | quint32(m_at[3]);
        return skip(4);
    }

    // A length, 0xffffffff for a null one.
    bool sized(quint32 &size)
    {
        if (!number(size))
            return false;
        if (size == 0xffffffffu)
            size = 0;
        return size <= m_left;
    }

    bool string()
    {
        quint32 size = 0;
        return sized(size) && size % 2 == 0 && skip(size);
    }

    bool byteArray()
    {
        quint32 size = 0;
        return sized(size) && skip(size);
    }

    bool bitArray()
    {
        quint32 bits = 0;
        return number(bits) && skip((quint64(bits) + 7) / 8);
    }

    // A count, then that many items; each item takes at least `smallest` bytes, so a count
    // the bytes left cannot hold is refused before any item is walked.
    template <typename Item> bool items(quint64 smallest, Item item)
    {
        quint32 count = 0;
        if (!number(count) || count > m_left / smallest)
            return false;
        for (quint32 i = 0; i < count; ++i) {
            if (!item())
                return false;
        }
        return true;
    }

    const uchar *m_at;
    quint64 m_left;
};

// A string as QSettings escapes it, into `value`; false when it is an "@Variant(" escape that
// cannot be decoded safely within the levels left.
bool unescapeString(const QString &text, int levelsLeft, QVariant &value)
{
    value = text;
    if (!text.startsWith(QLatin1Char('@')))
        return true;
    if (text.startsWith(QLatin1String("@@"))) {
        value = text.mid(1);
        return true;
    }
    if (text == QLatin1String("@Invalid()")) {
        value = QVariant();
        return true;
    }
    if (!text.startsWith(QLatin1String("@Variant(")) || !text.endsWith(QLatin1Char(')')))
        return true;
    const QByteArray bytes = text.mid(9, text.size() - 10).toLatin1();
    if (!EscapedVariantWalk(bytes).variant(levelsLeft))
        return false;
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_4_0);
    QVariant decoded;
    stream >> decoded;
    if (stream.status() != QDataStream::Ok)
        return false;
    value = decoded;
    return true;
}

// A text with NUL characters cannot be a property-list string; like QSettings on
// macOS it is stored as data holding its UTF-8 bytes.
plist_t textNode(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    if (text.contains(QChar::Null))
        return plist_new_data(utf8.constData(), uint64_t(utf8.size()));
    return plist_new_string(utf8.constData());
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
        plist_t dict = plist_new_dict();
        const QVariantMap map = value.toMap();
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

// The value of a node `depth` containers down; `refused` once a value inside cannot be
// decoded safely.
QVariant fromNode(plist_t node, int depth, bool &refused)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return bool(b);
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        const qint64 signedValue = qint64(v);
        // QSettings on macOS hands small numbers back as int.
        if (signedValue >= std::numeric_limits<int>::min() && signedValue <= std::numeric_limits<int>::max())
            return int(signedValue);
        return signedValue;
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return d;
    }
    case PLIST_STRING: {
        // A binary list may hold a string with NUL bytes; libplist's copying getter
        // asserts on those, so read it in place with its length.
        uint64_t length = 0;
        const char *text = plist_get_string_ptr(node, &length);
        QVariant value;
        refused = !unescapeString(text ? QString::fromUtf8(text, int(qMin<uint64_t>(length, INT_MAX))) : QString(),
                      kMaxNesting - depth, value)
            || refused;
        return value;
    }
    case PLIST_DATA: {
        char *data = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &data, &length);
        const QByteArray value(data ? data : "", int(length));
        std::free(data);
        if (!value.startsWith("@Variant(") && !value.startsWith("@@"))
            return value;
        QVariant unescaped;
        refused = !unescapeString(QString::fromUtf8(value.constData(), value.size()), kMaxNesting - depth, unescaped)
            || refused;
        return unescaped;
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        return QDateTime::fromMSecsSinceEpoch((qint64(sec) + kPlistEpochOffset) * 1000 + usec / 1000, Qt::UTC)
            .toLocalTime();
    }
    case PLIST_ARRAY: {
        QVariantList list;
        bool allStrings = true;
        const uint32_t n = plist_array_get_size(node);
        for (uint32_t i = 0; i < n; ++i) {
            list << fromNode(plist_array_get_item(node, i), depth + 1, refused);
            allStrings = allStrings && list.last().type() == QVariant::String;
        }
        if (allStrings && !list.isEmpty())
            return QVariant(list).toStringList();
        return list;
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        for (;;) {
            char *key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iter, &key, &item);
            if (!key)
                break;
            map.insert(QString::fromUtf8(key), fromNode(item, depth + 1, refused));
            std::free(key);
        }
        std::free(iter);
        return map;
    }
    default:
        return QVariant();
    }
}

// The count of the binary-list object at `at` (below `trailer`) and where its body starts: the
// low nibble, or a following integer object when it is 0xF, read as libplist reads it, so that
// the walks below see what libplist will make: the integer's width is 2^n taken in 8 bits (0 from
// n = 8 on), of which it reads the last 8 bytes when wider, and one byte when the width is 0 or 1.
bool binaryCount(const uchar *data, quint64 trailer, quint64 at, quint64 &count, quint64 &body)
{
    count = data[at] & 0x0f;
    body = at + 1;
    if (count != 0x0f)
        return true;
    if (body >= trailer || (data[body] & 0xf0) != 0x10)
        return false;
    const quint8 width = quint8(1u << (data[body] & 0x0f));
    const quint64 from = body + 1;
    const quint64 read = width > 8 ? 8 : width >= 2 ? width : 1;
    const quint64 readAt = width > 8 ? from + width - 8 : from;
    if (from + qMax<quint64>(width, read) > trailer)
        return false;
    count = 0;
    for (quint64 i = 0; i < read; ++i)
        count = (count << 8) | data[readAt + i];
    body = from + width;
    return true;
}

// libplist aborts on a dictionary key holding U+0000 (its key getter asserts the
// text has no NUL), and a binary list can encode one. Such keys get U+FFFD in a
// copy of the file, as broken UTF-8 does; the rest of the file is left for libplist
// to judge, so anything this walk cannot follow is simply not patched.
QByteArray withoutNulInKeys(const QByteArray &file)
{
    QByteArray out = file;
    const auto size = quint64(out.size());
    auto *data = reinterpret_cast<uchar *>(out.data());
    const auto readUInt = [&](quint64 at, int width, quint64 &value) {
        if (width < 1 || width > 8 || at > size || quint64(width) > size - at)
            return false;
        value = 0;
        for (int i = 0; i < width; ++i)
            value = (value << 8) | data[at + quint64(i)];
        return true;
    };
    if (size < 8 + 32)
        return out;
    const quint64 trailer = size - 32;
    const int offsetSize = data[trailer + 6];
    const int refSize = data[trailer + 7];
    quint64 objects = 0, tableAt = 0;
    if (!readUInt(trailer + 8, 8, objects) || !readUInt(trailer + 24, 8, tableAt) || objects > size)
        return out;
    const auto objectAt = [&](quint64 ref, quint64 &at) {
        return ref < objects && tableAt < size && readUInt(tableAt + ref * quint64(offsetSize), offsetSize, at)
            && at < trailer;
    };
    const auto countOf
        = [&](quint64 at, quint64 &count, quint64 &body) { return binaryCount(data, trailer, at, count, body); };
    for (quint64 ref = 0; ref < objects; ++ref) {
        quint64 at = 0, count = 0, body = 0;
        if (!objectAt(ref, at) || (data[at] & 0xf0) != 0xd0 || !countOf(at, count, body))
            continue;
        for (quint64 k = 0; k < count && k < objects; ++k) {
            quint64 keyRef = 0, keyAt = 0, units = 0, text = 0;
            if (!readUInt(body + k * quint64(refSize), refSize, keyRef) || !objectAt(keyRef, keyAt)
                || (data[keyAt] & 0xf0) != 0x60 || !countOf(keyAt, units, text) || units > size
                || text + units * 2 > trailer)
                continue;
            for (quint64 u = 0; u < units; ++u) {
                uchar *unit = data + text + u * 2;
                if (unit[0] == 0 && unit[1] == 0) {
                    unit[0] = 0xff;
                    unit[1] = 0xfd;
                }
            }
        }
    }
    return out;
}

// Containers nested deeper than the limit in an XML list. Opening tags are counted
// wherever they appear, which can only overstate the depth.
bool xmlNestingWithin(const QByteArray &bytes, int limit)
{
    int depth = 0;
    const char *data = bytes.constData();
    const int size = bytes.size();
    for (int i = 0; i < size; ++i) {
        if (data[i] != '<')
            continue;
        const bool closing = i + 1 < size && data[i + 1] == '/';
        const int nameAt = i + (closing ? 2 : 1);
        int nameEnd = nameAt;
        while (nameEnd < size && ((data[nameEnd] >= 'a' && data[nameEnd] <= 'z')))
            ++nameEnd;
        const QByteArray name = QByteArray::fromRawData(data + nameAt, nameEnd - nameAt);
        if (name != "array" && name != "dict")
            continue;
        int end = nameEnd;
        while (end < size && data[end] != '>')
            ++end;
        if (end < size && data[end - 1] == '/')
            continue; // <array/>: empty
        if (closing) {
            depth = qMax(0, depth - 1);
        } else if (++depth > limit) {
            return false;
        }
    }
    return true;
}

// The same for a binary list: the longest chain of container references from the top
// object, found without recursion and visiting each object once; a container that
// holds itself counts as too deep. What this walk cannot follow is left for libplist.
bool binaryNestingWithin(const QByteArray &bytes, int limit)
{
    const auto size = quint64(bytes.size());
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const auto readUInt = [&](quint64 at, int width, quint64 &value) {
        if (width < 1 || width > 8 || at > size || quint64(width) > size - at)
            return false;
        value = 0;
        for (int i = 0; i < width; ++i)
            value = (value << 8) | data[at + quint64(i)];
        return true;
    };
    if (size < 8 + 32)
        return true;
    const quint64 trailer = size - 32;
    const int offsetSize = data[trailer + 6];
    const int refSize = data[trailer + 7];
    quint64 objects = 0, top = 0, tableAt = 0;
    if (!readUInt(trailer + 8, 8, objects) || !readUInt(trailer + 16, 8, top) || !readUInt(trailer + 24, 8, tableAt)
        || objects > size || top >= objects)
        return true;
    // Children of a container: where its references start and how many there are.
    const auto children = [&](quint64 ref, quint64 &refsAt, quint64 &count) {
        quint64 at = 0;
        if (tableAt >= size || !readUInt(tableAt + ref * quint64(offsetSize), offsetSize, at) || at >= trailer)
            return false;
        const int type = data[at] >> 4;
        if (type != 0xA && type != 0xC && type != 0xD)
            return false;
        if (!binaryCount(data, trailer, at, count, refsAt))
            return false;
        if (type == 0xD)
            count *= 2; // keys, then values
        return count <= size;
    };
    enum : uchar { New, Open, Done };
    std::vector<uchar> state(size_t(objects), New);
    std::vector<int> depth(size_t(objects), 1);
    struct Frame {
        quint64 ref, refsAt, count, next;
    };
    std::vector<Frame> stack;
    const auto open = [&](quint64 ref) {
        Frame frame { ref, 0, 0, 0 };
        if (!children(ref, frame.refsAt, frame.count)) {
            state[size_t(ref)] = Done;
            depth[size_t(ref)] = 0; // no container
            return true;
        }
        if (int(stack.size()) >= limit)
            return false;
        state[size_t(ref)] = Open;
        stack.push_back(frame);
        return true;
    };
    if (!open(top))
        return false;
    while (!stack.empty()) {
        Frame &frame = stack.back();
        if (frame.next == frame.count) {
            state[size_t(frame.ref)] = Done;
            const int done = depth[size_t(frame.ref)];
            stack.pop_back();
            if (!stack.empty())
                depth[size_t(stack.back().ref)] = qMax(depth[size_t(stack.back().ref)], done + 1);
            continue;
        }
        quint64 child = 0;
        const bool readable = readUInt(frame.refsAt + frame.next * quint64(refSize), refSize, child);
        ++frame.next;
        if (!readable || child >= objects)
            continue;
        switch (state[size_t(child)]) {
        case Open:
            return false; // holds itself
        case Done:
            depth[size_t(frame.ref)] = qMax(depth[size_t(frame.ref)], depth[size_t(child)] + 1);
            if (depth[size_t(frame.ref)] > limit)
                return false;
            break;
        default: {
            // A container's depth reaches its parent when its frame is done.
            if (!open(child))
                return false;
            break;
        }
        }
    }
    return depth[size_t(top)] <= limit;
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

bool PlistSettingsFormat::read(QIODevice &device, QSettings::SettingsMap &map)
{
    const QByteArray bytes = device.readAll();
    if (bytes.isEmpty())
        return true; // a new, empty file
    const bool binary = bytes.startsWith("bplist00");
    if (!(binary ? binaryNestingWithin(bytes, kMaxNesting) : xmlNestingWithin(bytes, kMaxNesting))) {
        qWarning("[PlistSettingsFormat] nested deeper than %d levels (%d bytes)", kMaxNesting, bytes.size());
        return false;
    }
    plist_t root = nullptr;
    if (binary) {
        const QByteArray safe = withoutNulInKeys(bytes);
        plist_from_bin(safe.constData(), uint32_t(safe.size()), &root);
    } else
        plist_from_xml(bytes.constData(), uint32_t(bytes.size()), &root);
    PlistPtr owner(root);
    if (!root || plist_get_node_type(root) != PLIST_DICT) {
        qWarning("[PlistSettingsFormat] not a property-list dictionary (%d bytes)", bytes.size());
        return false;
    }
    bool refused = false;
    const QVariantMap flat = fromNode(root, 0, refused).toMap();
    if (refused) {
        qWarning("[PlistSettingsFormat] a value's \"@Variant(\" escape cannot be decoded safely: its counts, nesting "
                 "or type are beyond what the reader takes (%d bytes)",
            bytes.size());
        return false;
    }
    for (auto it = flat.cbegin(); it != flat.cend(); ++it)
        map.insert(fromPlistKey(it.key()), it.value());
    return true;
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
    const std::unique_ptr<char, decltype(&std::free)> bytes(xml, &std::free);
    if (fault.error && !fault.atSync) {
        device.write(xml, length / 2);
        return writeFailed(fault.error);
    }
    errno = 0;
    if (device.write(xml, length) != qint64(length))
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
