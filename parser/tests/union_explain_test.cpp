/*
 * Grammar tests for set operations between SELECTs and for EXPLAIN, mostly comparing the printed
 * tree of each input with expected text. Other tests check node fields directly: the mode list of
 * a union, the settings node of an EXPLAIN, and that clone copies children rather than sharing
 * them.
 */
#include <gtest/gtest.h>

#include "parser/ast_explain_query.h"
#include "parser/ast_expression_list.h"
#include "parser/ast_select_with_union_query.h"
#include "parser/ast_set_query.h"
#include "parser/expression_element_parsers.h"
#include "parser/parser_explain_query.h"
#include "parser/parser_select_with_union_query.h"
#include "parser/parser_union_query_element.h"
#include "parser/tests/query_parse_helper.h"
#include "parser/tests/tree_printer.h"

using namespace vexo::sql;
using namespace vexo::sql::testing;

namespace
{

// Parses with the union rule and returns the printed tree or the failure text.
std::string printUnion(const char * text)
{
    ParserSelectWithUnionQuery rule;
    return parseAndPrint(rule, text);
}

TEST(Union, PartsAndModesAsWritten)
{
    // Brackets around a whole query vanish in the printout, while brackets around one part of a
    // set operation remain as a nested braced query. A trailing operator with nothing usable after
    // it is left unread rather than failing the parse.
    const PrintCase cases[] = {
        {"SELECT 1", "{SELECT [1]}"},
        {"(SELECT 1)", "{SELECT [1]}"},
        {"((SELECT 1))", "{SELECT [1]}"},
        {"SELECT 1 UNION SELECT 2 EXCEPT ALL SELECT 3 INTERSECT DISTINCT SELECT 4",
         "{SELECT [1] UNION SELECT [2] EXCEPT ALL SELECT [3] INTERSECT DISTINCT SELECT [4]}"},
        {"SELECT 1 UNION ALL SELECT 2 UNION DISTINCT SELECT 3 EXCEPT SELECT 4 EXCEPT DISTINCT SELECT 5 "
         "INTERSECT SELECT 6 INTERSECT ALL SELECT 7",
         "{SELECT [1] UNION ALL SELECT [2] UNION DISTINCT SELECT [3] EXCEPT SELECT [4] EXCEPT DISTINCT SELECT [5] "
         "INTERSECT SELECT [6] INTERSECT ALL SELECT [7]}"},
        {"(SELECT 1) UNION ALL (SELECT 2)", "{{SELECT [1]} UNION ALL {SELECT [2]}}"},
        {"(SELECT 1 UNION SELECT 2) EXCEPT SELECT 3", "{{SELECT [1] UNION SELECT [2]} EXCEPT SELECT [3]}"},
        {"SELECT a FROM (SELECT 1 UNION ALL SELECT 2)", "{SELECT [a] FROM ({SELECT [1] UNION ALL SELECT [2]})}"},
        {"SELECT 1 UNION", "<stopped at: UNION>"},
        {"SELECT 1 UNION ALL SELEC 2", "<stopped at: UNION ALL SELEC 2>"},
        {"UNION SELECT 1", "<failed>"},
        {"(SELECT 1", "<failed>"},
    };
    expectPrinted(printUnion, cases);
}

TEST(Union, ModeNumbers)
{
    ASTPtr node;
    ParserSelectWithUnionQuery rule;
    ASSERT_TRUE(parsesWhole(rule, "SELECT 1 UNION SELECT 2 EXCEPT ALL SELECT 3 INTERSECT DISTINCT SELECT 4", &node));
    const auto & query = node->Cast<ASTSelectWithUnionQuery>();
    EXPECT_EQ(query._list_selects->Cast<ASTExpressionList>()._children.size(), 4u);
    // Each operator records one mode, so there is one fewer mode than selects. A bare UNION is
    // recorded as UNION_DEFAULT, not as ALL or DISTINCT.
    EXPECT_EQ(query._list_of_modes, (SelectUnionModes{UNION_DEFAULT, EXCEPT_ALL, INTERSECT_DISTINCT}));

    ASSERT_TRUE(parsesWhole(rule, "SELECT 1", &node));
    // A single select has no operators and therefore no modes.
    EXPECT_TRUE(node->Cast<ASTSelectWithUnionQuery>()._list_of_modes.empty());
}

TEST(Union, ElementUnwrapsBrackets)
{
    ParserUnionQueryElement rule;
    // The element rule unwraps brackets around a whole union. An unbracketed select prints without
    // the union's braces, and a bare literal is not accepted as an element.
    EXPECT_EQ(parseAndPrint(rule, "(SELECT 1 UNION SELECT 2)"), "{SELECT [1] UNION SELECT [2]}");
    EXPECT_EQ(parseAndPrint(rule, "SELECT 1"), "SELECT [1]");
    EXPECT_EQ(parseAndPrint(rule, "1"), "<failed>");
}

TEST(Union, CloneKeepsModesAndCopiesParts)
{
    ASTPtr node;
    ParserSelectWithUnionQuery rule;
    ASSERT_TRUE(parsesWhole(rule, "SELECT 1 UNION ALL SELECT 2 EXCEPT SELECT 3", &node));
    auto copy = node->clone();
    const auto & original = node->Cast<ASTSelectWithUnionQuery>();
    const auto & cloned = copy->Cast<ASTSelectWithUnionQuery>();
    EXPECT_EQ(cloned._list_of_modes, original._list_of_modes);
    const auto & a = original._list_selects->Cast<ASTExpressionList>()._children;
    const auto & b = cloned._list_selects->Cast<ASTExpressionList>()._children;
    ASSERT_EQ(b.size(), 3u);
    // Each part of the copy is a distinct node, not the original's pointer.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NE(a[i], b[i]);
    // Equal printouts show that the copy holds the same content as the original.
    EXPECT_EQ(printTree(copy), printTree(node));
}

TEST(Explain, KindsAndSettings)
{
    // A bare EXPLAIN prints as EXPLAIN PLAN, and settings print ahead of the query. "EXPLAIN
    // QUERY" parses EXPLAIN alone and stops at QUERY, because only QUERY TREE forms a kind.
    const PrintCase cases[] = {
        {"EXPLAIN", "EXPLAIN PLAN"},
        {"EXPLAIN PLAN", "EXPLAIN PLAN"},
        {"EXPLAIN AST", "EXPLAIN AST"},
        {"EXPLAIN SYNTAX", "EXPLAIN SYNTAX"},
        {"EXPLAIN QUERY TREE", "EXPLAIN QUERY TREE"},
        {"EXPLAIN PIPELINE", "EXPLAIN PIPELINE"},
        {"EXPLAIN ESTIMATE", "EXPLAIN ESTIMATE"},
        {"EXPLAIN TABLE OVERRIDE", "EXPLAIN TABLE OVERRIDE"},
        {"EXPLAIN CURRENT TRANSACTION", "EXPLAIN CURRENT TRANSACTION"},
        {"EXPLAIN AST header = 1", "EXPLAIN AST header = 1"},
        {"EXPLAIN AST SELECT 1", "EXPLAIN AST {SELECT [1]}"},
        {"EXPLAIN PIPELINE a = 1, b = 'x' SELECT 1 UNION SELECT 2",
         "EXPLAIN PIPELINE a = 1, b = 'x' {SELECT [1] UNION SELECT [2]}"},
        {"EXPLAIN QUERY", "<stopped at: QUERY>"},
        {"EXPLAN AST", "<failed>"},
    };
    expectPrinted(
        [](const char * text) {
            ParserExplainQuery rule(nullptr, false, true);
            return parseAndPrint(rule, text);
        },
        cases);
}

TEST(Explain, SettingsNodeOfTheExplain)
{
    ASTPtr node;
    ParserExplainQuery rule(nullptr, false, true);
    ASSERT_TRUE(parsesWhole(rule, "EXPLAIN AST header = 1", &node));
    const auto & explain = node->Cast<ASTExplainQuery>();
    EXPECT_EQ(explain._ep_kind, ASTExplainQuery::ParsedAST);
    // Settings given without a query leave _query empty.
    EXPECT_FALSE(explain._query);
    ASSERT_TRUE(explain._ast_settings);
    const auto & settings = explain._ast_settings->Cast<ASTSetQuery>();
    EXPECT_FALSE(settings._is_standalone);
    EXPECT_EQ(settings._changes.size(), 1u);

    auto copy = node->clone();
    // The clone's settings are a separate node rather than a shared one.
    EXPECT_NE(copy->Cast<ASTExplainQuery>()._ast_settings, explain._ast_settings);
    EXPECT_EQ(printTree(copy), printTree(node));
}

TEST(Explain, InsideASubqueryBecomesAViewExplainQuery)
{
    // Inside brackets an EXPLAIN becomes a select from viewExplain. Its arguments are the kind
    // text, an empty string and, when present, the explained query as a subquery. Settings such as
    // "a = 1" do not appear in the printout.
    const PrintCase cases[] = {
        {"(EXPLAIN AST)", "({SELECT [*] FROM viewExplain('EXPLAIN AST', '')})"},
        {"(EXPLAIN)", "({SELECT [*] FROM viewExplain('EXPLAIN', '')})"},
        {"(EXPLAIN QUERY TREE)", "({SELECT [*] FROM viewExplain('EXPLAIN QUERY TREE', '')})"},
        {"(EXPLAIN AST SELECT 1)", "({SELECT [*] FROM viewExplain('EXPLAIN AST', '', ({SELECT [1]}))})"},
        {"(EXPLAIN SYNTAX a = 1 SELECT x FROM t)",
         "({SELECT [*] FROM viewExplain('EXPLAIN SYNTAX', '', ({SELECT [x] FROM t}))})"},
        {"(EXPLAIN AST", "<failed>"},
    };
    expectPrinted(
        [](const char * text) {
            ParserSubquery rule;
            return parseAndPrint(rule, text);
        },
        cases);
}

}
