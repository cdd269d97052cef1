/*
 * Parses an XML property list from raw bytes into a QVariantMap, using a hand-written pull reader
 * rather than a general XML parser. The constructor decodes the bytes into m_text at once; read()
 * then walks it with nextElement(), which yields one start or end token at a time (m_name,
 * m_isEnd) and keeps the open element names in m_open so every end tag must close the latest one.
 * dict(), array(), value() and scalar() recurse over those tokens, passing the nesting depth to
 * m_reading.enter() and charging each value and its bytes through produce(). Every failure is
 * recorded through malformed() or m_reading.refuse() and ends the read, since nextElement() fails
 * at once after any refusal. m_work grows with every character scanned, including those of markup
 * that is skipped.
 */
#include "PlistXmlReader.h"

#include "PlistReading.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextCodec>

#include <cmath>
#include <limits>

namespace {
// Control characters XML cannot hold (all but tab, line feed and carriage return), as earlier
// versions wrote them into texts and keys: read as themselves. A few in a name or a text, never
// a file of them.
constexpr int kMostBareControls = (1 << 20) / 5;
// An XML declaration is a line; its encoding is looked for there only.
constexpr int kDeclarationSearch = 1024;

// NUL is left out: character() refuses it, while the other C0 controls pass through as themselves;
// for example 0x01 counts and 0x0a does not.
bool isBareControl(ushort unit)
{
    return unit > 0 && unit < 0x20 && unit != 0x09 && unit != 0x0a && unit != 0x0d;
}

bool isSpace(ushort unit)
{
    return unit == 0x20 || unit == 0x09 || unit == 0x0a || unit == 0x0d;
}

// Any unit from U+00C0 up may start a name except the multiplication and division signs,
// U+FFFE/FFFF and low surrogates, so a high surrogate can begin a name and isNameChar lets its low
// half follow.
bool isNameStart(ushort unit)
{
    return (unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z') || unit == '_' || unit == ':'
        || (unit >= 0xc0 && unit != 0xd7 && unit != 0xf7 && unit < 0xfffe && !QChar::isLowSurrogate(unit));
}

// Low surrogates are name characters only here, so a surrogate pair inside a name stays part of
// that one name.
bool isNameChar(ushort unit)
{
    return isNameStart(unit) || (unit >= '0' && unit <= '9') || unit == '-' || unit == '.' || unit == 0xb7
        || QChar::isLowSurrogate(unit);
}

// Plain character data: no markup, reference, end of a CDATA-like "]]>", line end to normalise or
// character to check.
bool isPlain(ushort unit)
{
    // Carriage return is not plain, so character() can turn "\r\n" or a lone "\r" into "\n"; other
    // controls also go there to be refused or kept.
    if (unit < 0x20)
        return unit == 0x09 || unit == 0x0a;
    // ']' is held back so a "]]>" can be caught, and surrogates and U+FFFE/FFFF go to character()
    // to be paired or refused.
    return unit != '<' && unit != '&' && unit != ']' && !QChar::isSurrogate(unit) && unit < 0xfffe;
}

// The code points a character reference may name; "&#0;" or "&#xD800;" fails this test and is
// refused.
bool isXmlCodePoint(uint code)
{
    return code == 0x9 || code == 0xa || code == 0xd || (code >= 0x20 && code <= 0xd7ff)
        || (code >= 0xe000 && code <= 0xfffd) || (code >= 0x10000 && code <= 0x10ffff);
}
} // namespace

// The outcome is kept in m_decoded so read() can fail at once; the reason is already recorded with
// m_reading.
PlistXmlReader::PlistXmlReader(const QByteArray &bytes, PlistReading &reading)
    : m_reading(reading)
{
    m_decoded = decode(bytes);
}

// The bytes as characters, in the encoding their byte-order mark or declaration names (UTF-8
// when neither does); a byte sequence the encoding does not have is refused.
bool PlistXmlReader::decode(const QByteArray &bytes)
{
    const auto *d = reinterpret_cast<const uchar *>(bytes.constData());
    const int n = bytes.size();
    QTextCodec *codec = nullptr;
    // UTF-32 marks are tested first because the little-endian one, FF FE 00 00, begins with the
    // UTF-16 little-endian mark FF FE.
    if (n >= 4
        && ((d[0] == 0 && d[1] == 0 && d[2] == 0xfe && d[3] == 0xff)
            || (d[0] == 0xff && d[1] == 0xfe && d[2] == 0 && d[3] == 0)))
        codec = QTextCodec::codecForName("UTF-32");
    else if (n >= 2 && ((d[0] == 0xfe && d[1] == 0xff) || (d[0] == 0xff && d[1] == 0xfe)))
        codec = QTextCodec::codecForName("UTF-16");
    else if (n >= 4 && d[0] == '<' && d[1] == 0 && d[2] == '?' && d[3] == 0)
        codec = QTextCodec::codecForName("UTF-16LE");
    else if (n >= 4 && d[0] == 0 && d[1] == '<' && d[2] == 0 && d[3] == '?')
        codec = QTextCodec::codecForName("UTF-16BE");
    if (!codec) {
        codec = QTextCodec::codecForName("UTF-8");
        // The UTF-8 mark is skipped only to find the declaration; the decoded text keeps it as
        // U+FEFF, which the read steps over further down.
        const int start = bytes.startsWith("\xef\xbb\xbf") ? 3 : 0;
        if (bytes.mid(start, 5) == "<?xml") {
            // The declaration ends within its first kilobyte, and the encoding it names, whatever
            // that name is, is one a codec knows: any other is refused, never read as UTF-8.
            const QByteArray head = bytes.mid(start, kDeclarationSearch);
            // Only the first kilobyte is searched, so a declaration whose "?>" lies beyond it is
            // refused rather than guessed.
            const int end = head.indexOf("?>");
            if (end < 0)
                return m_reading.refuse(
                    QStringLiteral("an XML declaration longer than %1 bytes: its encoding is not known")
                        .arg(kDeclarationSearch));
            // The first pattern takes a quoted name whose closing quote matches the opening one;
            // the second only detects that an encoding was named, so an unquoted name such as
            // encoding=UTF-8 is refused instead of being read as UTF-8.
            static const QRegularExpression encoding(QStringLiteral("\\sencoding\\s*=\\s*([\"'])(.*?)\\1"));
            static const QRegularExpression named(QStringLiteral("\\sencoding\\s*="));
            // Latin-1 maps each byte to one character, and the declaration's syntax is plain
            // ASCII.
            const QString declaration = QString::fromLatin1(head.left(end));
            const QRegularExpressionMatch match = encoding.match(declaration);
            if (!match.hasMatch() && named.match(declaration).hasMatch())
                return m_reading.refuse(QStringLiteral("an encoding declaration that cannot be read"));
            if (match.hasMatch()) {
                // A name must be a letter followed by letters, digits, '.', '_' or '-'; anything
                // else never reaches codecForName.
                static const QRegularExpression encName(QStringLiteral("^[A-Za-z][A-Za-z0-9._-]*$"));
                const QString name = match.captured(2);
                codec = encName.match(name).hasMatch() ? QTextCodec::codecForName(name.toLatin1()) : nullptr;
                if (!codec)
                    return m_reading.refuse(QStringLiteral("an encoding no reader knows: %1").arg(name.left(64)));
            }
        }
    }
    // The whole buffer, mark included, is converted in one call; invalidChars counts the byte
    // sequences the codec could not map.
    QTextCodec::ConverterState state;
    m_text = codec->toUnicode(bytes.constData(), n, &state);
    // The cost of decoding is charged even when the bytes are then refused.
    m_work += n;
    if (state.invalidChars > 0)
        return m_reading.refuse(
            QStringLiteral("malformed XML: bytes that are not %1").arg(QString::fromLatin1(codec->name())));
    // Reading starts after the mark; misc() uses the same offset of 1 to accept a declaration
    // placed right after it.
    if (m_text.startsWith(QChar(0xfeff)))
        m_pos = 1;
    // Controls are counted over the whole text: more than 209,715 (a fifth of 2^20) refuses the
    // file.
    int controls = 0;
    for (const QChar c : qAsConst(m_text))
        controls += isBareControl(c.unicode()) ? 1 : 0;
    m_work += m_text.size();
    if (controls > kMostBareControls)
        return m_reading.refuse(QStringLiteral("control characters by the thousand where XML holds none"));
    return true;
}

// Past the end this gives 0, so look-ahead such as at(1) or startsWith() near the end is harmless;
// the real end is tested with atEnd(), as 0 is also NUL.
ushort PlistXmlReader::at(int offset) const
{
    const int i = m_pos + offset;
    return i < m_text.size() ? m_text.at(i).unicode() : 0;
}

bool PlistXmlReader::startsWith(const char *ascii) const
{
    for (int i = 0; ascii[i]; ++i)
        if (at(i) != uchar(ascii[i]))
            return false;
    return true;
}

bool PlistXmlReader::malformed(const QString &why)
{
    const int end = qMin(m_pos, m_text.size());
    int line = 1;
    int lineStart = 0;
    for (int i = 0; i < end; ++i) {
        if (m_text.at(i) == QLatin1Char('\n')) {
            ++line;
            lineStart = i + 1;
        }
    }
    return m_reading.refuse(
        QStringLiteral("malformed XML at line %1, column %2: %3").arg(line).arg(end - lineStart + 1).arg(why));
}

// Returns whether any space was taken; startTag() needs this before each attribute.
bool PlistXmlReader::skipSpace()
{
    const int start = m_pos;
    while (!atEnd() && isSpace(at()))
        ++m_pos;
    m_work += m_pos - start;
    return m_pos > start;
}

// Once kMaxNameLength characters are taken, one more name character refuses, so names are at most
// that long.
bool PlistXmlReader::name(QString &out)
{
    const int start = m_pos;
    if (atEnd() || !isNameStart(at()))
        return malformed(QStringLiteral("a name expected"));
    ++m_pos;
    while (!atEnd() && isNameChar(at())) {
        if (m_pos - start >= kMaxNameLength)
            return malformed(QStringLiteral("a name longer than %1 characters").arg(kMaxNameLength));
        ++m_pos;
    }
    m_work += m_pos - start;
    out = m_text.mid(start, m_pos - start);
    return true;
}

// One character at the position that is neither plain nor markup: a line end (normalised as
// XML does), a surrogate pair, a legacy control character; anything else XML cannot hold is
// refused.
bool PlistXmlReader::character(ushort unit, QString *text)
{
    // Each call costs one unit of work whichever branch it takes.
    ++m_work;
    // A CR followed by LF adds nothing, the LF being added as plain text next; a lone CR becomes
    // '\n'. Without a text the CR is just stepped over.
    if (unit == 0x0d) {
        ++m_pos;
        if (at() != 0x0a && text)
            text->append(QLatin1Char('\n'));
        return true;
    }
    // A valid pair is copied as two units; a lone half of either kind falls through and is refused
    // below.
    if (QChar::isHighSurrogate(unit) && QChar::isLowSurrogate(at(1))) {
        if (text)
            text->append(m_text.midRef(m_pos, 2));
        m_pos += 2;
        return true;
    }
    if (unit == 0)
        return malformed(QStringLiteral("a NUL character"));
    if (QChar::isSurrogate(unit) || unit >= 0xfffe)
        return malformed(QStringLiteral("a character XML cannot hold (U+%1)").arg(unit, 4, 16, QLatin1Char('0')));
    // Remaining controls other than NUL reach here and are kept as themselves.
    if (text)
        text->append(QChar(unit));
    ++m_pos;
    return true;
}

// A reference at '&': one of the five predefined entities or a character reference. Nothing
// else is ever expanded, whatever a DOCTYPE says.
bool PlistXmlReader::reference(QString *text)
{
    const int start = m_pos;
    ++m_pos;
    if (at() == '#') {
        // Only lowercase 'x' marks hexadecimal: in "&#X41;" the 'X' is no digit and the reference
        // is refused.
        const bool hex = at(1) == 'x';
        m_pos += hex ? 2 : 1;
        uint code = 0;
        int digits = 0;
        for (; !atEnd() && at() != ';'; ++m_pos, ++digits) {
            const ushort unit = at();
            int digit = -1;
            if (unit >= '0' && unit <= '9')
                digit = unit - '0';
            else if (hex && unit >= 'a' && unit <= 'f')
                digit = unit - 'a' + 10;
            else if (hex && unit >= 'A' && unit <= 'F')
                digit = unit - 'A' + 10;
            // At most 10 digits are read, leading zeros included, which with the clamp below keeps
            // the number from overflowing.
            if (digit < 0 || digits >= 10)
                return malformed(QStringLiteral("a character reference that cannot be read"));
            // The clamp at 0x110000 holds any too-large value out of range, so isXmlCodePoint
            // refuses it.
            code = qMin<uint>(code * (hex ? 16 : 10) + uint(digit), 0x110000);
        }
        m_work += m_pos - start;
        // "&#;" has no digits and a reference that runs to the end has no ';': both are refused.
        if (atEnd() || digits == 0 || !isXmlCodePoint(code))
            return malformed(QStringLiteral("a character reference that cannot be read"));
        ++m_pos;
        if (text) {
            // Code points above U+FFFF become two units: "&#x1F600;" gives D83D DE00.
            if (QChar::requiresSurrogates(code)) {
                text->append(QChar(QChar::highSurrogate(code)));
                text->append(QChar(QChar::lowSurrogate(code)));
            } else {
                text->append(QChar(ushort(code)));
            }
        }
        return true;
    }
    // Named references: the name, then ';', then one of the five predefined entities; "&nbsp;" is
    // refused.
    QString entity;
    if (!name(entity))
        return false;
    if (at() != ';')
        return malformed(QStringLiteral("a reference without its ';'"));
    ++m_pos;
    static const char *const kNames[] = { "lt", "gt", "amp", "quot", "apos" };
    static const char kChars[] = { '<', '>', '&', '"', '\'' };
    for (int i = 0; i < 5; ++i) {
        if (entity == QLatin1String(kNames[i])) {
            if (text)
                text->append(QLatin1Char(kChars[i]));
            return true;
        }
    }
    return malformed(QStringLiteral("an entity that is not declared"));
}

// Character data up to the next markup; appended to `text` when one is given, else only
// checked to be whitespace.
bool PlistXmlReader::characters(QString *text)
{
    while (!atEnd()) {
        const int start = m_pos;
        bool nonSpace = false;
        while (!atEnd() && isPlain(at())) {
            // Carriage return is not plain, so a CR outside a value still counts as whitespace
            // here.
            nonSpace = nonSpace || (at() != ' ' && at() != '\t' && at() != '\n');
            ++m_pos;
        }
        m_work += m_pos - start;
        // Without a text this is the layout between elements, where only whitespace may appear.
        if (nonSpace && !text)
            return malformed(QStringLiteral("text outside a value"));
        if (text)
            text->append(m_text.midRef(start, m_pos - start));
        if (atEnd())
            break;
        const ushort unit = at();
        if (unit == '<')
            return true;
        // Outside a value only a CR may go on to character(); '&', ']', controls and surrogates
        // there are text outside a value.
        if (unit != 0x0d && !text)
            return malformed(QStringLiteral("text outside a value"));
        if (unit == '&') {
            if (!reference(text))
                return false;
            continue;
        }
        // A lone ']' is text and is appended by character(); only "]]>" is refused.
        if (unit == ']' && startsWith("]]>"))
            return malformed(QStringLiteral("']]>' in a text"));
        if (!character(unit, text))
            return false;
    }
    return true;
}

bool PlistXmlReader::cdata(QString *text)
{
    // 9 is the length of "<![CDATA[", which the caller has matched.
    m_pos += 9; // <![CDATA[
    // The end is found first, so '<', '&' and ']' inside are taken literally, while line ends,
    // surrogates and controls still go through character().
    const int end = m_text.indexOf(QLatin1String("]]>"), m_pos);
    const int stop = end < 0 ? m_text.size() : end;
    while (m_pos < stop) {
        const int start = m_pos;
        while (m_pos < stop && (isPlain(at()) || at() == '<' || at() == '&' || at() == ']'))
            ++m_pos;
        m_work += m_pos - start;
        if (text)
            text->append(m_text.midRef(start, m_pos - start));
        if (m_pos < stop && !character(at(), text))
            return false;
    }
    // An unclosed section is checked up to the end and only then refused.
    if (end < 0)
        return malformed(QStringLiteral("the list ends early"));
    m_pos = end + 3;
    return true;
}

// Comments, processing instructions and the DOCTYPE: markup that is no structure.
bool PlistXmlReader::misc(bool &handled)
{
    handled = true;
    const int start = m_pos;
    // Comment text is not checked; only finding "-->" is charged as work.
    if (startsWith("<!--")) {
        const int end = m_text.indexOf(QLatin1String("-->"), m_pos + 4);
        m_work += (end < 0 ? m_text.size() : end + 3) - start;
        if (end < 0)
            return malformed(QStringLiteral("the list ends early"));
        m_pos = end + 3;
        return true;
    }
    if (startsWith("<?")) {
        m_pos += 2;
        QString target;
        if (!name(target))
            return false;
        // A processing instruction named xml in any case must be the first thing in the text
        // (offset 1 after a mark), so a second declaration is refused.
        if (target.compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0
            && start != (m_text.startsWith(QChar(0xfeff)) ? 1 : 0))
            return malformed(QStringLiteral("an XML declaration not at the start"));
        const int end = m_text.indexOf(QLatin1String("?>"), m_pos);
        m_work += (end < 0 ? m_text.size() : end + 2) - m_pos;
        if (end < 0)
            return malformed(QStringLiteral("the list ends early"));
        m_pos = end + 2;
        return true;
    }
    // One DOCTYPE, before the root element; quoted parts are skipped, so a '>' inside a quoted
    // identifier does not end it.
    if (startsWith("<!DOCTYPE")) {
        if (m_rootSeen || m_doctypeSeen)
            return malformed(QStringLiteral("a document type out of place"));
        m_doctypeSeen = true;
        m_pos += 9;
        ushort quote = 0;
        for (; !atEnd(); ++m_pos) {
            ++m_work;
            const ushort unit = at();
            if (quote) {
                quote = unit == quote ? 0 : quote;
            } else if (unit == '"' || unit == '\'') {
                quote = unit;
            } else if (unit == '[') {
                // An internal subset may declare entities that expand without end: never read.
                return malformed(QStringLiteral("a document type that declares entities"));
            } else if (unit == '>') {
                ++m_pos;
                return true;
            } else if (unit == '<') {
                // An element inside the DOCTYPE ends the loop and is refused below.
                break;
            }
        }
        return malformed(QStringLiteral("a document type that cannot be read"));
    }
    // '<' of an element, a CDATA section or other "<!" markup is left for the caller to judge.
    handled = false;
    return true;
}

// Whitespace, comments and processing instructions up to the next element's tag or the end.
bool PlistXmlReader::layout()
{
    // Whitespace and misc markup alternate until an element tag or the end; an empty remainder
    // returns true.
    for (;;) {
        if (!characters(nullptr))
            return false;
        if (atEnd())
            return true;
        bool handled = false;
        if (!misc(handled))
            return false;
        if (!handled)
            return true;
    }
}

// A start tag at '<': its name and at most a few short attributes, each looked at once.
bool PlistXmlReader::startTag()
{
    ++m_pos;
    if (!name(m_name))
        return false;
    // Attribute names are kept only to catch duplicates; their values are checked and dropped.
    QString names[kMaxAttributes];
    int count = 0;
    for (;;) {
        const bool spaced = skipSpace();
        // For "/>" m_pendingEnd is set, and the next nextElement() yields the matching end token
        // without reading.
        if (startsWith("/>") || at() == '>') {
            m_pendingEnd = at() == '/';
            m_pos += m_pendingEnd ? 2 : 1;
            break;
        }
        // Attributes must be preceded by whitespace: in <key a="1"b="2"> the second is refused.
        if (!spaced)
            return malformed(
                atEnd() ? QStringLiteral("the list ends early") : QStringLiteral("a tag that cannot be read"));
        if (count == kMaxAttributes)
            return malformed(QStringLiteral("a tag with more than %1 attributes").arg(kMaxAttributes));
        QString attribute;
        if (!name(attribute))
            return false;
        // Each earlier name is compared, and the comparison is charged to m_work.
        for (int i = 0; i < count; ++i) {
            m_work += attribute.size();
            if (names[i] == attribute)
                return malformed(QStringLiteral("an attribute named twice"));
        }
        names[count++] = attribute;
        skipSpace();
        if (at() != '=')
            return malformed(QStringLiteral("an attribute without its value"));
        ++m_pos;
        skipSpace();
        const ushort quote = at();
        if (quote != '"' && quote != '\'')
            return malformed(QStringLiteral("an attribute without its value"));
        ++m_pos;
        const int start = m_pos;
        // Values are checked but never expanded: '<' is refused, references are only validated,
        // ']' is allowed.
        while (!atEnd() && at() != quote) {
            if (m_pos - start >= kMaxAttributeValueLength)
                return malformed(
                    QStringLiteral("an attribute value longer than %1 characters").arg(kMaxAttributeValueLength));
            const ushort unit = at();
            if (unit == '<')
                return malformed(QStringLiteral("'<' in an attribute value"));
            if (unit == '&') {
                if (!reference(nullptr))
                    return false;
            } else if (isPlain(unit) || unit == ']') {
                ++m_work;
                ++m_pos;
            } else if (!character(unit, nullptr)) {
                return false;
            }
        }
        if (atEnd())
            return malformed(QStringLiteral("the list ends early"));
        ++m_pos;
    }
    // The name goes on the stack so endTag() and the pending end of "/>" know what closes.
    m_isEnd = false;
    m_rootSeen = true;
    m_open.append(m_name);
    return true;
}

// An end tag at "</", which closes the element open last.
bool PlistXmlReader::endTag()
{
    m_pos += 2;
    QString closed;
    if (!name(closed))
        return false;
    skipSpace();
    if (at() != '>')
        return malformed(QStringLiteral("a tag that cannot be read"));
    ++m_pos;
    // End tags must close the latest open element; a stray or crossed end tag is refused.
    if (m_open.isEmpty() || m_open.last() != closed)
        return malformed(QStringLiteral("a closing tag that does not match"));
    m_open.removeLast();
    m_isEnd = true;
    m_name = closed;
    return true;
}

// On to the next start or end of an element; what lies between is layout only.
bool PlistXmlReader::nextElement()
{
    // Once anything refused, every later call fails, so a refusal deep in the recursion stops
    // every caller.
    if (m_reading.refused())
        return false;
    // The end of a self-closing tag is yielded here, taken from the stack, with nothing read.
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_isEnd = true;
        m_name = m_open.takeLast();
        return true;
    }
    if (!layout())
        return false;
    if (atEnd())
        return malformed(QStringLiteral("the list ends early"));
    if (startsWith("</"))
        return endTag();
    // CDATA between elements would be text outside a value.
    if (startsWith("<![CDATA["))
        return malformed(QStringLiteral("text outside a value"));
    // Comments and DOCTYPE were handled by layout(), so any other "<!" markup is no XML this
    // reader accepts.
    if (startsWith("<!"))
        return malformed(QStringLiteral("not XML"));
    return startTag();
}

bool PlistXmlReader::read(QVariantMap &root)
{
    // Decoding failed in the constructor and its reason is already recorded.
    if (!m_decoded)
        return false;
    if (!nextElement())
        return false;
    if (m_isEnd)
        return malformed(QStringLiteral("no property list"));
    // The root may be a <plist> around the dictionary or a bare <dict>.
    const bool wrapped = m_name == QLatin1String("plist");
    // An empty <plist/> or <plist></plist> holds no dictionary and is refused.
    if (wrapped && (!nextElement() || m_isEnd))
        return m_reading.refused() ? false : m_reading.refuse(QStringLiteral("not a property-list dictionary"));
    if (m_name != QLatin1String("dict"))
        return m_reading.refuse(QStringLiteral("not a property-list dictionary"));
    if (!dict(0, root))
        return false;
    // After the dictionary the next token must be the end of <plist>; a second value there is
    // refused.
    if (wrapped && (!nextElement() || !m_isEnd))
        return m_reading.refused() ? false : malformed(QStringLiteral("more than one value in the list"));
    // The rest may hold comments and processing instructions only.
    if (!layout())
        return false;
    if (!atEnd())
        return malformed(QStringLiteral("text after the list"));
    return true;
}

// The value whose start element is the current token, `depth` containers around it.
bool PlistXmlReader::value(int depth, QVariant &value)
{
    // The name is copied because dict(), array() and scalar() move the current token on.
    const QString name = m_name;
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
    // enter() is given the nesting depth and produce() is charged one value for the container
    // before any entry.
    if (!m_reading.enter(depth + 1) || !m_reading.produce())
        return false;
    for (;;) {
        if (!nextElement())
            return false;
        if (m_isEnd)
            return true;
        if (m_name != QLatin1String("key"))
            return malformed(QStringLiteral("a dictionary value without its key"));
        QString key;
        // The key is charged as UTF-16 bytes, two per character: a 40-character key costs 80.
        if (!elementText(key) || !m_reading.produce(2 * qint64(key.size())))
            return false;
        if (!nextElement())
            return false;
        if (m_isEnd)
            return malformed(QStringLiteral("a dictionary key without its value"));
        QVariant item;
        if (!value(depth + 1, item))
            return false;
        // A key given twice keeps the later value, as insert() replaces.
        map.insert(key, item);
    }
}

bool PlistXmlReader::array(int depth, QVariant &out)
{
    if (!m_reading.enter(depth + 1) || !m_reading.produce())
        return false;
    QVariantList items;
    // Whether every item is a string; true for an empty array, and passed to PlistReading::array
    // with the items.
    bool allTexts = true;
    for (;;) {
        if (!nextElement())
            return false;
        if (m_isEnd)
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
// instructions in it are skipped, CDATA is text); its end tag is the current token after.
bool PlistXmlReader::elementText(QString &text)
{
    text.clear();
    // A self-closing element such as <string/> has empty text; its end token is all that is read.
    if (m_pendingEnd)
        return nextElement();
    for (;;) {
        if (!characters(&text))
            return false;
        if (atEnd())
            return malformed(QStringLiteral("the list ends early"));
        if (startsWith("</"))
            return endTag();
        if (startsWith("<![CDATA[")) {
            if (!cdata(&text))
                return false;
            continue;
        }
        bool handled = false;
        if (!misc(handled))
            return false;
        // Any element inside a scalar's text is refused.
        if (!handled)
            return malformed(QStringLiteral("an element inside a text"));
    }
}

bool PlistXmlReader::scalar(const QString &elementName, int depth, QVariant &value)
{
    // A copy: reading the text moves the current token on.
    const QString name = elementName;
    QString text;
    if (!elementText(text))
        return false;
    if (name == QLatin1String("string")) {
        // The text is charged at two bytes per character before it is handed to m_reading.text().
        return m_reading.produce(2 * qint64(text.size())) && m_reading.text(std::move(text), depth, value);
    }
    if (name == QLatin1String("data")) {
        // Base64 decoding ignores the line breaks and indentation data elements usually hold; the
        // decoded length is what is charged.
        QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
        // The text is released before the byte array is handed on.
        text = QString();
        return m_reading.produce(bytes.size()) && m_reading.data(std::move(bytes), depth, value);
    }
    // Every other scalar costs one value and no bytes.
    if (!m_reading.produce())
        return false;
    const QString trimmed = text.trimmed();
    if (name == QLatin1String("true") || name == QLatin1String("false")) {
        // <true/> and <false/> may hold only whitespace; <true>x</true> is refused.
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
        // The first character after the sign and "0x" must be a letter or digit, so "--5", "+ 5"
        // or a bare "0x" are refused.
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
        // Names are compared in lower case, so "NaN", "Infinity" and "-INF" are all read.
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
        // ISO 8601 as property lists write it, and nothing after it.
        static const QRegularExpression form(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}(T[0-9]{2}:[0-9]{2}(:[0-9]{2}(["
                                                            ".,][0-9]{1,9})?)?(Z|[+-][0-9]{2}(:?[0-9]{2})?)?)?$"));
        // The pattern checks the exact form first, as fromString alone would not refuse text after
        // it.
        if (!form.match(trimmed).hasMatch())
            return malformed(QStringLiteral("a date that cannot be read"));
        QDateTime date = QDateTime::fromString(trimmed, Qt::ISODate);
        if (!date.isValid())
            return malformed(QStringLiteral("a date that cannot be read"));
        // A date with no zone suffix is taken as UTC, not the machine's local time.
        if (date.timeSpec() == Qt::LocalTime)
            date.setTimeSpec(Qt::UTC);
        // The value goes on as milliseconds since the epoch, as a double.
        return m_reading.date(double(date.toMSecsSinceEpoch()), value);
    }
    // Any other element name, such as <uid>, is refused.
    return malformed(QStringLiteral("an element <%1> no property list has").arg(name));
}
