#pragma once

// Forced into every C++ file of the fuzz build. Qt 5.15's QLatin1String(const char *)
// calls strlen, which GCC evaluates in constant expressions and clang does not, so the
// constexpr texts of device/KdStrings.h only compile with clang through its builtin.
#include <cstring>
#include <string.h>

#define strlen(s) __builtin_strlen(s)
