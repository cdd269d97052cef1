#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QVariant>

#include <vector>

class PlistReading;

// A binary property list ("bplist00") read in one pass from its top object down: widths,
// counts, offsets and references are checked against the file as the format defines them
// (references and offsets 1 to 8 bytes wide, objects before the offset table), nesting is
// counted as it goes. A container named twice is refused (a writer shares texts and numbers,
// never a container; one inside itself would never end): what a read makes is then bounded by
// the references the file holds. A text or data named again is counted again as a value and
// shares what was made of it the first time: its characters, or the value its escape ("@@",
// "@Variant(") became, whose levels are checked again where it is named.
// Taken: booleans, integers of 1 to 8 bytes (16 when their value fits 64 bits, as Apple
// writes big unsigned numbers), reals, dates, data, ASCII and UTF-16 strings, arrays, sets
// (as arrays) and dictionaries with string keys; anything else makes the file unreadable.
class PlistBinaryReader {
public:
    PlistBinaryReader(const QByteArray &bytes, PlistReading &reading);

    // The root dictionary, its keys as the file has them; false when the reading refused.
    bool read(QVariantMap &root);

private:
    bool trailer();
    bool object(quint64 ref, int depth, QVariant &value);
    bool container(quint64 ref, quint64 at, int depth, QVariant &value);
    bool dictionary(quint64 ref, int depth, QVariantMap &map);
    bool keyText(quint64 ref, QString &key);
    bool textObject(quint64 at, QString &text, bool &isText);
    struct MadeValue;
    bool madeValue(const MadeValue &made, int depth, QVariant &value);
    void keepValue(quint64 at, int depth, const QVariant &value);
    bool offsetOf(quint64 ref, quint64 &at);
    bool countOf(quint64 &at, quint64 &count);
    bool number(quint64 at, int width, quint64 &value) const;
    bool unreadable(const QString &why);

    const uchar *m_data;
    quint64 m_size;
    PlistReading &m_reading;
    int m_offsetWidth = 0;
    int m_refWidth = 0;
    quint64 m_objects = 0;
    quint64 m_top = 0;
    quint64 m_tableAt = 0;
    // The containers met, by offset: each is read once at most.
    std::vector<bool> m_containerMet;
    // Keys made, by offset, when long enough to be worth sharing (each checked once).
    QHash<quint64, QString> m_madeKeys;
    // The values texts and data became, by offset, when long enough to be worth sharing; with
    // the levels below them that their escape took.
    struct MadeValue {
        QVariant value;
        int levels = 0;
    };
    QHash<quint64, MadeValue> m_madeValues;
    // Marks the container at `at` met; false (refused) when it was met before.
    bool firstMeeting(quint64 at);
};
