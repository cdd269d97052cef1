// PlistSettingsFormat::read on arbitrary bytes (XML and binary property lists). A list
// that reads must also write, and the written form must read back with the same keys, unless
// it is larger than a read takes (a small binary list naming its elements many times over
// writes them out in full).
#include "FuzzSupport.h"

#include "settings/PlistSettingsFormat.h"

#include <QtCore/QBuffer>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::quietMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    QSettings::SettingsMap map;
    if (!PlistSettingsFormat::read(in, map))
        return 0;

    QByteArray written;
    QBuffer out(&written);
    out.open(QIODevice::WriteOnly);
    if (!PlistSettingsFormat::write(out, map))
        FuzzSupport::fail("a map read from a property list does not write");
    out.close();
    if (written.size() > PlistSettingsFormat::kMaxFileBytes)
        return 0;
    out.open(QIODevice::ReadOnly);
    QSettings::SettingsMap again;
    if (!PlistSettingsFormat::read(out, again))
        FuzzSupport::fail("a written property list does not read back");
    if (again.keys() != map.keys())
        FuzzSupport::fail("keys changed over a write and read");
    return 0;
}
