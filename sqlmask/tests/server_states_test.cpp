// A text read as a piece of a longer one: where the server may stand when
// it begins (ServerReadOptions::start) and when it ends (ServerReading::ends).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_text.h"

namespace sqlmask
{
namespace
{

using testing::HeapText;

ServerStates statesOf(std::initializer_list<std::tuple<ServerPlace, bool, bool>> states)
{
    ServerStates out;
    for (const auto & [place, executable, secret] : states)
        out.add(place, executable, secret);
    return out;
}

// Reads each piece from where the pieces before it ended, as a client that
// cuts a script at each ';' does, and returns the masked pieces joined.
std::string maskPieces(const std::vector<std::string> & pieces, ServerStates start = ServerStates::plain(),
                       UnqualifiedAccountTables accountTables = UnqualifiedAccountTables::Never)
{
    std::string out;
    for (const std::string & piece : pieces)
    {
        const HeapText heap(piece);
        const ServerReading reading = ReadAsServer(heap.view(), {.accountTables = accountTables, .start = start});
        out += RenderMasked(heap.view(), reading.spans);
        start = reading.ends;
    }
    return out;
}

ServerStates endsOf(const std::string & text)
{
    const HeapText heap(text);
    return ReadAsServer(heap.view()).ends;
}

TEST(ServerStates, PiecesCarryTheServersPlace)
{
    // A comment left open: its secret word counts, and so does its end.
    EXPECT_EQ(maskPieces({"SELECT 1 /* ;", " PASSWORD ;", " */ , 'hunter2';"}), "SELECT 1 /* ; PASSWORD ; */ , '***';");
    EXPECT_EQ(maskPieces({"# 1 `\\ PASSWORD `;", "\n'hunter2';"}), "# 1 `\\ PASSWORD `;\n'***';");
    // A text left open, and closed in the next piece.
    EXPECT_EQ(maskPieces({"CREATE USER u IDENTIFIED BY 'a;", "b', v IDENTIFIED BY 'c';", "SELECT 'd';"}),
              "CREATE USER u IDENTIFIED BY '******', v IDENTIFIED BY '***';SELECT 'd';");
    // An executable comment left open: its body goes on as code, a ';' in it
    // ending the statement.
    EXPECT_EQ(maskPieces({"/*!50000 CREATE USER u IDENTIFIED BY 'a' ;", " 'b' */;", "SELECT 'c';"}),
              "/*!50000 CREATE USER u IDENTIFIED BY '***' ; 'b' */;SELECT 'c';");
    EXPECT_EQ(maskPieces({"/*!50000 CREATE USER u IDENTIFIED BY 'a' ", " , 'b' */;", "SELECT 'c';"}),
              "/*!50000 CREATE USER u IDENTIFIED BY '***'  , '***' */;SELECT 'c';");
    // Begun in double quotes: a name (ANSI_QUOTES), here an account table
    // whose statement is masked from its start, or a text.
    EXPECT_EQ(maskPieces({"user\" SET x = 'pw';"}, statesOf({{ServerPlace::DoubleQuotes, false, false}}),
                         UnqualifiedAccountTables::Always),
              "***\" SET x = '***';");
    // Begun in a comment: maybe one nested in a comment skipped for its version.
    EXPECT_EQ(maskPieces({" */ 'a */ , 'pw'"}, statesOf({{ServerPlace::BlockComment, false, true}})),
              " */ '***'***'***");
    // A ';' read as code ends the statement: the next piece begins afresh.
    EXPECT_EQ(maskPieces({"SET PASSWORD = 'a';", "SELECT 'b';"}), "SET PASSWORD = '***';SELECT 'b';");
    // From anywhere, every literal that any place makes one is masked.
    EXPECT_EQ(maskPieces({" x' , 'y' ;"}, ServerStates::anywhere()), "***");
    EXPECT_EQ(maskPieces({"a` , 'b';", "SELECT 'c';"}, statesOf({{ServerPlace::Backquotes, false, false}})),
              "a` , 'b';SELECT 'c';");
    // A stored program's body cut inside a comment: its ';'s do not end it.
    EXPECT_EQ(maskPieces({"CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO BEGIN CREATE USER u IDENTIFIED BY /* a;",
                          " b */ 'pw'; SELECT 'x2';", " SELECT 'x3'; END;", " SELECT 'y';"}),
              "CREATE EVENT e ON SCHEDULE EVERY *** DAY DO BEGIN CREATE USER u IDENTIFIED BY /* a; b */ '***'; "
              "SELECT '***'; SELECT '***'; END; SELECT 'y';");
    EXPECT_EQ(maskPieces({"CREATE PROCEDURE p() BEGIN SELECT 'a;", "'; CREATE USER v IDENTIFIED BY 'b'; SELECT 'c';",
                          " END;", " SELECT 'd';"}),
              "CREATE PROCEDURE p() BEGIN SELECT 'a;***'; CREATE USER v IDENTIFIED BY '***'; SELECT '***'; END; "
              "SELECT 'd';");
}

TEST(ServerStates, EndsAreWhereEachReadingStands)
{
    using enum ServerPlace;
    EXPECT_TRUE(endsOf("SELECT 1; ").isPlain());
    EXPECT_TRUE(endsOf("").isPlain());
    EXPECT_EQ(endsOf("SELECT 'a"), statesOf({{Apostrophes, false, false}}));
    EXPECT_EQ(endsOf("SET PASSWORD = 'a"), statesOf({{Apostrophes, false, true}}));
    EXPECT_EQ(endsOf("SET PASSWORD = 'a' "), statesOf({{Sql, false, true}}));
    EXPECT_EQ(endsOf("SELECT \"a"), statesOf({{DoubleQuotes, false, false}}));
    EXPECT_EQ(endsOf("SELECT `a"), statesOf({{Backquotes, false, false}}));
    EXPECT_EQ(endsOf("SELECT [a"), statesOf({{Brackets, false, false}, {Sql, false, false}}));
    EXPECT_EQ(endsOf("SELECT 1 -- a"), statesOf({{LineComment, false, false}}));
    EXPECT_EQ(endsOf("SELECT 1 /*!50000 + 2"), statesOf({{Sql, true, false}, {BlockComment, false, false}}));
    EXPECT_EQ(endsOf("SELECT 'a\\' "), statesOf({{Apostrophes, false, false}, {Sql, false, false}}));
    // A stored program's body goes on after its ';'.
    EXPECT_EQ(endsOf("CREATE PROCEDURE p() BEGIN SET @a = PASSWORD('x');"), statesOf({{Sql, false, true}}));
    ServerStates inProgram;
    inProgram.add(BlockComment, false, true, true);
    EXPECT_EQ(endsOf("CREATE PROCEDURE p() BEGIN SET @a = PASSWORD('x'); /* a"), inProgram);
    EXPECT_EQ(endsOf("SET @a = PASSWORD('x'); /* a"), statesOf({{BlockComment, false, false}}));
}

TEST(ServerStates, BitsNameEachStateOnce)
{
    const ServerStates all = ServerStates::anywhere();
    EXPECT_EQ(ServerStates::fromBits(all.bits()), all);
    for (unsigned p = 0; p < static_cast<unsigned>(ServerPlace::Count); ++p)
        for (bool executable : {false, true})
        {
            EXPECT_TRUE(all.has(static_cast<ServerPlace>(p), executable, true));
            EXPECT_FALSE(all.has(static_cast<ServerPlace>(p), executable, false));
        }
    ServerStates inProgram;
    inProgram.add(ServerPlace::LineComment, true, true, true);
    EXPECT_FALSE(inProgram.has(ServerPlace::LineComment, true, true));
    EXPECT_EQ(ServerStates::fromBits(inProgram.bits()), inProgram);
    EXPECT_EQ(inProgram.bits() & all.bits(), 0U);
    EXPECT_TRUE(ServerStates().empty());
    EXPECT_FALSE(ServerStates::anywhere().isPlain());
}

} // namespace
} // namespace sqlmask
