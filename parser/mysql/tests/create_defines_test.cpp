/*
 * Tests the rule for a CREATE TABLE body: a comma-separated list of column, index and constraint
 * definitions that ParserCreateDefines sorts into separate columns, indices and constraints lists
 * of an ASTCreateDefines. The tests print parsed trees, check the rule names a syntax error
 * reports, and run long and deeply nested bodies under depth limits. They also compare the element
 * rule with PlainDefine, which tries every kind in order, to show that the column shortcut changes
 * nothing observable. The last tests check that clone() deep-copies every node level, that a plain
 * copy shares children, and that absent lists stay null.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "common/tests/internal_error.h"
#include "parser/ast_identifier.h"
#include "parser/ast_literal.h"
#include "parser/common_parsers.h"
#include "parser/expression_list_parsers.h"
#include "parser/mysql/parser_create_defines.h"
#include "parser/mysql/parser_declare_column.h"
#include "parser/mysql/parser_declare_constraint.h"
#include "parser/mysql/parser_declare_index.h"
#include "parser/mysql/parser_declare_option.h"
#include "parser/mysql/parser_declare_reference.h"
#include "parser/tests/query_parse_helper.h"
#include "parser/tests/rule_outcome.h"

namespace vexo::sql::myparser
{
namespace
{

using testing::printTree;

// Returns the printed tree the list rule builds for text, followed by any unread rest after " | ",
// or "<failed>".
std::string defines(const std::string & text)
{
    ParserCreateDefines parser;
    return testing::printWithRest(parser, text);
}

TEST(CreateDefines, SortsElementsByKind)
{
    // The first case shows that elements land in their own kind's list whatever their order in the
    // text. A foreign key with no MATCH or ON UPDATE prints MATCH FULL and ON UPDATE RESTRICT, an
    // inline UNIQUE becomes a column option, and a key part keeps its prefix length. Backquoted or
    // keyword-like names still read as columns. A trailing comma or half element stays unread,
    // with the elements before it kept. When an option fails part way, as COMMENT with a bare word
    // does, the column keeps none of its options. An empty body fails.
    testing::expectPrinted(
        defines,
        {
            {"a INT NOT NULL DEFAULT 0 AUTO_INCREMENT COMMENT 'id', b VARCHAR(10) UNIQUE, c TIMESTAMP DEFAULT "
             "CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP, d INT GENERATED ALWAYS AS (a + 1) STORED, PRIMARY KEY "
             "(a), KEY k (b(5)) USING BTREE COMMENT 'x', CONSTRAINT c CHECK (a > 0), FOREIGN KEY (a) REFERENCES p "
             "(id) ON DELETE CASCADE",
             "columns [a INT {is_null: 0, default: 0, auto_increment: 1, comment: 'id'}, b VARCHAR {unique_key: 1}, "
             "c TIMESTAMP {default: CURRENT_TIMESTAMP, on_update: CURRENT_TIMESTAMP}, "
             "d INT {generated: plus(a, 1), is_stored: 1}] "
             "indices [PRIMARY KEY [a], KEY k [b(5)] {index_type: BTREE, comment: 'x'}, "
             "FOREIGN KEY [a] REFERENCES p id MATCH FULL ON DELETE CASCADE ON UPDATE RESTRICT] "
             "constraints [CONSTRAINT c CHECK greater(a, 0)]"},
            {"a INT, b INT, PRIMARY KEY (a), CHECK (b > 0)",
             "columns [a INT, b INT] indices [PRIMARY KEY [a]] constraints [CHECK greater(b, 0)]"},
            {"a INT NOT NULL, b INT DEFAULT 0, PRIMARY KEY (a)",
             "columns [a INT {is_null: 0}, b INT {default: 0}] indices [PRIMARY KEY [a]]"},
            {"a INT", "columns [a INT]"},
            {"PRIMARY KEY (a)", "indices [PRIMARY KEY [a]]"},
            {"KEY k (a), a INT, KEY j (a)", "columns [a INT] indices [KEY k [a], KEY j [a]]"},
            {"CONSTRAINT c CHECK (a > 0)", "constraints [CONSTRAINT c CHECK greater(a, 0)]"},
            {"`key` INT, `check` INT, `primary` INT, unique_id INT, fulltext INT",
             "columns [key INT, check INT, primary INT, unique_id INT, fulltext INT]"},
            {"a INT,", "columns [a INT] | ,"},
            {"a INT, b", "columns [a INT] | , b"},
            {"a INT NOT NULL COMMENT x", "columns [a INT] | NOT NULL COMMENT x"},
            {"", "<failed>"},
            {")", "<failed>"},
        });
}

TEST(CreateDefines, Names)
{
    EXPECT_STREQ(ParserCreateDefines().getName(), "table property list (column, index, constraint)");
    EXPECT_STREQ(ParserCreateDefine().getName(), "table property (column, index, constraint)");
    ParserCreateDefines parser;
    // After a trailing comma the list expects another element, so the failed attempt on "a INT, "
    // lists the element rule's name among the expected descriptions.
    auto outcome = testing::runRule(parser, "a INT, ");
    EXPECT_TRUE(testing::expects(outcome, "table property (column, index, constraint)"));
}

TEST(CreateDefines, LongBodiesAreReadInALoop)
{
    std::string text;
    // 5000 rounds of a column and a key, plus one CHECK, give 10001 elements.
    for (int i = 0; i < 5000; ++i)
        text += "c" + std::to_string(i) + " INT NOT NULL DEFAULT 0, KEY k" + std::to_string(i) + " (c0), ";
    text += "CHECK (c0 > 0)";
    ParserCreateDefines parser;
    // The depth limit of 200 is far below the element count, yet the whole text is read, so the
    // depth used does not grow with each element.
    auto outcome = testing::runRule(parser, text, 200);
    ASSERT_TRUE(outcome.consumed_all);
    const auto & node = outcome.node->Cast<ASTCreateDefines>();
    EXPECT_EQ(node._columns->size(), 5000u);
    EXPECT_EQ(node._indices->size(), 5000u);
    EXPECT_EQ(node._contraints->size(), 1u);
}

/// Deep nesting inside an element ends in the depth error, not in an exhausted stack.
TEST(CreateDefines, DeepNestingFailsCleanly)
{
    // Each text opens 100000 parentheses at a different place where an expression can start: a
    // default, a key part, a check, a reference and a generated column. With a limit of 1000, each
    // must throw InternalException.
    const std::string open(100000, '(');
    for (const std::string & text :
         {"a INT DEFAULT " + open, "KEY k (" + open, "CHECK " + open, "a INT REFERENCES p " + open, "a INT AS " + open})
    {
        ParserCreateDefines parser;
        bool threw = false;
        try
        {
            testing::runRule(parser, text, 1000);
        }
        catch (const InternalException &)
        {
            threw = true;
        }
        // A failing case is named by its first 30 characters in the message.
        EXPECT_TRUE(threw) << text.substr(0, 30);
    }
}

/// The element rule without its shortcut for columns: index, then
/// constraint, then column, each tried in turn.
class PlainDefine : public IParserBase
{
public:
    // Reports the same name as the real element rule, so the expected-description lists of both
    // rules can compare equal.
    const char * getName() const override { return ParserCreateDefine().getName(); }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override
    {
        // The || chain stops at the first kind that matches, so a text that the index rule accepts
        // is never tried as a constraint or a column.
        return ParserDeclareIndex().parse(pos, node, expected) || ParserDeclareConstraint().parse(pos, node, expected)
            || ParserDeclareColumn().parse(pos, node, expected);
    }
};

/// Everything a parse leaves behind, or the error it throws.
std::string outcomeOf(IParser & rule, const std::string & text, uint32_t max_depth, bool recording)
{
    // Stays empty when the parse throws; in that case the error text is returned and the outcome
    // is never read.
    std::optional<testing::RuleOutcome> outcome;
    const auto error
        = test_support::internalErrorOf([&] { outcome = testing::runRule(rule, text, max_depth, recording); });
    if (error)
        return "error: " + *error;
    // The result joins the tree, the end and furthest-examined token indices, the place where
    // expectations were recorded, and every expected description, so two rules compare equal only
    // when all of these match.
    std::string result = outcome->matched ? printTree(outcome->node) : "<failed>";
    result += " | read " + std::to_string(outcome->end_index) + ", looked at " + std::to_string(outcome->examined_index)
        + " | at '" + outcome->expected_at + "':";
    for (const auto & variant : outcome->expected)
        result += " [" + variant + "]";
    return result;
}

/// The element rule reads a column alone when its first token can start
/// nothing else: trees, positions, errors and the descriptions a syntax
/// error lists stay those of trying every kind in turn, for names near the
/// index and constraint words and for elements that fail at any point.
TEST(CreateDefines, ColumnShortcutLeavesWhatTryingEveryKindLeaves)
{
    // Includes names that start like index or constraint words (keys, index_a, primaryx, checked),
    // bare keywords used as names, real index and constraint elements, elements that break at
    // different points, and an empty text.
    const char * const elements[] = {"a INT",
                                     "`a` INT",
                                     "`KEY` INT",
                                     "keys INT",
                                     "index_a INT",
                                     "Key_block_size INT",
                                     "primaryx INT",
                                     "checked BOOL",
                                     "constraints INT NOT NULL",
                                     "a",
                                     "a INT NOT",
                                     "a INT NOT NULL DEFAULT",
                                     "a NOSUCHTYPE",
                                     "a INT REFERENCES p (id) ON DELETE",
                                     "a INT CHECK (a > 0)",
                                     "a INT, b",
                                     "a INT, KEY k (a), CHECK (a > 0)",
                                     "a INT DEFAULT ((1))",
                                     "KEY k (a)",
                                     "key INT",
                                     "INDEX INT",
                                     "spatial INT",
                                     "fulltext INT",
                                     "unique INT",
                                     "primary INT",
                                     "foreign INT",
                                     "check INT",
                                     "Constraint INT",
                                     "key",
                                     "PRIMARY KEY (a)",
                                     "primary",
                                     "UNIQUE u (a)",
                                     "FULLTEXT (a)",
                                     "CHECK (a > 0)",
                                     "constraint c check (a > 0)",
                                     "CONSTRAINT c",
                                     "FOREIGN KEY (a) REFERENCES p (b)",
                                     "1 INT",
                                     "(a)",
                                     ""};
    // Each text runs under depth limits from 0 to 30 and with expectation recording on and off, so
    // any difference in depth use or in recorded expectations between the two rules shows up.
    for (const char * text : elements)
        for (uint32_t max_depth : {0u, 2u, 3u, 4u, 5u, 8u, 30u})
            for (bool recording : {true, false})
            {
                // Both lists are built fresh for each run with the same comma separator and false
                // flag, so the element rule is the only difference between them.
                ParserList with_shortcut(std::make_unique<ParserCreateDefine>(),
                                         std::make_unique<ParserToken>(TokenType::Comma), false);
                ParserList plain(std::make_unique<PlainDefine>(), std::make_unique<ParserToken>(TokenType::Comma),
                                 false);
                EXPECT_EQ(outcomeOf(with_shortcut, text, max_depth, recording),
                          outcomeOf(plain, text, max_depth, recording))
                    << text << " within " << max_depth << (recording ? "" : ", silent");
            }
}

/// Parses `text` with the table element list and returns the only element of the given kind's list.
ASTPtr firstElement(const std::string & text, std::shared_ptr<ASTExpressionList> ASTCreateDefines::*list)
{
    ParserCreateDefines parser;
    auto outcome = testing::runRule(parser, text);
    EXPECT_TRUE(outcome.consumed_all) << text;
    // The member pointer picks which of the three lists to read, and at(0) checks the index, so an
    // empty list throws.
    return (outcome.node->Cast<ASTCreateDefines>().*list)->_children.at(0);
}

/// The clone prints like the source and shares no child; the copy shares every child.
template <typename Node>
void expectCloneIndependent(const ASTPtr & source, const std::function<std::vector<ASTPtr>(const Node &)> & children)
{
    ASTPtr clone = source->clone();
    EXPECT_EQ(printTree(clone), printTree(source));
    EXPECT_EQ(clone->_kind, Node::KIND);
    // A copy made with the copy constructor is not owned by any shared_ptr, so its weak_from_this
    // is expired, yet its child pointers are the source's own.
    const Node copy(source->Cast<Node>());
    EXPECT_TRUE(copy.weak_from_this().expired());
    auto source_children = children(source->Cast<Node>());
    auto clone_children = children(clone->Cast<Node>());
    auto copy_children = children(copy);
    ASSERT_EQ(source_children.size(), clone_children.size());
    for (size_t i = 0; i < source_children.size(); ++i)
    {
        ASSERT_TRUE(source_children[i]) << i;
        // A different pointer in the clone shows that clone() recursed into that child, while the
        // copy must hold the same pointer.
        EXPECT_NE(source_children[i], clone_children[i]) << i;
        EXPECT_EQ(source_children[i], copy_children[i]) << i;
    }
}

TEST(CreateDefines, ClonesAreIndependent)
{
    // The body reaches every node type that has children: a column with a default, a reference and
    // a check; an index with a prefix key part, an expression key part, a comment and a reference;
    // and a named check constraint.
    const std::string body = "a INT NOT NULL DEFAULT (1 + 2) REFERENCES p (id) CHECK (a > 0), "
                             "CONSTRAINT f FOREIGN KEY k (a(3), (a + 1)) COMMENT 'x' REFERENCES p (id), "
                             "CONSTRAINT c CHECK (a > 0)";
    ParserCreateDefines parser;
    auto outcome = testing::runRule(parser, body);
    ASSERT_TRUE(outcome.consumed_all);
    const std::string before = printTree(outcome.node);

    expectCloneIndependent<ASTCreateDefines>(outcome.node, [](const ASTCreateDefines & n) {
        return std::vector<ASTPtr>{n._columns, n._indices, n._contraints};
    });
    ASTPtr column = firstElement(body, &ASTCreateDefines::_columns);
    expectCloneIndependent<ASTDeclareColumn>(column, [](const ASTDeclareColumn & n) {
        return std::vector<ASTPtr>{n._data_type, n._column_options};
    });
    // Column options form a map from option name to node, and "reference" and "constraint" are the
    // entries the REFERENCES and CHECK options above produce.
    const auto & options = column->Cast<ASTDeclareColumn>()._column_options;
    expectCloneIndependent<ASTDeclareOptions>(options, [](const ASTDeclareOptions & n) {
        std::vector<ASTPtr> values;
        for (const auto & entry : n._changes)
            values.push_back(entry.second);
        return values;
    });
    const auto & column_options = options->Cast<ASTDeclareOptions>()._changes;
    expectCloneIndependent<ASTDeclareReference>(column_options.at("reference"), [](const ASTDeclareReference & n) {
        return std::vector<ASTPtr>{n._reference_expression};
    });
    expectCloneIndependent<ASTDeclareConstraint>(column_options.at("constraint"), [](const ASTDeclareConstraint & n) {
        return std::vector<ASTPtr>{n._check_expression};
    });
    ASTPtr index = firstElement(body, &ASTCreateDefines::_indices);
    expectCloneIndependent<ASTDeclareIndex>(index, [](const ASTDeclareIndex & n) {
        return std::vector<ASTPtr>{n._index_columns, n._index_options, n._reference_definition};
    });
    ASTPtr key_part = index->Cast<ASTDeclareIndex>()._index_columns->Cast<ASTExpressionList>()._children.at(0);
    // A key part has no child nodes to compare, so only its printed form and kind are checked.
    expectCloneIndependent<IndexKeyPart>(key_part, [](const IndexKeyPart &) { return std::vector<ASTPtr>{}; });

    /// Changing every clone leaves the source as it was.
    ASTPtr clone = outcome.node->clone();
    auto & cloned = clone->Cast<ASTCreateDefines>();
    cloned._columns->_children.at(0)->Cast<ASTDeclareColumn>()._name = "changed";
    cloned._indices->_children.at(0)->Cast<ASTDeclareIndex>()._index_name = "changed";
    cloned._contraints->_children.clear();
    EXPECT_EQ(printTree(outcome.node), before);
}

TEST(CreateDefines, AbsentListsStayAbsentInClones)
{
    ParserCreateDefines parser;
    auto outcome = testing::runRule(parser, "a INT, b INT");
    // The body has only columns, so the clone's index and constraint lists stay null instead of
    // becoming empty lists, and the columns list keeps its ',' separator.
    ASTPtr clone = outcome.node->clone();
    const auto & cloned = clone->Cast<ASTCreateDefines>();
    EXPECT_EQ(cloned._indices, nullptr);
    EXPECT_EQ(cloned._contraints, nullptr);
    EXPECT_EQ(cloned._columns->_separator, ',');
    EXPECT_EQ(outcome.node->Cast<ASTCreateDefines>()._columns->size(), 2u);
    // These checks fail if the numeric values of the node kind enumerators change.
    EXPECT_EQ(T_CreateDefines, 81);
    EXPECT_EQ(T_DeclareColumn, 80);
    EXPECT_EQ(T_DeclareIndex, 79);
    EXPECT_EQ(T_DeclareConstraint, 73);
    EXPECT_EQ(T_DeclareReference, 72);
    EXPECT_EQ(T_IndexKeyPart, 82);
}

}
}
