/*
 * Checks the rules for index, foreign key, check constraint and reference declarations, plus the
 * key-part rule they use, by comparing printed trees with expected strings. In these strings ' | '
 * marks unread input and '<failed>' marks no match. A field-level test reads the index node's
 * members directly and pins the numeric values of several enum members. A last test checks that a
 * 20000-part key list parses under a low depth limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "parser/mysql/parser_declare_constraint.h"
#include "parser/mysql/parser_declare_index.h"
#include "parser/mysql/parser_declare_reference.h"
#include "parser/tests/query_parse_helper.h"
#include "parser/tests/rule_outcome.h"

namespace vexo::sql::myparser
{
namespace
{

TEST(DeclareIndex, ModesNamesAndKeyParts)
{
    // USING before the column list prints inline, while USING after it goes into the options as
    // index_type. CONSTRAINT without a symbol is dropped from the output. Without a name, KEY
    // USING does not match and a bare UNIQUE fails. Bare FULLTEXT or SPATIAL, or a lone column
    // list, give the UNKNOWN mode. ASC and DESC are accepted, even both together, and are not
    // printed.
    testing::expectPrinted(
        testing::printWithRule<ParserDeclareIndex>,
        {
            {"PRIMARY KEY (a)", "PRIMARY KEY [a]"},
            {"KEY (a)", "KEY [a]"},
            {"INDEX i (a, b)", "INDEX i [a, b]"},
            {"KEY k USING HASH (a(10) DESC, (a + b))", "KEY k USING HASH [a(10), plus(a, b)]"},
            {"KEY k (b(5)) USING BTREE COMMENT 'x'", "KEY k [b(5)] {index_type: BTREE, comment: 'x'}"},
            {"KEY k (a) USING BTREE COMMENT 'x' INVISIBLE", "KEY k [a] {index_type: BTREE, comment: 'x', visible: 0}"},
            {"KEY k (a ASC, b ASC DESC)", "KEY k [a, b]"},
            {"KEY k ()", "KEY k []"},
            {"UNIQUE KEY u (a)", "UNIQUE KEY u [a]"},
            {"UNIQUE INDEX ui USING HASH (a)", "UNIQUE INDEX ui USING HASH [a]"},
            {"KEY USING BTREE (a)", "<failed>"},
            {"UNIQUE (a)", "<failed>"},
            {"CONSTRAINT c UNIQUE INDEX (a)", "CONSTRAINT c UNIQUE INDEX [a]"},
            {"CONSTRAINT PRIMARY KEY (a)", "PRIMARY KEY [a]"},
            {"CONSTRAINT pk PRIMARY KEY USING hash (a)", "CONSTRAINT pk PRIMARY KEY USING HASH [a]"},
            {"FULLTEXT KEY ft (a) WITH PARSER ngram", "FULLTEXT KEY ft [a] {index_parser: ngram}"},
            {"FULLTEXT (a)", "UNKNOWN [a]"},
            {"SPATIAL INDEX (g)", "SPATIAL INDEX [g]"},
            {"SPATIAL (a)", "UNKNOWN [a]"},
            {"(a)", "UNKNOWN [a]"},
            {"KEY k (a) KEY_BLOCK_SIZE = 8 VISIBLE ENGINE_ATTRIBUTE '{}' SECONDARY_ENGINE_ATTRIBUTE 's'",
             "KEY k [a] {key_block_size: 8, visible: 1, engine_attribute: '{}', secondary_engine_attribute: 's'}"},
            {"KEY k (a) COMMENT 'x', b INT", "KEY k [a] {comment: 'x'} | , b INT"},
            {"KEY k (a) COMMENT x", "KEY k [a] | COMMENT x"},
            {"KEY k (a(x))", "<failed>"},
            {"KEY k (a", "<failed>"},
            {"a INT", "<failed>"},
        });
}

TEST(DeclareIndex, ForeignKeys)
{
    // A reference prints MATCH FULL and RESTRICT for any part not written, and prints ON DELETE
    // before ON UPDATE even when written the other way. Several referenced columns print as a
    // tuple. A qualified table or a missing REFERENCES clause fails.
    testing::expectPrinted(
        testing::printWithRule<ParserDeclareIndex>,
        {
            {"FOREIGN KEY fk (a) REFERENCES p (id) ON DELETE CASCADE",
             "FOREIGN KEY fk [a] REFERENCES p id MATCH FULL ON DELETE CASCADE ON UPDATE RESTRICT"},
            {"CONSTRAINT FOREIGN KEY (a) REFERENCES p (id)",
             "FOREIGN KEY [a] REFERENCES p id MATCH FULL ON DELETE RESTRICT ON UPDATE RESTRICT"},
            {"CONSTRAINT fk_1 FOREIGN KEY (a, b) REFERENCES p (x, y) ON UPDATE NO ACTION ON DELETE SET NULL",
             "CONSTRAINT fk_1 FOREIGN KEY [a, b] REFERENCES p tuple(x, y) MATCH FULL ON DELETE SET NULL ON UPDATE NO "
             "ACTION"},
            {"FOREIGN KEY (a)", "<failed>"},
            {"FOREIGN KEY (a) REFERENCES db.p (id)", "<failed>"},
        });
}

TEST(DeclareIndex, IndexKeyParts)
{
    // Key-part lengths run up to 4294967295, the largest 32-bit unsigned value; one more, a
    // negative length or empty parentheses fail. An expression part sits in its own parentheses,
    // and a back-quoted name keeps its space.
    testing::expectPrinted(testing::printWithRule<ParserIndexKeyPart>,
                           {
                               {"a", "a"},
                               {"a(10)", "a(10)"},
                               {"`a b`(3) DESC", "a b(3)"},
                               {"(lower(a))", "lower(a)"},
                               {"a(4294967295)", "a(4294967295)"},
                               {"a(4294967296)", "<failed>"},
                               {"a(-1)", "<failed>"},
                               {"a()", "<failed>"},
                           });
}

TEST(DeclareConstraint, Checks)
{
    // ENFORCED is accepted but not printed, while NOT ENFORCED is kept, and a NOT with nothing
    // after it fails the whole rule. The symbol must come after CONSTRAINT, and CONSTRAINT c with
    // no CHECK fails.
    testing::expectPrinted(testing::printWithRule<ParserDeclareConstraint>,
                           {
                               {"CHECK (a > 0)", "CHECK greater(a, 0)"},
                               {"CHECK (a > 0) NOT ENFORCED", "CHECK greater(a, 0) NOT ENFORCED"},
                               {"CHECK (a > 0) ENFORCED", "CHECK greater(a, 0)"},
                               {"CHECK (a > 0) NOT", "<failed>"},
                               {"CONSTRAINT CHECK (a > 0)", "CHECK greater(a, 0)"},
                               {"CONSTRAINT c CHECK (a > 0)", "CONSTRAINT c CHECK greater(a, 0)"},
                               {"CONSTRAINT c", "<failed>"},
                               {"CHECK", "<failed>"},
                               {"c CHECK (a > 0)", "<failed>"},
                           });
}

TEST(DeclareReference, MatchAndActions)
{
    // When ON UPDATE is repeated, the last one written is kept, here CASCADE over SET NULL. A
    // MATCH or ON DELETE SET that is cut short fails, as do a qualified table and a missing column
    // list.
    testing::expectPrinted(
        testing::printWithRule<ParserDeclareReference>,
        {
            {"REFERENCES p (id)", "REFERENCES p id MATCH FULL ON DELETE RESTRICT ON UPDATE RESTRICT"},
            {"REFERENCES p (id) MATCH SIMPLE ON UPDATE SET NULL ON UPDATE CASCADE",
             "REFERENCES p id MATCH SIMPLE ON DELETE RESTRICT ON UPDATE CASCADE"},
            {"REFERENCES p (id) MATCH PARTIAL ON DELETE SET DEFAULT ON UPDATE RESTRICT",
             "REFERENCES p id MATCH PARTIAL ON DELETE SET DEFAULT ON UPDATE RESTRICT"},
            {"REFERENCES `p` (id) MATCH FULL", "REFERENCES p id MATCH FULL ON DELETE RESTRICT ON UPDATE RESTRICT"},
            {"REFERENCES p (id) ON DELETE SET", "<failed>"},
            {"REFERENCES p (id) MATCH", "<failed>"},
            {"REFERENCES db.p (id)", "<failed>"},
            {"REFERENCES p", "<failed>"},
        });
}

TEST(DeclareIndex, NodeFieldsAndNames)
{
    ParserDeclareIndex parser;
    auto outcome = testing::runRule(parser, "CONSTRAINT c UNIQUE KEY u USING HASH (a(10))");
    ASSERT_TRUE(outcome.consumed_all);
    const auto & index = outcome.node->Cast<ASTDeclareIndex>();
    EXPECT_EQ(index._constraint_symbol, "c");
    EXPECT_EQ(index._index_name, "u");
    EXPECT_EQ(index._index_mode, ASTDeclareIndex::I_UniqueKey);
    EXPECT_EQ(index._index_type, ASTDeclareIndex::HASH);
    // No options were written, so the options member stays null rather than holding an empty list.
    // With no FOREIGN KEY, the reference is null too.
    EXPECT_EQ(index._index_options, nullptr);
    EXPECT_EQ(index._reference_definition, nullptr);
    const auto & part = index._index_columns->Cast<ASTExpressionList>()._children.at(0)->Cast<IndexKeyPart>();
    EXPECT_EQ(part._column_name, "a");
    EXPECT_EQ(part._column_len, 10u);

    EXPECT_STREQ(parser.getName(), "index declaration");
    EXPECT_STREQ(ParserIndexKeyPart().getName(), "index key part");
    EXPECT_STREQ(ParserDeclareConstraint().getName(), "constraint declaration");
    EXPECT_STREQ(ParserDeclareReference().getName(), "reference declaration");
    // These pin the numeric values of enum members, so reordering those enums breaks the test.
    EXPECT_EQ(static_cast<int>(ASTDeclareIndex::I_Unknown), 10);
    EXPECT_EQ(static_cast<int>(ASTDeclareReference::SET_DEFAULT), 4);
    EXPECT_EQ(static_cast<int>(ASTDeclareReference::MATCH_SIMPLE), 2);
}

TEST(DeclareIndex, LongKeyPartListsAreReadInALoop)
{
    std::string text = "KEY k (c0";
    for (int i = 1; i < 20000; ++i)
        text += ", c" + std::to_string(i) + "(3)";
    text += ")";
    ParserDeclareIndex parser;
    // All 20000 key parts must parse under a depth limit of 100, so the test requires that the
    // list not add depth for each element.
    auto outcome = testing::runRule(parser, text, 100);
    ASSERT_TRUE(outcome.consumed_all);
    EXPECT_EQ(outcome.node->Cast<ASTDeclareIndex>()._index_columns->Cast<ASTExpressionList>().size(), 20000u);
}

}
}
