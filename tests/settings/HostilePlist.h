#pragma once

// Property lists shaped to hurt a reader: binary lists with references and offsets wider than
// the format allows, elements shared many times over, offset tables far longer than what they
// point at, and XML lists whose closing tags hide in comments, processing instructions and
// CDATA. Shared by the reader's tests and its benchmark.

#include "DeepPlist.h"

#include <QByteArray>
#include <QList>

namespace HostilePlist {

// A binary list assembled object by object. References and offsets are written as wide as
// asked, up to 16 bytes (the high bytes zero), so widths the format does not allow fit too.
class BinaryList {
public:
    explicit BinaryList(int refWidth = 1, int offsetWidth = 4)
        : m_refWidth(refWidth)
        , m_offsetWidth(offsetWidth)
    {
    }

    // A marker with its count: in the low nibble, or an integer object after it.
    static QByteArray marker(uchar kind, quint64 count)
    {
        QByteArray bytes;
        if (count < 15) {
            bytes.append(char(kind << 4 | count));
        } else {
            bytes.append(char(kind << 4 | 0x0f));
            bytes.append(char(0x13));
            DeepPlist::appendBigEndian(bytes, count, 8);
        }
        return bytes;
    }

    quint64 reserve()
    {
        m_objects.append(QByteArray());
        return quint64(m_objects.size() - 1);
    }
    void set(quint64 index, const QByteArray &object) { m_objects[int(index)] = object; }
    quint64 add(const QByteArray &object)
    {
        const quint64 index = reserve();
        set(index, object);
        return index;
    }

    QByteArray refs(const QList<quint64> &indexes) const
    {
        QByteArray bytes;
        for (const quint64 index : indexes)
            appendWide(bytes, index, m_refWidth);
        return bytes;
    }
    QByteArray array(const QList<quint64> &items) const { return marker(0xA, quint64(items.size())) + refs(items); }
    QByteArray dict(const QList<quint64> &keys, const QList<quint64> &values) const
    {
        return marker(0xD, quint64(keys.size())) + refs(keys) + refs(values);
    }
    static QByteArray ascii(const QByteArray &text) { return marker(0x5, quint64(text.size())) + text; }
    static QByteArray utf16(const QByteArray &utf16be) { return marker(0x6, quint64(utf16be.size() / 2)) + utf16be; }
    static QByteArray data(const QByteArray &bytes) { return marker(0x4, quint64(bytes.size())) + bytes; }
    static QByteArray integer(quint8 value) { return QByteArray("\x10", 1) + char(value); }
    static QList<quint64> times(quint64 index, int count)
    {
        QList<quint64> indexes;
        for (int i = 0; i < count; ++i)
            indexes << index;
        return indexes;
    }

    // The file: header, `padding` bytes no object uses, the objects, the offset table and the
    // trailer. The table has `tableEntries` entries when that is more than the objects; the
    // entries past the objects repeat the last object's offset.
    QByteArray bytes(quint64 top = 0, quint64 padding = 0, quint64 tableEntries = 0) const
    {
        QByteArray out("bplist00");
        out.append(QByteArray(int(padding), '\xee'));
        QList<quint64> offsets;
        for (const QByteArray &object : m_objects) {
            offsets << quint64(out.size());
            out.append(object);
        }
        const quint64 entries = qMax<quint64>(tableEntries, quint64(offsets.size()));
        const quint64 tableAt = quint64(out.size());
        for (quint64 i = 0; i < entries; ++i)
            appendWide(out, offsets.at(int(qMin<quint64>(i, quint64(offsets.size()) - 1))), m_offsetWidth);
        out.append(QByteArray(6, '\0'));
        out.append(char(m_offsetWidth));
        out.append(char(m_refWidth));
        DeepPlist::appendBigEndian(out, entries, 8);
        DeepPlist::appendBigEndian(out, top, 8);
        DeepPlist::appendBigEndian(out, tableAt, 8);
        return out;
    }

private:
    static void appendWide(QByteArray &bytes, quint64 value, int width)
    {
        if (width > 8)
            bytes.append(QByteArray(width - 8, '\0'));
        DeepPlist::appendBigEndian(bytes, value, qMin(width, 8));
    }

    int m_refWidth;
    int m_offsetWidth;
    QList<QByteArray> m_objects;
};

// {"é\0z": 1}: a key holding NUL, its references and offsets `refWidth` and `offsetWidth`
// bytes wide.
inline QByteArray nulKey(int refWidth, int offsetWidth)
{
    BinaryList list(refWidth, offsetWidth);
    const quint64 dict = list.reserve();
    const quint64 key = list.add(BinaryList::utf16(QByteArray("\x00\xe9\x00\x00\x00z", 6)));
    const quint64 value = list.add(BinaryList::integer(1));
    list.set(dict, list.dict({ key }, { value }));
    return list.bytes();
}

// {"k": [[[...]]]}: `depth` arrays, each holding the next, references `refWidth` bytes wide.
inline QByteArray chain(int depth, int refWidth)
{
    BinaryList list(refWidth, 4);
    const quint64 dict = list.reserve();
    const quint64 key = list.add(BinaryList::ascii("k"));
    quint64 level = list.reserve();
    list.set(dict, list.dict({ key }, { level }));
    for (int i = 1; i < depth; ++i) {
        const quint64 next = list.reserve();
        list.set(level, list.array({ next }));
        level = next;
    }
    list.set(level, list.array({}));
    return list.bytes();
}

// {"k": level 1}: each of `levels` arrays names the next one `copies` times, so that a reader
// copying every reference makes copies^levels values out of a few hundred bytes. The last
// level is empty, or holds one ASCII text of `textSize` bytes.
inline QByteArray shared(int levels, int copies, int textSize = 0)
{
    BinaryList list(2, 2);
    const quint64 dict = list.reserve();
    const quint64 key = list.add(BinaryList::ascii("k"));
    quint64 level = list.reserve();
    list.set(dict, list.dict({ key }, { level }));
    for (int i = 1; i < levels; ++i) {
        const quint64 next = list.reserve();
        list.set(level, list.array(BinaryList::times(next, copies)));
        level = next;
    }
    if (textSize > 0)
        list.set(level, list.array({ list.add(BinaryList::ascii(QByteArray(textSize, 't'))) }));
    else
        list.set(level, list.array({}));
    return list.bytes();
}

// {"k": [t, t, ...]}: an array naming one ASCII text of `textSize` bytes `count` times,
// references 3 bytes wide.
inline QByteArray sharedLeaf(int count, int textSize)
{
    BinaryList list(3, 3);
    const quint64 dict = list.reserve();
    const quint64 key = list.add(BinaryList::ascii("k"));
    const quint64 array = list.reserve();
    const quint64 text = list.add(BinaryList::ascii(QByteArray(textSize, 't')));
    list.set(array, list.array(BinaryList::times(text, count)));
    list.set(dict, list.dict({ key }, { array }));
    return list.bytes();
}

// {"k": [o, o, ...]}: an array naming one object (`object`: its marker and bytes) `count`
// times, references 3 bytes wide.
inline QByteArray sharedObject(int count, const QByteArray &object)
{
    BinaryList list(3, 3);
    const quint64 dict = list.reserve();
    const quint64 key = list.add(BinaryList::ascii("k"));
    const quint64 array = list.reserve();
    const quint64 shared = list.add(object);
    list.set(array, list.array(BinaryList::times(shared, count)));
    list.set(dict, list.dict({ key }, { array }));
    return list.bytes();
}

// {"k": [o, [[...[o]...]]]}: one object named in the array and again `deep` arrays below it.
inline QByteArray sharedAtDepths(const QByteArray &object, int deep)
{
    BinaryList list(2, 4);
    const quint64 dict = list.reserve();
    const quint64 key = list.add(BinaryList::ascii("k"));
    const quint64 shared = list.add(object);
    const quint64 top = list.reserve();
    list.set(dict, list.dict({ key }, { top }));
    quint64 level = list.reserve();
    list.set(top, list.array({ shared, level }));
    for (int i = 1; i < deep; ++i) {
        const quint64 next = list.reserve();
        list.set(level, list.array({ next }));
        level = next;
    }
    list.set(level, list.array({ shared }));
    return list.bytes();
}

// QSettings' "@Variant(" escape of the QDataStream bytes (version 4.0) given.
inline QByteArray escaped(const QByteArray &streamed)
{
    return "@Variant(" + streamed + ")";
}

// The streamed forms of a byte array of `size` bytes, of an int, and of `levels` lists each
// holding the next, the last an int.
inline QByteArray streamedBytes(int size)
{
    QByteArray bytes;
    DeepPlist::appendBigEndian(bytes, 12, 4);
    DeepPlist::appendBigEndian(bytes, quint64(size), 4);
    return bytes + QByteArray(size, 'b');
}
inline QByteArray streamedInt(int value)
{
    QByteArray bytes;
    DeepPlist::appendBigEndian(bytes, 2, 4);
    DeepPlist::appendBigEndian(bytes, quint32(value), 4);
    return bytes;
}
inline QByteArray streamedLists(int levels)
{
    QByteArray bytes;
    for (int i = 0; i < levels; ++i) {
        DeepPlist::appendBigEndian(bytes, 9, 4);
        DeepPlist::appendBigEndian(bytes, 1, 4);
    }
    return bytes + streamedInt(7);
}

// One dictionary of `keys` entries (all the key "k", all the value 1) behind an offset table
// of `entries` entries that all name it.
inline QByteArray bigOffsetTable(int entries, int keys)
{
    // The table's entries past the objects repeat the last offset: the dictionary's.
    BinaryList list(3, 3);
    const quint64 key = list.add(BinaryList::ascii("k"));
    const quint64 value = list.add(BinaryList::integer(1));
    const quint64 dict = list.add(list.dict(BinaryList::times(key, keys), BinaryList::times(value, keys)));
    return list.bytes(dict, 0, quint64(entries));
}

// {"k": 1}, `size` bytes in all: the bytes no object uses fill the space after the header.
inline QByteArray padded(qint64 size)
{
    BinaryList list(1, 4);
    const quint64 dict = list.reserve();
    const quint64 key = list.add(BinaryList::ascii("k"));
    const quint64 value = list.add(BinaryList::integer(1));
    list.set(dict, list.dict({ key }, { value }));
    const qint64 bare = list.bytes().size();
    return list.bytes(0, quint64(qMax<qint64>(0, size - bare)));
}

// {"k": [[[...]]]} in XML, `depth` arrays deep, each opening followed by `hidden`, which holds
// a closing tag where it is no structure (a comment, a processing instruction, CDATA).
inline QByteArray hiddenClosers(int depth, const QByteArray &hidden)
{
    QByteArray bytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict><key>k</key>");
    bytes.append(("<array>" + hidden).repeated(depth));
    bytes.append(QByteArray("</array>").repeated(depth));
    bytes.append("</dict>\n</plist>\n");
    return bytes;
}

} // namespace HostilePlist
