#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// A multi-row INSERT of at least `size` bytes as a dump writes it, ending
/// in ';': a first row whose text column holds `first_text`, then short rows
/// whose trees take about 45 times their text.
inline std::string multiRowInsert(std::string_view first_text, size_t size)
{
    std::string insert = "INSERT INTO t (a, b, c, d, e, f) VALUES (0, '";
    insert.append(first_text).append("', NULL, 1.5e3, NOW(), -0)");
    for (int i = 1; insert.size() < size; ++i)
    {
        const std::string n = std::to_string(i);
        insert.append(", (")
            .append(n)
            .append(", 'name ")
            .append(n)
            .append("', NULL, 1.5e3, NOW(), -")
            .append(n)
            .append(")");
    }
    return insert + ";";
}
