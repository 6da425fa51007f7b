/*
 * Tests ParserSetQuery on SET statements, comparing printed trees where "<failed>" means no match
 * and "<stopped at: ...>" the unread rest. The printed order shows that the node keeps ordinary
 * changes apart from names set to DEFAULT and from query parameters. Ordinary changes print before
 * the other two, and parameters (names with the lower-case prefix param_) print as {name} with the
 * value turned into text. The only_internals flag makes the rule read a bare settings list without
 * SET and mark the node as not standalone.
 */
#include <gtest/gtest.h>

#include "common/tests/internal_error.h"
#include "parser/ast_set_query.h"
#include "parser/parser_set_query.h"
#include "parser/tests/query_parse_helper.h"
#include "parser/tests/tree_printer.h"

using namespace vexo::sql;
using namespace vexo::sql::testing;

namespace
{

std::string printSet(const char * text, bool only_internals = false)
{
    // Passed to the rule's constructor; with true the rule reads a settings list with no leading
    // SET.
    ParserSetQuery rule(only_internals);
    return parseAndPrint(rule, text);
}

TEST(SetQuery, ChangesDefaultsAndParameters)
{
    // TRUE and FALSE become 1 and 0, and DEFAULT entries move after the ordinary changes. PARAM_x
    // and a bare "param" are ordinary settings, since only the lower-case prefix param_ marks a
    // parameter. A value that is not a literal, such as now(), is stored as NULL. "SET a = 1 b =
    // 2" stops after the first pair because pairs must be separated by commas.
    const PrintCase cases[] = {
        {"SET a = 1, b = 'x', c = 1.5", "SET a = 1, b = 'x', c = 1.5"},
        {"SET a = -3", "SET a = -3"},
        {"SET a = NULL", "SET a = NULL"},
        {"SET a = DEFAULT, b = TRUE, c = FALSE", "SET b = 1, c = 0, a = DEFAULT"},
        {"SET db.opt = 2", "SET db.opt = 2"},
        /// Each entry is one (key, value) tuple of the map value; duplicates are kept.
        {"SET a = {'k': 'v', 'k': 'w'}", "SET a = {('k', 'v'): ('k', 'w')}"},
        {"SET a = {}", "SET a = {}"},
        {"SET PARAM_x = 1", "SET PARAM_x = 1"},
        {"SET param = 1", "SET param = 1"},
        {"SET PASSWORD = 'x'", "SET PASSWORD = 'x'"},
        {"SET a = 1 b = 2", "<stopped at: b = 2>"},
        {"set a = now()", "SET a = NULL"},
    };
    expectPrinted([](const char * text) { return printSet(text); }, cases);
}

TEST(SetQuery, QueryParametersKeepTheirTextForm)
{
    // A parameter's value is stored as text. Numbers, identifiers and compound names become
    // strings, the escaped quote in 'it\'s' is unescaped, and collections are rendered as in the
    // ParameterText test, so a map loses the space after its colon.
    const PrintCase cases[] = {
        {"SET param_x = 'it\\'s'", "SET {x} = 'it's'"},
        {"SET param_n = 42", "SET {n} = '42'"},
        {"SET param_f = -1.5", "SET {f} = '-1.5'"},
        {"SET param_id = some_col", "SET {id} = 'some_col'"},
        {"SET param_q = db.col", "SET {q} = 'db.col'"},
        {"SET param_v = [1, 'a']", "SET {v} = '[1, 'a']'"},
        {"SET param_t = (1, 2)", "SET {t} = '(1, 2)'"},
        {"SET param_m = {'k': 1}", "SET {m} = '{'k':1}'"},
        {"SET param_n = [[1, 2], [3]]", "SET {n} = '[[1, 2], [3]]'"},
        {"SET param_a = 1, b = 2, param_c = 'z'", "SET b = 2, {a} = '1', {c} = 'z'"},
    };
    expectPrinted([](const char * text) { return printSet(text); }, cases);
}

TEST(SetQuery, Mismatches)
{
    // Next to "SET a = {'k': 'v'}", which parses, "SET a = {'k': 1}" fails for an ordinary
    // setting, while the parameter form accepts the same map. MySQL-style forms such as :=, @a and
    // bare words as values also fail.
    for (const char * text : {
             "SET",
             "SET TRANSACTION ISOLATION LEVEL READ COMMITTED",
             "SET a = 1,",
             "SET a := 1",
             "SET @a = 1",
             "SET sql_mode = ANSI",
             "SET a = {'k': 1}",
             "SET a = {'k' 'v'}",
             "SET a = {'k': 'v' 'l': 'w'}",
             "SET a",
             "a = 1",
             "SET param_x = ",
         })
        EXPECT_EQ(printSet(text), "<failed>") << text;
}

TEST(SetQuery, EmptyParameterNameThrows)
{
    // A name that is exactly the prefix param_ throws instead of failing to match.
    EXPECT_EQ(test_support::internalErrorOf([] { printSet("SET param_ = 1"); }).value_or(""),
              "Parameter name cannot be empty");
}

TEST(SetQuery, SettingsListWithoutTheKeyword)
{
    // With only_internals the SET keyword is not read at all, so the same list with SET in front
    // fails.
    EXPECT_EQ(printSet("a = 1, b = DEFAULT", true), "a = 1, b = DEFAULT");
    EXPECT_EQ(printSet("SET a = 1", true), "<failed>");

    ASTPtr node;
    ParserSetQuery rule(true);
    ASSERT_TRUE(parsesWhole(rule, "a = 1", &node));
    EXPECT_FALSE(node->Cast<ASTSetQuery>()._is_standalone);
}

TEST(SetQuery, ValueTypes)
{
    ASTPtr node;
    ParserSetQuery rule;
    // 1 and TRUE are both stored as UInt64, the negative -2 as Int64, 1.5 as Float64 and 'x' as
    // String.
    ASSERT_TRUE(parsesWhole(rule, "SET a = 1, b = 'x', c = 1.5, d = TRUE, e = -2", &node));
    const auto & changes = node->Cast<ASTSetQuery>()._changes;
    ASSERT_EQ(changes.size(), 5u);
    EXPECT_EQ(changes[0]._value.getType(), FieldVal::Types::UInt64);
    EXPECT_EQ(changes[1]._value.getType(), FieldVal::Types::String);
    EXPECT_EQ(changes[2]._value.getType(), FieldVal::Types::Float64);
    EXPECT_EQ(changes[3]._value.getType(), FieldVal::Types::UInt64);
    EXPECT_EQ(changes[4]._value.getType(), FieldVal::Types::Int64);
    EXPECT_TRUE(node->Cast<ASTSetQuery>()._is_standalone);
}

TEST(SetQuery, CloneCopiesAllThreeLists)
{
    ASTPtr node;
    ParserSetQuery rule;
    ASSERT_TRUE(parsesWhole(rule, "SET a = 1, b = DEFAULT, param_c = 'x'", &node));
    auto copy = node->clone();
    EXPECT_NE(copy.get(), node.get());
    EXPECT_EQ(printTree(copy), printTree(node));
}

TEST(ParameterText, RendersCollections)
{
    // Strings are quoted with inner quotes escaped again, the reverse of the unescaping done while
    // parsing. Arrays and tuples separate items with ", ", while a map joins its key and value
    // with ":" and no space.
    ParameterFieldVisitorToString visitor;
    EXPECT_EQ(visitor(FieldVal(Array{FieldVal(UInt64(1)), FieldVal("a")})), "[1, 'a']");
    EXPECT_EQ(visitor(FieldVal(Tuple{FieldVal(UInt64(1))})), "(1)");
    EXPECT_EQ(visitor(FieldVal(Map{FieldVal("k"), FieldVal(UInt64(1))})), "{'k':1}");
    EXPECT_EQ(visitor(FieldVal(Array{FieldVal(Tuple{FieldVal(UInt64(1)), FieldVal(UInt64(2))})})), "[(1, 2)]");
    EXPECT_EQ(visitor(FieldVal(Array{})), "[]");
    EXPECT_EQ(visitor(FieldVal("it's")), "'it\\'s'");
}

}
