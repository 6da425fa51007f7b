// MariaDB GTID sets: parsing into numbers and the canonical text.
#include <gtest/gtest.h>

#include "dump/stream/gtid_set.h"

namespace dump
{
namespace
{

// The canonical text drops blanks around triples and leading zeros, and all-blank input is the
// empty set.
TEST(GtidSetTest, ValidSetsRoundTrip)
{
    struct Case
    {
        const char * text;
        const char * canonical;
        size_t count;
    };
    const Case cases[] = {
        {"", "", 0},
        {"   ", "", 0},
        {"0-1-42", "0-1-42", 1},
        {"0-0-0", "0-0-0", 1},
        {"0-1-42,1-2-7", "0-1-42,1-2-7", 2},
        {" 0-1-42 , 1-2-7 ", "0-1-42,1-2-7", 2},
        {"007-01-0042", "7-1-42", 1},
        {"4294967295-4294967295-18446744073709551615", "4294967295-4294967295-18446744073709551615", 1},
    };
    for (const Case & c : cases)
    {
        GtidSet set;
        Status status = GtidSet::Parse(c.text, set);
        ASSERT_TRUE(status.ok()) << c.text << ": " << status.message();
        EXPECT_EQ(set.String(), c.canonical) << c.text;
        EXPECT_EQ(set.gtids().size(), c.count) << c.text;
    }
}

TEST(GtidSetTest, NumbersAreKept)
{
    GtidSet set;
    // 9000000000 does not fit in 32 bits, so this shows the sequence is kept as a 64-bit number.
    ASSERT_TRUE(GtidSet::Parse("3-100-9000000000", set).ok());
    ASSERT_EQ(set.gtids().size(), 1u);
    EXPECT_EQ(set.gtids()[0], (MariadbGtid{3, 100, 9000000000ULL}));
}

TEST(GtidSetTest, InvalidSetsAreRefused)
{
    // Covers wrong triple counts, empty or signed fields, stray or doubled commas, another
    // separator, a blank inside a triple, one past each maximum, a repeated domain and a trailing
    // newline.
    const char * cases[] = {
        "x-y",
        "0-1",
        "0-1-2-3",
        "0-1-",
        "-1-2",
        "0--2",
        "a-1-2",
        "0-1-2x",
        "+0-1-2",
        "0-1--2",
        "0-1-2,",
        ",0-1-2",
        "0-1-2,,1-1-1",
        "0-1-2;1-1-1",
        "0 -1-2",
        "4294967296-1-2",
        "0-4294967296-2",
        "0-1-18446744073709551616",
        "0-1-99999999999999999999999",
        "0-1-2,0-2-3", // one domain twice
        "0-1-2'; DROP TABLE t; --",
        "0-1-2\n",
    };
    for (const char * text : cases)
    {
        GtidSet set;
        Status status = GtidSet::Parse(text, set);
        EXPECT_FALSE(status.ok()) << text;
        EXPECT_FALSE(status.message().empty()) << text;
        // A refused text leaves the output set empty.
        EXPECT_TRUE(set.empty()) << text;
    }
}

TEST(GtidSetTest, SingleGtidText)
{
    EXPECT_EQ((MariadbGtid{0, 1, 42}).String(), "0-1-42");
    // By contrast, the set "0-0-0" still renders as "0-0-0" in the round-trip cases above.
    EXPECT_EQ((MariadbGtid{}).String(), ""); // all zero: the empty text
    EXPECT_EQ((MariadbGtid{0, 0, 1}).String(), "0-0-1");
    EXPECT_EQ((MariadbGtid{4294967295u, 7, 18446744073709551615ull}).String(), "4294967295-7-18446744073709551615");
}

// A set as long as a controller request may be is checked for repeated
// domains in one pass, not pair by pair; a repeat at its very end is found.
TEST(GtidSetTest, LongSetsAreCheckedInOnePass)
{
    constexpr uint32_t kDomains = 1'000'000;
    std::string text;
    for (uint32_t d = 0; d < kDomains; ++d)
        text += std::to_string(d) + "-1-1,";
    GtidSet set;
    // The trailing comma is cut off because a set ending in "," is refused.
    ASSERT_TRUE(GtidSet::Parse(text.substr(0, text.size() - 1), set).ok());
    EXPECT_EQ(set.gtids().size(), kDomains);
    // Appended after that trailing comma, "7-2-2" repeats domain 7 at the very end of the text.
    text += "7-2-2";
    EXPECT_FALSE(GtidSet::Parse(text, set).ok());
}

} // namespace
} // namespace dump
