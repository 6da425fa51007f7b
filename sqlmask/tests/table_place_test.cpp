#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "sqlmask/table_place.h"

namespace
{

using sqlmask::TablePlaces;

/// Follows `tokens`, one character each: w a word a table may follow
/// (FROM), n a word after which a list holds no tables (VALUES), x a name,
/// ',' '(' ')' '.' themselves; returns whether a name read after them may
/// be a table.
bool mayBeTableAfter(std::string_view tokens)
{
    TablePlaces places;
    for (const char c : tokens)
        switch (c)
        {
            case 'w':
                places.word(sqlmask::TablePlaceOf("FROM"));
                break;
            case 'n':
                places.word(sqlmask::TablePlaceOf("VALUES"));
                break;
            case 'x':
                places.word(sqlmask::TablePlace::None);
                break;
            case ',':
                places.comma();
                break;
            case '(':
                places.open();
                break;
            case ')':
                places.close();
                break;
            case '.':
                places.loneDot();
                break;
            default:
                places.other();
                break;
        }
    return places.mayBeTable();
}

/// The places of INSERT INTO t (user) VALUES (user()), SELECT * FROM a, user,
/// ... FROM (SELECT ... FROM user), REPLACE INTO .user and their kin.
TEST(TablePlaces, ANameInATablesPlaceOnly)
{
    struct Case
    {
        std::string tokens;
        bool table;
    };
    const Case cases[] = {
        {"", true},                   /// the statement's start
        {"w", true},                  /// FROM user
        {"wx", false},                /// FROM t user: an alias
        {"wx(", false},               /// INTO t (user: a column list
        {"wx(x,", false},             /// INTO t (a, user
        {"wx(x)n(", false},           /// VALUES (user
        {"wx,", true},                /// FROM t, user
        {"w(", true},                 /// FROM (user ... a join's tables
        {"w(xwx),", true},            /// FROM (SELECT a FROM t), user
        {"x(", false},                /// a call's arguments
        {"x=", false},                /// WHERE user =
        {"w.", true},                 /// INTO .user
        {"x.", true},                 /// a lone dot
        {"n(((((((((((((((((", true}, /// past 16 nested parentheses, any name
    };
    for (const Case & c : cases)
        EXPECT_EQ(mayBeTableAfter(c.tokens), c.table) << "tokens: " << c.tokens;
    TablePlaces places;
    places.word(sqlmask::TablePlace::None);
    places.start();
    EXPECT_TRUE(places.mayBeTable());
    EXPECT_EQ(places, TablePlaces());
}

} // namespace
