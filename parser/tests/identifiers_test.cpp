/*
 * Tests the element rules of the expression grammar: plain, quoted, compound and parameter
 * identifiers, optional aliases and the keywords they refuse, subqueries including EXPLAIN, global
 * variables, table names written as strings, and substitutions. It also tests cloning of the nodes
 * these rules build. Most cases go through checkPrinted, which compares the printed result; a rule
 * that stops early prints only the unread rest. Other cases call runRule to inspect node fields,
 * the expected texts, and where a failure was reported. The clone cases change the source after
 * copying to show that each copy holds its own data.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "parser/ast_asterisk.h"
#include "parser/ast_function.h"
#include "parser/ast_identifier.h"
#include "parser/ast_literal.h"
#include "parser/ast_query_parameter.h"
#include "parser/ast_subquery.h"
#include "parser/ast_with_alias.h"
#include "parser/expression_element_parsers.h"
#include "parser/expression_list_parsers.h"
#include "parser/tests/expression_test_support.h"
#include "parser/tests/rule_outcome.h"
#include "parser/tests/tree_printer.h"

namespace vexo::sql
{
namespace
{

using testing::checkPrinted;
using testing::expects;
using testing::PrintCase;
using testing::runRule;

TEST(IdentifierTest, PlainQuotedAndEmptyNames)
{
    ParserIdentifier plain;
    // Backquotes and double quotes both quote a name, and a doubled backquote stands for one. With
    // the default flags, numbers and strings fail.
    const PrintCase cases[] = {
        {"abc", "abc"},        {"select", "select"}, /// keywords are identifiers here
        {"`a b`", "a b"},      {"\"dq\"", "dq"},
        {"`a``b`", "a`b"},     {"``", "<failed>"}, /// empty names only when allowed
        {"\"\"", "<failed>"},  {"1", "<failed>"},
        {"'str'", "<failed>"}, {"{p:Identifier}", "<failed>"}, /// parameters only when allowed
    };
    for (const auto & c : cases)
        checkPrinted(plain, c);

    // The first flag admits an empty quoted name, so `` matches and yields an identifier whose
    // name is empty.
    ParserIdentifier allow_empty(true, false);
    ASTPtr node;
    auto outcome = runRule(allow_empty, "``");
    ASSERT_TRUE(outcome.matched);
    EXPECT_EQ(outcome.node->Cast<ASTIdentifier>().name(), "");
}

TEST(IdentifierTest, SqlCommonNameReadsTheNameOnly)
{
    // Calls the low-level name reader directly on a token stream. A failure must leave the
    // caller's name and position unchanged, while each success overwrites the name and moves past
    // the token it read.
    const std::string text = "`` rest";
    Tokens tokens(text.data(), text.data() + text.size());
    IParser::Pos pos(tokens, 0);
    Expected expected;

    String name = "untouched";
    EXPECT_FALSE(ParserSqlCommonName(pos, expected, name, false));
    EXPECT_EQ(name, "untouched");
    EXPECT_EQ(pos.GetIndex(), 0u);

    // Once allowed, the same `` reads as an empty name and moves pos on, so the next call reads
    // rest.
    EXPECT_TRUE(ParserSqlCommonName(pos, expected, name, true));
    EXPECT_EQ(name, "");
    EXPECT_TRUE(ParserSqlCommonName(pos, expected, name, false));
    EXPECT_EQ(name, "rest");
}

TEST(IdentifierTest, QueryParameterForm)
{
    // The second flag admits {name:Identifier} in place of a name. The identifier then has an
    // empty name and a single empty name part, and the parameter in _name_params carries the name
    // and type.
    ParserIdentifier with_params(false, true);
    auto outcome = runRule(with_params, "{p:Identifier}");
    ASSERT_TRUE(outcome.matched);
    ASSERT_TRUE(outcome.consumed_all);
    const auto & id = outcome.node->Cast<ASTIdentifier>();
    EXPECT_EQ(id.name(), "");
    ASSERT_EQ(id._name_parts.size(), 1u);
    EXPECT_EQ(id._name_parts[0], "");
    ASSERT_EQ(id._name_params.size(), 1u);
    const auto & param = id._name_params[0]->Cast<ASTQueryParameter>();
    EXPECT_EQ(param._name, "p");
    EXPECT_EQ(param._type, "Identifier");

    struct FailCase
    {
        const char * input;
        const char * expected;
        const char * at;
    };
    // Each failure names what was expected and the text left at the point it was reported. The
    // type must be exactly Identifier, case included, and a wrong type is reported at the closing
    // brace. A missing colon or a bad name is reported at the token that broke the form, and an
    // unclosed brace at the end of the input.
    const FailCase failures[] = {
        {"{p:String}", "substitution type (identifier)", "}"},
        {"{p:identifier}", "substitution type (identifier)", "}"},
        {"{p Identifier}", "colon between name and type", "Identifier}"},
        {"{1:Identifier}", "substitution name (identifier)", "1:Identifier}"},
        {"{p:1}", "substitution type (identifier)", "1}"},
        {"{p:Identifier", "closing curly brace", ""},
    };
    for (const auto & f : failures)
    {
        auto failed = runRule(with_params, f.input);
        EXPECT_FALSE(failed.matched) << f.input;
        EXPECT_FALSE(failed.node) << f.input;
        EXPECT_TRUE(expects(failed, f.expected)) << f.input;
        EXPECT_EQ(failed.expected_at, f.at) << f.input;
    }
}

TEST(IdentifierTest, CompoundNames)
{
    ParserCompoundIdentifier compound;
    // A dot must be followed by a non-empty name part. Otherwise the compound stops before the
    // dot, so for example t.* leaves .* unread. Without the flag, a parameter after the dot is
    // refused the same way.
    const PrintCase cases[] = {
        {"db.tbl.col", "db.tbl.col"},
        {"a.`b c`", "a.b c"},
        {"t.*", "<stopped at: .*>"},
        {"t.", "<stopped at: .>"},
        {"t.1", "<stopped at: .1>"},
        {"a.``", "<stopped at: .``>"}, /// never an empty part
        {"a.{p:Identifier}", "<stopped at: .{p:Identifier}>"},
    };
    for (const auto & c : cases)
        checkPrinted(compound, c);

    auto outcome = runRule(compound, "db.tbl.col");
    const auto & id = outcome.node->Cast<ASTIdentifier>();
    // Each part is kept apart in _name_parts.
    EXPECT_EQ(id._name_parts, (std::vector<String>{"db", "tbl", "col"}));
    EXPECT_TRUE(id._name_params.empty());

    // With parameters allowed, a part may be {t:Identifier}. It stands as an empty entry in
    // _name_parts, and the whole name reads as empty.
    ParserCompoundIdentifier with_params(true);
    auto param_outcome = runRule(with_params, "db.{t:Identifier}");
    ASSERT_TRUE(param_outcome.consumed_all);
    const auto & param_id = param_outcome.node->Cast<ASTIdentifier>();
    EXPECT_EQ(param_id.name(), "");
    EXPECT_EQ(param_id._name_parts, (std::vector<String>{"db", ""}));
    ASSERT_EQ(param_id._name_params.size(), 1u);
    EXPECT_EQ(param_id._name_params[0]->Cast<ASTQueryParameter>()._name, "t");
}

// Wraps element with an optional alias. When without_as is true, the alias word may follow without
// AS.
ParserWithOptionalAlias withAlias(ParserPtr element, bool without_as)
{
    return ParserWithOptionalAlias(std::move(element), without_as);
}

TEST(AliasTest, RestrictedWordsWithAndWithoutAs)
{
    auto without_as = withAlias(std::make_unique<ParserIdentifier>(), true);
    auto only_as = withAlias(std::make_unique<ParserIdentifier>(), false);
    // Without AS, a bare word after the element is an alias unless it is a restricted keyword. The
    // keyword check ignores case but matches only whole words, so wherever and o are aliases.
    // Quoting the word or writing AS makes any word an alias, and AS with no valid name after it
    // is left unread. "from AS t" shows that from itself can still be the aliased identifier.
    const PrintCase cases_without_as[] = {
        {"a AS b", "a AS b"},
        {"a b", "a AS b"},
        {"a `b`", "a AS b"},
        {"x where", "<stopped at: where>"},
        {"x WHERE", "<stopped at: WHERE>"},
        {"x Limit", "<stopped at: Limit>"},
        {"x else", "<stopped at: else>"},
        {"x InTeRsEcT", "<stopped at: InTeRsEcT>"},
        {"x wherever", "x AS wherever"},
        {"x intersection_of_all_rows", "x AS intersection_of_all_rows"},
        {"x o", "x AS o"},
        {"x AS where", "x AS where"},
        {"x `where`", "x AS where"},
        {"x \"from\"", "x AS from"},
        {"FROM t", "<stopped at: t>"}, /// the word FROM takes no alias without AS
        {"from AS t", "from AS t"},
        {"a AS", "<stopped at: AS>"},
        {"a AS 1", "<stopped at: AS 1>"},
    };
    for (const auto & c : cases_without_as)
        checkPrinted(without_as, c);

    // With only AS allowed, a bare word is never taken, while after AS even select is a valid
    // alias.
    const PrintCase cases_only_as[] = {
        {"a AS b", "a AS b"},
        {"a b", "<stopped at: b>"},
        {"a AS select", "a AS select"},
    };
    for (const auto & c : cases_only_as)
        checkPrinted(only_as, c);
}

TEST(AliasTest, RestrictedWordTable)
{
    // The restricted keyword table ends with a null entry. The loop counts up to that entry to pin
    // the size at 40 along with the first and last words.
    size_t count = 0;
    while (ParserAlias::_restricted_keywords[count])
        ++count;
    EXPECT_EQ(count, 40u);
    EXPECT_STREQ(ParserAlias::_restricted_keywords[0], "ALL");
    EXPECT_STREQ(ParserAlias::_restricted_keywords[39], "ELSE");
}

TEST(AliasTest, AliasLandsOnEveryNodeThatCarriesOne)
{
    // The alias is stored on the node the element rule built. Literals and identifiers take it
    // directly. A global variable already carries @@name as its alias, and a written alias
    // replaces it.
    auto literal = withAlias(std::make_unique<ParserLiteral>(), true);
    checkPrinted(literal, {"1 AS one", "1 AS one"});
    checkPrinted(literal, {"'s' t", "'s' AS t"});

    auto variable = withAlias(std::make_unique<ParserMySQLGlobalVariable>(), true);
    checkPrinted(variable, {"@@x", "globalVariable('x') AS @@x"});
    checkPrinted(variable, {"@@x AS y", "globalVariable('x') AS y"});

    auto identifier = withAlias(std::make_unique<ParserIdentifier>(), true);
    auto outcome = runRule(identifier, "col AS c");
    ASSERT_TRUE(outcome.consumed_all);
    EXPECT_EQ(outcome.node->Cast<ASTIdentifier>()._alias, "c");
    EXPECT_EQ(outcome.node->Cast<ASTIdentifier>().name(), "col");
}

TEST(AliasTest, NodesWithoutAliasRefuseIt)
{
    auto asterisk = withAlias(std::make_unique<ParserAsterisk>(), true);
    // An asterisk node cannot hold an alias, so an alias after it fails the whole rule. The
    // failure is reported at the end of the input.
    auto outcome = runRule(asterisk, "* AS x");
    EXPECT_FALSE(outcome.matched);
    EXPECT_FALSE(outcome.node);
    EXPECT_TRUE(expects(outcome, "alias cannot be here"));
    EXPECT_EQ(outcome.expected_at, "");

    /// Without an alias the element stands as it is.
    checkPrinted(asterisk, {"*", "*"});
}

TEST(AliasTest, ExpressionsTakeAliases)
{
    // An alias inside parentheses stays on the inner expression, so (a AS b) prints as a AS b. A
    // qualified asterisk with an alias fails.
    ParserExpressionWithOptionalAlias with_alias(true);
    checkPrinted(with_alias, {"f(x) AS y", "f(x) AS y"});
    checkPrinted(with_alias, {"1 + 2 three", "plus(1, 2) AS three"});
    checkPrinted(with_alias, {"a AS b", "a AS b"});
    checkPrinted(with_alias, {"(a AS b)", "a AS b"});
    checkPrinted(with_alias, {"(SELECT 1) AS s", "({SELECT [1]}) AS s"});
    checkPrinted(with_alias, {"t.* AS x", "<failed>"});
}

TEST(SubqueryTest, SelectAndExplain)
{
    ParserSubquery subquery;
    // A subquery needs parentheses around a query. EXPLAIN is rewritten into SELECT * FROM
    // viewExplain, with the explain kind as text and an empty second argument. When there is an
    // explained query, it follows as a further subquery argument.
    const PrintCase cases[] = {
        {"(SELECT 1)", "({SELECT [1]})"},
        {"(SELECT 1 UNION ALL SELECT 2)", "({SELECT [1] UNION ALL SELECT [2]})"},
        {"(EXPLAIN AST)", "({SELECT [*] FROM viewExplain('EXPLAIN AST', '')})"},
        {"(EXPLAIN SELECT 1)", "({SELECT [*] FROM viewExplain('EXPLAIN', '', ({SELECT [1]}))})"},
        {"(EXPLAIN PIPELINE SELECT a FROM t)",
         "({SELECT [*] FROM viewExplain('EXPLAIN PIPELINE', '', ({SELECT [a] FROM t}))})"},
        {"(SELECT 1", "<failed>"},
        {"SELECT 1", "<failed>"},
        {"()", "<failed>"},
        {"(1)", "<failed>"},
    };
    for (const auto & c : cases)
        checkPrinted(subquery, c);

    // The alias lands on the subquery node itself.
    auto with_alias = withAlias(std::make_unique<ParserSubquery>(), true);
    checkPrinted(with_alias, {"(SELECT 1) s", "({SELECT [1]}) AS s"});
    auto outcome = runRule(with_alias, "(SELECT 1) AS s");
    ASSERT_TRUE(outcome.consumed_all);
    EXPECT_EQ(outcome.node->Cast<ASTSubquery>()._alias, "s");
}

TEST(SubqueryTest, CopyHoldsACopyOfTheQuery)
{
    ParserSubquery subquery;
    auto outcome = runRule(subquery, "(SELECT a FROM t)");
    ASSERT_TRUE(outcome.consumed_all);
    // The clone's single child is a different node from the source's, yet the copy prints the same
    // tree.
    auto copy = outcome.node->clone();
    const auto & source = outcome.node->Cast<ASTSubquery>();
    const auto & cloned = copy->Cast<ASTSubquery>();
    ASSERT_EQ(source._children.size(), 1u);
    ASSERT_EQ(cloned._children.size(), 1u);
    EXPECT_NE(cloned._children[0], source._children[0]);
    EXPECT_EQ(testing::printTree(copy), testing::printTree(outcome.node));
}

TEST(GlobalVariableTest, ScopeAndName)
{
    ParserMySQLGlobalVariable variable;
    // The global. and session. scopes are dropped from the name, and the default alias keeps @@
    // with the bare name. A single @, a number, or a missing name after the scope fails.
    const PrintCase cases[] = {
        {"@@global.max_connections", "globalVariable('max_connections') AS @@max_connections"},
        {"@@session.x", "globalVariable('x') AS @@x"},
        {"@@version", "globalVariable('version') AS @@version"},
        {"@version", "<failed>"},
        {"@@1", "<failed>"},
        {"@@global.", "<failed>"},
    };
    for (const auto & c : cases)
        checkPrinted(variable, c);

    // Both a number right after @@ and a number after the scope report that a variable name was
    // expected.
    EXPECT_TRUE(expects(runRule(variable, "@@1"), "variable name"));
    EXPECT_TRUE(expects(runRule(variable, "@@global.1"), "variable name"));
}

TEST(TableAsStringLiteralTest, NonEmptyStringsOnly)
{
    // A non-empty plain string names a table. An empty string fails with its own expected text. An
    // x-prefixed string, though quoted, is not read as a string literal.
    ParserTableAsStringLiteralIdentifier table;
    checkPrinted(table, {"'tbl'", "tbl"});
    /// The plain quoted-string reader takes no doubled quote.
    checkPrinted(table, {"'it''s'", "<failed>"});
    checkPrinted(table, {"tbl", "<failed>"});

    auto empty = runRule(table, "''");
    EXPECT_FALSE(empty.matched);
    EXPECT_TRUE(expects(empty, "non-empty string literal"));

    auto hex = runRule(table, "x'41'");
    EXPECT_FALSE(hex.matched);
    EXPECT_TRUE(expects(hex, "string literal"));
}

TEST(SubstitutionTest, NameAndTypeText)
{
    ParserSubstitution substitution;
    // The name must be an identifier with the colon right after it. The type is kept as raw text,
    // parentheses included, with the blank before it dropped.
    const PrintCase cases[] = {
        {"{x:INT}", "{x:INT}"},
        {"{x:VARCHAR(10)}", "{x:VARCHAR(10)}"},
        {"{x:int unsigned}", "{x:int unsigned}"},
        {"{x: INT }", "{x:INT }"}, /// up to the closing brace, blanks and comments included
        {"{x:INT /* c */}", "{x:INT /* c */}"},
        {"{x:DECIMAL( 10 , 2 ) }", "{x:DECIMAL( 10 , 2 ) }"},
        {"x", "<failed>"},
    };
    for (const auto & c : cases)
        checkPrinted(substitution, c);

    struct FailCase
    {
        const char * input;
        const char * expected;
    };
    // The type name Nothing is refused with the expected text "substitution type". An unclosed
    // brace reports a missing closing curly brace.
    const FailCase failures[] = {
        {"{1:INT}", "substitution name (identifier)"},
        {"{x INT}", "colon between name and type"},
        {"{x:Nothing}", "substitution type"},
        {"{x:INT", "closing curly brace"},
    };
    for (const auto & f : failures)
        EXPECT_TRUE(expects(runRule(substitution, f.input), f.expected)) << f.input;
}

TEST(CloneTest, IdentifierParameterSubqueryAndAliasNodes)
{
    // Each clone is checked by changing the source afterwards. The parameter copy keeps its old
    // name and type.
    auto parameter = std::make_shared<ASTQueryParameter>("p", "Identifier");
    auto parameter_copy = parameter->clone();
    ASSERT_NE(parameter_copy, parameter);
    parameter->_name = "changed";
    EXPECT_EQ(parameter_copy->Cast<ASTQueryParameter>()._name, "p");
    EXPECT_EQ(parameter_copy->Cast<ASTQueryParameter>()._type, "Identifier");

    auto inner = std::make_shared<ASTIdentifier>("col");
    auto subquery = std::make_shared<ASTSubquery>();
    subquery->_children.push_back(inner);
    subquery->_alias = "s";
    // The subquery copy holds a new child, which keeps the name col after the source child is
    // changed.
    auto subquery_copy = subquery->clone();
    auto & copy = subquery_copy->Cast<ASTSubquery>();
    ASSERT_EQ(copy._children.size(), 1u);
    EXPECT_NE(copy._children[0], inner);
    EXPECT_EQ(copy._alias, "s");
    inner->_full_name = "changed";
    EXPECT_EQ(copy._children[0]->Cast<ASTIdentifier>().name(), "col");

    // A bare alias node keeps its kind and alias through clone.
    auto with_alias = std::make_shared<ASTWithAlias>();
    with_alias->_alias = "a";
    auto with_alias_copy = with_alias->clone();
    EXPECT_EQ(with_alias_copy->_kind, T_WithAlias);
    EXPECT_EQ(with_alias_copy->Cast<ASTWithAlias>()._alias, "a");

    // Identifiers and literals carry their alias into their copies too.
    auto identifier = std::make_shared<ASTIdentifier>("x");
    identifier->_alias = "y";
    EXPECT_EQ(identifier->clone()->Cast<ASTIdentifier>()._alias, "y");
    auto literal = std::make_shared<ASTLiteral>(FieldVal(UInt64(1)));
    literal->_alias = "one";
    EXPECT_EQ(literal->clone()->Cast<ASTLiteral>()._alias, "one");
}

}
}
