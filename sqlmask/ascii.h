#pragma once
// ASCII letter case, as the server compares keywords and names (never locale
// dependent).

#include <array>
#include <cstddef>
#include <string_view>

namespace sqlmask
{

inline constexpr char AsciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline constexpr bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i]))
            return false;
    return true;
}

// Whether `word` is one of `words`, ASCII letter case aside.
template <size_t N>
constexpr bool IsOneOf(std::string_view word, const std::array<std::string_view, N> & words)
{
    for (std::string_view w : words)
        if (EqualsIgnoreCase(word, w))
            return true;
    return false;
}

} // namespace sqlmask
