/*
 * Checks the LOCK/UNLOCK TABLES and LOCK/UNLOCK INSTANCE rule by printing what it parses. Each
 * case pairs an input with the expected print: text after " | " is input the rule left unread, and
 * "<failed>" means the rule did not match. The last test clones parsed trees and compares them
 * with their sources.
 */
#include <gtest/gtest.h>

#include "parser/mysql/ast_lock_query.h"
#include "parser/mysql/parser_lock_query.h"
#include "parser/mysql/tests/admin_tree_printer.h"
#include "parser/tests/query_parse_helper.h"

using namespace vexo::sql;
using namespace vexo::sql::myparser;
using namespace vexo::sql::testing;

namespace
{

// Builds a fresh rule for each call, so no parse state carries over between cases.
std::string printLock(const char * text)
{
    ParserLockQuery rule;
    return printAdminRule(rule, text);
}

// The cases show that an alias needs AS, that LOCAL is read only after READ, and that backticked
// names print without their quotes.
TEST(LockQuery, Statements)
{
    const PrintCase cases[] = {
        {"LOCK TABLES t1 READ, db.t2 AS x LOW_PRIORITY WRITE, t3 READ LOCAL, t4 WRITE, t5",
         "LOCK TABLES [t1 READ, db.t2 AS x LOW_PRIORITY WRITE, t3 READ LOCAL, t4 WRITE, t5]"},
        {"LOCK TABLE t1 READ", "LOCK TABLES [t1 READ]"},
        {"lock tables `my t` as `a b` write", "LOCK TABLES [my t AS a b WRITE]"},
        {"LOCK TABLES", "LOCK TABLES []"},
        {"LOCK TABLES t1 a READ", "LOCK TABLES [t1] | a READ"},
        /// An option without its alias is no option: the empty list leaves the rest unread.
        {"LOCK TABLES t1 AS", "LOCK TABLES [] | t1 AS"},
        {"LOCK TABLES t1 READ,", "LOCK TABLES [t1 READ] | ,"},
        {"LOCK TABLES t1 WRITE LOCAL", "LOCK TABLES [t1 WRITE] | LOCAL"},
        {"UNLOCK TABLE", "UNLOCK TABLES"},
        {"unlock tables", "UNLOCK TABLES"},
        {"LOCK INSTANCE FOR BACKUP", "LOCK INSTANCE FOR BACKUP"},
        {"UNLOCK INSTANCE", "UNLOCK INSTANCE"},
    };
    expectPrinted(printLock, cases);
}

// These inputs are rejected outright, with nothing matched, unlike the partial matches above that
// print a remainder.
TEST(LockQuery, Mismatches)
{
    for (const char * text : {
             "LOCK TABLE t1, t2",
             "LOCK TABLE",
             "LOCK INSTANCE",
             "LOCK INSTANCE FOR",
             "UNLOCK",
             "LOCK t1 READ",
             "LOCKS TABLES t1",
         })
        EXPECT_EQ(printLock(text), "<failed>") << text;
}

TEST(LockQuery, CloneIsDeep)
{
    ParserLockQuery rule;
    auto parsed = parseWithRule(rule, "LOCK TABLES db.t2 AS x LOW_PRIORITY WRITE");
    ASSERT_TRUE(parsed.matched);
    ASTPtr copy = parsed.node->clone();
    EXPECT_EQ(printAdmin(copy), printAdmin(parsed.node));
    const auto & source = parsed.node->Cast<ASTLockTable>();
    const auto & cloned = copy->Cast<ASTLockTable>();
    // The copy must own its own option list, so changing one tree cannot change the other.
    EXPECT_NE(cloned._lt_options.get(), source._lt_options.get());
    // A default-built option, with no fields set, still clones to something that prints as
    // non-empty text.
    EXPECT_NE(printAdmin(ASTLTOption().clone()), "");
    // The three statements that are keywords only must keep their kind through clone.
    for (auto node : {ASTPtr(std::make_shared<ASTUnLockTable>()), ASTPtr(std::make_shared<ASTLockInstance>()),
                      ASTPtr(std::make_shared<ASTUnLockInstance>())})
        EXPECT_EQ(node->clone()->_kind, node->_kind);
}

}
