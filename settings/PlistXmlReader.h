#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVector>

class PlistReading;

// An XML property list read in one pass by a tokenizer of its own for the part of XML a
// property list uses: its elements become QSettings values as they come, counted in the read's
// budget; comments, processing instructions and CDATA are never structure. What libplist's
// writer and Apple's write: a root dictionary of key, string, integer, real, true, false, date,
// data, array and dict. Every character is looked at a bounded number of times whatever the tags
// hold (a general XML reader compares each attribute of a tag with all earlier ones): a tag holds
// at most a few short attributes, names and attribute values are short, and nothing but the five
// predefined entities and character references is expanded. A DOCTYPE with an internal subset
// (entity declarations) is refused before any element is read; an external one is never opened.
// Control characters as earlier versions wrote them into texts and keys are read as those
// characters.
class PlistXmlReader {
public:
    // What a property list never exceeds in its markup: `version` on <plist>, element names of
    // a few letters.
    static constexpr int kMaxAttributes = 8;
    static constexpr int kMaxNameLength = 256;
    static constexpr int kMaxAttributeValueLength = 1024;

    PlistXmlReader(const QByteArray &bytes, PlistReading &reading);

    // The root dictionary, its keys as the file has them; false when the reading refused.
    bool read(QVariantMap &root);
    // Characters looked at so far, comparisons included: the work a read does, whatever the
    // file holds, stays within a small multiple of its size.
    qint64 work() const { return m_work; }

private:
    bool nextElement();
    bool value(int depth, QVariant &value);
    bool dict(int depth, QVariantMap &map);
    bool array(int depth, QVariant &out);
    bool elementText(QString &text);
    bool scalar(const QString &name, int depth, QVariant &value);
    bool malformed(const QString &why);

    // The tokenizer. Each returns false once the read is refused.
    bool decode(const QByteArray &bytes);
    bool atEnd() const { return m_pos >= m_text.size(); }
    ushort at(int offset = 0) const;
    bool startsWith(const char *ascii) const;
    bool skipSpace();
    bool name(QString &out);
    // Markup that is no element: a comment, a processing instruction, a DOCTYPE (before the
    // root only); `handled` false when the markup at `<` is none of these.
    bool misc(bool &handled);
    bool startTag();
    bool endTag();
    bool reference(QString *text);
    bool characters(QString *text);
    bool character(ushort unit, QString *text);
    bool cdata(QString *text);
    // Layout between elements: whitespace, comments, processing instructions.
    bool layout();

    QString m_text;
    int m_pos = 0;
    qint64 m_work = 0;
    bool m_decoded = false;
    bool m_rootSeen = false;
    bool m_doctypeSeen = false;
    // The current token: a start (possibly of an empty element, whose end comes next) or an end.
    bool m_isEnd = false;
    bool m_pendingEnd = false;
    QString m_name;
    QVector<QString> m_open;
    PlistReading &m_reading;
};
