#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QVariant>

class PlistReading;

// QSettings' "@Variant(" escape: the QDataStream bytes (version 4.0) of a value with no
// property-list type. QDataStream trusts the counts and nesting in them (a list count of 2^31
// reserves that many slots, a map nested 100,000 deep overflows the stack), so the value is
// made here, in one walk: every count and length is checked against the bytes left before
// anything is made, every list or map against the levels left, and every value is counted in
// the read's budget. Only types whose layout is known here are taken (all a settings store
// writes; a type decoded by a reader of its own, such as a picture, never). A leaf of fixed
// size or of a checked length is handed to QDataStream as exactly its own bytes, so it cannot
// read or allocate past them.
class VariantEscapeDecoder {
public:
    VariantEscapeDecoder(const QByteArray &bytes, PlistReading &reading);

    // The value, `depth` containers around it; false (the reading refused) when it cannot be
    // decoded within the limits. Bytes after the value are ignored, as QSettings does.
    bool decode(int depth, QVariant &value);

private:
    bool variant(int depth, QVariant &value);
    bool leaf(quint32 type, quint64 size, QVariant &value);
    bool sizedLeaf(quint32 type, QVariant &value);
    bool bitArray(QVariant &value);
    bool string(QString &text);
    bool byteArray(QByteArray &bytes);
    bool number(quint32 &value);
    bool count(quint64 smallest, quint32 &items);
    bool fail();

    const QByteArray &m_bytes;
    const uchar *m_data;
    quint64 m_at = 0;
    quint64 m_size;
    PlistReading &m_reading;
};
