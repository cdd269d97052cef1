#include "PlistSettingsFormat.h"

#include "PlistBinaryReader.h"
#include "PlistReading.h"
#include "PlistXmlReader.h"
#include "VariantEscapeDecoder.h"

#include <QtCore/QDataStream>
#include <QtCore/QDateTime>
#include <QtCore/QFileDevice>
#include <QtCore/QFileInfo>
#include <QtCore/QIODevice>
#include <QtCore/QLocale>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {
// See PlistSettingsFormat::setGiveWay.
thread_local std::function<bool()> t_giveWay;

constexpr QChar kMiddleDot(0x00B7);

// QSettings' own escaping of texts: a leading "@" is doubled, and values with no
// property-list type travel as "@Variant(<QDataStream bytes>)".
QString escapeString(const QString &text)
{
    return text.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + text : text;
}

QByteArray streamed(const QVariant &value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_0);
    stream << value;
    return bytes;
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

// The XML form, as Apple's and libplist's writers lay it out (one element a line, a tab a
// level, data on one line), counting what the reader will count of it: a write is refused
// before anything reaches the file when the reader would refuse what it makes.
class XmlWriter {
public:
    XmlWriter(qint64 maxBytes, qint64 bytesPerValue)
        : m_maxBytes(maxBytes)
        , m_bytesPerValue(bytesPerValue)
    {
    }

    // The list, in pieces of about a megabyte (a large file is never copied as it grows).
    bool write(const QSettings::SettingsMap &map, std::vector<QByteArray> &out)
    {
        qint64 least = 0;
        for (auto it = map.cbegin(); it != map.cend() && least <= m_maxBytes; ++it)
            least += it.key().size() + leastBytes(it.value(), m_maxBytes - least);
        if (least > m_maxBytes)
            return tooLarge(QStringLiteral("more than the %1 bytes a read takes").arg(m_maxBytes));
        m_out.reserve(kPiece + kPiece / 4);
        m_out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                     "<plist version=\"1.0\">\n");
        ++m_values;
        if (map.isEmpty()) {
            m_out.append("<dict/>\n");
        } else {
            m_out.append("<dict>\n");
            for (auto it = map.cbegin(); it != map.cend() && !refused(); ++it) {
                if (!plainRootEntry(it.key(), it.value())) {
                    const QString key = PlistSettingsFormat::toPlistKey(it.key());
                    if (!keyHolds(key))
                        return false;
                    entry(key, it.value(), 1);
                }
                if (m_out.size() >= kPiece && !nextPiece())
                    return false;
            }
            m_out.append("</dict>\n");
        }
        m_out.append("</plist>\n");
        if (refused())
            return false;
        const qint64 size = m_done + m_out.size();
        if (size > m_maxBytes)
            return tooLarge(QStringLiteral("%1 bytes, more than the %2 a read takes").arg(size).arg(m_maxBytes));
        if (m_values > PlistReading::maxValues(size, m_bytesPerValue)
            || m_valueBytes > PlistReading::maxValueBytes(size))
            return tooLarge(QStringLiteral("more values than a read of %1 bytes takes").arg(size));
        m_pieces.push_back(std::move(m_out));
        out = std::move(m_pieces);
        return true;
    }

    bool refused() const { return !m_refusal.isEmpty(); }
    const QString &refusal() const { return m_refusal; }
    // Refused by a limit of the reader (size, nesting, values), not by what a value is.
    bool full() const { return m_full; }
    bool gaveWay() const { return m_gaveWay; }

private:
    bool tooLarge(const QString &why)
    {
        m_full = true;
        return refuse(why);
    }
    bool refuse(const QString &why)
    {
        if (m_refusal.isEmpty())
            m_refusal = why;
        // What was made so far is of no use; the memory goes back at once.
        m_out = QByteArray();
        m_pieces.clear();
        return false;
    }
    // The fewest bytes the XML form of a value takes, its texts and data alone, counted up to
    // past `room`. A map read from a binary list may name one large text many times and share
    // it; its XML form repeats it, and one that cannot fit is refused before any of it is made.
    static qint64 leastBytes(const QVariant &value, qint64 room)
    {
        switch (int(value.type())) {
        case QVariant::String:
            return static_cast<const QString *>(value.constData())->size();
        case QVariant::ByteArray:
            return (qint64(static_cast<const QByteArray *>(value.constData())->size()) + 2) / 3 * 4;
        case QVariant::StringList: {
            qint64 least = 0;
            const auto &items = *static_cast<const QStringList *>(value.constData());
            for (auto it = items.cbegin(); it != items.cend() && least <= room; ++it)
                least += it->size();
            return least;
        }
        case QVariant::List: {
            qint64 least = 0;
            const QVariantList items = value.toList();
            for (auto it = items.cbegin(); it != items.cend() && least <= room; ++it)
                least += leastBytes(*it, room - least);
            return least;
        }
        case QVariant::Map: {
            qint64 least = 0;
            const QVariantMap items = value.toMap();
            for (auto it = items.cbegin(); it != items.cend() && least <= room; ++it)
                least += it.key().size() + leastBytes(it.value(), room - least);
            return least;
        }
        default:
            return 0;
        }
    }

    // The output alone passes the size a read takes: nothing more is worth making.
    bool sizeLeft()
    {
        return m_done + m_out.size() <= m_maxBytes
            || tooLarge(QStringLiteral("more than the %1 bytes a read takes").arg(m_maxBytes));
    }
    bool nextPiece()
    {
        if (!sizeLeft())
            return false;
        if (t_giveWay && t_giveWay()) {
            m_gaveWay = true;
            return refuse(QStringLiteral("given up for a newer write"));
        }
        m_done += m_out.size();
        m_pieces.push_back(std::move(m_out));
        m_out = QByteArray();
        m_out.reserve(kPiece + kPiece / 4);
        return true;
    }

    // A key at the root: the reader takes control characters in it as earlier versions wrote
    // them, but not NUL nor a character no XML can hold.
    bool keyHolds(const QString &key)
    {
        PlistReading check(0);
        if (check.key(key))
            return true;
        return refuse(QStringLiteral("the key \"%1\": %2").arg(key.toHtmlEscaped(), check.refusal()));
    }

    void indent(int level)
    {
        static const QByteArray tabs(PlistReading::kMaxNesting + 1, '\t');
        m_out.append(tabs.constData(), qMin(level, tabs.size()));
    }

    // A text in XML: the characters XML gives a meaning to as entities, a carriage return too
    // (an XML reader turns a bare one into a line feed).
    void appendText(const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        const char *from = utf8.constData();
        const char *const end = from + utf8.size();
        for (const char *at = from; at != end; ++at) {
            const char *entity = nullptr;
            switch (*at) {
            case '&':
                entity = "&amp;";
                break;
            case '<':
                entity = "&lt;";
                break;
            case '>':
                entity = "&gt;";
                break;
            case '\r':
                entity = "&#13;";
                break;
            default:
                continue;
            }
            m_out.append(from, int(at - from));
            m_out.append(entity);
            from = at + 1;
        }
        m_out.append(from, int(end - from));
    }

    // The plain texts most lists are made of (printable ASCII, tabs and line feeds, nothing XML
    // gives a meaning to) go straight into the output: a large store's million keys and texts
    // are not each copied and looked at several times over. False, with nothing written, for
    // any other text.
    bool plainText(const QString &text, bool asKey)
    {
        const int size = text.size();
        const ushort *units = text.utf16();
        const int start = m_out.size();
        m_out.resize(start + size);
        char *out = m_out.data() + start;
        for (int i = 0; i < size; ++i) {
            ushort unit = units[i];
            if (unit >= 0x7f || (unit < 0x20 && (asKey || (unit != '\t' && unit != '\n'))) || unit == '&'
                || unit == '<' || unit == '>' || (asKey && unit == '.')) {
                m_out.resize(start);
                return false;
            }
            if (asKey && unit == '/')
                unit = '.';
            out[i] = char(unit);
        }
        return true;
    }

    // A root entry whose key and value are plain: a text, an integer or data. False, with
    // nothing written, for any other; entry() then writes it.
    bool plainRootEntry(const QString &settingsKey, const QVariant &value)
    {
        const int type = int(value.type());
        if (type != QVariant::String && type != QVariant::Int && type != QVariant::ByteArray)
            return false;
        const int start = m_out.size();
        indent(1);
        m_out.append("<key>");
        if (!plainText(settingsKey, true)) {
            m_out.resize(start);
            return false;
        }
        m_out.append("</key>\n");
        if (type == QVariant::String) {
            const QString text = value.toString();
            indent(1);
            m_out.append("<string>");
            if (text.startsWith(QLatin1Char('@')) || !plainText(text, false)) {
                m_out.resize(start);
                return false;
            }
            m_out.append("</string>\n");
            m_valueBytes += 2 * qint64(text.size());
        } else if (type == QVariant::Int) {
            element(1, "integer", QByteArray::number(value.toInt()));
        } else {
            const QByteArray bytes = value.toByteArray();
            m_valueBytes += bytes.size();
            indent(1);
            m_out.append("<data>");
            appendBase64(bytes);
            m_out.append("</data>\n");
        }
        m_values += 2;
        m_valueBytes += 2 * qint64(settingsKey.size());
        return true;
    }

    // Base64 straight into the output, as QByteArray::toBase64 makes it.
    void appendBase64(const QByteArray &bytes)
    {
        static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const auto *in = reinterpret_cast<const uchar *>(bytes.constData());
        const int size = bytes.size();
        const int start = m_out.size();
        m_out.resize(start + (size + 2) / 3 * 4);
        char *out = m_out.data() + start;
        int i = 0;
        for (; i + 2 < size; i += 3) {
            const uint chunk = (uint(in[i]) << 16) | (uint(in[i + 1]) << 8) | in[i + 2];
            *out++ = alphabet[(chunk >> 18) & 63];
            *out++ = alphabet[(chunk >> 12) & 63];
            *out++ = alphabet[(chunk >> 6) & 63];
            *out++ = alphabet[chunk & 63];
        }
        if (i < size) {
            const uint chunk = (uint(in[i]) << 16) | (i + 1 < size ? uint(in[i + 1]) << 8 : 0u);
            *out++ = alphabet[(chunk >> 18) & 63];
            *out++ = alphabet[(chunk >> 12) & 63];
            *out++ = i + 1 < size ? alphabet[(chunk >> 6) & 63] : '=';
            *out++ = '=';
        }
    }

    void element(int level, const char *name, const QByteArray &body)
    {
        indent(level);
        m_out.append('<').append(name).append('>').append(body).append("</").append(name).append(">\n");
    }

    void entry(const QString &key, const QVariant &value, int level)
    {
        indent(level);
        m_out.append("<key>");
        appendText(key);
        m_out.append("</key>\n");
        m_values += 1;
        m_valueBytes += 2 * qint64(key.size());
        node(value, level);
    }

    void data(const QByteArray &bytes, int level)
    {
        ++m_values;
        m_valueBytes += bytes.size();
        indent(level);
        m_out.append("<data>");
        appendBase64(bytes);
        m_out.append("</data>\n");
        // A list of many large values (read from a list that shares one) stops at the cap, not
        // after all of them.
        sizeLeft();
    }

    // A text: a string, or data holding its UTF-8 bytes when XML cannot hold it (NUL, other
    // control characters, U+FFFE, a lone surrogate), as QSettings does on macOS.
    void text(const QString &text, int level)
    {
        if (!PlistReading::xmlCanHold(text)) {
            data(text.toUtf8(), level);
            return;
        }
        ++m_values;
        m_valueBytes += 2 * qint64(text.size());
        indent(level);
        m_out.append("<string>");
        appendText(text);
        m_out.append("</string>\n");
        sizeLeft();
    }

    // QSettings' "@Variant(" escape, which the reader decodes itself: one it would not decode,
    // or one nested past its limit, is refused here.
    void escaped(const QVariant &value, int level)
    {
        const QByteArray bytes = streamed(value);
        PlistReading check(bytes.size());
        QVariant back;
        if (!VariantEscapeDecoder(bytes, check).decode(0, back)) {
            refuse(QStringLiteral("a value of type %1 that the reader would not take back (%2)")
                       .arg(QString::fromLatin1(value.typeName()), check.refusal()));
            return;
        }
        if (level + check.deepest() > PlistReading::kMaxNesting) {
            tooLarge(QStringLiteral("nested deeper than %1 levels").arg(PlistReading::kMaxNesting));
            return;
        }
        m_values += check.values();
        m_valueBytes += check.valueBytes();
        text(QStringLiteral("@Variant(") + QString::fromLatin1(bytes.constData(), bytes.size()) + QLatin1Char(')'),
            level);
    }

    // A container at `level` + 1 (the root dictionary is level 1).
    bool enter(int level)
    {
        if (level + 1 <= PlistReading::kMaxNesting)
            return sizeLeft();
        return tooLarge(QStringLiteral("nested deeper than %1 levels").arg(PlistReading::kMaxNesting));
    }

    static QByteArray real(double number)
    {
        if (std::isnan(number))
            return "nan";
        if (std::isinf(number))
            return number > 0 ? "+infinity" : "-infinity";
        // The shortest form that reads back as the same double; -0.0 keeps its sign.
        if (number == 0)
            return std::signbit(number) ? "-0.0" : "0.0";
        QByteArray text = QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
        if (!text.contains('.') && !text.contains('e'))
            text.append(".0");
        return text;
    }

    // A date of the years 1 to 9999 in the form every reader takes, to the second; any other
    // (or one that is not valid) through the escape, which keeps it as it is.
    void date(const QVariant &value, int level)
    {
        const QDateTime when = value.toDateTime();
        const qint64 msecs = when.isValid() ? when.toMSecsSinceEpoch() : PlistReading::kFirstMsecs - 1;
        if (msecs < PlistReading::kFirstMsecs || msecs > PlistReading::kLastMsecs) {
            escaped(value, level);
            return;
        }
        const qint64 seconds = msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000);
        const QDateTime utc = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
        const QDate day = utc.date();
        const QTime time = utc.time();
        ++m_values;
        element(level, "date",
            QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02dZ", day.year(), day.month(), day.day(), time.hour(),
                time.minute(), time.second())
                .toLatin1());
    }

    void node(const QVariant &value, int level)
    {
        if (refused())
            return;
        switch (int(value.type())) {
        case QVariant::Bool:
            ++m_values;
            indent(level);
            m_out.append(value.toBool() ? "<true/>\n" : "<false/>\n");
            return;
        // Signed, as they always were: an unsigned number above the signed range as its 64 bits.
        case QVariant::Int:
        case QVariant::LongLong:
            ++m_values;
            element(level, "integer", QByteArray::number(value.toLongLong()));
            return;
        case QVariant::UInt:
        case QVariant::ULongLong:
            ++m_values;
            element(level, "integer", QByteArray::number(qint64(value.toULongLong())));
            return;
        case QVariant::Double:
            ++m_values;
            element(level, "real", real(value.toDouble()));
            return;
        case QVariant::ByteArray:
            data(value.toByteArray(), level);
            return;
        case QVariant::String:
            text(escapeString(value.toString()), level);
            return;
        case QVariant::StringList:
        case QVariant::List: {
            if (!enter(level))
                return;
            ++m_values;
            const QVariantList items = value.toList();
            indent(level);
            if (items.isEmpty()) {
                m_out.append("<array/>\n");
                return;
            }
            m_out.append("<array>\n");
            for (const QVariant &item : items)
                node(item, level + 1);
            indent(level);
            m_out.append("</array>\n");
            return;
        }
        case QVariant::Map: {
            const QVariantMap map = value.toMap();
            if (!dictionaryCanHold(map)) {
                escaped(value, level);
                return;
            }
            if (!enter(level))
                return;
            ++m_values;
            indent(level);
            if (map.isEmpty()) {
                m_out.append("<dict/>\n");
                return;
            }
            m_out.append("<dict>\n");
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                entry(it.key(), it.value(), level + 1);
            indent(level);
            m_out.append("</dict>\n");
            return;
        }
        case QVariant::DateTime:
            date(value, level);
            return;
        case QVariant::Invalid:
            ++m_values;
            element(level, "string", "@Invalid()");
            return;
        default:
            escaped(value, level);
            return;
        }
    }

    static constexpr int kPiece = 1 << 20;
    qint64 m_maxBytes;
    qint64 m_bytesPerValue;
    QByteArray m_out;
    std::vector<QByteArray> m_pieces;
    qint64 m_done = 0;
    qint64 m_values = 0;
    qint64 m_valueBytes = 0;
    QString m_refusal;
    bool m_full = false;
    bool m_gaveWay = false;
};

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
thread_local bool t_keepContent = false;

// The bytes of the device, at most one more than the cap: a larger file is never read whole.
QByteArray takeCapped(QIODevice &device, qint64 cap)
{
    constexpr qint64 kChunk = 1 << 20;
    QByteArray bytes;
    // One allocation for a file of a known size, not one for each chunk.
    if (!device.isSequential())
        bytes.reserve(int(qBound<qint64>(0, device.size() - device.pos(), cap) + 1));
    while (bytes.size() <= cap) {
        const QByteArray chunk = device.read(qMin(kChunk, cap + 1 - bytes.size()));
        if (chunk.isEmpty())
            break;
        bytes.append(chunk);
    }
    return bytes;
}
} // namespace

namespace {
// The hotkey store's file, by its name: the one store whose limits are its own.
bool isHotkeyStore(const QString &name)
{
    return name == QLatin1String("KdHotkeyProfiles.plist");
}
} // namespace

namespace {
std::atomic<qint64> g_hotkeyCapForTests { 0 };
} // namespace

void PlistSettingsFormat::setHotkeyCapForTests(qint64 bytes)
{
    g_hotkeyCapForTests = bytes;
}

qint64 PlistSettingsFormat::maxFileBytes(const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    if (name.isEmpty())
        return kLargestFileBytes;
    if (!isHotkeyStore(name))
        return kMaxFileBytes;
    const qint64 forTests = g_hotkeyCapForTests;
    return forTests > 0 ? forTests : kMaxHotkeyFileBytes;
}

qint64 PlistSettingsFormat::bytesPerValue(const QString &fileName, bool binary)
{
    if (isHotkeyStore(QFileInfo(fileName).fileName()))
        return kHotkeyBytesPerValue;
    return binary ? PlistReading::kBinaryBytesPerValue : PlistReading::kBytesPerValue;
}

bool PlistSettingsFormat::read(QIODevice &device, QSettings::SettingsMap &map)
{
    const auto *file = qobject_cast<const QFileDevice *>(&device);
    return read(device, map, file ? file->fileName() : QString());
}

bool PlistSettingsFormat::read(QIODevice &device, QSettings::SettingsMap &map, const QString &fileName)
{
    t_lastRead = ReadRecord();
    const QString name = fileName.isEmpty() ? QStringLiteral("a property list") : fileName;
    const qint64 cap = maxFileBytes(fileName);
    const auto refuse = [&name](const QString &why, qint64 size) {
        t_lastRead.refusal = why;
        qWarning("[PlistSettingsFormat] %s cannot be read (%lld bytes): %s", qUtf8Printable(name), size,
            qUtf8Printable(why));
        return false;
    };
    const qint64 size = device.isSequential() ? 0 : device.size() - device.pos();
    if (size > cap)
        return refuse(QStringLiteral("larger than %1 bytes").arg(cap), size);
    QByteArray bytes = takeCapped(device, cap);
    t_lastRead.bytesTaken = bytes.size();
    if (bytes.size() > cap)
        return refuse(QStringLiteral("larger than %1 bytes").arg(cap), bytes.size());
    if (bytes.isEmpty()) {
        if (t_keepContent) {
            t_lastRead.file = fileName;
            t_lastRead.hasContent = true;
        }
        return true; // a new, empty file
    }

    const bool binary = bytes.startsWith("bplist00");
    PlistReading reading(bytes.size(), bytesPerValue(fileName, binary));
    QVariantMap root;
    if (binary)
        PlistBinaryReader(bytes, reading).read(root);
    else
        PlistXmlReader(bytes, reading).read(root);
    t_lastRead.values = reading.values();
    t_lastRead.valueBytes = reading.valueBytes();
    t_lastRead.deepest = reading.deepest();
    const qint64 fileSize = bytes.size();
    bytes = QByteArray();
    if (reading.refused())
        return refuse(reading.refusal(), fileSize);
    // Each entry leaves the list's map as it enters QSettings' own: one of them at a time.
    for (auto it = root.begin(); it != root.end(); it = root.erase(it))
        map.insert(fromPlistKey(it.key()), std::move(it.value()));
    if (t_keepContent) {
        t_lastRead.file = fileName;
        t_lastRead.content = map;
        t_lastRead.hasContent = true;
    }
    return true;
}

void PlistSettingsFormat::keepReadContent(bool keep)
{
    t_keepContent = keep;
}

PlistSettingsFormat::ReadRecord PlistSettingsFormat::takeReadRecord()
{
    return std::exchange(t_lastRead, ReadRecord());
}

namespace {
thread_local PlistSettingsFormat::WriteRecord t_lastWrite;
thread_local PlistSettingsFormat::WriteWatch t_writeWatch;

// What the watch says of a stage; 0 to go on.
int watched(PlistSettingsFormat::WriteStage stage, QFileDevice *file)
{
    return file && t_writeWatch ? t_writeWatch(stage, *file) : 0;
}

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
    t_lastWrite = WriteRecord();
    if (file) {
        t_lastWrite.made = true;
        t_lastWrite.file = file->fileName();
    }
    WriteFault fault;
    if (file) {
        QMutexLocker locker(&faultsLock());
        if (faults())
            fault = faults()(file->fileName());
    }

    // What the reader would refuse is never written: the file keeps what it holds.
    const QString name = file ? file->fileName() : QString();
    std::vector<QByteArray> pieces;
    XmlWriter writer(maxFileBytes(name), bytesPerValue(name, false));
    if (!writer.write(map, pieces)) {
        if (writer.gaveWay()) {
            t_lastWrite.gaveWay = true;
            return writeFailed(ECANCELED);
        }
        t_lastWrite.full = writer.full();
        t_lastWrite.refused = true;
        qWarning("[PlistSettingsFormat] %s is not written, as it could not be read back: %s",
            qUtf8Printable(name.isEmpty() ? QStringLiteral("a property list") : name),
            qUtf8Printable(writer.refusal()));
        return writeFailed(writer.full() ? EFBIG : EINVAL);
    }
    if (const int stopped = watched(WriteStage::Opened, file))
        return writeFailed(stopped);
    if (fault.error && !fault.atSync) {
        device.write(pieces.front().constData(), pieces.front().size() / 2);
        return writeFailed(fault.error);
    }
    for (QByteArray &piece : pieces) {
        errno = 0;
        if (device.write(piece) != qint64(piece.size()))
            return writeFailed(errno);
        piece = QByteArray();
        if (const int stopped = watched(WriteStage::Wrote, file))
            return writeFailed(stopped);
    }
    if (!file)
        return true;
    // Every byte on the disk before the file takes the old one's place: a disk that fills up
    // or fails only now says so here, and the old file stays.
    if (const int stopped = watched(WriteStage::Flushing, file))
        return writeFailed(stopped);
    if (!file->flush())
        return writeFailed(errno);
    if (fault.error)
        return writeFailed(fault.error);
    if (const int stopped = watched(WriteStage::Flushed, file))
        return writeFailed(stopped);
    if (file->handle() >= 0 && ::fsync(file->handle()) != 0 && errno != EINVAL)
        return writeFailed(errno);
    if (const int stopped = watched(WriteStage::Synced, file))
        return writeFailed(stopped);
    t_lastWrite.done = true;
    t_lastWrite.content = map;
    return true;
}

PlistSettingsFormat::WriteRecord PlistSettingsFormat::takeWriteRecord()
{
    return std::exchange(t_lastWrite, WriteRecord());
}

void PlistSettingsFormat::setWriteWatch(WriteWatch watch)
{
    t_writeWatch = std::move(watch);
}

void PlistSettingsFormat::setGiveWay(std::function<bool()> check)
{
    t_giveWay = std::move(check);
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
