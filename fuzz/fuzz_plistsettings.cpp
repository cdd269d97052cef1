// PlistSettingsFormat::read on arbitrary bytes (XML and binary property lists). A list
// that reads must also write, and the written form must read back with the same keys; the
// writer may refuse it only as full (its XML form past what a read takes), never write what
// does not read back.
#include "FuzzSupport.h"

#include "settings/PlistSettingsFormat.h"

#include <QtCore/QBuffer>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::quietMessages();
    return 0;
}

// Heap: 8 MB and 32 bytes for each input byte; CPU: 1 s and 1 s for each MB. For a read, a write
// and a read of what was written, full hotkey profiles (9 to 66 MB) took 8.1 to 8.6 bytes per file
// byte and up to 0.17 s per MB, the densest lists the reader takes 14 to 18 bytes and 0.3 s: a
// 256 MB hotkey store passes with room.
constexpr FuzzSupport::CostBound kCost { 8 << 20, 32, 1.0, 1.0 };

// The bytes the map's texts and data take, a shared one counted at each use: about what its
// written form takes. Bounded work: a read makes a bounded number of values.
qint64 contentBytes(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::QString:
        return value.toString().size();
    case QMetaType::QByteArray:
        return value.toByteArray().size();
    case QMetaType::QStringList: {
        qint64 bytes = 0;
        for (const QString &text : value.toStringList())
            bytes += text.size();
        return bytes;
    }
    case QMetaType::QVariantList: {
        qint64 bytes = 0;
        for (const QVariant &item : value.toList())
            bytes += contentBytes(item);
        return bytes;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        qint64 bytes = 0;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            bytes += it.key().size() + contentBytes(it.value());
        return bytes;
    }
    default:
        return 8;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzSupport::CostScope cost(kCost, size);
    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    QSettings::SettingsMap map;
    if (!PlistSettingsFormat::read(in, map))
        return 0;
    // A list that names one long text many times reads at little cost, and its written form holds
    // the text at each use: what that write costs follows the content (bounded by the file's cap),
    // not the input. Only the read is held to the input's size then.
    const qint64 content = contentBytes(QVariant(map));
    if (content > kCost.bytesPerByte / 4 * qint64(size) + (1 << 20))
        return 0;

    QByteArray written;
    QBuffer out(&written);
    out.open(QIODevice::WriteOnly);
    if (!PlistSettingsFormat::write(out, map)) {
        if (PlistSettingsFormat::takeWriteRecord().full)
            return 0;
        FuzzSupport::fail("a map read from a property list does not write");
    }
    out.close();
    out.open(QIODevice::ReadOnly);
    QSettings::SettingsMap again;
    if (!PlistSettingsFormat::read(out, again))
        FuzzSupport::fail("a written property list does not read back");
    if (again.keys() != map.keys())
        FuzzSupport::fail("keys changed over a write and read");
    return 0;
}
