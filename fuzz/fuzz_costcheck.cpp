// Not a reader: a check of the cost oracle the targets share (FuzzCost.h), with a bound of its
// own. The input's first byte says what it does, and its size sets the bound:
//   'w'  holds three times its size (malloc, new[], a QByteArray) and returns: within the bound;
//   'm'  small mallocs, 'n' one new[], 'r' a realloc growing, 'a' aligned allocations, 't'
//        mallocs on a thread of its own: each up to a hundred times its size, which the oracle
//        must stop at the bound;
//   's'  spins, which the oracle must stop at its CPU time.
#include "FuzzSupport.h"

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {
constexpr FuzzSupport::CostBound kCost { 1 << 20, 4, 0.25, 1.0 };
constexpr size_t kChunk = 64 << 10;

// Each allocation is written to and kept, so that no compiler drops it.
void keep(std::vector<void *> &kept, void *pointer)
{
    if (!pointer)
        FuzzSupport::fail("an allocation failed");
    static_cast<volatile char *>(pointer)[0] = 1;
    kept.push_back(pointer);
}

void mallocs(std::vector<void *> &kept, size_t total)
{
    for (size_t made = 0; made < total; made += kChunk)
        keep(kept, std::malloc(kChunk));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzSupport::CostScope cost(kCost, size);
    if (size == 0)
        return 0;
    const size_t hundredTimes = 100 * size;
    std::vector<void *> kept;
    kept.reserve(hundredTimes / kChunk + 2);
    switch (data[0]) {
    case 'w': {
        const std::unique_ptr<char[]> copy(new char[size]);
        std::memcpy(copy.get(), data, size);
        const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
        void *third = std::malloc(size);
        std::memset(third, 1, size);
        std::free(third);
        if (bytes.size() != int(size) || copy[0] != 'w')
            FuzzSupport::fail("the input was not copied");
        break;
    }
    case 'm':
        mallocs(kept, hundredTimes);
        break;
    case 'n': {
        const std::unique_ptr<char[]> block(new char[hundredTimes]);
        block[hundredTimes - 1] = 1;
        keep(kept, std::malloc(1));
        break;
    }
    case 'r': {
        void *grown = nullptr;
        for (size_t length = kChunk; length <= hundredTimes; length += kChunk) {
            grown = std::realloc(grown, length);
            static_cast<volatile char *>(grown)[length - 1] = 1;
        }
        keep(kept, grown);
        break;
    }
    case 'a':
        for (size_t made = 0; made < hundredTimes; made += kChunk) {
            void *pointer = nullptr;
            if (posix_memalign(&pointer, 4096, kChunk / 2) != 0)
                FuzzSupport::fail("posix_memalign failed");
            keep(kept, pointer);
            keep(kept, std::aligned_alloc(4096, kChunk / 2));
        }
        break;
    case 't': {
        std::thread other([&kept, hundredTimes] { mallocs(kept, hundredTimes); });
        other.join();
        break;
    }
    case 's': {
        volatile uint64_t turns = 0;
        for (;;)
            turns = turns + 1;
    }
    }
    for (void *pointer : kept)
        std::free(pointer);
    return 0;
}
