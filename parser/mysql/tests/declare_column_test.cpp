/*
 * Checks the column declaration rule, which reads a column name, a data type and an option list
 * into a node holding the options by key. Each case is printed with the input left over, so the
 * cases show both which options were recognised and where the declaration stops. Later tests
 * inspect the literal types stored for flags and check that a very long option run parses within a
 * small depth limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "parser/ast_literal.h"
#include "parser/mysql/parser_declare_column.h"
#include "parser/mysql/parser_declare_option.h"
#include "parser/tests/query_parse_helper.h"
#include "parser/tests/rule_outcome.h"

namespace vexo::sql::myparser
{
namespace
{

// Builds a fresh parser for each text and returns the printed tree together with any unread rest.
std::string column(const std::string & text)
{
    ParserDeclareColumn parser;
    return testing::printWithRest(parser, text);
}

TEST(DeclareColumn, OptionsByKey)
{
    // Options print in the order written. CHARSET and CHARACTER SET fill separate keys, and type
    // arguments such as (10,2) or (6) and words like unsigned do not appear in the printed type. A
    // reference gets MATCH FULL and ON UPDATE RESTRICT when they are not written. A CHECK followed
    // by NOT NULL fails because the constraint rule reads NOT as the start of NOT ENFORCED, and
    // that failure undoes the whole option list.
    testing::expectPrinted(
        column,
        {
            {"a INT", "a INT"},
            {"a INT NOT NULL DEFAULT 0 AUTO_INCREMENT COMMENT 'id'",
             "a INT {is_null: 0, default: 0, auto_increment: 1, comment: 'id'}"},
            {"c TIMESTAMP DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP",
             "c TIMESTAMP {default: CURRENT_TIMESTAMP, on_update: CURRENT_TIMESTAMP}"},
            {"a DATETIME(6) NULL DEFAULT CURRENT_TIMESTAMP(6) ON UPDATE CURRENT_TIMESTAMP(6)",
             "a DATETIME {is_null: 1, default: CURRENT_TIMESTAMP(6), on_update: CURRENT_TIMESTAMP(6)}"},
            {"a INT DEFAULT = 5", "a INT {default: 5}"},
            {"a INT DEFAULT -1", "a INT {default: negate(1)}"},
            {"a INT DEFAULT (a + 1) COMMENT 'x'", "a INT {default: plus(a, 1), comment: 'x'}"},
            {"a decimal(10,2) unsigned zerofill DEFAULT '0.00'", "a decimal {default: '0.00'}"},
            {"a VARCHAR(10) NOT NULL CHARSET latin1 CHARACTER SET utf8",
             "a VARCHAR {is_null: 0, charset: latin1, charset_name: utf8}"},
            {"a INT COLLATE 'bin' COLUMN_FORMAT FIXED STORAGE DISK INVISIBLE",
             "a INT {collate: bin, column_format: FIXED, storage: DISK, invisible: 1}"},
            {"a INT AS (b + 1) STORED", "a INT {generated: plus(b, 1), is_stored: 1}"},
            {"d INT GENERATED ALWAYS AS (a + 1) VIRTUAL NOT NULL",
             "d INT {generated: plus(a, 1), is_stored: 0, is_null: 0}"},
            {"a INT REFERENCES t (id) ON DELETE CASCADE",
             "a INT {reference: REFERENCES t id MATCH FULL ON DELETE CASCADE ON UPDATE RESTRICT}"},
            {"a INT CHECK (a > 0)", "a INT {constraint: CHECK greater(a, 0)}"},
            {"a INT CONSTRAINT c CHECK (a > 0) NOT NULL", "a INT | CONSTRAINT c CHECK (a > 0) NOT NULL"},
            {"a INT NOT NULL CONSTRAINT c CHECK (a > 0) COMMENT 'x'",
             "a INT {is_null: 0, constraint: CONSTRAINT c CHECK greater(a, 0), comment: 'x'}"},
            {"`select` INT", "select INT"},
        });
}

TEST(DeclareColumn, KeysAndFlags)
{
    // The first value for a key wins and later ones are read and dropped, so NULL NOT NULL gives
    // is_null 1. A flag such as AUTO_INCREMENT takes no value, so after its '=' the 1 is left
    // unread.
    testing::expectPrinted(column,
                           {
                               {"a INT NULL NOT NULL", "a INT {is_null: 1}"},
                               {"a INT NOT NULL NULL", "a INT {is_null: 0}"},
                               {"a INT UNIQUE KEY", "a INT {unique_key: 1}"},
                               {"a INT UNIQUE", "a INT {unique_key: 1}"},
                               {"a INT KEY", "a INT {primary_key: 1}"},
                               {"a INT PRIMARY KEY UNIQUE", "a INT {primary_key: 1, unique_key: 1}"},
                               {"a INT COMMENT 'x' COMMENT 'y'", "a INT {comment: 'x'}"},
                               {"a INT AUTO_INCREMENT = 1", "a INT {auto_increment: 1} | 1"},
                           });
}

TEST(DeclareColumn, WhereTheColumnEnds)
{
    // A comma ends the column and stays unread. When an option value fails, such as a DEFAULT with
    // nothing usable after it or an unquoted COMMENT, every option is dropped and only the name
    // and type are kept. A missing or unknown type, a parenthesized name and empty input fail
    // outright.
    testing::expectPrinted(column,
                           {
                               {"a INT NOT NULL, b INT", "a INT {is_null: 0} | , b INT"},
                               {"a INT DEFAULT 0, PRIMARY KEY (a)", "a INT {default: 0} | , PRIMARY KEY (a)"},
                               {"a INT DEFAULT", "a INT | DEFAULT"},
                               {"a INT NOT NULL DEFAULT )", "a INT | NOT NULL DEFAULT )"},
                               {"a INT COMMENT x", "a INT | COMMENT x"},
                               {"a INT CHECK (a > 0) NOT", "a INT | CHECK (a > 0) NOT"},
                               {"a", "<failed>"},
                               {"a UNKNOWNTYPE", "<failed>"},
                               {"(a) INT", "<failed>"},
                               {"", "<failed>"},
                           });
}

TEST(DeclareColumn, ValueNodes)
{
    ParserDeclareColumn parser;
    auto outcome = testing::runRule(parser, "a INT NOT NULL AUTO_INCREMENT PRIMARY KEY COMMENT 'id'");
    ASSERT_TRUE(outcome.consumed_all);
    const auto & node = outcome.node->Cast<ASTDeclareColumn>();
    EXPECT_EQ(node._kind, T_DeclareColumn);
    EXPECT_EQ(node._data_type->_kind, T_DataType);
    // Flag options are stored as UInt64 literals, while COMMENT holds the string without its
    // quotes.
    const auto & options = node._column_options->Cast<ASTDeclareOptions>()._changes;
    for (const char * key : {"is_null", "auto_increment", "primary_key"})
        EXPECT_EQ(options.at(key)->Cast<ASTLiteral>()._value.getType(), FieldVal::Types::UInt64) << key;
    EXPECT_EQ(options.at("comment")->Cast<ASTLiteral>()._value.safeGet<String>(), "id");
    EXPECT_STREQ(parser.getName(), "column declaration");
}

TEST(DeclareColumn, LongOptionRunsAreReadInALoop)
{
    std::string text = "a INT";
    for (int i = 0; i < 20000; ++i)
        text += i % 2 ? " NOT NULL" : " COMMENT 'c'";
    ParserDeclareColumn parser;
    // The third argument is a depth limit of 200. All 20000 options must still be read, and since
    // the first value per key wins only two keys remain.
    auto outcome = testing::runRule(parser, text, 200);
    ASSERT_TRUE(outcome.consumed_all);
    EXPECT_EQ(testing::printTree(outcome.node), "a INT {comment: 'c', is_null: 0}");
}

}
}
