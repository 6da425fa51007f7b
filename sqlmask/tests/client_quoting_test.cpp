#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "sqlmask/client_quoting.h"
#include "sqlmask/mode_watch.h"
#include "sqlmask/tests/test_text.h"

namespace
{

using sqlmask::ClientQuoting;
using sqlmask::ClientStatements;

std::vector<std::uint64_t> endsUnder(const ClientQuoting & quoting, const std::string & script)
{
    ClientStatements client(quoting);
    std::vector<std::uint64_t> ends;
    const sqlmask::testing::HeapText text(script);
    client.read(text.view(), ends);
    client.finish(ends);
    return ends;
}

bool multiByte(const ClientQuoting & quoting)
{
    return quoting.charset != sqlmask::ClientCharset::SingleByte;
}

const ClientQuoting & quotingNamed(bool multi, bool apostropheEscapes, bool doubleQuoteEscapes, unsigned lead)
{
    for (const ClientQuoting & quoting : sqlmask::otherClientQuotings())
        if (multiByte(quoting) == multi && quoting.apostropheEscapes == apostropheEscapes
            && quoting.doubleQuoteEscapes == doubleQuoteEscapes
            && (!multi || sqlmask::isLeadByte(quoting.charset, static_cast<unsigned char>(lead))))
            return quoting;
    ADD_FAILURE() << "no such quoting";
    return sqlmask::otherClientQuotings().front();
}

// A character whose second byte is '\' closes the literal in its character
// set (the client ends the statement at the ';' after it); by default the
// backslash escapes the quote and the ';' is inside the literal.
TEST(ClientQuoting, ATrailBackslashEndsTheLiteral)
{
    const struct
    {
        unsigned lead; // big5 0xA4, gbk 0x81, sjis/cp932 0x95, all 0xE0
    } cases[] = {{0xA4}, {0x81}, {0x95}, {0xE0}};
    for (const auto & c : cases)
    {
        const std::string script = std::string("SELECT '") + static_cast<char>(c.lead) + "\\'; SELECT 'x';";
        EXPECT_EQ(endsUnder({}, script).size(), 1u) << c.lead;
        bool some = false;
        for (const ClientQuoting & quoting : sqlmask::otherClientQuotings())
            if (sqlmask::isLeadByte(quoting.charset, static_cast<unsigned char>(c.lead))
                && sqlmask::isTrailByte(quoting.charset, '\\'))
            {
                EXPECT_EQ(endsUnder(quoting, script), (std::vector<std::uint64_t>{12, script.size()})) << c.lead;
                some = true;
            }
        EXPECT_TRUE(some) << c.lead;
    }
}

// The lead and trail bytes of each set, as the mariadb 10.11 client and
// server pair them (proven byte by byte on both): every bound.
TEST(ClientQuoting, LeadAndTrailBytesAsTheClientPairsThem)
{
    struct Range
    {
        unsigned first, last;
    };
    const struct
    {
        sqlmask::ClientCharset charset;
        std::vector<Range> leads, trails;
    } sets[] = {
        {sqlmask::ClientCharset::Big5, {{0xA1, 0xF9}}, {{0x40, 0x7E}, {0xA1, 0xFE}}},
        {sqlmask::ClientCharset::Gbk, {{0x81, 0xFE}}, {{0x40, 0x7E}, {0x80, 0xFE}}},
        {sqlmask::ClientCharset::Sjis, {{0x81, 0x9F}, {0xE0, 0xFC}}, {{0x40, 0x7E}, {0x80, 0xFC}}}, // and cp932
        {sqlmask::ClientCharset::Euckr, {{0x81, 0xFE}}, {{0x41, 0x5A}, {0x61, 0x7A}, {0x81, 0xFE}}},
    };
    const auto within = [](const std::vector<Range> & ranges, unsigned c) {
        return std::any_of(ranges.begin(), ranges.end(), [&](const Range & r) { return r.first <= c && c <= r.last; });
    };
    for (const auto & set : sets)
    {
        for (unsigned c = 0; c < 256; ++c)
        {
            EXPECT_EQ(sqlmask::isLeadByte(set.charset, static_cast<unsigned char>(c)), within(set.leads, c)) << c;
            EXPECT_EQ(sqlmask::isTrailByte(set.charset, static_cast<unsigned char>(c)), within(set.trails, c)) << c;
        }
    }
}

// Outside quoted texts too, a lead and its trail are one character: no
// "\g" command, no closing back quote; a lead before a byte that is no
// trail is alone. A read that ends on a lead waits for the next byte.
TEST(ClientQuoting, ACharacterOfTwoBytesAnywhere)
{
    const ClientQuoting & big5 = quotingNamed(true, true, true, 0xA4);
    const struct
    {
        std::string script;
        size_t defaultEnds, big5Ends;
    } cases[] = {
        {"SELECT 1 AS a\xA4\\g SELECT 2;", 2, 1},
        {"SELECT 1 AS `a\xA4`; SELECT 2 AS `b`;", 2, 1},
        {"SELECT '\xA4'; SELECT 1;", 2, 2},
    };
    for (const auto & c : cases)
    {
        EXPECT_EQ(endsUnder({}, c.script).size(), c.defaultEnds) << c.script;
        EXPECT_EQ(endsUnder(big5, c.script).size(), c.big5Ends) << c.script;
    }
    const std::string script = "SELECT '\xA4\\'; SELECT 'x';";
    for (size_t cut = 1; cut < script.size(); ++cut)
    {
        ClientStatements client(big5);
        std::vector<std::uint64_t> ends;
        const sqlmask::testing::HeapText first(script.substr(0, cut));
        const sqlmask::testing::HeapText second(script.substr(cut));
        client.read(first.view(), ends);
        client.read(second.view(), ends);
        client.finish(ends);
        EXPECT_EQ(ends, endsUnder(big5, script)) << cut;
    }
}

// NO_BACKSLASH_ESCAPES: a literal ending in '\' closes at its quote;
// ANSI_QUOTES: so does a double-quoted one, not an apostrophe one.
TEST(ClientQuoting, ServerModesEndLiteralsAtTheirQuote)
{
    const std::string apostrophe = "SELECT 'a\\'; SELECT 'x';";
    const std::string doubled = "SELECT \"a\\\"; SELECT \"x\";";
    const ClientQuoting & none = quotingNamed(false, false, false, 0);
    const ClientQuoting & ansi = quotingNamed(false, true, false, 0);
    EXPECT_EQ(endsUnder({}, apostrophe).size(), 1u);
    EXPECT_EQ(endsUnder(none, apostrophe).size(), 2u);
    EXPECT_EQ(endsUnder(ansi, apostrophe).size(), 1u);
    EXPECT_EQ(endsUnder({}, doubled).size(), 1u);
    EXPECT_EQ(endsUnder(none, doubled).size(), 2u);
    EXPECT_EQ(endsUnder(ansi, doubled).size(), 2u);
}

// A mode's reading starts at a backslash once the script may have set a
// mode; a character set's at a lead byte of its set once the script held
// bytes that are not UTF-8: plain ASCII without a backslash starts none,
// and neither does a script that is all UTF-8 (a name whose last
// character's last byte is a lead byte, before '`').
TEST(ClientQuoting, StartsOnlyWhereItMayReadOtherwise)
{
    const std::string utf8 = "CREATE TABLE `\u57ce\u5e02` (a INT) COMMENT '\u0101';";
    const std::string backslash = "SELECT 'a\\'b';";
    sqlmask::ScriptSoFar plain;
    plain.read(utf8);
    plain.read(backslash);
    sqlmask::ScriptSoFar modes = plain;
    modes.read("SET @q = 'SET sql' '_mode = 1'; PREPARE s FROM @q;");
    sqlmask::ScriptSoFar sjis = plain;
    sjis.read("SELECT '\x95\\';");
    EXPECT_FALSE(plain.mayHaveSetMode || plain.notUtf8);
    EXPECT_TRUE(modes.mayHaveSetMode && !modes.notUtf8);
    EXPECT_TRUE(sjis.notUtf8 && !sjis.mayHaveSetMode);
    /// Once not UTF-8, the script stays so.
    sqlmask::ScriptSoFar stays = sjis;
    stays.read(utf8);
    EXPECT_TRUE(stays.notUtf8);
    for (const ClientQuoting & quoting : sqlmask::otherClientQuotings())
    {
        const bool multi = multiByte(quoting);
        EXPECT_FALSE(sqlmask::mayReadOtherwise(quoting, "SELECT 'a''b', \"c\"\"d\";", modes));
        EXPECT_FALSE(sqlmask::mayReadOtherwise(quoting, backslash, plain));
        EXPECT_EQ(sqlmask::mayReadOtherwise(quoting, backslash, modes), !multi);
        EXPECT_FALSE(sqlmask::mayReadOtherwise(quoting, utf8, modes));
        /// Once the script is known not to be UTF-8, its UTF-8 pieces too.
        EXPECT_EQ(sqlmask::mayReadOtherwise(quoting, utf8, sjis), multi);
    }
    /// Standard input is read in blocks: a character cut between two reads is UTF-8 still.
    for (size_t cut = 1; cut < utf8.size(); ++cut)
    {
        sqlmask::ScriptSoFar script;
        const sqlmask::testing::HeapText first(utf8.substr(0, cut));
        const sqlmask::testing::HeapText second(utf8.substr(cut));
        script.read(first.view());
        script.read(second.view());
        EXPECT_FALSE(script.notUtf8) << "cut at " << cut;
    }
    for (const char * route : {"EXECUTE s;", "EXECUTE IMMEDIATE @q;", "set `SQL_MODE`=''"})
    {
        sqlmask::ScriptSoFar script;
        script.read(route);
        EXPECT_TRUE(script.mayHaveSetMode) << route;
    }
}

// Whether a script may have set a mode that moves quotes: each route a
// client can take turns the modes' readings on; a dump's own save, set and
// restore of sql_mode does not.
TEST(ClientQuoting, ModeWatchSeesEveryRouteToAMode)
{
    const struct
    {
        std::vector<const char *> pieces;
        bool may;
    } cases[] = {
        {{"/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;", "SELECT @@sql_mode;",
          "/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;"},
         false},
        {{"SET @saved_sql_mode = @@sql_mode;", "SET sql_mode = 'STRICT_TRANS_TABLES' */ ;;",
          "SET sql_mode = @saved_sql_mode;"},
         false},
        {{"ALTER TABLE t ADD prepared_at DATETIME, ADD callback TEXT;", "SET sql_mode = TRADITIONAL;"}, false},
        {{"SET sql_mode = 'NO_BACKSLASH_ESCAPES';"}, true},
        {{"SET SESSION sql_mode := 'ANSI,STRICT_ALL_TABLES';"}, true},
        {{"SET sql_mode = ORACLE;"}, true},
        {{"SET sql_mode = 'NO_BACKSLASH' '_ESCAPES';"}, true},
        {{"SET sql_mode = 2097152;"}, true},
        {{"SET sql_mode = CONCAT(@@sql_mode, ',X');"}, true},
        {{"SET sql_mode = @never_saved;"}, true},
        {{"SET @s = @@sql_mode;", "SELECT 'NO_BACKSLASH_ESCAPES' INTO @s;", "SET sql_mode = @s;"}, true},
        {{"SET @s = @@sql_mode;", "SET @`s` = 'ANSI';", "SET sql_mode = @s;"}, true},
        {{"SET GLOBAL sql_mode = 'ANSI';", "SET sql_mode = DEFAULT;"}, true},
        {{"SET `sql_mode` = '';"}, true},
        {{"SET sql_mode /* c */ = '';"}, true},
        {{"PREPARE s FROM @q;"}, true},
        {{"PREPARE s FROM \"SELECT 1;", "SELECT ';';", "\" ;", "EXECUTE s;"}, false},
        {{"PREPARE s FROM \"SELECT 1;", "\" ' x';"}, true},
        {{"SET STATEMENT sql_mode = 'NO_ENGINE_SUBSTITUTION' FOR SELECT 1;"}, false},
        {{"SET STATEMENT sql_mode = 'NO_BACKSLASH_ESCAPES' FOR DO 1;"}, true},
        {{"PREPARE s FROM 'SET sql_mode = ''ANSI''';"}, true},
        {{"PREPARE s FROM 'SET sql_\\mode = 1';"}, true},
        {{"PREPARE s FROM 'SET\\nsql_mode = 1';"}, true},
        {{"PREPARE s FROM CONCAT('SELECT', ' 1');"}, true},
        {{"PREPARE s FROM 'SELECT 1' ' x';"}, true},
        {{"PREPARE s FROM 'SELECT 1';", "PREPARE /* c */ s FROM 'SELECT 1';"}, true},
        {{"EXECUTE IMMEDIATE \"SET sql_mode = 1\";"}, true},
        {{"EXECUTE IMMEDIATE 'EXECUTE IMMEDIATE ''SELECT 1''';"}, true},
        {{"EXECUTE /* c */ IMMEDIATE 'SELECT 1';"}, true},
        {{"SET @s = @@sql_mode;", "PREPARE p FROM 'SET @s = ''ANSI''';", "EXECUTE p;", "SET sql_mode = @s;"}, true},
        {{"SET @s = @@sql_mode;", "EXECUTE IMMEDIATE 'SELECT @s';", "SET sql_mode = @s;"}, true},
        {{"SET @s = @@sql_mode;", "PREPARE p FROM 'SELECT 1';", "SET sql_mode = @s;"}, false},
        {{"SET @s = @@sql_mode;", "SET sql_mode = '';", "SET sql_mode = @s;", "SET @s = @@sql_mode;",
          "SET sql_mode = @s;"},
         false},
        {{"CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW SET @m = 'NO_BACKSLASH_ESCAPES';", "SET @m = @@sql_mode;",
          "INSERT INTO t VALUES (1);", "SET sql_mode = @m;"},
         true},
        {{"SET @m = @@sql_mode | 1048576;", "SET sql_mode = @m;"}, true},
        {{"CREATE FUNCTION f() RETURNS INT RETURN (SELECT LENGTH(@m := 'NO_BACKSLASH_ESCAPES'));",
          "SET @m = @@sql_mode;", "SELECT f();", "SET sql_mode = @m;"},
         true},
        {{"SET @m = 'NO_BACKSLASH_ESCAPES' /* , @m = @@sql_mode */;", "SET sql_mode = @m;"}, true},
        {{"SET @m = 'NO_BACKSLASH_ESCAPES';", "SET @m = @@sql_mode, @z = no_such_function();", "SET sql_mode = @m;"},
         true},
        {{"SET @m\xc3\xb1 = 'ANSI';", "SET @m = @@sql_mode;", "SET sql_mode = @m\xc3\xb1;"}, true},
        {{"PREPARE p FROM 'SET @\\m = ''ANSI''';", "SET @m = @@sql_mode;", "EXECUTE p;", "SET sql_mode = @m;"}, true},
        {{"PREPARE s FROM 'SELECT ?, ''a'', \\'b\\', \"c\"';", "EXECUTE s USING @a;", "EXECUTE s;",
          "DEALLOCATE PREPARE s;", "DROP PREPARE s;", "EXECUTE IMMEDIATE 'SELECT 1' ;",
          "GRANT SELECT, EXECUTE ON d.* TO u;", "GRANT EXECUTE ON PROCEDURE d.p TO u;"},
         false},
        {{"EXECUTE IMMEDIATE CONCAT('SET sql', '_mode = 1');"}, true},
        {{"SET sql_mode = 'NO_BACKSLASH_ESCAPE\\S';"}, true},
        {{"SET sql_mode = 'AN\\SI_QUOTES';"}, true},
        {{"/*!SET sql_mode = 'NO_BACKSL'*/'ASH_ESCAPES';"}, true},
        {{"EXECUTE IMMEDIATE 'SET sql_\\mode = 1';"}, true},
        {{"PREPARE s FROM 'SET #\xc3\x81\\\\nsql_mode = 1';"}, true},
        {{"EXECUTE IMMEDIATE 'SET #\xe4\xb8\xad\\\\nsql_mode = 1';"}, true},
        {{"SET sql_mode = 'STRICT_ALL_TABLES\xc3\x81\\S';"}, true},
        {{"-- DROP\nPREPARE s FROM 'SET sq\\l_mode = 1';"}, true},
        {{"# DEALLOCATE\nPREPARE s FROM 'SET @@sq\\l_mode = 1';"}, true},
        {{"SET @@sql_mode/**/='NO_BACKSLASH_ESCAPES';"}, true},
        {{"SET @@sql_mode\f= 'ANSI';"}, true},
        {{"SET @@session.sql_mode -- x\n= 'ANSI';"}, true},
        {{"SET @@global.sql_mode/**/= 'ANSI';"}, true},
        {{"SELECT @@sql_mode, @@session.sql_mode LIKE '%X%', @@SQL_MODE */;"}, false},
        {{"SET @m = @@global.sql_mode;", "SET sql_mode = @m;"}, true},
        {{"SET @m = @@sql_mode;", "PREPARE s FROM \"SET @\\m = 'ANSI' /* ;", " */\";", "EXECUTE s;",
          "SET sql_mode = @m;"},
         true},
        {{"SET @x = 1;\nPREPARE s FROM 'SET @x = \\'a\\', s\\ql_mode = \\'ANSI\\'';"}, true},
        {{"CALL p();"}, false},
    };
    for (const char * mode :
         {"NO_BACKSLASH_ESCAPES", "ANSI_QUOTES", "ANSI", "ORACLE", "MSSQL", "DB2", "POSTGRESQL", "MAXDB"})
    {
        sqlmask::ModeWatch listed;
        sqlmask::ModeWatch bare;
        const sqlmask::testing::HeapText list("SET sql_mode = 'STRICT_ALL_TABLES," + std::string(mode) + "';");
        const sqlmask::testing::HeapText name("SET sql_mode = " + std::string(mode) + ";");
        EXPECT_TRUE(listed.read(list.view())) << mode;
        EXPECT_TRUE(bare.read(name.view())) << mode;
    }
    for (const auto & c : cases)
    {
        sqlmask::ModeWatch watch;
        bool may = false;
        std::string script;
        for (const char * piece : c.pieces)
        {
            const sqlmask::testing::HeapText text(piece);
            may = watch.read(text.view());
            script += piece;
        }
        EXPECT_EQ(may, c.may) << script;
        /// Standard input is read in blocks: a route cut anywhere is still seen.
        for (size_t cut = 1; c.may && cut < script.size(); ++cut)
        {
            sqlmask::ModeWatch cutWatch;
            const sqlmask::testing::HeapText first(script.substr(0, cut));
            const sqlmask::testing::HeapText second(script.substr(cut));
            cutWatch.read(first.view());
            EXPECT_TRUE(cutWatch.read(second.view())) << script << " cut at " << cut;
        }
    }
}

// UTF-8 as a client in a UTF-8 character set reads it whole; anything
// else may be another character set's.
TEST(ClientQuoting, Utf8IsWellFormedUtf8Only)
{
    const struct
    {
        const char * bytes;
        bool utf8;
    } cases[] = {
        {"", true},
        {"plain ASCII; \\ `", true},
        {"caf\u00e9 \u57ce\u5e02 \U0001F600", true},
        {"\xC2\x80 \xDF\xBF \xE0\xA0\x80 \xED\x9F\xBF \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF", true},
        {"caf\xE9 ", false},         // latin1
        {"\x95\\", false},           // sjis
        {"\xC0\x80", false},         // overlong
        {"\xE0\x9F\xBF", false},     // overlong
        {"\xED\xA0\x80", false},     // surrogate
        {"\xF4\x90\x80\x80", false}, // past U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\xE4\xB8", false},     // cut at the end
        {"\xE4\xB8\x5C", false}, // a backslash as a third byte
        {"\x80", false},
    };
    for (const auto & c : cases)
    {
        const sqlmask::testing::HeapText text(c.bytes);
        EXPECT_EQ(sqlmask::isUtf8(text.view()), c.utf8) << c.bytes;
    }
}

// A script that names big5, gbk, sjis or cp932 (a `charset` or `\C` line
// may switch the client to it) starts those sets' readings at their lead
// bytes, also in UTF-8 text; the name is found wherever a read cuts it.
TEST(ClientQuoting, ANamedMultiByteSetStartsItsReading)
{
    const sqlmask::ClientQuoting gbk{true, true, sqlmask::ClientCharset::Gbk};
    for (const std::string script : {"charset gbk\n", "\\C BIG5\n", "charset SJis\n", "charset cp932\n"})
        for (size_t cut = 0; cut <= script.size(); ++cut)
        {
            sqlmask::ScriptSoFar so_far;
            so_far.read(script.substr(0, cut));
            so_far.read(script.substr(cut));
            EXPECT_TRUE(so_far.multiByteNamed) << script << " cut at " << cut;
            EXPECT_TRUE(sqlmask::mayReadOtherwise(gbk, "'\xe4\xb8\xad'", so_far)) << script;
        }
    for (const std::string script : {"charset utf8mb4\n", "SELECT 'gb k', 'big 5', 'sji', 'p93';\n"})
    {
        sqlmask::ScriptSoFar so_far;
        so_far.read(script);
        EXPECT_FALSE(so_far.multiByteNamed) << script;
        EXPECT_FALSE(sqlmask::mayReadOtherwise(gbk, "'\xe4\xb8\xad'", so_far)) << script;
    }
}

} // namespace
