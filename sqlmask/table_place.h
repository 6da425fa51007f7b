#pragma once
// Whether a name read now may be a table: only a name in a table's place
// names an account table. A column, a function or a variable named like
// one is none (INSERT INTO d.t (user) ..., USER(), WHERE user = ...).

#include <compare>
#include <cstdint>

#include "sqlmask/secret_words.h"

namespace sqlmask
{

// The place of the next name in a statement, followed token by token: a
// name may be a table at the statement's start, after a word a table's
// name may follow (FROM, INTO, JOIN, ...; TablePlaceOf) or a lone '.', and
// after ',' or '(' of what may be a table list; past 16 nested
// parentheses, every name may be one.
class TablePlaces
{
public:
    // The statement's start.
    void start() { *this = TablePlaces(); }

    // A bare word: what it says of a name after it and of the list it
    // stands in (TablePlace::None for a name, a quoted one included).
    void word(TablePlace place)
    {
        before_ = place == TablePlace::BeforeTable ? Before::TableWord : Before::Other;
        if (place == TablePlace::None)
            return;
        noTables_ = place == TablePlace::BeforeTable ? static_cast<std::uint16_t>(noTables_ & ~bit(depth_))
                                                     : static_cast<std::uint16_t>(noTables_ | bit(depth_));
    }

    // Any token after which no table follows: a literal, an operator, a
    // punctuation mark but those below.
    void other() { before_ = Before::Other; }

    void comma() { before_ = Before::Comma; }

    // A '(' after a word a table's name may follow, or after ',' or '(' of
    // a table list, opens a table list (a join's tables, a subquery); any
    // other one holds none (a select list, VALUES, a column list, a call's
    // arguments).
    void open()
    {
        const bool tableList = mayBeTable();
        if (depth_ < UINT8_MAX)
            ++depth_;
        noTables_ = tableList ? static_cast<std::uint16_t>(noTables_ & ~bit(depth_))
                              : static_cast<std::uint16_t>(noTables_ | bit(depth_));
        before_ = Before::Open;
    }

    void close()
    {
        noTables_ = static_cast<std::uint16_t>(noTables_ & ~bit(depth_));
        if (depth_ > 0)
            --depth_;
        before_ = Before::Other;
    }

    // A lone '.': a table of the default database follows.
    void loneDot() { before_ = Before::TableWord; }

    // Whether a name read now may be a table.
    bool mayBeTable() const
    {
        switch (before_)
        {
            case Before::Start:
            case Before::TableWord:
                return true;
            case Before::Comma:
            case Before::Open:
                return depth_ >= 16 || (noTables_ & (1u << depth_)) == 0;
            case Before::Other:
                break;
        }
        return false;
    }

    auto operator<=>(const TablePlaces &) const = default;

private:
    // The token before the next one.
    enum class Before : std::uint8_t
    {
        Start,     // the statement's start (or not known)
        TableWord, // a word a table's name may follow, or a lone '.'
        Comma,
        Open,
        Other // a name, a literal, another punctuation mark
    };

    static std::uint16_t bit(unsigned depth) { return depth < 16 ? static_cast<std::uint16_t>(1u << depth) : 0; }

    Before before_ = Before::Start;
    std::uint8_t depth_ = 0; // parentheses open
    // A bit per depth (the first 16): set where the parentheses are known to
    // hold no table list, so that a name after ',' or '(' there is no table.
    std::uint16_t noTables_ = 0;
};

} // namespace sqlmask
