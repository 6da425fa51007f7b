// The table filter.

#include <gtest/gtest.h>

#include <sstream>

#include <spdlog/sinks/ostream_sink.h>

#include "dump/decode/table_filter.h"
#include "tests/log_capture.h"

namespace dump
{
namespace
{

TEST(TableFilterTest, Cases)
{
    struct
    {
        const char * filter;
        const char * schema;
        const char * table;
        bool passes;
    } cases[] = {
        {"db1.*,db2.t1", "db1", "anything", true},
        {"db1.*,db2.t1", "db2", "t1", true},
        {"db1.*,db2.t1", "db2", "t2", false},
        {"db1.*,db2.t1", "db3", "t1", false},
        {"*.x", "any", "other", true}, // a "*" schema passes every table
        {"*", "db", "t", false},       // no "." never matches
        {"", "db", "t", false},        // empty filter passes nothing
        {"db.t.x", "db", "t", false},  // three parts never match
        {"db.t", "db", "t1", false},   // exact, not a prefix
        {"db.t", "xdb", "t", false},
        {"a+b.t", "a+b", "t", false}, // the pattern does not find itself
        {"a+b.t", "aab", "t", false}, // and must equal the name
        {"d_1.t-2", "d_1", "t-2", true},
        {"d.t|x", "d", "t|x", true}, // a pattern that finds itself
        {"d.t$", "d", "t$", false},
        {"db.(", "db", "(", false},     // bad pattern: logged, no match
        {"db.(,db.*", "db", "(", true}, // later entries still tried
        {" db.t", "db", "t", false},    // no trimming
    };
    for (const auto & c : cases)
    {
        TableFilter filter(c.filter);
        EXPECT_EQ(filter.Passes(c.schema, c.table), c.passes) << c.filter << " " << c.schema << "." << c.table;
    }
}

TEST(TableFilterTest, BadPatternIsLoggedOnce)
{
    std::ostringstream lines;
    {
        testing_support::LogCapture capture(std::make_shared<spdlog::sinks::ostream_sink_mt>(lines));
        TableFilter filter("db.t,db.(x");
        EXPECT_FALSE(filter.Passes("db", "(x"));
        EXPECT_FALSE(filter.Passes("db", "(x"));
        EXPECT_TRUE(filter.Passes("db", "t"));
        TableFilter anySchema("*.["); // the table part of a "*" schema is never compiled
        EXPECT_TRUE(anySchema.Passes("db", "t"));
    }
    std::string text = lines.str();
    EXPECT_NE(text.find("dump table db.(x regex compile failed missing ): (x"), std::string::npos) << text;
    EXPECT_EQ(text.find("regex compile failed"), text.rfind("regex compile failed")) << text;
}

TEST(TableFilterTest, SplitsAtEveryComma)
{
    EXPECT_EQ(TableFilter("").entries(), std::vector<std::string>{""});
    EXPECT_EQ(TableFilter("a.b,,c.d").entries(), (std::vector<std::string>{"a.b", "", "c.d"}));
}

} // namespace
} // namespace dump
