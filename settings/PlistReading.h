#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariant>

// One read of a property list in progress: its limits, what it has produced so far, and why
// it gave up, if it did. Both forms' readers and the "@Variant(" decoder count every value
// and every byte they make here before they make it, so whatever a file holds, a read stops
// at the same fixed budget. It also holds the conversions to QSettings values the two forms
// share.
class PlistReading {
public:
    // Deepest nesting of arrays and dictionaries (the root dictionary is level 1), the lists
    // and maps inside an "@Variant(" escape counted as levels too. The stores write flat
    // dictionaries; the readers recurse once per level.
    static constexpr int kMaxNesting = 512;
    // Values made (every element, key and escaped value; a shared element each time it is
    // used) and the bytes of their texts (two a character) and data.
    static constexpr int kMaxValues = 1 << 18;
    static constexpr qint64 kMaxValueBytes = qint64(64) << 20;

    bool refused() const { return !m_refusal.isEmpty(); }
    const QString &refusal() const { return m_refusal; }
    int values() const { return m_values; }
    qint64 valueBytes() const { return m_valueBytes; }
    int deepest() const { return m_deepest; }

    // Each false once the read is refused (the first reason is kept).
    bool refuse(const QString &why);
    // One more value of `bytes` bytes.
    bool produce(qint64 bytes = 0);
    // A container (or escaped list or map) at `depth` levels.
    bool enter(int depth);

    // QSettings' values of the property-list types, as QSettings on macOS gives them: numbers
    // that fit an int as int; texts through QSettings' "@" escaping; data holding an escape
    // unescaped; dates in local time. `depth`: the containers around the value.
    static QVariant integer(qint64 value);
    bool text(const QString &text, int depth, QVariant &value);
    bool data(const QByteArray &bytes, int depth, QVariant &value);
    // `msecs` from the Unix epoch in UTC.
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
    int m_values = 0;
    qint64 m_valueBytes = 0;
    int m_deepest = 0;
};
