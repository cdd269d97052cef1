#pragma once

#include <QLatin1String>

#include <cstddef>

// A constant text as a constexpr QLatin1String, its length taken from the literal's size:
// QLatin1String(const char *) measures with strlen, which clang does not evaluate in a
// constant expression. The literal must hold no NUL of its own.
template <std::size_t N> constexpr QLatin1String latin1Text(const char (&text)[N]) noexcept
{
    static_assert(N > 0, "a string literal");
    return QLatin1String(text, int(N - 1));
}
