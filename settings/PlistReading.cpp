/*
 * Tracks one property-list read's limits and converts what the readers find into QSettings values.
 * Limits are fixed from the file size when the object is made. Every value, byte and nesting level
 * a reader makes passes through produce, charge or enter first. Once any check refuses, each of
 * them returns false and only the first reason is kept, so a reader can stop at the first false.
 * The converters narrow integers, undo QSettings' "@" escapes in texts and data, range-check
 * dates, and test keys and texts against the characters XML can hold.
 */
#include "PlistReading.h"

#include "VariantEscapeDecoder.h"

#include <QtCore/QDateTime>
#include <QtCore/QStringList>

#include <limits>

PlistReading::PlistReading(qint64 fileBytes, qint64 bytesPerValue)
    : m_maxValues(maxValues(fileBytes, bytesPerValue))
    , m_maxValueBytes(maxValueBytes(fileBytes))
{
}

qint64 PlistReading::maxValues(qint64 fileBytes, qint64 bytesPerValue)
{
    // A negative size counts as zero. For example, a 4000-byte file with 4 bytes per value allows
    // 65536 + 4000 / 4 = 66536 values.
    return kValuesOfAnyFile + qMax<qint64>(0, fileBytes) / bytesPerValue;
}

qint64 PlistReading::maxValueBytes(qint64 fileBytes)
{
    // For example, a 1000-byte file allows 1048576 + 3 * 1000 = 1051576 bytes.
    return kValueBytesOfAnyFile + qMax<qint64>(0, fileBytes) * kValueBytesPerByte;
}

bool PlistReading::refuse(const QString &why)
{
    if (m_refusal.isEmpty())
        m_refusal = why;
    return false;
}

bool PlistReading::produce(qint64 bytes)
{
    if (refused())
        return false;
    // The count is checked before it is raised, so at most m_maxValues calls succeed.
    if (m_values >= m_maxValues)
        return refuse(QStringLiteral("more than %1 values, more than a file of its size holds (an element named "
                                     "again counts again)")
                          .arg(m_maxValues));
    if (!charge(bytes))
        return false;
    ++m_values;
    return true;
}

bool PlistReading::charge(qint64 bytes)
{
    if (refused())
        return false;
    // The check uses a subtraction so that adding a large `bytes` cannot overflow. A negative
    // `bytes` always passes and adds nothing.
    if (bytes > m_maxValueBytes - m_valueBytes)
        return refuse(QStringLiteral("more than %1 bytes of texts and data, more than a file of its size holds")
                          .arg(m_maxValueBytes));
    m_valueBytes += qMax<qint64>(0, bytes);
    return true;
}

bool PlistReading::enter(int depth)
{
    if (refused())
        return false;
    // A depth equal to kMaxNesting is still taken.
    if (depth > kMaxNesting)
        return refuse(QStringLiteral("nested deeper than %1 levels").arg(kMaxNesting));
    m_deepest = qMax(m_deepest, depth);
    // takeRecentDeepest resets this value, so it holds only the levels entered since the last
    // call.
    m_recentDeepest = qMax(m_recentDeepest, depth);
    return true;
}

QVariant PlistReading::integer(qint64 value)
{
    // A value that fits an int becomes an int. Any other value stays a qint64.
    if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
        return int(value);
    return value;
}

bool PlistReading::text(QString text, int depth, QVariant &value)
{
    if (!text.startsWith(QLatin1Char('@'))) {
        value = std::move(text);
        return true;
    }
    // For example, "@@x" becomes the plain text "@x".
    if (text.startsWith(QLatin1String("@@"))) {
        // In place: a text made for this value alone is not copied again.
        text.remove(0, 1);
        value = std::move(text);
        return true;
    }
    // Only this exact text stands for an invalid value.
    if (text == QLatin1String("@Invalid()")) {
        value = QVariant();
        return true;
    }
    // Other texts that start with "@" but are not a whole "@Variant(...)" are kept unchanged.
    if (!text.startsWith(QLatin1String("@Variant(")) || !text.endsWith(QLatin1Char(')'))) {
        value = std::move(text);
        return true;
    }
    // Drops the 9 characters of "@Variant(" and the closing ")". The text is emptied before
    // decoding, so its characters are freed while the decoder works.
    QByteArray bytes = QStringRef(&text, 9, text.size() - 10).toLatin1();
    text = QString();
    return VariantEscapeDecoder(bytes, *this).decode(depth, value);
}

bool PlistReading::data(QByteArray bytes, int depth, QVariant &value)
{
    const bool unescaped = bytes.startsWith("@@");
    // Data without either prefix stays a byte array and adds no extra charge.
    if (!unescaped && !bytes.startsWith("@Variant(")) {
        value = std::move(bytes);
        return true;
    }
    // Its whole size: the overload of a QByteArray alone stops at the first NUL.
    QString text = QString::fromUtf8(bytes.constData(), bytes.size());
    const qint64 counted = bytes.size();
    bytes = QByteArray();
    // The text "@@" data becomes is kept: its bytes beyond the data's own are counted too (an
    // escape's text goes once decoded, and what it decodes to is counted there).
    if (unescaped && !charge(2 * qint64(text.size()) - counted))
        return false;
    return this->text(std::move(text), depth, value);
}

bool PlistReading::date(double msecs, QVariant &value)
{
    // QDateTime spans far more; a property list's dates are of the years 1 to 9999.
    const double rounded = msecs < 0 ? msecs - 0.5 : msecs + 0.5;
    // The negated test also refuses NaN, since every comparison with NaN is false.
    if (!(rounded > double(kFirstMsecs) - 1 && rounded < double(kLastMsecs) + 1))
        return refuse(QStringLiteral("a date outside the years 1 to 9999"));
    value = QDateTime::fromMSecsSinceEpoch(qint64(rounded), Qt::UTC).toLocalTime();
    return true;
}

QVariant PlistReading::array(QVariantList &&items, bool allTexts)
{
    // An empty list stays a QVariantList and does not become a QStringList.
    if (allTexts && !items.isEmpty())
        return QVariant(items).toStringList();
    return std::move(items);
}

bool PlistReading::isXmlChar(ushort unit, bool pairedSurrogate)
{
    // Tab, line feed and carriage return are the only control characters taken.
    if (unit < 0x20)
        return unit == 0x09 || unit == 0x0a || unit == 0x0d;
    if (unit >= 0xd800 && unit <= 0xdfff)
        return pairedSurrogate;
    return unit != 0xfffe && unit != 0xffff;
}

bool PlistReading::xmlCanHold(const QString &text)
{
    const int size = text.size();
    const ushort *units = text.utf16();
    for (int i = 0; i < size; ++i) {
        const ushort unit = units[i];
        bool paired = false;
        // A valid pair uses up both units, and the high unit is then checked as paired.
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
            paired = true;
            ++i;
        }
        if (!isXmlChar(unit, paired))
            return false;
    }
    return true;
}

bool PlistReading::key(const QString &key)
{
    // Control characters other than NUL are written as they are and read back so (see
    // PlistXmlReader); a character no list can keep is refused. Looked at, not copied.
    if (key.contains(QChar::Null))
        return refuse(QStringLiteral("a dictionary key holds NUL"));
    const int size = key.size();
    const ushort *units = key.utf16();
    for (int i = 0; i < size; ++i) {
        const ushort unit = units[i];
        // Unlike xmlCanHold, a key may hold any control character, since NUL was already refused
        // above.
        if (unit < 0x20)
            continue;
        bool paired = false;
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
            paired = true;
            ++i;
        }
        if (!isXmlChar(unit, paired))
            return refuse(QStringLiteral("a dictionary key holds a character no property list can keep"));
    }
    return true;
}
