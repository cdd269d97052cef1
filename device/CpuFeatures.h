#pragma once

// The processor's vector instructions, asked once at run time: code built for every
// x86-64 uses them only where they are there.
namespace CpuFeatures {
#if defined(__x86_64__) || defined(__i386__)
inline bool hasAvx2()
{
    static const bool yes = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return yes;
}

inline bool hasSsse3()
{
    static const bool yes = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") != 0;
    }();
    return yes;
}
#else
inline bool hasAvx2()
{
    return false;
}

inline bool hasSsse3()
{
    return false;
}
#endif
} // namespace CpuFeatures
