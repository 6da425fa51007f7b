/*
 * Checks that account statements (GRANT, REVOKE, user and role DDL, SET ROLE and SET PASSWORD)
 * reach ParserAccountQuery through the top-level MyParserQuery. The tree printed from the top
 * parser must equal the account parser's own, and the statement parsers tried earlier must reject
 * these inputs. SET PASSWORD without FOR must remain a plain setting. statementsOf drives
 * parseMultiQueryForCorvane over multi-statement requests, so the tests can check where parsing
 * stops and that a very long IDENTIFIED chain still parses.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parser/my_parser_query.h"
#include "parser/mysql/parser_account_query.h"
#include "parser/mysql/parser_alter_query.h"
#include "parser/mysql/parser_create_query.h"
#include "parser/mysql/parser_drop_query.h"
#include "parser/mysql/parser_rename_table.h"
#include "parser/parser_set_query.h"
#include "parser/mysql/tests/account_test_support.h"
#include "parser/parse_query.h"
#include "parser/tests/rule_outcome.h"

using namespace vexo::sql;
using namespace vexo::sql::myparser;
using namespace vexo::sql::testing;

namespace
{

/// Every account statement reaches the account dispatcher through the top
/// parser, after the CREATE, ALTER, DROP, SET and the other members failed.
TEST(AccountDispatch, TopParserGivesTheAccountTree)
{
    for (const char * text : {
             "GRANT SELECT, INSERT ON db.* TO 'u'@'%' WITH GRANT OPTION",
             "GRANT r1 TO u",
             "GRANT PROXY ON a TO b",
             "REVOKE ALL PRIVILEGES ON *.* FROM u",
             "CREATE USER IF NOT EXISTS 'u'@'%' IDENTIFIED BY 'x' REQUIRE SSL WITH USER_CONNECTIONS 3 ACCOUNT LOCK",
             "CREATE ROLE IF NOT EXISTS r1, r2",
             "ALTER USER u IDENTIFIED BY 'x' PASSWORD EXPIRE NEVER",
             "ALTER USER USER() IDENTIFIED BY 'x'",
             "DROP USER IF EXISTS a, b",
             "DROP ROLE r1",
             "RENAME USER a TO b, c TO d",
             "SET DEFAULT ROLE ALL TO u",
             "SET ROLE ALL EXCEPT r1",
             "SET PASSWORD FOR u = 'x'",
             "SET PASSWORD TO RANDOM",
         })
    {
        MyParserQuery top;
        ParserAccountQuery account;
        // The account parser's own output is the reference. A " | " in it means text was left
        // unread, which would make the comparison meaningless, so the assertion stops the test
        // there.
        const std::string own = parseAccount(account, text);
        ASSERT_EQ(own.find(" | "), std::string::npos) << text << ": " << own;
        EXPECT_EQ(parseAccount(top, text), own) << text;
    }
}

/// The members tried before the account statements leave them alone.
TEST(AccountDispatch, EarlierMembersFailOnAccountStatements)
{
    const struct
    {
        std::unique_ptr<IParser> member;
        const char * text;
    } cases[] = {
        {std::make_unique<ParserCreateQuery>(), "CREATE USER u IDENTIFIED BY 'x'"},
        {std::make_unique<ParserCreateQuery>(), "CREATE ROLE r"},
        {std::make_unique<ParserAlterQuery>(), "ALTER USER u IDENTIFIED BY 'x'"},
        {std::make_unique<ParserDropQuery>(), "DROP USER u"},
        {std::make_unique<ParserDropQuery>(), "DROP ROLE r"},
        {std::make_unique<ParserRenameTableQuery>(), "RENAME USER a TO b"},
        {std::make_unique<ParserSetQuery>(false), "SET ROLE r"},
        {std::make_unique<ParserSetQuery>(false), "SET DEFAULT ROLE r TO u"},
        {std::make_unique<ParserSetQuery>(false), "SET PASSWORD FOR u = 'x'"},
    };
    // Only matched is checked, so each member must not succeed on its text at all.
    for (const auto & c : cases)
        EXPECT_FALSE(runRule(*c.member, c.text).matched) << c.text;
}

TEST(AccountDispatch, SetPasswordWithoutForIsASetting)
{
    // Without FOR, "SET PASSWORD = 'x'" is left to the SET statement parser and comes out as
    // T_SetQuery, unlike the FOR form tried in the first test.
    const RuleOutcome outcome = runRule(*std::make_unique<MyParserQuery>(), "SET PASSWORD = 'x'");
    ASSERT_TRUE(outcome.matched);
    EXPECT_EQ(outcome.node->_kind, T_SetQuery);
}

std::vector<std::string> statementsOf(const std::string & request, bool & all_parsed)
{
    MyParserQuery top;
    std::vector<ParserResType> results;
    // The returned flag tells whether the whole request parsed; results gets one entry per
    // statement attempted.
    all_parsed = parseMultiQueryForCorvane(top, request, request.size(), results);
    std::vector<std::string> out;
    out.reserve(results.size());
    // Each line is the printed tree, or a marker when that statement did not parse, followed by
    // the source text the statement covered, including its semicolon.
    for (const auto & [tree, text, parsed] : results)
        out.push_back((parsed ? printAccount(tree) : "<not parsed>") + " <- " + text);
    return out;
}

TEST(AccountDispatch, RequestsOfSeveralStatements)
{
    bool all_parsed = false;
    // The expected texts show that each statement's slice keeps its own trailing semicolon.
    auto statements
        = statementsOf("CREATE USER u IDENTIFIED BY 'x';\nGRANT SELECT ON db.* TO u;\nDROP USER u;", all_parsed);
    EXPECT_TRUE(all_parsed);
    EXPECT_EQ(statements,
              (std::vector<std::string>{
                  "CREATE USER [u IDENTIFIED {'x'}] <- CREATE USER u IDENTIFIED BY 'x';",
                  "GRANT PRIVILEGES [SELECT] ON db.* TO [u] <- GRANT SELECT ON db.* TO u;",
                  "DROP USER [u] <- DROP USER u;",
              }));

    /// ALTER USER u ACCOUNT LOCK stops after USER, before the end of the
    /// statement, so the statement and the rest of the request are not parsed.
    statements = statementsOf("GRANT r TO u; ALTER USER u ACCOUNT LOCK; DROP ROLE r", all_parsed);
    EXPECT_FALSE(all_parsed);
    EXPECT_EQ(statements,
              (std::vector<std::string>{
                  "GRANT ROLES [role r] TO [u] <- GRANT r TO u;",
                  "<not parsed> <- ALTER USER u ACCOUNT LOCK; DROP ROLE r",
              }));
}

TEST(AccountDispatch, LongChainThroughTheParseEntry)
{
    bool all_parsed = false;
    // 100000 repetitions of " AND BY 'x'" make a single statement of over a million characters.
    // The checks are that the parse entry handles it and yields exactly one statement.
    const std::string request = "CREATE USER u IDENTIFIED BY 'x'" + repeat(" AND BY 'x'", 100000) + ";";
    const auto statements = statementsOf(request, all_parsed);
    EXPECT_TRUE(all_parsed);
    ASSERT_EQ(statements.size(), 1u);
}

}
