/*
 * Exercises the AST node classes directly, without any parser: checked casts between node kinds,
 * the fixed numbers of the kind enum, identifier naming and the name helpers, what clone
 * deep-copies and what it shares for each node type, COLUMNS pattern compilation, and how the test
 * tree printer handles odd input. The helpers ident and list build small trees by hand.
 * castErrorOf turns an internal error thrown by a callable into its message, so each failure case
 * is checked by comparing text. Most checks either compare pointers to tell copies from shared
 * nodes, or compare printTree output before and after a change.
 */
#include <gtest/gtest.h>

#include <re2/re2.h>

#include "common/tests/internal_error.h"
#include "parser/ast_asterisk.h"
#include "parser/ast_columns_match.h"
#include "parser/ast_columns_transformers.h"
#include "parser/ast_expression_list.h"
#include "parser/ast_function.h"
#include "parser/ast_identifier.h"
#include "parser/ast_literal.h"
#include "parser/iparser_base.h"
#include "parser/tests/tree_printer.h"

namespace vexo::sql
{
namespace
{

using testing::printTree;

std::shared_ptr<ASTIdentifier> ident(const char * name)
{
    return std::make_shared<ASTIdentifier>(name);
}

// Moves the given children into a fresh expression list and leaves the separator at its default.
std::shared_ptr<ASTExpressionList> list(ASTPtrs children)
{
    auto res = std::make_shared<ASTExpressionList>();
    res->_children = std::move(children);
    return res;
}

// Gives the message of the internal error that f throws, or the text "no exception" when f returns
// normally, so a missing throw shows up as a failed string comparison.
std::string castErrorOf(const std::function<void()> & f)
{
    return test_support::internalErrorOf(f).value_or("no exception");
}

TEST(Cast, SameKindGivesTheNodeOtherKindThrows)
{
    ASTPtr id = ident("a");
    // Casting to the node's own kind gives a reference to the same object, through both the
    // non-const and the const overload.
    EXPECT_EQ(&id->Cast<ASTIdentifier>(), id.get());
    const IAST & const_ref = *id;
    EXPECT_EQ(&const_ref.Cast<ASTIdentifier>(), id.get());

    ASTPtr literal = std::make_shared<ASTLiteral>(FieldVal(UInt64(1)));
    // A kind mismatch throws rather than returning a null reference, with the same fixed message
    // for literal-to-identifier and identifier-to-function.
    EXPECT_EQ(castErrorOf([&] { literal->Cast<ASTIdentifier>(); }),
              "Failed to cast statement to type - statement type mismatch");
    EXPECT_EQ(castErrorOf([&] { id->Cast<ASTFunction>(); }),
              "Failed to cast statement to type - statement type mismatch");
}

// Nodes are held and destroyed through IAST pointers, so the base needs a virtual destructor.
static_assert(std::has_virtual_destructor_v<IAST>);
// Child lists and expected-token lists are absl inlined vectors that keep up to seven elements
// inline; the clone test with ten children goes past that inline capacity.
static_assert(std::is_same_v<ASTPtrs, absl::InlinedVector<ASTPtr, 7>>);
static_assert(std::is_same_v<decltype(Expected::_variants), absl::InlinedVector<const char *, 7>>);

TEST(Kinds, FixedNumbers)
{
    // These values are pinned so that reordering or inserting enum members is caught here.
    EXPECT_EQ(T_CreateDatabase, 1);
    EXPECT_EQ(T_CreateTable, 3);
    EXPECT_EQ(T_AlterTable, 14);
    EXPECT_EQ(T_RenameTable, 36);
    EXPECT_EQ(T_SelectWithUnion, 40);
    EXPECT_EQ(T_Subquery, 53);
    EXPECT_EQ(T_LockTable, 93);
    EXPECT_EQ(T_DataType, 154);
    EXPECT_EQ(T_ExpressionList, 160);
    // QueryKind must stay two bytes wide.
    EXPECT_EQ(sizeof(QueryKind), 2u);
    EXPECT_EQ(ASTFunction::KIND, T_Function);
    // The nested Replacement node has a kind of its own, distinct from that of the transformer
    // that holds it.
    EXPECT_EQ(ASTColumnsReplaceTransformer::Replacement::KIND, T_Replacement);
}

TEST(ASTIdentifier, Names)
{
    ASTIdentifier compound(std::vector<String>{"db", "t"});
    // The parts constructor joins parts with a dot for name(), so {"db", "t"} gives "db.t".
    EXPECT_EQ(compound.name(), "db.t");
    EXPECT_EQ(compound._name_parts.size(), 2u);

    ASTIdentifier single("t");
    EXPECT_EQ(single.name(), "t");
    EXPECT_EQ(single._name_parts, std::vector<String>{"t"});
    EXPECT_TRUE(single._name_params.empty());

    ASTPtrs params{std::make_shared<ASTLiteral>(FieldVal(String("p")))};
    // With the flag set to true and one parameter, name() is empty.
    ASTIdentifier with_params(std::vector<String>{"a", "b"}, true, std::move(params));
    EXPECT_EQ(with_params.name(), "");
    ASSERT_EQ(with_params._name_params.size(), 1u);
    ASTPtr param = with_params.getParam();
    // getParam hands back a different node from the stored parameter, though it prints the same
    // 'p'.
    EXPECT_NE(param, with_params._name_params[0]);
    EXPECT_EQ(printTree(param), "'p'");

    // The single-parameter constructor stores that one node in _name_params.
    ASTIdentifier one_param("", std::make_shared<ASTLiteral>(FieldVal(UInt64(3))));
    EXPECT_EQ(one_param._name_params.size(), 1u);
}

TEST(ASTIdentifier, NameFunctions)
{
    ASTPtr id = ident("x");
    ASTPtr literal = std::make_shared<ASTLiteral>(FieldVal());
    const std::string cast_error = "Failed to cast statement to type - statement type mismatch";

    // The three helpers differ only on a null node: getIdentifierName throws "AST node is
    // nullptr", tryGetIdentifierName gives nullopt, and tryGetIdentifierNameInto returns false.
    // All three still throw the cast error for a node of another kind.
    EXPECT_EQ(getIdentifierName(id), "x");
    EXPECT_EQ(castErrorOf([] { getIdentifierName(ASTPtr{}); }), "AST node is nullptr");
    EXPECT_EQ(castErrorOf([&] { getIdentifierName(literal); }), cast_error);

    EXPECT_EQ(tryGetIdentifierName(id), std::optional<String>("x"));
    EXPECT_EQ(tryGetIdentifierName(ASTPtr{}), std::nullopt);
    EXPECT_EQ(castErrorOf([&] { tryGetIdentifierName(literal); }), cast_error);

    String out = "kept";
    EXPECT_FALSE(tryGetIdentifierNameInto(ASTPtr{}, out));
    // A failed lookup must leave the output string as it was.
    EXPECT_EQ(out, "kept");
    EXPECT_TRUE(tryGetIdentifierNameInto(id, out));
    EXPECT_EQ(out, "x");
    EXPECT_EQ(castErrorOf([&] { tryGetIdentifierNameInto(literal, out); }), cast_error);
}

TEST(Clone, ListsCopyEachChildOnceInOrder)
{
    auto source
        = list({ident("a"), std::make_shared<ASTLiteral>(FieldVal(UInt64(2))), makeASTFunction("f", ident("b"))});
    source->_separator = ' ';
    // clone keeps the separator and copies each child, so no child pointer is shared with the
    // source.
    ASTPtr copy = source->clone();
    auto & copied = copy->Cast<ASTExpressionList>();
    ASSERT_EQ(copied.size(), 3u);
    EXPECT_EQ(copied._separator, ' ');
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NE(copied._children[i], source->_children[i]);
    EXPECT_EQ(printTree(copy), "[a  2  f(b)]");

    // Renaming the copied identifier must not change how the source prints, which proves the child
    // really was copied.
    copied._children[0]->Cast<ASTIdentifier>()._full_name = "changed";
    EXPECT_EQ(printTree(source), "[a  2  f(b)]");

    /// The copy constructor shares the children.
    ASTExpressionList shallow(*source);
    EXPECT_EQ(shallow._children[0], source->_children[0]);

    /// More than seven children.
    ASTPtrs many;
    // Ten children are more than the seven held inline, so this clones a list whose storage is on
    // the heap.
    for (int i = 0; i < 10; ++i)
        many.push_back(ident("c"));
    EXPECT_EQ(list(many)->clone()->Cast<ASTExpressionList>().size(), 10u);
}

TEST(Clone, LiteralAndIdentifier)
{
    ASTLiteral literal(FieldVal(String("s")));
    literal._origin_str = "'s'";
    ASTPtr copy = literal.clone();
    // The text the literal was written as survives cloning.
    EXPECT_EQ(copy->Cast<ASTLiteral>()._origin_str, "'s'");
    EXPECT_EQ(printTree(copy), "'s'");

    ASTPtrs params{ident("p")};
    ASTIdentifier id(std::vector<String>{"a"}, false, std::move(params));
    ASTPtr id_copy = id.clone();
    // An identifier clone copies its parameter nodes and keeps the same name parts.
    EXPECT_NE(id_copy->Cast<ASTIdentifier>()._name_params[0], id._name_params[0]);
    EXPECT_EQ(id_copy->Cast<ASTIdentifier>()._name_parts, id._name_parts);

    /// A clone has its own owner.
    EXPECT_EQ(id_copy->ptr(), id_copy);
}

TEST(Clone, AsteriskSharesOnlyItsExpression)
{
    auto except = std::make_shared<ASTColumnsExceptTransformer>();
    except->_children = {ident("a")};
    auto transformers = std::make_shared<ASTColumnsTransformerList>();
    transformers->_elements = {except};
    auto asterisk = std::make_shared<ASTAsterisk>();
    asterisk->_transformers = transformers;
    asterisk->_expression = ident("e");

    ASTPtr copy = asterisk->clone();
    const auto & copied = copy->Cast<ASTAsterisk>();
    // The transformer list and each of its elements are copied, while _expression stays the same
    // pointer as in the source.
    EXPECT_NE(copied._transformers, asterisk->_transformers);
    EXPECT_NE(copied._transformers->Cast<ASTColumnsTransformerList>()._elements[0], except);
    EXPECT_EQ(copied._expression, asterisk->_expression);
    EXPECT_EQ(printTree(copy), "* EXCEPT(a)");
}

TEST(Clone, MatchersAndTransformers)
{
    auto qualified = std::make_shared<ASTQualifiedAsterisk>();
    qualified->_qualifier = ident("t");
    // A qualified asterisk copies its qualifier node.
    EXPECT_NE(qualified->clone()->Cast<ASTQualifiedAsterisk>()._qualifier, qualified->_qualifier);
    EXPECT_EQ(printTree(qualified), "t.*");

    auto list_matcher = std::make_shared<ASTColumnsListMatcher>();
    list_matcher->_column_list = list({ident("a"), ident("b")});
    // A list matcher copies its column list.
    EXPECT_NE(list_matcher->clone()->Cast<ASTColumnsListMatcher>()._column_list, list_matcher->_column_list);
    EXPECT_EQ(printTree(list_matcher), "COLUMNS(a, b)");

    auto regexp = std::make_shared<ASTColumnsRegexpMatcher>();
    regexp->_original_pattern = "^a";
    // This fills _column_matcher from the pattern. The clone then holds the same compiled matcher
    // rather than compiling again.
    compileColumnsPattern(regexp->_original_pattern, regexp->_column_matcher);
    auto regexp_copy = regexp->clone();
    EXPECT_EQ(regexp_copy->Cast<ASTColumnsRegexpMatcher>().getMatcher(), regexp->getMatcher());
    EXPECT_EQ(regexp_copy->Cast<ASTColumnsRegexpMatcher>().getPattern(), "^a");

    auto qualified_list = std::make_shared<ASTQualifiedColumnsListMatcher>();
    qualified_list->_qualifier = ident("t");
    qualified_list->_column_list = list({ident("a")});
    auto ql_copy = qualified_list->clone();
    EXPECT_NE(ql_copy->Cast<ASTQualifiedColumnsListMatcher>()._qualifier, qualified_list->_qualifier);
    // The qualified list matcher copies its qualifier, and the copy prints with the qualifier
    // before COLUMNS.
    EXPECT_EQ(printTree(ql_copy), "t.COLUMNS(a)");

    /// The qualified regexp matcher shares everything with its copy.
    auto qualified_regexp = std::make_shared<ASTQualifiedColumnsRegexpMatcher>();
    qualified_regexp->_qualifier = ident("t");
    qualified_regexp->_transformers = std::make_shared<ASTColumnsTransformerList>();
    qualified_regexp->setPattern("b.*");
    auto qr_copy = qualified_regexp->clone();
    const auto & qr = qr_copy->Cast<ASTQualifiedColumnsRegexpMatcher>();
    EXPECT_EQ(qr._qualifier, qualified_regexp->_qualifier);
    EXPECT_EQ(qr._transformers, qualified_regexp->_transformers);
    EXPECT_EQ(qr._column_matcher, qualified_regexp->_column_matcher);
    // The shared matcher compiled by setPattern works: "bcd" fully matches "b.*".
    EXPECT_TRUE(re2::RE2::FullMatch("bcd", *qr._column_matcher));

    auto apply = std::make_shared<ASTColumnsApplyTransformer>();
    apply->_func_name = "f";
    apply->_parameters = list({std::make_shared<ASTLiteral>(FieldVal(UInt64(1)))});
    apply->_lambda = makeASTFunction("lambda", ident("x"));
    auto apply_copy = apply->clone();
    // The parameters and the lambda are copied; the function name is kept as a plain value.
    EXPECT_NE(apply_copy->Cast<ASTColumnsApplyTransformer>()._parameters, apply->_parameters);
    EXPECT_NE(apply_copy->Cast<ASTColumnsApplyTransformer>()._lambda, apply->_lambda);
    EXPECT_EQ(apply_copy->Cast<ASTColumnsApplyTransformer>()._func_name, "f");

    auto replacement = std::make_shared<ASTColumnsReplaceTransformer::Replacement>();
    replacement->_name = "a";
    replacement->_children = {makeASTFunction("plus", ident("a"), ident("b"))};
    auto replace = std::make_shared<ASTColumnsReplaceTransformer>();
    replace->_is_strict = true;
    replace->_children = {replacement};
    auto replace_copy = replace->clone();
    const auto & rc = replace_copy->Cast<ASTColumnsReplaceTransformer>();
    EXPECT_TRUE(rc._is_strict);
    EXPECT_NE(rc._children[0], replacement);
    // Replace copies two levels down: each replacement and the expression it holds are new nodes,
    // and the strict flag is kept.
    EXPECT_NE(rc._children[0]->Cast<ASTColumnsReplaceTransformer::Replacement>()._children[0],
              replacement->_children[0]);
    EXPECT_EQ(printTree(replace_copy), "REPLACE STRICT(plus(a, b) AS a)");
}

TEST(ColumnsPattern, CompileErrorsAndSuccess)
{
    ASTColumnsExceptTransformer except;
    // setPattern with its default argument compiles the pattern and records the text it was given.
    EXPECT_NO_THROW(except.setPattern("^a"));
    ASSERT_TRUE(except._column_matcher);
    EXPECT_EQ(except._original_pattern, "^a");

    auto copy = except.clone();
    // A cloned EXCEPT transformer points at the same compiled matcher.
    EXPECT_EQ(copy->Cast<ASTColumnsExceptTransformer>()._column_matcher, except._column_matcher);

    ASTColumnsExceptTransformer bad;
    // The message holds the pattern and the RE2 error text. Even so, the pattern is recorded and a
    // matcher that is not ok() is left behind.
    const std::string message = castErrorOf([&] { bad.setPattern("("); });
    EXPECT_EQ(message, "COLUMNS pattern ( cannot be compiled: missing ): (");
    EXPECT_EQ(bad._original_pattern, "(");
    ASSERT_TRUE(bad._column_matcher);
    EXPECT_FALSE(bad._column_matcher->ok());

    ASTQualifiedColumnsRegexpMatcher unset;
    // Passing false skips compiling, so no error is thrown and the matcher stays null.
    unset.setPattern("(", false);
    EXPECT_EQ(unset._original_pattern, "(");
    EXPECT_FALSE(unset._column_matcher);
}

TEST(TreePrinter, UnknownKindsAndNulls)
{
    class Unknown : public IAST
    {
    public:
        Unknown() : IAST(T_None) { }
        ASTPtr clone() const override { return std::make_shared<Unknown>(); }
    };
    // A node of unknown kind prints as its kind number, here 0 for T_None, and a null pointer
    // prints "<null>".
    EXPECT_EQ(printTree(std::make_shared<Unknown>()), "<kind 0>");
    EXPECT_EQ(printTree(ASTPtr{}), "<null>");

    auto f = makeASTFunction("count", ident("x"));
    f->_alias = "n";
    // The DISTINCT flag lives on the function info cast to GeneralFunctionInfo, and the alias
    // prints after the call as "AS n".
    f->_func_info->Cast<GeneralFunctionInfo>()._is_distinct = true;
    EXPECT_EQ(printTree(f), "count(DISTINCT x) AS n");

    FieldVal map_value{Map{FieldVal(UInt64(1)), FieldVal(String("a"))}};
    // A map built from the flat values 1 and 'a' prints as one key-value pair.
    EXPECT_EQ(printTree(std::make_shared<ASTLiteral>(map_value)), "{1: 'a'}");
    EXPECT_EQ(printTree(std::make_shared<ASTLiteral>(FieldVal(Int64(-5)))), "-5");
    EXPECT_EQ(printTree(std::make_shared<ASTLiteral>(FieldVal(true))), "true");
}

}
}
