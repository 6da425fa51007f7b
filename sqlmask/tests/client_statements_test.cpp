// Where a client ends the statements of a script: the mariadb client's
// reading (quotes, comments, the delimiter and its commands), stored
// programs and compound blocks whole while the delimiter is ';', the same
// ends however the script is cut, bounded state on hostile input.

#include "sqlmask/client_statements.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "sqlmask/tests/test_text.h"

namespace sqlmask
{
namespace
{

using Ends = std::vector<std::uint64_t>;

// A script cut into the statements a client sends: each ends where the next
// begins; `rest` ends none (what finish() ends when it is not blank).
struct ScriptCase
{
    const char * name;
    std::vector<std::string> statements;
    std::string rest;
};

std::string scriptOf(const ScriptCase & c)
{
    std::string script;
    for (const std::string & s : c.statements)
        script += s;
    return script + c.rest;
}

Ends endsOf(const ScriptCase & c)
{
    Ends ends;
    std::uint64_t at = 0;
    for (const std::string & s : c.statements)
        ends.push_back(at += s.size());
    return ends;
}

// The ends found reading `script` cut at `cuts` (offsets, ascending), each
// piece from a heap buffer of its exact size; finish() adds its end.
struct Reading
{
    Ends ends;
    bool inStatement = false;
    Ends finished;
    std::string delimiter;
};

Reading readCut(const std::string & script, const std::vector<size_t> & cuts)
{
    ClientStatements reader;
    Reading result;
    size_t from = 0;
    for (size_t i = 0; i <= cuts.size(); ++i)
    {
        const size_t to = i < cuts.size() ? cuts[i] : script.size();
        const testing::HeapText piece(script.substr(from, to - from));
        reader.read(piece.view(), result.ends);
        from = to;
    }
    EXPECT_EQ(reader.offset(), script.size());
    result.inStatement = reader.inStatement();
    result.finished = result.ends;
    reader.finish(result.finished);
    result.delimiter = std::string(reader.delimiter());
    return result;
}

// Reads the case whole, a byte at a time, cut once at every offset and cut
// at random, and expects its statement ends each time.
void expectStatements(const ScriptCase & c)
{
    SCOPED_TRACE(c.name);
    const std::string script = scriptOf(c);
    const Ends expected = endsOf(c);
    Ends finished = expected;
    const bool open = c.rest.find_first_not_of(" \t\r\n\v\f") != std::string::npos;
    if (open)
        finished.push_back(script.size());
    const Reading whole = readCut(script, {});
    EXPECT_EQ(whole.ends, expected);
    EXPECT_EQ(whole.finished, finished);
    EXPECT_EQ(whole.inStatement, open);
    std::vector<size_t> bytes;
    for (size_t i = 1; i < script.size(); ++i)
        bytes.push_back(i);
    const Reading single = readCut(script, bytes);
    EXPECT_EQ(single.ends, expected) << "a byte at a time";
    EXPECT_EQ(single.finished, finished) << "a byte at a time";
    for (size_t cut = 0; cut <= script.size(); ++cut)
    {
        const Reading two = readCut(script, {cut});
        EXPECT_EQ(two.ends, expected) << "cut at " << cut;
        EXPECT_EQ(two.finished, finished) << "cut at " << cut;
        EXPECT_EQ(two.delimiter, whole.delimiter) << "cut at " << cut;
    }
    std::mt19937 random(static_cast<unsigned>(script.size()));
    for (int round = 0; round < 20; ++round)
    {
        std::vector<size_t> cuts;
        for (size_t at = 0; at < script.size(); at += 1 + random() % 7)
            cuts.push_back(at);
        EXPECT_EQ(readCut(script, cuts).finished, finished) << "round " << round;
    }
}

TEST(ClientStatementsTest, OrdinaryStatements)
{
    expectStatements({"one", {"SELECT 1;"}, ""});
    expectStatements({"two lines", {"CREATE TABLE t (a INT);", "\nINSERT INTO t VALUES (1), (2);"}, "\n"});
    expectStatements({"open at the end", {"SELECT 1;"}, "\nSELECT 2"});
    expectStatements({"empty statements", {";", ";", " SELECT 1;"}, "  \n"});
}

} // namespace
} // namespace sqlmask
