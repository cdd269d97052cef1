#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <utility>

// One read of a property list in progress: its limits, what it has produced so far, and why
// it gave up, if it did. Both forms' readers and the "@Variant(" decoder count every value
// and every byte they make here before they make it. The limits follow from the file's own
// size, so that a read costs in proportion to its file whatever the file holds, and no file a
// writer makes of real settings comes near them. It also holds the conversions to QSettings
// values the two forms share.
class PlistReading {
public:
    // Deepest nesting of arrays and dictionaries (the root dictionary is level 1), the lists
    // and maps inside an "@Variant(" escape counted as levels too. The stores write flat
    // dictionaries; the readers recurse once per level.
    static constexpr int kMaxNesting = 512;
    // Values made (every element, key and escaped value; a shared leaf of a binary list each
    // time it is used): at most one for every kBytesPerValue bytes of the file, beyond a few
    // that any small file may hold. An XML element takes 6 bytes at the least and our writer's
    // 9 and more; an escaped value takes 4 (its type); a binary reference 1 to 8. So only a
    // binary list whose references name the same few objects over and over reaches it.
    static constexpr qint64 kBytesPerValue = 4;
    // A binary list's references cost a byte or two and may name one text or number each time:
    // one value for every 8 bytes of it (flat settings take more than that for each entry).
    static constexpr qint64 kBinaryBytesPerValue = 8;
    static constexpr qint64 kValuesOfAnyFile = 1 << 16;
    // The bytes of texts (two a character) and data made: a text or data comes from at least
    // as many bytes of the file, counted twice when it holds an escape that is decoded too.
    static constexpr qint64 kValueBytesPerByte = 3;
    static constexpr qint64 kValueBytesOfAnyFile = qint64(1) << 20;

    // The limits of a read of a file of `fileBytes` bytes.
    explicit PlistReading(qint64 fileBytes, qint64 bytesPerValue = kBytesPerValue);
    static qint64 maxValues(qint64 fileBytes, qint64 bytesPerValue = kBytesPerValue);
    static qint64 maxValueBytes(qint64 fileBytes);

    bool refused() const { return !m_refusal.isEmpty(); }
    const QString &refusal() const { return m_refusal; }
    qint64 values() const { return m_values; }
    qint64 valueBytes() const { return m_valueBytes; }
    int deepest() const { return m_deepest; }
    // The deepest level entered since the last call: the levels a value's escape took, which a
    // value made once and named again elsewhere takes there too.
    int takeRecentDeepest() { return std::exchange(m_recentDeepest, 0); }

    // Each false once the read is refused (the first reason is kept).
    bool refuse(const QString &why);
    // One more value of `bytes` bytes (0 for one whose bytes are shared with one made before).
    bool produce(qint64 bytes = 0);
    // `bytes` more made for a value already counted (a text made of data).
    bool charge(qint64 bytes);
    // A container (or escaped list or map) at `depth` levels.
    bool enter(int depth);

    // QSettings' values of the property-list types, as QSettings on macOS gives them: numbers
    // that fit an int as int; texts through QSettings' "@" escaping; data holding an escape
    // unescaped; dates in local time. `depth`: the containers around the value. The text or
    // data is taken: "@@" loses its "@" in place, an escape's characters go once it is decoded.
    static QVariant integer(qint64 value);
    bool text(QString text, int depth, QVariant &value);
    bool data(QByteArray bytes, int depth, QVariant &value);
    // `msecs` from the Unix epoch in UTC, within the years 1 to 9999 (as our writer keeps them).
    static constexpr qint64 kFirstMsecs = -62135596800000; // 0001-01-01T00:00:00Z
    static constexpr qint64 kLastMsecs = 253402300799999; // 9999-12-31T23:59:59.999Z
    bool date(double msecs, QVariant &value);
    // An array of texts only is a string list.
    static QVariant array(QVariantList &&items, bool allTexts);
    // A dictionary key: refused when it holds NUL or a character that cannot be written back
    // (a lone surrogate, U+FFFE, U+FFFF).
    bool key(const QString &key);
    // Texts: whether a character is one an XML list cannot hold as it is.
    static bool isXmlChar(ushort unit, bool pairedSurrogate);
    static bool xmlCanHold(const QString &text);

private:
    QString m_refusal;
    qint64 m_maxValues;
    qint64 m_maxValueBytes;
    qint64 m_values = 0;
    qint64 m_valueBytes = 0;
    int m_deepest = 0;
    int m_recentDeepest = 0;
};
