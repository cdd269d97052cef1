#pragma once

// Property lists nested as deep as asked: a dictionary holding one key whose value is
// an array inside an array... `depth` levels down.

#include <QByteArray>
#include <QList>

namespace DeepPlist {

inline void appendBigEndian(QByteArray &bytes, quint64 value, int width)
{
    for (int i = width - 1; i >= 0; --i)
        bytes.append(char((value >> (8 * i)) & 0xff));
}

// Binary: object 0 the dictionary, 1 its key, 2.. the arrays; with `cyclic` the
// innermost array holds the outermost one again.
// With `wideCounts` each array's count is an integer object 16 bytes wide, as libplist reads it
// (the last 8 bytes) though no writer makes one.
inline QByteArray binary(int depth, bool cyclic = false, bool wideCounts = false)
{
    constexpr int kRef = 4;
    const quint64 objects = quint64(depth) + 2;
    QByteArray bytes("bplist00");
    QList<quint64> offsets;
    offsets << quint64(bytes.size());
    bytes.append(char(0xD1));
    appendBigEndian(bytes, 1, kRef);
    appendBigEndian(bytes, 2, kRef);
    offsets << quint64(bytes.size());
    bytes.append("\x51k", 2);
    for (int level = 0; level < depth; ++level) {
        offsets << quint64(bytes.size());
        const bool last = level == depth - 1;
        if (last && !cyclic) {
            bytes.append(char(0xA0));
        } else {
            if (wideCounts) {
                bytes.append(char(0xAF));
                bytes.append(char(0x14));
                appendBigEndian(bytes, 0, 8);
                appendBigEndian(bytes, 1, 8);
            } else {
                bytes.append(char(0xA1));
            }
            appendBigEndian(bytes, last ? 2 : quint64(level) + 3, kRef);
        }
    }
    const quint64 tableAt = quint64(bytes.size());
    for (quint64 offset : offsets)
        appendBigEndian(bytes, offset, 4);
    bytes.append(QByteArray(6, '\0'));
    bytes.append(char(4)); // offset size
    bytes.append(char(kRef));
    appendBigEndian(bytes, objects, 8);
    appendBigEndian(bytes, 0, 8);
    appendBigEndian(bytes, tableAt, 8);
    return bytes;
}

inline QByteArray xml(int depth)
{
    QByteArray bytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict><key>k</key>");
    bytes.append(QByteArray("<array>").repeated(depth));
    bytes.append(QByteArray("</array>").repeated(depth));
    bytes.append("</dict>\n</plist>\n");
    return bytes;
}

} // namespace DeepPlist
