// ImageFile::decode on arbitrary bytes, as a key's picture and an animation's first frame are
// decoded: whatever the bytes claim, the size is read from the format's own structure first and
// the decode takes no more than the budget. A picture that decodes is no larger than its probe
// said, and the probe never lets through more than the budget.
#include "FuzzSupport.h"

#include "platform/ImageFile.h"

#include <QtCore/QBuffer>
#include <QtGui/QImageReader>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::quietMessages();
    FuzzSupport::startApplication(argc, argv);
    return 0;
}

// Heap: 64 MB and 1,024 bytes for each input byte; CPU: 2 s and 16 s for each MB. Photos and
// screenshots decoded at a key's size took at most 5 bytes per file byte, a flat 8000 x 8000 PNG
// (200 KB) 0.9 s. The fixed part holds a 16-megapixel decode at the picture's own size, the rest
// pixels packed a thousand to one; texts that are never drawn, and headers that claim more than
// their bytes hold, pass it.
constexpr FuzzSupport::CostBound kCost { 64 << 20, 1024, 2.0, 16.0 };

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzSupport::CostScope cost(kCost, size);
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    // A key face's size, and what the largest page shows.
    const QSize fit(150, 108);
    const ImageFile::Probe probe = ImageFile::probe(bytes, fit);
    if (probe.refusal.isEmpty() && probe.decodeBytes > ImageFile::kMaxDecodeBytes)
        FuzzSupport::fail("a probe let through more than the budget");
    const QImage image = ImageFile::decode(bytes, fit);
    if (image.isNull())
        return 0;
    if (!probe.refusal.isEmpty())
        FuzzSupport::fail("a refused picture decoded");
    if (image.sizeInBytes() > probe.decodeBytes || image.width() > probe.size.width()
        || image.height() > probe.size.height())
        FuzzSupport::fail("a picture decoded larger than its probe said");
    return 0;
}
