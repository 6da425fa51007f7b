// The words of a run that holds bytes which may be blanks (0xA0, 0xFF) are
// read together, at a cost linear in the run (see RunOfWords in
// sqlmask/reading.cpp). They must decide as when each word is read alone,
// every such byte forking a reading that reads the rest of the run afresh
// (Readings::readWordsAlone): the two are compared on generated texts, from
// each start, as one statement or not, whatever the default database.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sqlmask/readings.h"
#include "sqlmask/secret_words.h"
#include "sqlmask/server_reading.h"
#include "sqlmask/tests/test_text.h"

namespace sqlmask
{
namespace
{

using testing::HeapText;

std::string describe(std::string_view text)
{
    std::string out;
    for (const char c : text)
    {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F)
            out += c;
        else
        {
            static constexpr std::string_view kHex = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

std::string spansOf(std::vector<MaskSpan> spans)
{
    MergeSpans(spans);
    std::string out;
    for (const MaskSpan & span : spans)
        out += "[" + std::to_string(span.begin) + "," + std::to_string(span.end) + ")";
    return out;
}

bool inRun(char c)
{
    return IsAsciiWordByte(c) || IsHighByte(c);
}

// The places and states the readings stepped from, but for the places inside
// a run of word bytes and bytes above 0x7F (where only the words read alone
// step), each once, in order.
std::vector<std::pair<size_t, ReadState>> stepsOutsideRuns(std::string_view text,
                                                           std::vector<std::pair<size_t, ReadState>> steps)
{
    std::erase_if(steps, [&](const std::pair<size_t, ReadState> & step) {
        const size_t at = step.first;
        return at > 0 && at < text.size() && inRun(text[at - 1]) && inRun(text[at])
            && !(text[at] >= '0' && text[at] <= '9');
    });
    std::sort(steps.begin(), steps.end());
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    return steps;
}

// The ways a text is read: from where, as one statement or not, with which
// default database.
struct Way
{
    ServerStates start;
    bool oneStatement;
    UnqualifiedAccountTables tables;
};

std::vector<Way> everyWay()
{
    std::vector<Way> out;
    for (const ServerStates & start :
         {ServerStates::plain(), ServerStates::anywhere(), ServerStates::fromBits(~std::uint64_t(0))})
        for (const bool oneStatement : {false, true})
            for (const UnqualifiedAccountTables tables :
                 {UnqualifiedAccountTables::Never, UnqualifiedAccountTables::WhenWriting,
                  UnqualifiedAccountTables::Always})
                out.push_back({start, oneStatement, tables});
    return out;
}

// Reads `text` both ways, expects the same masks and the same ends; false
// when the words read alone spent the budget (nothing to compare).
bool expectAsAlone(const std::string & text, const Way & way)
{
    const HeapText heap(text);
    ServerReadOptions options;
    options.start = way.start;
    options.oneStatement = way.oneStatement;
    options.accountTables = way.tables;
    std::vector<std::pair<size_t, ReadState>> aloneSteps, togetherSteps;
    Readings aloneReadings(heap.view(), options);
    aloneReadings.readWordsAlone();
    aloneReadings.traceSteps(&aloneSteps);
    const ServerReading alone = aloneReadings.run();
    if (aloneReadings.overBudget())
        return false;
    Readings togetherReadings(heap.view(), options);
    togetherReadings.traceSteps(&togetherSteps);
    const ServerReading together = togetherReadings.run();
    EXPECT_FALSE(togetherReadings.overBudget());
    // Every reading that steps from outside a run (or from a number in
    // it) steps from there in the same state.
    EXPECT_EQ(stepsOutsideRuns(heap.view(), togetherSteps), stepsOutsideRuns(heap.view(), aloneSteps))
        << describe(text) << " from " << way.start.bits() << (way.oneStatement ? ", one statement" : "") << ", tables "
        << static_cast<int>(way.tables);
    EXPECT_EQ(spansOf(together.spans), spansOf(alone.spans))
        << describe(text) << " from " << way.start.bits() << (way.oneStatement ? ", one statement" : "") << ", tables "
        << static_cast<int>(way.tables);
    EXPECT_EQ(together.ends.bits(), alone.ends.bits()) << describe(text) << " from " << way.start.bits();
    return true;
}

// Every way for a pinned text, a few ways picked at random for a generated one.
void expectAsAlone(const std::string & text)
{
    for (const Way & way : everyWay())
        EXPECT_TRUE(expectAsAlone(text, way)) << describe(text);
}

void expectAsAlone(const std::string & text, std::mt19937 & random, size_t ways)
{
    static const std::vector<Way> kWays = everyWay();
    for (size_t i = 0; i < ways; ++i)
        expectAsAlone(text, kWays[random() % kWays.size()]);
}

// Pieces that make words of runs: bytes that may be blanks, letters of
// secret words, account tables' names and keywords, introducers, digits,
// UTF-8 characters and combining marks (0xA0 also goes on them), lead bytes
// before a back quote or bracket, and what ends a run.
constexpr std::array<std::string_view, 62> kPieces = {"\xFF",       "\xA0",       "\xFF\xFF", "\xA0\xA0\xA0",
                                                      "a",          "P",          "ASS",      "WORD",
                                                      "pass",       "sword",      "PASSWORD", "password",
                                                      "IDENTIFIED", "EXECUTE",    "execute",  "PREPARE",
                                                      "user",       "USER",       "mysql",    "servers",
                                                      "_",          "_ucs2",      "N",        "x",
                                                      "b",          "1",          "0x41",     "12",
                                                      "$",          "\xC3",       "\xCC",     "\xCD",
                                                      "\xE2\x80",   "\xA9",       "\xC3\xA0", "\xCC\xA0",
                                                      " ",          ".",          ",",        "(",
                                                      "'pw'",       "'",          "\"",       "`",
                                                      "[",          ";",          "-- ",      "#",
                                                      "/*",         "*/",         "/*!",      "=",
                                                      "@",          "\n",         "SET ",     "BEGIN ",
                                                      "END",        "CONNECTION", "sql_mode", "DEFINER",
                                                      "\x81",       "\xBF"};

constexpr std::array<std::string_view, 9> kOpenings = {"",
                                                       "SET ",
                                                       "ALTER USER a IDENTIFIED BY 'pw' ",
                                                       "INSERT INTO ",
                                                       "CREATE PROCEDURE mysql.p() ",
                                                       "CREATE DEFINER=u@x",
                                                       "SET PASSWORD = ",
                                                       "UPDATE mysql.user SET x = ",
                                                       "SELECT 'a' "};

std::string generated(std::mt19937 & random, size_t pieces)
{
    std::string text(kOpenings[random() % kOpenings.size()]);
    for (size_t i = 0; i < pieces; ++i)
        text += kPieces[random() % kPieces.size()];
    return text;
}

TEST(BlankWords, ShortRunsDecideAsWordsReadAlone)
{
    std::mt19937 random(20261217);
    for (int i = 0; i < 200; ++i)
    {
        std::string text = generated(random, 1 + random() % 24);
        // Runs of word bytes and bytes that may be blanks, mostly.
        std::string run;
        for (size_t j = 0, n = random() % 24; j < n; ++j)
            run += kPieces[random() % 12];
        text.insert(random() % (text.size() + 1), run);
        expectAsAlone(text, random, 2);
    }
}

// Words longer than a name are looked up in the words of the whole text:
// runs that reach past that length, with secret words at either end.
TEST(BlankWords, LongRunsDecideAsWordsReadAlone)
{
    std::mt19937 random(58);
    constexpr std::array<std::string_view, 8> kRunPieces
        = {"\xFF", "\xFF\xFF\xFF\xFF", "\xA0", "a", "ab", "PASSWORD", "EXECUTE", "\xC3\xA0"};
    size_t compared = 0;
    for (int i = 0; i < 8; ++i)
    {
        std::string text = generated(random, random() % 4);
        const size_t length = 240 + random() % 60;
        std::string run;
        while (run.size() < length)
            run += kRunPieces[random() % (i % 3 == 0 ? 3 : kRunPieces.size())];
        text += run;
        text += generated(random, random() % 4).substr(0, 40);
        // From plain SQL: from every start, the words read alone may spend
        // the budget.
        compared += expectAsAlone(text, {ServerStates::plain(), i % 2 == 0, UnqualifiedAccountTables::WhenWriting});
    }
    EXPECT_GT(compared, 4u);
}

// The cases that pinned each part of the reading together.
TEST(BlankWords, PinnedRuns)
{
    for (const std::string text : {
             "ALTER USER a IDENTIFIED BY 'pw' \xFF\xFF\xFF\xFF",
             "SET \xFF\xFFpass\xFFword\xFF'x'",
             "SET p\xA0\xC3\xA0ssword = 'x'",
             "REPLACE INTO mysql.servers\xA0VALUES ('pw')",
             "REPLACE INTO servers\xA0\xFF VALUES ('pw')",
             "SELECT _\xFFucs2'x'",
             "SELECT x\xA0"
             "a\xA0'0041'",
             "SELECT a\xFF\xA0`b`",
             "SELECT a\xFF\xA0[b]",
             "SELECT a\xFF"
             "1\xFF"
             "1.5\xFF"
             "0x50415353574F5244",
             "SELECT a\xFF"
             "EXECUTE\xFF"
             "b",
             "CREATE PROCEDURE \xFF"
             "mysql\xFF.p() BEGIN SELECT 'pw'; END",
             "INSERT INTO \xFFuser\xFF\xFF VALUES ('pw')",
         })
        expectAsAlone(text);
}

} // namespace
} // namespace sqlmask
