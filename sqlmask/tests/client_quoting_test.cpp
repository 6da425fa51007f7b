#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sqlmask/client_quoting.h"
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

// A quoting starts where it may read otherwise: a lead byte of its set, a
// mode named; plain ASCII starts none.
TEST(ClientQuoting, StartsOnlyWhereItMayReadOtherwise)
{
    for (const ClientQuoting & quoting : sqlmask::otherClientQuotings())
        EXPECT_FALSE(sqlmask::mayReadOtherwise(quoting, "SELECT 'a\\'b', \"c\\\"d\";"));
    EXPECT_TRUE(
        sqlmask::mayReadOtherwise(quotingNamed(false, false, false, 0), "SET sql_mode='no_backslash_escapes';"));
    EXPECT_TRUE(sqlmask::mayReadOtherwise(quotingNamed(false, true, false, 0), "SET sql_mode=ORACLE;"));
    EXPECT_TRUE(sqlmask::mayReadOtherwise(quotingNamed(true, true, true, 0x95), "SELECT '\x95\\';"));
}

} // namespace
