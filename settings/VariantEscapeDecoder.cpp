#include "VariantEscapeDecoder.h"

#include "PlistReading.h"

#include <QtCore/QDataStream>
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QStringList>

VariantEscapeDecoder::VariantEscapeDecoder(const QByteArray &bytes, PlistReading &reading)
    : m_bytes(bytes)
    , m_data(reinterpret_cast<const uchar *>(bytes.constData()))
    , m_size(quint64(bytes.size()))
    , m_reading(reading)
{
}

bool VariantEscapeDecoder::decode(int depth, QVariant &value)
{
    return variant(depth, value);
}

bool VariantEscapeDecoder::fail()
{
    return m_reading.refuse(QStringLiteral("a value's \"@Variant(\" escape cannot be decoded safely: its counts, "
                                           "nesting or type are beyond what the reader takes"));
}

bool VariantEscapeDecoder::variant(int depth, QVariant &value)
{
    quint32 type = 0;
    if (!number(type))
        return fail();
    // Type ids as QDataStream 4.0 writes them (the later ones of Qt 4 numbering: 129 long...).
    switch (type) {
    case 0: { // invalid: an empty text follows
        QString ignored;
        if (!string(ignored) || !m_reading.produce())
            return false;
        value = QVariant();
        return true;
    }
    case 10: { // QString
        QString text;
        if (!string(text))
            return false;
        value = text;
        return true;
    }
    case 12: { // QByteArray
        QByteArray bytes;
        if (!byteArray(bytes))
            return false;
        value = bytes;
        return true;
    }
    case 18: // QLocale, by name
    case 17: // QUrl, as its encoded bytes
        return sizedLeaf(type, value);
    case 13: // QBitArray
        return bitArray(value);
    case 1: // bool
    case 131: // char
    case 134: // uchar
    case 137: // signed char
        return leaf(type, 1, value);
    case 7: // QChar
    case 130: // short
    case 133: // ushort
        return leaf(type, 2, value);
    case 2: // int
    case 3: // uint
    case 14: // QDate
    case 15: // QTime
    case 135: // float
        return leaf(type, 4, value);
    case 4: // qlonglong
    case 5: // qulonglong
    case 6: // double
    case 21: // QSize
    case 25: // QPoint
    case 129: // long
    case 132: // ulong
        return leaf(type, 8, value);
    case 16: // QDateTime: date, time, time spec
        return leaf(type, 9, value);
    case 67: // QColor
        return leaf(type, 11, value);
    case 19: // QRect
    case 22: // QSizeF
    case 23: // QLine
    case 26: // QPointF
        return leaf(type, 16, value);
    case 20: // QRectF
    case 24: // QLineF
        return leaf(type, 32, value);
    case 11: { // QStringList
        quint32 items = 0;
        if (!m_reading.enter(depth + 1) || !count(4, items) || !m_reading.produce())
            return false;
        QStringList list;
        for (quint32 i = 0; i < items; ++i) {
            QString text;
            if (!string(text))
                return false;
            list << text;
        }
        value = list;
        return true;
    }
    case 9: { // QVariantList
        quint32 items = 0;
        if (!m_reading.enter(depth + 1) || !count(4, items) || !m_reading.produce())
            return false;
        QVariantList list;
        for (quint32 i = 0; i < items; ++i) {
            QVariant item;
            if (!variant(depth + 1, item))
                return false;
            list << item;
        }
        value = list;
        return true;
    }
    case 8: // QVariantMap
    case 28: { // QVariantHash
        quint32 items = 0;
        if (!m_reading.enter(depth + 1) || !count(8, items) || !m_reading.produce())
            return false;
        // As QDataStream reads them: a key met twice keeps both entries.
        QMultiMap<QString, QVariant> map;
        QMultiHash<QString, QVariant> hash;
        for (quint32 i = 0; i < items; ++i) {
            QString key;
            QVariant item;
            if (!string(key) || !variant(depth + 1, item))
                return false;
            if (type == 8)
                map.insert(key, item);
            else
                hash.insert(key, item);
        }
        if (type == 8)
            value = QVariantMap(map);
        else
            value = QVariantHash(hash);
        return true;
    }
    default:
        return fail();
    }
}

// A value of `size` bytes, read by QDataStream from a copy of exactly its bytes behind its type.
bool VariantEscapeDecoder::leaf(quint32 type, quint64 size, QVariant &value)
{
    if (size > m_size - m_at)
        return fail();
    if (!m_reading.produce(qint64(size)))
        return false;
    QByteArray own;
    own.reserve(int(size) + 4);
    own.append(char(type >> 24)).append(char(type >> 16)).append(char(type >> 8)).append(char(type));
    own.append(m_bytes.constData() + m_at, int(size));
    m_at += size;
    QDataStream stream(own);
    stream.setVersion(QDataStream::Qt_4_0);
    stream >> value;
    if (stream.status() != QDataStream::Ok)
        return fail();
    return true;
}

// A leaf that is one length-prefixed run of bytes (a text for a locale, even in length).
bool VariantEscapeDecoder::sizedLeaf(quint32 type, QVariant &value)
{
    if (m_size - m_at < 4)
        return fail();
    const quint64 from = m_at;
    quint32 size = 0;
    number(size);
    if (size == 0xffffffffu)
        size = 0;
    if (size > m_size - m_at || (type == 18 && size % 2 != 0))
        return fail();
    m_at = from;
    return leaf(type, 4 + quint64(size), value);
}

bool VariantEscapeDecoder::bitArray(QVariant &value)
{
    if (m_size - m_at < 4)
        return fail();
    const quint64 from = m_at;
    quint32 bits = 0;
    number(bits);
    m_at = from;
    return leaf(13, 4 + (quint64(bits) + 7) / 8, value);
}

bool VariantEscapeDecoder::number(quint32 &value)
{
    if (m_size - m_at < 4)
        return false;
    const uchar *at = m_data + m_at;
    value = quint32(at[0]) << 24 | quint32(at[1]) << 16 | quint32(at[2]) << 8 | quint32(at[3]);
    m_at += 4;
    return true;
}

// UTF-16, big-endian, its length in bytes first; 0xffffffff for a null text.
bool VariantEscapeDecoder::string(QString &text)
{
    quint32 size = 0;
    if (!number(size))
        return fail();
    if (size == 0xffffffffu) {
        text = QString();
        return m_reading.produce();
    }
    if (size > m_size - m_at || size % 2 != 0)
        return fail();
    if (!m_reading.produce(size))
        return false;
    const uchar *at = m_data + m_at;
    text.resize(int(size / 2));
    QChar *out = text.data();
    for (quint32 i = 0; i < size / 2; ++i)
        out[i] = QChar(ushort(at[2 * i] << 8 | at[2 * i + 1]));
    m_at += size;
    return true;
}

bool VariantEscapeDecoder::byteArray(QByteArray &bytes)
{
    quint32 size = 0;
    if (!number(size))
        return fail();
    if (size == 0xffffffffu) {
        bytes = QByteArray();
        return m_reading.produce();
    }
    if (size > m_size - m_at)
        return fail();
    if (!m_reading.produce(size))
        return false;
    bytes = QByteArray(m_bytes.constData() + m_at, int(size));
    m_at += size;
    return true;
}

// A count of items, each at least `smallest` bytes: a count the bytes left cannot hold is
// refused before any item is made.
bool VariantEscapeDecoder::count(quint64 smallest, quint32 &items)
{
    if (!number(items) || items > (m_size - m_at) / smallest)
        return fail();
    return true;
}
