// The ordinary build's main of a fuzz target, in place of libFuzzer's: every file of the
// given corpus folders (and every file named) goes to the target once, in name order, so a
// target that no longer builds, crashes or breaks an invariant on a seed fails the suite. Each
// input is held to its target's cost bound (FuzzCost.h); what it took is printed after its name,
// and the highest share of the bound any input reached at the end.
#include "FuzzCost.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
// Optional, as under libFuzzer.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace fs = std::filesystem;

int main(int argc, char **argv)
{
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        if (fs::is_directory(argv[i], error)) {
            for (const fs::directory_entry &entry : fs::directory_iterator(argv[i], error)) {
                if (entry.is_regular_file(error) && entry.path().filename().string().front() != '.')
                    inputs.push_back(entry.path());
            }
        } else if (fs::is_regular_file(argv[i], error)) {
            inputs.push_back(argv[i]);
        } else if (!error) {
            std::fprintf(stderr, "%s: no such folder or file\n", argv[i]);
            return 2;
        }
        if (error) {
            std::fprintf(stderr, "%s: %s\n", argv[i], error.message().c_str());
            return 2;
        }
    }
    // An empty corpus would pass without running anything.
    if (inputs.empty()) {
        std::fprintf(stderr, "usage: %s <corpus folder or input file>...: no input found\n", argv[0]);
        return 2;
    }
    std::sort(inputs.begin(), inputs.end());

    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    struct Highest {
        double share = 0;
        double perByte = 0;
        std::string path;
    } heap, cpu;
    bool outOfBound = false;
    for (const fs::path &path : inputs) {
        std::ifstream file(path, std::ios::binary);
        const std::vector<char> bytes { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
        if (file.bad()) {
            std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
            return 2;
        }
        std::printf("%s (%zu bytes)\n", path.c_str(), bytes.size());
        std::fflush(stdout); // named before a crash on it
        // A buffer of exactly the input's size, as libFuzzer gives, so a read past it is as wrong.
        const std::unique_ptr<uint8_t[]> data(new uint8_t[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), data.get());
        const int result = LLVMFuzzerTestOneInput(data.get(), bytes.size());
        if (result != 0 && result != -1) {
            std::fprintf(stderr, "%s: the target returned %d\n", path.c_str(), result);
            return 1;
        }
        const FuzzSupport::CostRecord cost = FuzzSupport::lastCost();
        if (!cost.measured || cost.inputSize != bytes.size()) {
            std::fprintf(stderr, "%s: the target measured no cost (a FuzzSupport::CostScope first)\n", path.c_str());
            return 1;
        }
        const double heapShare = double(cost.peakBytes) / double(cost.boundBytes);
        const double cpuShare = cost.cpuSeconds / cost.boundSeconds;
        std::printf("  heap %.2f MB of %.2f MB (%.0f%%), CPU %.3f s of %.2f s (%.0f%%)\n",
            double(cost.peakBytes) / (1 << 20), double(cost.boundBytes) / (1 << 20), 100 * heapShare, cost.cpuSeconds,
            cost.boundSeconds, 100 * cpuShare);
        const double size = double(std::max<size_t>(bytes.size(), 1));
        if (heapShare >= heap.share)
            heap = { heapShare, double(cost.peakBytes) / size, path.string() };
        if (cpuShare >= cpu.share)
            cpu = { cpuShare, cost.cpuSeconds / size * (1 << 20), path.string() };
        // Only when the bound does not stop the input (ORVEL_FUZZ_COST=report).
        if (heapShare > 1 || cpuShare > 1) {
            std::fprintf(stderr, "%s: out of the cost bound\n", path.c_str());
            outOfBound = true;
        }
    }
    std::printf("%zu inputs replayed; highest share of the bound: heap %.0f%% (%.1f bytes per input byte, %s), "
                "CPU %.0f%% (%.3f s per MB, %s)\n",
        inputs.size(), 100 * heap.share, heap.perByte, heap.path.c_str(), 100 * cpu.share, cpu.perByte,
        cpu.path.c_str());
    return outOfBound ? 1 : 0;
}
