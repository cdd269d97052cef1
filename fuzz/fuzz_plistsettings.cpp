// PlistSettingsFormat::read on arbitrary bytes (XML and binary property lists). A list
// that reads must also write, and the written form must read back with the same keys; the
// writer may refuse it only as full (its XML form past what a read takes), never write what
// does not read back.
#include "FuzzSupport.h"

#include "settings/PlistSettingsFormat.h"

#include <QtCore/QBuffer>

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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzSupport::CostScope cost(kCost, size);
    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    QSettings::SettingsMap map;
    if (!PlistSettingsFormat::read(in, map))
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
