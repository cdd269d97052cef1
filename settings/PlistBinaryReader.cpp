/*
 * Parses a binary property list held in memory into a QVariantMap and hands every value to a
 * PlistReading, which counts the values made, limits nesting depth and may refuse the input.
 * trailer() reads the field widths and counts from the last 32 bytes and checks that the offset
 * table lies between the header and the trailer. read() then requires the top object to be a
 * dictionary and walks it recursively through object(), which dispatches on the high nibble of
 * each marker. Every read of an object body is bounded by m_tableAt, the start of the offset
 * table. Long texts and data are remembered by their start offset so that repeated references
 * reuse the value already made, while each container may be entered only once.
 */
#include "PlistBinaryReader.h"

#include "PlistReading.h"

#include <QtCore/QStringList>

#include <cstring>

namespace {
constexpr quint64 kBinaryHeaderSize = 8;
constexpr quint64 kBinaryTrailerSize = 32;
// Seconds from the Unix epoch to the property-list epoch, 2001-01-01 UTC.
constexpr double kBinaryDateEpoch = 978307200.0;
// Texts and data at least this long are made once and shared by every reference to them.
constexpr quint64 kSharedFrom = 8;
} // namespace

PlistBinaryReader::PlistBinaryReader(const QByteArray &bytes, PlistReading &reading)
    : m_data(reinterpret_cast<const uchar *>(bytes.constData()))
    , m_size(quint64(bytes.size()))
    , m_reading(reading)
{
}

bool PlistBinaryReader::unreadable(const QString &why)
{
    return m_reading.refuse(why);
}

bool PlistBinaryReader::number(quint64 at, int width, quint64 &value) const
{
    // The width check is written as a subtraction so that at + width cannot overflow; the bytes
    // are read big-endian.
    if (width < 1 || width > 8 || at > m_tableAt || quint64(width) > m_tableAt - at)
        return false;
    value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | m_data[at + quint64(i)];
    return true;
}

bool PlistBinaryReader::trailer()
{
    // At least 41 bytes: the 8-byte header, the 32-byte trailer and one byte of object.
    if (m_size < kBinaryHeaderSize + kBinaryTrailerSize + 1)
        return unreadable(QStringLiteral("too short for a binary list"));
    const quint64 at = m_size - kBinaryTrailerSize;
    // Trailer layout: byte 6 is the offset width and byte 7 the reference width, followed by three
    // big-endian 8-byte fields at 8, 16 and 24: the object count, the top object and the table's
    // start.
    m_offsetWidth = m_data[at + 6];
    m_refWidth = m_data[at + 7];
    if (m_offsetWidth < 1 || m_offsetWidth > 8)
        return unreadable(QStringLiteral("offsets %1 bytes wide (1 to 8 are readable)").arg(m_offsetWidth));
    if (m_refWidth < 1 || m_refWidth > 8)
        return unreadable(QStringLiteral("references %1 bytes wide (1 to 8 are readable)").arg(m_refWidth));
    const auto big64 = [this](quint64 from) {
        quint64 value = 0;
        for (int i = 0; i < 8; ++i)
            value = (value << 8) | m_data[from + quint64(i)];
        return value;
    };
    m_objects = big64(at + 8);
    m_top = big64(at + 16);
    m_tableAt = big64(at + 24);
    if (m_tableAt < kBinaryHeaderSize + 1 || m_tableAt >= at)
        return unreadable(QStringLiteral("an offset table outside the file"));
    // Dividing avoids overflow in m_objects * width; for example, 12 bytes of table with 2-byte
    // offsets hold at most 6 entries.
    if (m_objects == 0 || m_objects > (at - m_tableAt) / quint64(m_offsetWidth))
        return unreadable(QStringLiteral("an offset table of %1 entries that the file cannot hold").arg(m_objects));
    if (m_top >= m_objects)
        return unreadable(QStringLiteral("a top object that is not in the list"));
    // One flag for each byte before the table, indexed by an object's start offset, for
    // firstMeeting().
    m_containerMet.assign(size_t(m_tableAt), false);
    return true;
}

bool PlistBinaryReader::read(QVariantMap &root)
{
    if (!trailer())
        return false;
    quint64 at = 0;
    if (!offsetOf(m_top, at))
        return false;
    if (m_data[at] >> 4 != 0xD)
        return unreadable(QStringLiteral("not a property-list dictionary"));
    return dictionary(m_top, 0, root);
}

// Where object `ref` starts: between the header and the offset table.
bool PlistBinaryReader::offsetOf(quint64 ref, quint64 &at)
{
    if (ref >= m_objects)
        return unreadable(QStringLiteral("a reference to object %1 of %2").arg(ref).arg(m_objects));
    // ref < m_objects and the trailer check together keep every byte of this entry before the
    // trailer.
    const quint64 entry = m_tableAt + ref * quint64(m_offsetWidth);
    at = 0;
    for (int i = 0; i < m_offsetWidth; ++i)
        at = (at << 8) | m_data[entry + quint64(i)];
    if (at < kBinaryHeaderSize || at >= m_tableAt)
        return unreadable(QStringLiteral("object %1 outside the list's objects").arg(ref));
    return true;
}

// The count of the object whose marker is at `at`: its low nibble, or an integer object after
// the marker when that is 0xF. `at` moves to the object's body.
bool PlistBinaryReader::countOf(quint64 &at, quint64 &count)
{
    // A low nibble of 0 to 14 is the count itself. For example, 0x5F followed by 0x11 0x01 0x2C
    // gives an integer of 1 << 1 = 2 bytes, so count is 300 and `at` ends past all four bytes.
    count = m_data[at] & 0x0f;
    ++at;
    if (count != 0x0f)
        return true;
    if (at >= m_tableAt || (m_data[at] & 0xf0) != 0x10 || (m_data[at] & 0x0f) > 4)
        return unreadable(QStringLiteral("a count that is not an integer of 1 to 16 bytes"));
    const quint64 width = quint64(1) << (m_data[at] & 0x0f);
    ++at;
    if (width > m_tableAt - at)
        return unreadable(QStringLiteral("a count past the end of the objects"));
    quint64 high = 0;
    // The width has already been checked against the bytes left, so number() cannot fail here; a
    // 16-byte count is taken only when its upper 8 bytes are zero.
    if (width == 16) {
        number(at, 8, high);
        at += 8;
    }
    number(at, int(qMin<quint64>(width, 8)), count);
    at += qMin<quint64>(width, 8);
    if (high != 0)
        return unreadable(QStringLiteral("a count wider than 64 bits"));
    return true;
}

bool PlistBinaryReader::object(quint64 ref, int depth, QVariant &value)
{
    quint64 at = 0;
    if (!offsetOf(ref, at))
        return false;
    const uchar marker = m_data[at];
    const int low = marker & 0x0f;
    switch (marker >> 4) {
    // 0x08 is false and 0x09 is true; any other marker with high nibble 0 falls through to the
    // refusal at the end.
    case 0x0:
        if (marker != 0x08 && marker != 0x09)
            break;
        if (!m_reading.produce())
            return false;
        value = marker == 0x09;
        return true;
    case 0x1: {
        if (low > 4)
            break;
        // Low nibbles 0 to 4 give widths of 1, 2, 4, 8 and 16 bytes.
        const int width = 1 << low;
        quint64 bits = 0, high = 0;
        if (width == 16) {
            if (!number(at + 1, 8, high) || !number(at + 9, 8, bits))
                return unreadable(QStringLiteral("an integer past the end of the objects"));
            // Apple writes an unsigned number above the signed range in 16 bytes; one that
            // does not fit 64 bits is not taken.
            if (high != 0 && !(high == ~quint64(0) && (bits >> 63) != 0))
                return unreadable(QStringLiteral("an integer wider than 64 bits"));
        } else if (!number(at + 1, width, bits)) {
            return unreadable(QStringLiteral("an integer past the end of the objects"));
        }
        if (!m_reading.produce())
            return false;
        // 1, 2 and 4 bytes are unsigned, 8 signed; all end as QSettings' int or qint64.
        value = PlistReading::integer(qint64(bits));
        return true;
    }
    case 0x2:
    case 0x3: {
        // Reals are 4 or 8 bytes (low nibble 2 or 3); dates are always 8-byte doubles.
        const bool date = marker >> 4 == 0x3;
        if ((date && low != 3) || (!date && low != 2 && low != 3))
            break;
        quint64 bits = 0;
        if (!number(at + 1, 1 << low, bits))
            return unreadable(QStringLiteral("a number past the end of the objects"));
        double real = 0;
        if (low == 2) {
            // number() has already put the big-endian bytes in host order, so memcpy reinterprets
            // the bits as an IEEE float or double.
            const quint32 narrow = quint32(bits);
            float single = 0;
            std::memcpy(&single, &narrow, sizeof single);
            real = double(single);
        } else {
            std::memcpy(&real, &bits, sizeof real);
        }
        if (!m_reading.produce())
            return false;
        // Dates count seconds from 2001, so adding the epoch gives Unix seconds; for example, 0.0
        // becomes 978307200000 ms.
        if (date)
            return m_reading.date((real + kBinaryDateEpoch) * 1000.0, value);
        value = real;
        return true;
    }
    case 0x4: {
        // Shared values are keyed by the object's start offset, so every reference to the same
        // object finds them.
        const auto made = m_madeValues.constFind(at);
        if (made != m_madeValues.cend())
            return madeValue(*made, depth, value);
        const quint64 from = at;
        quint64 count = 0;
        if (!countOf(at, count))
            return false;
        if (count > m_tableAt - at)
            return unreadable(QStringLiteral("data past the end of the objects"));
        if (!m_reading.produce(qint64(count)))
            return false;
        // The figure taken here is discarded, so the one keepValue() takes afterwards comes from
        // making this value alone.
        m_reading.takeRecentDeepest();
        if (!m_reading.data(QByteArray(reinterpret_cast<const char *>(m_data + at), int(count)), depth, value))
            return false;
        // Shorter data is made again at each reference.
        if (count >= kSharedFrom)
            keepValue(from, depth, value);
        return true;
    }
    case 0x5:
    case 0x6: {
        const auto made = m_madeValues.constFind(at);
        if (made != m_madeValues.cend())
            return madeValue(*made, depth, value);
        QString text;
        bool isText = false;
        if (!textObject(at, text, isText))
            return false;
        // The length is measured before the text is moved into the reading.
        const bool shared = quint64(text.size()) >= kSharedFrom;
        m_reading.takeRecentDeepest();
        if (!m_reading.text(std::move(text), depth, value))
            return false;
        if (shared)
            keepValue(at, depth, value);
        return true;
    }
    case 0xA:
    case 0xC:
        return container(ref, at, depth, value);
    case 0xD: {
        QVariantMap map;
        if (!dictionary(ref, depth, map))
            return false;
        value = map;
        return true;
    }
    default:
        break;
    }
    return unreadable(
        QStringLiteral("an object of type 0x%1 the reader does not take").arg(marker, 2, 16, QLatin1Char('0')));
}

// A value made before from a text or data, shared: one more value, and the levels
// its escape took, counted from where it is named now.
bool PlistBinaryReader::madeValue(const MadeValue &made, int depth, QVariant &value)
{
    // The reuse is counted as a produced value, and its depth is checked again from where it now
    // sits. For example, a value made at depth 2 that reached depth 5 has levels 3; reused at
    // depth 4, it enters depth 7.
    if (!m_reading.produce() || (made.levels > 0 && !m_reading.enter(depth + made.levels)))
        return false;
    value = made.value;
    return true;
}

void PlistBinaryReader::keepValue(quint64 at, int depth, const QVariant &value)
{
    // Levels are never negative; a value that went no deeper than where it was named stores 0.
    m_madeValues.insert(at, MadeValue { value, qMax(0, m_reading.takeRecentDeepest() - depth) });
}

// A string object (ASCII, one byte a character, or UTF-16), made and counted; `isText` false
// when the object is no string.
bool PlistBinaryReader::textObject(quint64 at, QString &text, bool &isText)
{
    const int kind = m_data[at] >> 4;
    isText = kind == 0x5 || kind == 0x6;
    if (!isText)
        return true;
    quint64 count = 0;
    if (!countOf(at, count))
        return false;
    // UTF-16 takes two bytes per unit, so the count is checked against half of the bytes left.
    const quint64 unit = kind == 0x6 ? 2 : 1;
    if (count > (m_tableAt - at) / unit)
        return unreadable(QStringLiteral("a string past the end of the objects"));
    // Each character is charged as two bytes, whichever encoding it came in.
    if (!m_reading.produce(2 * qint64(count)))
        return false;
    const uchar *bytes = m_data + at;
    if (kind == 0x5) {
        // One byte per character, mapped directly onto U+0000 to U+00FF.
        text = QString::fromLatin1(reinterpret_cast<const char *>(bytes), int(count));
    } else {
        text.resize(int(count));
        QChar *out = text.data();
        for (quint64 i = 0; i < count; ++i)
            out[i] = QChar(ushort(bytes[2 * i] << 8 | bytes[2 * i + 1]));
    }
    return true;
}

// A dictionary key, made and checked once when long enough to be worth sharing.
bool PlistBinaryReader::keyText(quint64 ref, QString &key)
{
    quint64 at = 0;
    if (!offsetOf(ref, at))
        return false;
    const auto made = m_madeKeys.constFind(at);
    if (made != m_madeKeys.cend()) {
        // A reused key counts as a produced value but is not passed to key() again.
        key = *made;
        return m_reading.produce();
    }
    bool isText = false;
    if (!textObject(at, key, isText))
        return false;
    if (!isText)
        return unreadable(QStringLiteral("a dictionary key that is not a string"));
    if (!m_reading.key(key))
        return false;
    if (quint64(key.size()) >= kSharedFrom)
        m_madeKeys.insert(at, key);
    return true;
}

// An array or a set (read as an array).
bool PlistBinaryReader::container(quint64 ref, quint64 at, int depth, QVariant &value)
{
    Q_UNUSED(ref)
    if (!m_reading.enter(depth + 1) || !firstMeeting(at))
        return false;
    quint64 count = 0;
    if (!countOf(at, count))
        return false;
    // Each element is a reference of m_refWidth bytes, and all of them must lie before the table.
    if (count > (m_tableAt - at) / quint64(m_refWidth))
        return unreadable(QStringLiteral("an array past the end of the objects"));
    if (!m_reading.produce())
        return false;
    QVariantList items;
    bool allTexts = true;
    for (quint64 i = 0; i < count; ++i) {
        quint64 child = 0;
        // The bound checked above holds for every index, so number() cannot fail here.
        number(at + i * quint64(m_refWidth), m_refWidth, child);
        QVariant item;
        if (!object(child, depth + 1, item))
            return false;
        // An empty array counts as all texts.
        allTexts = allTexts && item.type() == QVariant::String;
        items << item;
    }
    value = PlistReading::array(std::move(items), allTexts);
    return true;
}

bool PlistBinaryReader::dictionary(quint64 ref, int depth, QVariantMap &map)
{
    if (!m_reading.enter(depth + 1))
        return false;
    quint64 at = 0;
    quint64 count = 0;
    if (!offsetOf(ref, at) || !firstMeeting(at) || !countOf(at, count))
        return false;
    // The key references come first, then the value references, so 2 * count references must fit.
    if (count > (m_tableAt - at) / quint64(m_refWidth) / 2)
        return unreadable(QStringLiteral("a dictionary past the end of the objects"));
    if (!m_reading.produce())
        return false;
    // For example, with count 3 and 1-byte references, the keys are at at to at+2 and the values
    // at at+3 to at+5.
    const quint64 values = at + count * quint64(m_refWidth);
    for (quint64 i = 0; i < count; ++i) {
        quint64 keyRef = 0, valueRef = 0;
        number(at + i * quint64(m_refWidth), m_refWidth, keyRef);
        number(values + i * quint64(m_refWidth), m_refWidth, valueRef);
        QString key;
        QVariant item;
        if (!keyText(keyRef, key) || !object(valueRef, depth + 1, item))
            return false;
        // When a key repeats, QMap::insert keeps the later value.
        map.insert(key, item);
    }
    return true;
}

// A container met before is shared, or inside itself.
bool PlistBinaryReader::firstMeeting(quint64 at)
{
    // offsetOf() keeps `at` below m_tableAt, so the index stays inside m_containerMet.
    if (m_containerMet[size_t(at)])
        return unreadable(QStringLiteral("a container named twice (no writer of ours shares one; one inside "
                                         "itself is nested deeper than any limit)"));
    m_containerMet[size_t(at)] = true;
    return true;
}
