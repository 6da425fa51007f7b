/*
 * Tests the rule that reads a run of table options in a CREATE or ALTER TABLE statement into one
 * declare-options node. The node maps lower-case option keys, such as character_set or
 * data_directory, to literal or identifier values. Most cases go through tableOptions and compare
 * printed text, where "<failed>" means no match and " | " is followed by whatever text was left
 * unread. The remaining tests look at the node classes behind each value, at inputs that are
 * expected to raise an internal error, and at the rule names and the words a failed read lists as
 * expected.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/tests/internal_error.h"
#include "parser/ast_identifier.h"
#include "parser/ast_literal.h"
#include "parser/mysql/parser_declare_option.h"
#include "parser/mysql/parser_declare_table_options.h"
#include "parser/tests/query_parse_helper.h"
#include "parser/tests/rule_outcome.h"

namespace vexo::sql::myparser
{
namespace
{

// Builds a new parser for each call, so no state from one case can reach the next. It returns the
// printed options, or "<failed>", with any unread text after " | ".
std::string tableOptions(const std::string & text)
{
    ParserDeclareTableOptions parser;
    return testing::printWithRest(parser, text);
}

// A case matches only when every value has the allowed shape. Spaces, "=" and a comma are all
// accepted between options; a trailing comma is also read. DEFAULT CHARSET is stored as
// character_set, and DATA DIRECTORY as data_directory. ENGINE accepts a bare, backquoted or
// double-quoted name, but not a single-quoted one. A word that starts no option, such as ADD, ends
// the run and is left as rest, while PARTITION, AS and empty input give no match at all.
TEST(TableOptions, KeysAndValues)
{
    testing::expectPrinted(
        tableOptions,
        {
            {"ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE utf8mb4_bin COMMENT='o' AUTO_INCREMENT=5 SHARD=4 "
             "TABLEGROUP='g' COLUMN_FAMILY='cf' TABLE_PATH='p'",
             "{engine: InnoDB, character_set: utf8mb4, collate: utf8mb4_bin, comment: 'o', auto_increment: 5, "
             "shard: 4, tablegroup: 'g', column_family: 'cf', table_path: 'p'}"},
            {"ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin COMMENT='orders'",
             "{engine: InnoDB, character_set: utf8mb4, collate: utf8mb4_bin, comment: 'orders'}"},
            {"AUTO_INCREMENT = 100 SHARD = 4 TABLEGROUP = 'g1' COLUMN_FAMILY = 'cf' TABLE_PATH = '/data/t'",
             "{auto_increment: 100, shard: 4, tablegroup: 'g1', column_family: 'cf', table_path: '/data/t'}"},
            {"AUTOEXTEND_SIZE 4 AVG_ROW_LENGTH 100 KEY_BLOCK_SIZE 8 MAX_ROWS 10 MIN_ROWS 1 STATS_SAMPLE_PAGES 5",
             "{autoextend_size: 4, avg_row_length: 100, key_block_size: 8, max_rows: 10, min_rows: 1, "
             "stats_sample_pages: 5}"},
            {"COMPRESSION 'zlib' CONNECTION 'c' DATA DIRECTORY '/d' INDEX DIRECTORY '/i' ENCRYPTION 'Y' PASSWORD 'p'",
             "{compression: 'zlib', connection: 'c', data_directory: '/d', index_directory: '/i', encryption: 'Y', "
             "password: 'p'}"},
            {"INSERT_METHOD LAST ROW_FORMAT = DYNAMIC UNION = (t1, t2) DEFAULT COLLATE utf8_bin",
             "{insert_method: LAST, row_format: DYNAMIC, union: tuple(t1, t2), collate: utf8_bin}"},
            {"AUTO_INCREMENT = 'abc' SHARD -1", "{auto_increment: 'abc', shard: -1}"},
            {"engine = `InnoDB`, comment 'x',", "{engine: InnoDB, comment: 'x'}"},
            {"ENGINE \"InnoDB\"", "{engine: InnoDB}"},
            {"ENGINE 'InnoDB'", "<failed>"},
            {"COMMENT bare", "<failed>"},
            {"ENGINE = InnoDB, ADD COLUMN c INT", "{engine: InnoDB} | ADD COLUMN c INT"},
            {"PARTITION BY HASH (a)", "<failed>"},
            {"AS SELECT 1", "<failed>"},
            {"", "<failed>"},
        });
}

// Charset and collate names may be bare, single-quoted or double-quoted, and all of them print
// unquoted. When an option repeats, the first value is kept and the later one is still read. For
// example, "DEFAULT CHARACTER SET latin1 CHARSET utf8" leaves nothing unread and prints only
// latin1. A number is not a name, and DEFAULTCHARSET is a single unknown word.
TEST(TableOptions, CharsetAndCollateNames)
{
    testing::expectPrinted(tableOptions,
                           {
                               {"CHARACTER SET 'latin1'", "{character_set: latin1}"},
                               {"CHARSET \"utf8mb4\"", "{character_set: utf8mb4}"},
                               {"DEFAULT CHARACTER SET latin1 CHARSET utf8", "{character_set: latin1}"},
                               {"DEFAULT CHARSET = binary", "{character_set: binary}"},
                               {"COLLATE 'utf8mb4_bin'", "{collate: utf8mb4_bin}"},
                               {"CHARSET DEFAULT", "{character_set: DEFAULT}"},
                               {"DEFAULTCHARSET utf8", "<failed>"},
                               {"CHARSET 1", "<failed>"},
                           });
}

// CHECKSUM and DELAY_KEY_WRITE accept only 0 or 1. STATS_PERSISTENT, PACK_KEYS and
// STATS_AUTO_RECALC also accept DEFAULT in any case and print it upper-case. A bad value fails the
// whole run, even after options that were read correctly, as "ENGINE = InnoDB CHECKSUM = 2" shows.
TEST(TableOptions, BooleanOptions)
{
    testing::expectPrinted(tableOptions,
                           {
                               {"CHECKSUM = 1", "{checksum: 1}"},
                               {"CHECKSUM 0 DELAY_KEY_WRITE 1", "{checksum: 0, delay_key_write: 1}"},
                               {"CHECKSUM = 2", "<failed>"},
                               {"ENGINE = InnoDB CHECKSUM = 2", "<failed>"},
                               {"STATS_PERSISTENT = default", "{stats_persistent: DEFAULT}"},
                               {"PACK_KEYS 0 STATS_AUTO_RECALC DEFAULT", "{pack_keys: 0, stats_auto_recalc: DEFAULT}"},
                               {"CHECKSUM = DEFAULT", "<failed>"},
                           });
    // For each of these values the test expects an internal error, caught by internalErrorOf,
    // rather than a plain failure to match. Only the message prefix is checked here; the exact
    // text is pinned for a single input just below.
    for (const char * text : {"CHECKSUM = TRUE", "CHECKSUM = '1'", "PACK_KEYS = -1", "ENGINE e DELAY_KEY_WRITE NULL"})
    {
        ParserDeclareTableOptions parser;
        auto error = test_support::internalErrorOf([&] { testing::runRule(parser, text); });
        EXPECT_TRUE(error && error->starts_with("Bad get: has ")) << text;
    }
    ParserDeclareTableOptions parser;
    EXPECT_EQ(test_support::internalErrorOf([&] { testing::runRule(parser, "CHECKSUM=TRUE"); }),
              "Bad get: has Bool, requested 1");
}

// A STORAGE clause after the tablespace name is read and then dropped from the output. It accepts
// MEMORY or DISK in any case. An unknown storage word, or a quoted tablespace name, makes the
// whole run fail.
TEST(TableOptions, Tablespaces)
{
    testing::expectPrinted(tableOptions,
                           {
                               {"TABLESPACE ts", "{tablespace: ts}"},
                               {"TABLESPACE ts STORAGE MEMORY ENGINE e", "{tablespace: ts, engine: e}"},
                               {"TABLESPACE ts STORAGE disk", "{tablespace: ts}"},
                               {"TABLESPACE ts STORAGE FLASH", "<failed>"},
                               {"TABLESPACE 'ts'", "<failed>"},
                           });
}

// AUTO_INCREMENT 100 becomes an unsigned literal, while the signed SHARD -4 becomes a signed one.
// ENGINE e becomes an identifier. The quoted CHARSET 'x' is also turned into an identifier with
// one name part and no parameters. COMMENT stays a string literal that holds the text without its
// quotes.
TEST(TableOptions, ValueNodeClasses)
{
    ParserDeclareTableOptions parser;
    auto outcome = testing::runRule(parser, "AUTO_INCREMENT = 100 SHARD -4 ENGINE e CHARSET 'x' COMMENT 'c'");
    ASSERT_TRUE(outcome.consumed_all);
    const auto & options = outcome.node->Cast<ASTDeclareOptions>()._changes;
    EXPECT_EQ(options.at("auto_increment")->Cast<ASTLiteral>()._value.getType(), FieldVal::Types::UInt64);
    EXPECT_EQ(options.at("shard")->Cast<ASTLiteral>()._value.getType(), FieldVal::Types::Int64);
    EXPECT_EQ(options.at("engine")->_kind, T_Identifier);
    EXPECT_EQ(options.at("character_set")->Cast<ASTIdentifier>()._name_parts.size(), 1u);
    EXPECT_TRUE(options.at("character_set")->Cast<ASTIdentifier>()._name_params.empty());
    EXPECT_EQ(options.at("comment")->Cast<ASTLiteral>()._value.safeGet<String>(), "c");
}

TEST(TableOptions, Names)
{
    EXPECT_STREQ(ParserDeclareTableOptions().getName(), "table options declaration");
    EXPECT_STREQ(ParserCharsetOrCollateName().getName(), "charset or collate name");
    EXPECT_STREQ(ParserBoolOption<true>().getName(), "bool option with default");
    EXPECT_STREQ(ParserBoolOption<false>().getName(), "bool option with default");
    EXPECT_STREQ(ParserTablespaceName().getName(), "table space name");

    // Reading stops at ")" after ENGINE e. The outcome should then list option words that could
    // have come next, including multi-word ones such as DEFAULT CHARACTER SET.
    ParserDeclareTableOptions parser;
    auto outcome = testing::runRule(parser, "ENGINE e )");
    for (const char * word : {"AUTOEXTEND_SIZE", "DEFAULT CHARACTER SET", "TABLE_PATH", "SHARD", "UNION"})
        EXPECT_TRUE(testing::expects(outcome, word)) << word;
}

}
}
