#include <gtest/gtest.h>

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
            if (sqlmask::isLeadByte(quoting.charset, static_cast<unsigned char>(c.lead)))
            {
                EXPECT_EQ(endsUnder(quoting, script), (std::vector<std::uint64_t>{12, script.size()})) << c.lead;
                some = true;
            }
        EXPECT_TRUE(some) << c.lead;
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

// A character set's quoting starts at a lead byte of its set in bytes that
// are not UTF-8; plain ASCII and UTF-8 start none (a name whose last
// character's last byte is a lead byte, before '`'), nor any mode's.
TEST(ClientQuoting, StartsOnlyWhereItMayReadOtherwise)
{
    for (const ClientQuoting & quoting : sqlmask::otherClientQuotings())
    {
        EXPECT_FALSE(sqlmask::mayReadOtherwise(quoting, "SELECT 'a\\'b', \"c\\\"d\";"));
        EXPECT_FALSE(sqlmask::mayReadOtherwise(quoting, "CREATE TABLE `\u57ce\u5e02` (a INT) COMMENT '\u0101\\\\';"));
    }
    EXPECT_FALSE(sqlmask::mayReadOtherwise(quotingNamed(false, false, false, 0), "SET sql_mode='\x95';"));
    EXPECT_TRUE(sqlmask::mayReadOtherwise(quotingNamed(true, true, true, 0x95), "SELECT '\x95\\';"));
}

// Each piece's effect on NO_BACKSLASH_ESCAPES and ANSI_QUOTES, from a mode
// known to be off, then from one that may be on.
TEST(ClientQuoting, ModeWatchFollowsWhatThePiecesSetSqlModeTo)
{
    enum Effect
    {
        None,
        On,   // may turn it on, and leaves it so
        Off,  // leaves it off
        OnOff // may turn it on within, and leaves it off
    };
    const struct
    {
        const char * piece;
        Effect none, ansi;
    } cases[] = {
        {"SET sql_mode = 'NO_BACKSLASH_ESCAPES';", On, Off},
        {"SET SESSION sql_mode:='ANSI,STRICT_ALL_TABLES';", Off, On},
        {"SET sql_mode = ORACLE;", Off, On},
        {"SET sql_mode = TRADITIONAL;", Off, Off},
        {"set @@SQL_MODE=\"\";", Off, Off},
        {"SET sql_mode = DEFAULT;", Off, Off},
        {"SET sql_mode = 'ANSI'; SET sql_mode = '';", Off, OnOff},
        {"SET sql_mode = @never_saved;", On, On},
        {"SET sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES');", On, On},
        {"SET sql_mode = 2097152;", On, On},
        {"SET sql_mode = v;", On, On},
        {"SET GLOBAL sql_mode = '';", None, None},
        {"SET GLOBAL sql_mode = 'NO_BACKSLASH_ESCAPES';", On, None},
        {"SELECT @@sql_mode; -- ORACLE, NO_BACKSLASH_ESCAPES", None, None},
        {"SET @OLD_SQL_MODE = 'x';", None, None},
    };
    const ClientQuoting & none = quotingNamed(false, false, false, 0);
    const ClientQuoting & ansi = quotingNamed(false, true, false, 0);
    const auto effect = [](const sqlmask::ModeChange & change) {
        return change.mayTurnOn ? (change.leavesOff ? OnOff : On) : (change.leavesOff ? Off : None);
    };
    for (const auto & c : cases)
    {
        const sqlmask::testing::HeapText text(c.piece);
        sqlmask::ModeWatch noneWatch(none);
        sqlmask::ModeWatch ansiWatch(ansi);
        EXPECT_EQ(effect(noneWatch.read(text.view(), false)), c.none) << c.piece;
        EXPECT_EQ(effect(ansiWatch.read(text.view(), false)), c.ansi) << c.piece;
    }
    sqlmask::ModeWatch charset(quotingNamed(true, true, true, 0x95));
    EXPECT_EQ(effect(charset.read("SET sql_mode = 'NO_BACKSLASH_ESCAPES';", false)), None);
}

// A dump saves sql_mode in a variable and restores it: saved while the
// mode was off, the restore leaves it off; saved while it may have been
// on, or the variable set since, it may turn it on. DEFAULT after a global
// mode that may hold it may turn it on.
TEST(ClientQuoting, ModeWatchKnowsWhatAVariableWasSavedFrom)
{
    const ClientQuoting & none = quotingNamed(false, false, false, 0);
    {
        sqlmask::ModeWatch watch(none);
        watch.read("/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;", false);
        const sqlmask::ModeChange change = watch.read("/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;", false);
        EXPECT_FALSE(change.mayTurnOn);
        EXPECT_TRUE(change.leavesOff);
    }
    {
        sqlmask::ModeWatch watch(none);
        watch.read("SET @saved = @@session.sql_mode;", true);
        EXPECT_TRUE(watch.read("SET sql_mode = @saved;", false).mayTurnOn);
    }
    {
        sqlmask::ModeWatch watch(none);
        watch.read("SET @saved = @@sql_mode;", false);
        watch.read("SET @saved := 'NO_BACKSLASH_ESCAPES';", false);
        EXPECT_TRUE(watch.read("SET sql_mode = @saved;", false).mayTurnOn);
    }
    {
        sqlmask::ModeWatch watch(none);
        watch.read("SET GLOBAL sql_mode = CONCAT('NO_BACKSLASH', '_ESCAPES');", false);
        EXPECT_TRUE(watch.read("SET sql_mode = DEFAULT;", false).mayTurnOn);
        watch.read("SET GLOBAL sql_mode = DEFAULT;", true);
        EXPECT_TRUE(watch.read("SET sql_mode = DEFAULT;", true).leavesOff);
        watch.read("SET GLOBAL sql_mode = 'NO_BACKSLASH_ESCAPES'; SET sql_mode = '';", false);
        EXPECT_TRUE(watch.read("SET sql_mode = DEFAULT;", false).mayTurnOn);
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

} // namespace
