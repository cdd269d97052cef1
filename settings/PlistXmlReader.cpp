#include "PlistXmlReader.h"

#include "PlistReading.h"

#include <QtCore/QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Control characters XML cannot hold (all but tab, line feed and carriage return) are handed to
// the XML reader as U+E000 and U+E000 plus the character; U+E000 itself then as itself twice.
constexpr ushort kStandIn = 0xe000;
// What the stand-ins may add to a file: a few control characters in a name or a text, never a
// file of them.
constexpr int kMostStandInBytes = 1 << 20;

bool isBareControl(uchar byte)
{
    return byte > 0 && byte < 0x20 && byte != 0x09 && byte != 0x0a && byte != 0x0d;
}

// U+E000 as UTF-8.
bool isStandInAt(const uchar *data, int size, int i)
{
    return data[i] == 0xee && i + 2 < size && data[i + 1] == 0x80 && data[i + 2] == 0x80;
}
} // namespace

QByteArray PlistXmlReader::withControlsStandIn(const QByteArray &bytes, bool &standIns, bool &tooMany)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const int size = bytes.size();
    qint64 added = 0;
    for (int i = 0; i < size; ++i) {
        if (isBareControl(data[i]))
            added += 5;
        else if (isStandInAt(data, size, i))
            added += 3;
    }
    standIns = std::any_of(data, data + size, isBareControl);
    if (!standIns)
        return bytes;
    tooMany = added > kMostStandInBytes;
    if (tooMany)
        return QByteArray();
    QByteArray out;
    out.reserve(int(size + added));
    for (int i = 0; i < size; ++i) {
        if (isBareControl(data[i])) {
            out.append("\xee\x80\x80\xee\x80", 5);
            out.append(char(0x80 | data[i]));
        } else if (isStandInAt(data, size, i)) {
            out.append("\xee\x80\x80\xee\x80\x80", 6);
            i += 2;
        } else {
            out.append(char(data[i]));
        }
    }
    return out;
}

QString PlistXmlReader::controlsBack(const QString &text) const
{
    if (!m_standIns || !text.contains(QChar(kStandIn)))
        return text;
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const ushort unit = text.at(i).unicode();
        const ushort next = i + 1 < text.size() ? text.at(i + 1).unicode() : 0;
        if (unit == kStandIn && next >= kStandIn && next < kStandIn + 0x20) {
            out.append(QChar(next == kStandIn ? kStandIn : ushort(next - kStandIn)));
            ++i;
        } else {
            out.append(QChar(unit));
        }
    }
    return out;
}

PlistXmlReader::PlistXmlReader(const QByteArray &bytes, PlistReading &reading)
    : m_bytes(withControlsStandIn(bytes, m_standIns, m_tooManyStandIns))
    , m_reading(reading)
{
    // Through a device the XML reader decodes a few kilobytes at a time; given the bytes, it
    // would decode them whole into a text twice their size first.
    m_device.setData(m_bytes);
    m_device.open(QIODevice::ReadOnly);
    m_xml.setDevice(&m_device);
    m_xml.setNamespaceProcessing(false);
    // No entity is declared in a list that is read (see below); this is a second fence.
    m_xml.setEntityExpansionLimit(1024);
}

bool PlistXmlReader::malformed(const QString &why)
{
    if (m_xml.hasError())
        return m_reading.refuse(QStringLiteral("malformed XML at line %1, column %2: %3")
                                    .arg(m_xml.lineNumber())
                                    .arg(m_xml.columnNumber())
                                    .arg(m_xml.errorString()));
    return m_reading.refuse(
        QStringLiteral("%1 at line %2, column %3").arg(why).arg(m_xml.lineNumber()).arg(m_xml.columnNumber()));
}

// On to the next start or end of an element; what lies between is layout only.
bool PlistXmlReader::nextElement()
{
    for (;;) {
        switch (m_xml.readNext()) {
        case QXmlStreamReader::StartElement:
        case QXmlStreamReader::EndElement:
            return true;
        case QXmlStreamReader::Characters:
            if (!m_xml.isWhitespace())
                return malformed(QStringLiteral("text outside a value"));
            break;
        case QXmlStreamReader::DTD:
            // An internal subset may declare entities that expand without end: never read.
            if (!m_xml.entityDeclarations().isEmpty() || m_xml.text().contains(QLatin1Char('[')))
                return malformed(QStringLiteral("a document type that declares entities"));
            break;
        case QXmlStreamReader::StartDocument:
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            break;
        case QXmlStreamReader::EndDocument:
            return malformed(QStringLiteral("the list ends early"));
        case QXmlStreamReader::EntityReference:
            return malformed(QStringLiteral("an entity that is not declared"));
        default:
            return malformed(QStringLiteral("not XML"));
        }
    }
}

bool PlistXmlReader::read(QVariantMap &root)
{
    if (m_tooManyStandIns)
        return m_reading.refuse(QStringLiteral("control characters by the thousand where XML holds none"));
    if (!nextElement())
        return false;
    if (m_xml.isEndElement())
        return malformed(QStringLiteral("no property list"));
    const bool wrapped = m_xml.name() == QLatin1String("plist");
    if (wrapped && (!nextElement() || m_xml.isEndElement()))
        return m_reading.refused() ? false : m_reading.refuse(QStringLiteral("not a property-list dictionary"));
    if (m_xml.name() != QLatin1String("dict"))
        return m_reading.refuse(QStringLiteral("not a property-list dictionary"));
    if (!dict(0, root))
        return false;
    if (wrapped && (!nextElement() || !m_xml.isEndElement()))
        return m_reading.refused() ? false : malformed(QStringLiteral("more than one value in the list"));
    // The rest may hold comments and processing instructions only.
    while (!m_xml.atEnd()) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (token == QXmlStreamReader::Invalid || (token == QXmlStreamReader::Characters && !m_xml.isWhitespace()))
            return malformed(QStringLiteral("text after the list"));
    }
    if (m_xml.hasError())
        return malformed(QString());
    return true;
}

// The value whose start element is the current token, `depth` containers around it.
bool PlistXmlReader::value(int depth, QVariant &value)
{
    const QStringRef name = m_xml.name();
    if (name == QLatin1String("dict")) {
        QVariantMap map;
        if (!dict(depth, map))
            return false;
        value = map;
        return true;
    }
    if (name == QLatin1String("array"))
        return array(depth, value);
    return scalar(name, depth, value);
}

bool PlistXmlReader::dict(int depth, QVariantMap &map)
{
    if (!m_reading.enter(depth + 1) || !m_reading.produce())
        return false;
    for (;;) {
        if (!nextElement())
            return false;
        if (m_xml.isEndElement())
            return true;
        if (m_xml.name() != QLatin1String("key"))
            return malformed(QStringLiteral("a dictionary value without its key"));
        QString key;
        if (!elementText(key) || !m_reading.produce(2 * qint64(key.size())))
            return false;
        if (!nextElement())
            return false;
        if (m_xml.isEndElement())
            return malformed(QStringLiteral("a dictionary key without its value"));
        QVariant item;
        if (!value(depth + 1, item))
            return false;
        map.insert(key, item);
    }
}

bool PlistXmlReader::array(int depth, QVariant &out)
{
    if (!m_reading.enter(depth + 1) || !m_reading.produce())
        return false;
    QVariantList items;
    bool allTexts = true;
    for (;;) {
        if (!nextElement())
            return false;
        if (m_xml.isEndElement())
            break;
        QVariant item;
        if (!value(depth + 1, item))
            return false;
        allTexts = allTexts && item.type() == QVariant::String;
        items << item;
    }
    out = PlistReading::array(std::move(items), allTexts);
    return true;
}

// The text of the current element, which holds no element (comments and processing
// instructions in it are skipped, CDATA is text).
bool PlistXmlReader::elementText(QString &text)
{
    text = controlsBack(m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement));
    if (m_xml.hasError())
        return malformed(QString());
    return true;
}

bool PlistXmlReader::scalar(const QStringRef &elementName, int depth, QVariant &value)
{
    const QString name = elementName.toString();
    QString text;
    if (!elementText(text))
        return false;
    if (name == QLatin1String("string")) {
        return m_reading.produce(2 * qint64(text.size())) && m_reading.text(text, depth, value);
    }
    if (name == QLatin1String("data")) {
        const QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
        return m_reading.produce(bytes.size()) && m_reading.data(bytes, depth, value);
    }
    if (!m_reading.produce())
        return false;
    const QString trimmed = text.trimmed();
    if (name == QLatin1String("true") || name == QLatin1String("false")) {
        if (!trimmed.isEmpty())
            return malformed(QStringLiteral("text in <%1/>").arg(name));
        value = name == QLatin1String("true");
        return true;
    }
    if (name == QLatin1String("integer")) {
        // As libplist writes it: decimal, a minus sign for a negative number, and an unsigned
        // number above the signed range as its 64 bits; hexadecimal after "0x" as well.
        const bool negative = trimmed.startsWith(QLatin1Char('-'));
        QStringRef digits = trimmed.midRef(negative || trimmed.startsWith(QLatin1Char('+')) ? 1 : 0);
        int base = 10;
        if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
            digits = digits.mid(2);
            base = 16;
        }
        bool ok = !digits.isEmpty() && digits.at(0).isLetterOrNumber();
        const quint64 magnitude = ok ? digits.toULongLong(&ok, base) : 0;
        if (!ok)
            return malformed(QStringLiteral("an integer that cannot be read"));
        // Below -2^63 no 64 bits hold it: refused, never wrapped to another number.
        if (negative && magnitude > quint64(1) << 63)
            return malformed(QStringLiteral("an integer below the 64-bit range"));
        value = PlistReading::integer(qint64(negative ? 0 - magnitude : magnitude));
        return true;
    }
    if (name == QLatin1String("real")) {
        const QString lower = trimmed.toLower();
        bool ok = true;
        double number = 0;
        if (lower == QLatin1String("nan"))
            number = std::numeric_limits<double>::quiet_NaN();
        else if (lower == QLatin1String("+infinity") || lower == QLatin1String("infinity")
            || lower == QLatin1String("inf") || lower == QLatin1String("+inf"))
            number = std::numeric_limits<double>::infinity();
        else if (lower == QLatin1String("-infinity") || lower == QLatin1String("-inf"))
            number = -std::numeric_limits<double>::infinity();
        else
            number = trimmed.toDouble(&ok);
        if (!ok)
            return malformed(QStringLiteral("a real number that cannot be read"));
        value = number;
        return true;
    }
    if (name == QLatin1String("date")) {
        QDateTime date = QDateTime::fromString(trimmed, Qt::ISODate);
        if (!date.isValid())
            return malformed(QStringLiteral("a date that cannot be read"));
        if (date.timeSpec() == Qt::LocalTime)
            date.setTimeSpec(Qt::UTC);
        return m_reading.date(double(date.toMSecsSinceEpoch()), value);
    }
    return malformed(QStringLiteral("an element <%1> no property list has").arg(name));
}
