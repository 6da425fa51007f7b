#include <gtest/gtest.h>

#include <string>

#include "parser/mysql/plsql/routine_body.h"
#include "parser/mysql/plsql/tests/plsql_tree_printer.h"
#include "parser/tests/expression_test_support.h"
#include "parser/tests/query_parse_helper.h"

using namespace vexo::sql;
using namespace vexo::sql::myparser;
using namespace vexo::sql::testing;

namespace
{

/// The body reader as a rule, so the contract restores the position on failure.
class RoutineBodyRule : public IParserBase
{
public:
    const char * getName() const override { return "routine body"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override
    {
        return parseRoutineBody(pos, node, expected);
    }
};

std::string printBody(const std::string & text)
{
    RoutineBodyRule rule;
    return printPlSqlRule(rule, text);
}

TEST(RoutineBody, BlockOrPlainStatement)
{
    const PrintCase cases[] = {
        {"BEGIN END;", "BEGIN []"},
        {"l: LOOP END LOOP l; SELECT 1", "l: LOOP [] | SELECT 1"},
        {"RETURN a + 1;", "RETURN plus(a, 1)"},
        {"WHILE a DO END WHILE;", "WHILE a DO []"},
        /// A plain statement leaves its ";" to the statement list.
        {"SELECT 1;", "{SELECT [1]} | ;"},
        {"DELETE FROM t WHERE a = 1", "DELETE FROM t WHERE equals(a, 1)"},
        {"", "<failed>"},
        {"END;", "<failed>"},
    };
    for (const PrintCase & c : cases)
        EXPECT_EQ(printBody(c.input), c.printed) << c.input;
}

/// A body that begins with BEGIN is a block or nothing: never the one-word
/// transaction statement with the block's contents left behind.
TEST(RoutineBody, BeginIsAlwaysABlock)
{
    for (const char * text : {"BEGIN SELECT 1; END;", "BEGIN", "BEGIN;", "BEGIN WORK", "begin work;",
                              "BEGIN DECLARE x INT; END", "BEGIN IF a THEN LEAVE l; END IF; SET x = 1; END;"})
        EXPECT_EQ(printBody(text), "<failed>") << text;
}

}
