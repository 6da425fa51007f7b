/*
 * Checks how ParserTransactionQuery reads savepoint, BEGIN, COMMIT, ROLLBACK and START TRANSACTION
 * statements. Each parsed tree is printed and compared with an expected string, where text after "
 * | " is what the rule left unread and <failed> means no match. The last test parses again and
 * checks that clones print as their sources.
 */
#include <gtest/gtest.h>

#include "parser/mysql/ast_transaction_query.h"
#include "parser/mysql/parser_transaction_query.h"
#include "parser/mysql/tests/admin_tree_printer.h"
#include "parser/tests/query_parse_helper.h"

using namespace vexo::sql;
using namespace vexo::sql::myparser;
using namespace vexo::sql::testing;

namespace
{

// Builds a new rule for each text.
std::string printTransaction(const char * text)
{
    ParserTransactionQuery rule;
    return printAdminRule(rule, text);
}

TEST(TransactionQuery, Savepoints)
{
    // Names may be bare, backquoted or double-quoted and print unquoted, and ROLLBACK with WORK,
    // TO and an optional SAVEPOINT always prints in one form. An empty quoted name fails, a dotted
    // name stops at the dot, and RELEASE needs the word SAVEPOINT.
    const PrintCase cases[] = {
        {"SAVEPOINT sp", "SAVEPOINT sp"},
        {"savepoint `my sp`", "SAVEPOINT my sp"},
        {"RELEASE SAVEPOINT sp", "RELEASE SAVEPOINT sp"},
        {"ROLLBACK TO sp", "ROLLBACK TO SAVEPOINT sp"},
        {"ROLLBACK WORK TO SAVEPOINT sp", "ROLLBACK TO SAVEPOINT sp"},
        {"ROLLBACK TO `sp`", "ROLLBACK TO SAVEPOINT sp"},
        {"rollback to savepoint \"sp\"", "ROLLBACK TO SAVEPOINT sp"},
        /// Without a name it is no savepoint rollback: plain ROLLBACK, TO left unread.
        {"ROLLBACK TO", "ROLLBACK | TO"},
        {"ROLLBACK WORK TO", "ROLLBACK WORK | TO"},
        {"SAVEPOINT sp.x", "SAVEPOINT sp | .x"},
        {"SAVEPOINT", "<failed>"},
        {"SAVEPOINT ``", "<failed>"},
        {"RELEASE SAVEPOINT", "<failed>"},
        {"RELEASE sp", "<failed>"},
    };
    expectPrinted(printTransaction, cases);
}

TEST(TransactionQuery, BeginCommitRollback)
{
    // BEGIN, COMMIT and ROLLBACK keep WORK in the print. AND [NO] CHAIN must come before [NO]
    // RELEASE: with RELEASE first, AND CHAIN is left unread. A second WORK, or an AND with nothing
    // after it, is left unread rather than failing the statement.
    const PrintCase cases[] = {
        {"BEGIN", "BEGIN"},
        {"BEGIN WORK", "BEGIN WORK"},
        {"begin Work", "BEGIN WORK"},
        {"COMMIT", "COMMIT"},
        {"COMMIT WORK AND NO CHAIN NO RELEASE", "COMMIT WORK AND NO CHAIN NO RELEASE"},
        {"COMMIT AND CHAIN RELEASE", "COMMIT AND CHAIN RELEASE"},
        /// Each option is tried once, in a fixed order; a later one overrides.
        {"COMMIT AND CHAIN AND NO CHAIN", "COMMIT AND NO CHAIN"},
        {"ROLLBACK RELEASE NO RELEASE", "ROLLBACK NO RELEASE"},
        {"COMMIT RELEASE AND CHAIN", "COMMIT RELEASE | AND CHAIN"},
        {"COMMIT WORK WORK", "COMMIT WORK | WORK"},
        {"ROLLBACK AND NO CHAIN", "ROLLBACK AND NO CHAIN"},
        {"rollback work", "ROLLBACK WORK"},
        {"COMMIT AND", "COMMIT | AND"},
    };
    expectPrinted(printTransaction, cases);
}

TEST(TransactionQuery, StartTransaction)
{
    // Options may be joined by commas or by blanks alone, and a repeated option prints once. READ
    // ONLY together with READ WRITE keeps both set. ISOLATION LEVEL and a lone READ are left
    // unread, while START without TRANSACTION, and SET TRANSACTION, fail.
    const PrintCase cases[] = {
        {"START TRANSACTION", "START TRANSACTION []"},
        {"START TRANSACTION READ ONLY, WITH CONSISTENT SNAPSHOT",
         "START TRANSACTION [{read_only: 1, consistent_snapshot: 1}]"},
        {"START TRANSACTION READ ONLY, READ WRITE", "START TRANSACTION [{read_only: 1, read_write: 1}]"},
        {"start transaction with consistent snapshot read write",
         "START TRANSACTION [{consistent_snapshot: 1, read_write: 1}]"},
        {"START TRANSACTION READ ONLY, READ ONLY", "START TRANSACTION [{read_only: 1}]"},
        {"START TRANSACTION ISOLATION LEVEL READ COMMITTED", "START TRANSACTION [] | ISOLATION LEVEL READ COMMITTED"},
        {"START TRANSACTION READ", "START TRANSACTION [] | READ"},
        {"START", "<failed>"},
        {"START WORK", "<failed>"},
        {"SET TRANSACTION READ ONLY", "<failed>"},
    };
    expectPrinted(printTransaction, cases);
}

TEST(TransactionQuery, ClonesEqualTheirSources)
{
    // Every statement kind appears with its options set, so a clone that lost any option would
    // print differently.
    for (const char * text : {
             "SAVEPOINT a",
             "ROLLBACK TO b",
             "RELEASE SAVEPOINT c",
             "START TRANSACTION READ ONLY, WITH CONSISTENT SNAPSHOT",
             "BEGIN WORK",
             "COMMIT WORK AND CHAIN NO RELEASE",
             "ROLLBACK AND NO CHAIN RELEASE",
         })
    {
        ParserTransactionQuery rule;
        auto parsed = parseWithRule(rule, text);
        ASSERT_TRUE(parsed.matched) << text;
        ASTPtr copy = parsed.node->clone();
        EXPECT_EQ(copy->_kind, parsed.node->_kind);
        EXPECT_EQ(printAdmin(copy), printAdmin(parsed.node)) << text;
    }
    auto start = std::make_shared<ASTStartTransaction>();
    // A node built with no options keeps a null option pointer through clone.
    EXPECT_EQ(start->clone()->Cast<ASTStartTransaction>()._trans_options, nullptr);
}

}
