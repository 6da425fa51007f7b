/*
 * Checks the CREATE, ALTER and DROP SEQUENCE rule by printing what it parses. Every parsed
 * sequence prints its full option set, filled from the defaults in DEFAULTS. Text after " | " is
 * input the rule left unread. The last test checks that a clone owns its name, type and table
 * options.
 */
#include <gtest/gtest.h>

#include "parser/parser_sequence_query.h"
#include "parser/tests/query_parse_helper.h"

using namespace vexo::sql;
using namespace vexo::sql::testing;

namespace
{

// The rule is built fresh for each input, and the print includes any text left unread.
std::string print(std::string_view text)
{
    ParserSequenceQuery rule;
    return printWithRest(rule, text);
}

/// The printed options of a sequence at its defaults.
constexpr const char * DEFAULTS
    = "(start 1, increment 1, cache 1000, min 1, max 9223372036854775806, round 0, restart 0, nocycle)";

// The tail is appended as given, so it must bring its own leading space or " | ".
std::string withDefaults(const std::string & head, const std::string & tail = "")
{
    return head + " " + DEFAULTS + tail;
}

// The cases show a fixed option order: increment, min, max, start, cache, nocache, cycle, nocycle.
// An option out of that order is left unread. A later keyword for the same field wins, as in
// "CACHE 20 NOCACHE" giving cache 0. The default max, 9223372036854775806, is one below the
// largest signed 64-bit value.
TEST(Sequence, CreateForms)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"CREATE SEQUENCE s", withDefaults("CREATE SEQUENCE s")},
        {"CREATE OR REPLACE TEMPORARY SEQUENCE IF NOT EXISTS db.s AS BIGINT INCREMENT BY 2 MINVALUE 10 MAXVALUE = 100 "
         "START WITH 10 CACHE 5 CYCLE",
         "CREATE OR REPLACE TEMPORARY SEQUENCE IF NOT EXISTS db.s AS BIGINT (start 10, increment 2, cache 5, min 10, "
         "max 100, round 0, restart 0, cycle)"},
        {"CREATE TEMP UNLOGGED SEQUENCE s", withDefaults("CREATE TEMPORARY UNLOGGED SEQUENCE s")},
        {"CREATE UNLOGGED TEMPORARY SEQUENCE s", "<failed>"},
        {"CREATE SEQUENCE s INCREMENT -1",
         "CREATE SEQUENCE s (start 1, increment -1, cache 1000, min 1, max 9223372036854775806, round 0, restart 0, "
         "nocycle)"},
        {"CREATE SEQUENCE s INCREMENT = -1 MINVALUE = -5 MAXVALUE -1 START -3",
         "CREATE SEQUENCE s (start -3, increment -1, cache 1000, min -5, max -1, round 0, restart 0, nocycle)"},
        {"CREATE SEQUENCE s NO MINVALUE NOMAXVALUE", withDefaults("CREATE SEQUENCE s")},
        {"CREATE SEQUENCE s NOMINVALUE NO MAXVALUE", withDefaults("CREATE SEQUENCE s")},
        {"CREATE SEQUENCE s START = 5",
         "CREATE SEQUENCE s (start 5, increment 1, cache 1000, min 1, max 9223372036854775806, round 0, restart 0, "
         "nocycle)"},
        {"CREATE SEQUENCE s START WITH = 5", "<failed>"},
        {"CREATE SEQUENCE s START 5 INCREMENT 2",
         "CREATE SEQUENCE s (start 5, increment 1, cache 1000, min 1, max 9223372036854775806, round 0, restart 0, "
         "nocycle) | INCREMENT 2"},
        {"CREATE SEQUENCE s NOCACHE",
         "CREATE SEQUENCE s (start 1, increment 1, cache 0, min 1, max 9223372036854775806, round 0, restart 0, "
         "nocycle)"},
        {"CREATE SEQUENCE s CACHE 20 NOCACHE CYCLE NOCYCLE",
         "CREATE SEQUENCE s (start 1, increment 1, cache 0, min 1, max 9223372036854775806, round 0, restart 0, "
         "nocycle)"},
        {"CREATE SEQUENCE s NOCYCLE CYCLE", withDefaults("CREATE SEQUENCE s", " | CYCLE")},
        {"CREATE SEQUENCE s ENGINE = InnoDB COMMENT = 'x'",
         withDefaults("CREATE SEQUENCE s", " {engine: InnoDB, comment: 'x'}")},
        {"CREATE SEQUENCE s ENGINE = 'x'", withDefaults("CREATE SEQUENCE s", " | ENGINE = 'x'")},
        {"CREATE SEQUENCE s OWNED BY t.c", withDefaults("CREATE SEQUENCE s", " OWNED BY t.c")},
        {"CREATE SEQUENCE s OWNED BY NONE", withDefaults("CREATE SEQUENCE s", " OWNED BY NONE")},
        {"CREATE SEQUENCE s OWNED BY", "<failed>"},
        {"CREATE SEQUENCE s RESTART 5", "<failed>"},
        {"CREATE SEQUENCE s AS", "<failed>"},
        {"CREATE SEQUENCE", "<failed>"},
        {"CREATE SEQUENCE s INCREMENT BY", "<failed>"},
        /// Values must be integers that fit a signed 64-bit number.
        {"CREATE SEQUENCE s CACHE 1.5", "<failed>"},
        {"CREATE SEQUENCE s MAXVALUE 9223372036854775808", "<failed>"},
        {"CREATE SEQUENCE s MINVALUE -9223372036854775809", "<failed>"},
        {"CREATE SEQUENCE s START 'x'", "<failed>"},
        {"CREATE SEQUENCE s MAXVALUE 9223372036854775807 MINVALUE 0",
         "CREATE SEQUENCE s (start 1, increment 1, cache 1000, min 1, max 9223372036854775807, round 0, restart 0, "
         "nocycle) | MINVALUE 0"},
        {"CREATE SEQUENCE s MINVALUE -9223372036854775808 MAXVALUE 9223372036854775807",
         "CREATE SEQUENCE s (start 1, increment 1, cache 1000, min -9223372036854775808, max 9223372036854775807, "
         "round 0, restart 0, nocycle)"},
    };
    // Each case is printed and compared, with the input named on failure.
    for (const auto & [input, printed] : cases)
        EXPECT_EQ(print(input), printed) << input;
}

TEST(Sequence, AlterAndDrop)
{
    // RESTART is accepted only here under ALTER, where it needs a value. ALTER with no options
    // prints the defaults.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ALTER SEQUENCE s RESTART WITH 5",
         "ALTER SEQUENCE s (start 1, increment 1, cache 1000, min 1, max 9223372036854775806, round 0, restart 5, "
         "nocycle)"},
        {"ALTER SEQUENCE s RESTART = 7",
         "ALTER SEQUENCE s (start 1, increment 1, cache 1000, min 1, max 9223372036854775806, round 0, restart 7, "
         "nocycle)"},
        {"ALTER SEQUENCE s RESTART", "<failed>"},
        {"ALTER SEQUENCE s", withDefaults("ALTER SEQUENCE s")},
        {"ALTER SEQUENCE IF EXISTS db.s INCREMENT 3",
         "ALTER SEQUENCE IF EXISTS db.s (start 1, increment 3, cache 1000, min 1, max 9223372036854775806, round 0, "
         "restart 0, nocycle)"},
        {"ALTER SEQUENCE", "<failed>"},
        {"DROP TEMPORARY SEQUENCE IF EXISTS a, db.b", "DROP TEMPORARY SEQUENCE IF EXISTS [a, db.b]"},
        {"DROP SEQUENCE s", "DROP SEQUENCE [s]"},
        {"DROP SEQUENCE", "DROP SEQUENCE []"},
        {"DROP TABLE s", "<failed>"},
    };
    // Each case is printed and compared, with the input named on failure.
    for (const auto & [input, printed] : cases)
        EXPECT_EQ(print(input), printed) << input;
}

TEST(Sequence, CloneIsDeep)
{
    ASTPtr node;
    ParserSequenceQuery rule;
    ASSERT_TRUE(parsesWhole(rule, "CREATE SEQUENCE db.s AS INT INCREMENT 5 CYCLE ENGINE = InnoDB", &node));
    ASTPtr clone = node->clone();
    EXPECT_EQ(printTree(clone), printTree(node));
    const auto & source = node->Cast<ASTCreateSequence>();
    const auto & copy = clone->Cast<ASTCreateSequence>();
    // Each child the clone holds must be a separate object from the source's.
    EXPECT_NE(copy._seq_name.get(), source._seq_name.get());
    EXPECT_NE(copy._data_type.get(), source._data_type.get());
    EXPECT_NE(copy._table_options.get(), source._table_options.get());
}

}
