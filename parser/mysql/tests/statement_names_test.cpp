/*
 * Checks the names that table, partition and sequence statement rules report, and that a syntax
 * error in such a statement names the rule, includes the word it wanted and gives the input left
 * where it stopped.
 */
#include <gtest/gtest.h>

#include "parser/mysql/parser_alter_query.h"
#include "parser/mysql/parser_create_query.h"
#include "parser/mysql/parser_declare_partition.h"
#include "parser/mysql/parser_declare_partition_options.h"
#include "parser/mysql/parser_declare_subpartition.h"
#include "parser/mysql/parser_drop_query.h"
#include "parser/mysql/parser_rename_table.h"
#include "parser/mysql/parser_truncate_query.h"
#include "parser/parser_sequence_query.h"
#include "parser/tests/rule_outcome.h"

using namespace vexo::sql;
using namespace vexo::sql::myparser;
using namespace vexo::sql::testing;

namespace
{

/// Where a statement breaks off, the syntax error names the rule and what it wanted there.
TEST(TableStatements, SyntaxErrorsNameTheRuleAndTheMissingWord)
{
    // Holds each rule behind unique_ptr so rules of different types share one array of cases.
    struct Case
    {
        std::unique_ptr<IParser> rule;
        const char * text;
        const char * rule_name;
        const char * wanted;
        const char * at;
    };
    // at is the text from where parsing stopped: for DROP INDEX i t the rule wanted ON at t, and
    // where the statement runs out, as in DROP SCHEMA IF EXISTS, it is empty. After LINEAR the
    // partition options rule wants KEY, so LINEAR LIST fails at LIST.
    Case cases[] = {
        {std::make_unique<ParserDropIndexQuery>(), "DROP INDEX i t", "drop index query", "ON", "t"},
        {std::make_unique<ParserDropDatabaseQuery>(), "DROP SCHEMA IF EXISTS", "drop database or schema query",
         "identifier", ""},
        {std::make_unique<ParserCreateIndexQuery>(), "CREATE INDEX i ON t (a", "create index query", "token", ""},
        {std::make_unique<ParserCreateViewQuery>(), "CREATE VIEW v SELECT 1", "create view query", "AS", "SELECT 1"},
        {std::make_unique<ParserSequenceQuery>(), "CREATE SEQUENCE s CACHE x", "sequence query", "number", "x"},
        {std::make_unique<ParserDeclarePartitionOptions>(), "PARTITION BY LINEAR LIST (a)",
         "partition options declaration", "KEY", "LIST (a)"},
    };
    for (auto & c : cases)
    {
        const RuleOutcome outcome = runRule(*c.rule, c.text);
        EXPECT_FALSE(outcome.matched) << c.text;
        EXPECT_STREQ(c.rule->getName(), c.rule_name);
        EXPECT_TRUE(expects(outcome, c.wanted)) << c.text;
        // expected_at must equal the remaining input exactly, so the check pins both the failing
        // token and everything after it.
        EXPECT_EQ(outcome.expected_at, c.at) << c.text;
    }
}

// Fixed names per rule; the create, alter and drop database rules name both database and schema,
// and the create, alter and drop sequence rules have names apart from the general sequence rule.
TEST(TableStatements, RuleNames)
{
    const std::pair<std::unique_ptr<IParser>, const char *> rules[] = {
        {std::make_unique<ParserCreateTableQuery>(), "create table query"},
        {std::make_unique<ParserCreateIndexQuery>(), "create index query"},
        {std::make_unique<ParserCreateViewQuery>(), "create view query"},
        {std::make_unique<ParserCreateDatabaseQuery>(), "create database or schema query"},
        {std::make_unique<ParserAlterDatabaseQuery>(), "alter database or schema query"},
        {std::make_unique<ParserAlterViewQuery>(), "alter view query"},
        {std::make_unique<ParserDropTableQuery>(), "drop table query"},
        {std::make_unique<ParserDropViewQuery>(), "drop view query"},
        {std::make_unique<ParserDropIndexQuery>(), "drop index query"},
        {std::make_unique<ParserDropDatabaseQuery>(), "drop database or schema query"},
        {std::make_unique<ParserRenameTableQuery>(), "rename table query"},
        {std::make_unique<ParserRTOptionQuery>(), "rename table option"},
        {std::make_unique<ParserTruncateQuery>(), "truncate table query"},
        {std::make_unique<ParserDeclarePartitionOptions>(), "partition options declaration"},
        {std::make_unique<ParserDeclarePartition>(), "partition declaration"},
        {std::make_unique<ParserDeclareSubPartition>(), "subpartition declaration"},
        {std::make_unique<ParserSequenceQuery>(), "sequence query"},
        {std::make_unique<ParserCreateSequenceQuery>(), "create sequence query"},
        {std::make_unique<ParserAlterSequenceQuery>(), "alter sequence query"},
        {std::make_unique<ParserDropSequenceQuery>(), "drop sequence query"},
    };
    for (const auto & [rule, name] : rules)
        EXPECT_STREQ(rule->getName(), name);
}

}
