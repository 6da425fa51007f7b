/*
 * Checks the rules for DROP USER, RENAME USER, CREATE/DROP ROLE, SET DEFAULT ROLE, SET ROLE and
 * SET PASSWORD by comparing the printed trees. Accounts print as name@host and roles as "role"
 * plus the name. The last test runs each statement form through the general account rule and
 * checks that it matches, reads all its input and clones to the same print.
 */
#include <gtest/gtest.h>

#include "parser/mysql/parser_account_query.h"
#include "parser/mysql/parser_role_query.h"
#include "parser/mysql/tests/account_test_support.h"
#include "parser/tests/rule_outcome.h"

using namespace vexo::sql;
using namespace vexo::sql::myparser;
using namespace vexo::sql::testing;

namespace
{

TEST(DropUser, Lists)
{
    // An empty list is accepted, and a name with no comma after it ends the list, leaving the rest
    // unread.
    expectAccountTrees(ParserDropUserQuery(),
                       {
                           {"DROP USER IF EXISTS a, b", "DROP USER IF EXISTS [a, b]"},
                           {"DROP USER 'a'@'%', `b`", "DROP USER [a@%, b]"},
                           {"DROP USER", "DROP USER []"},
                           {"DROP USER a b", "DROP USER [a] | b"},
                           {"DROP ROLE r", "<failed>"},
                       });
}

TEST(RenameUser, Pairs)
{
    // An incomplete first pair leaves the list empty with the whole pair unread. After a complete
    // pair, a dangling ", c" is left unread instead.
    expectAccountTrees(ParserRenameUserQuery(),
                       {
                           {"RENAME USER a TO b, c TO d", "RENAME USER [a TO b, c TO d]"},
                           {"RENAME USER 'a'@'h' TO 'b'@'h'", "RENAME USER [a@h TO b@h]"},
                           {"RENAME USER a b", "RENAME USER [] | a b"},
                           {"RENAME USER a TO b, c", "RENAME USER [a TO b] | , c"},
                           {"RENAME USER a TO", "RENAME USER [] | a TO"},
                           {"RENAME TABLE a TO b", "<failed>"},
                       });
}

TEST(Roles, CreateAndDrop)
{
    // A bare CREATE ROLE gives an empty list, and this rule refuses CREATE USER.
    expectAccountTrees(ParserCreateRoleQuery(),
                       {
                           {"CREATE ROLE IF NOT EXISTS r1, r2", "CREATE ROLE IF NOT EXISTS [role r1, role r2]"},
                           {"CREATE ROLE 'r'@'%'", "CREATE ROLE [role r@%]"},
                           {"CREATE ROLE", "CREATE ROLE []"},
                           {"CREATE USER u", "<failed>"},
                       });
    expectAccountTrees(ParserDropRoleQuery(),
                       {
                           {"DROP ROLE r1", "DROP ROLE [role r1]"},
                           {"DROP ROLE IF EXISTS r1, r2", "DROP ROLE IF EXISTS [role r1, role r2]"},
                       });
}

TEST(Roles, SetDefaultRole)
{
    // TO and its user list are required, so a role list alone fails.
    expectAccountTrees(ParserSetDefaultRoleQuery(),
                       {
                           {"SET DEFAULT ROLE ALL TO u", "SET DEFAULT ROLE ALL TO [u]"},
                           {"SET DEFAULT ROLE NONE TO u", "SET DEFAULT ROLE NONE TO [u]"},
                           {"SET DEFAULT ROLE r1, r2 TO u1, u2", "SET DEFAULT ROLE [role r1, role r2] TO [u1, u2]"},
                           {"SET DEFAULT ROLE r1", "<failed>"},
                           {"SET ROLE r1", "<failed>"},
                       });
}

TEST(Roles, SetRole)
{
    // Unlike SET DEFAULT ROLE, a bare SET ROLE is accepted with an empty list.
    expectAccountTrees(ParserSetRoleQuery(),
                       {
                           {"SET ROLE DEFAULT", "SET ROLE DEFAULT"},
                           {"SET ROLE NONE", "SET ROLE NONE"},
                           {"SET ROLE ALL", "SET ROLE ALL"},
                           {"SET ROLE ALL EXCEPT r1, r2", "SET ROLE ALL EXCEPT [role r1, role r2]"},
                           {"SET ROLE r1", "SET ROLE [role r1]"},
                           {"SET ROLE", "SET ROLE []"},
                       });
}

TEST(SetPassword, Forms)
{
    // A bare SET PASSWORD is accepted. Once FOR or "=" appears, its operand is required, and the
    // PASSWORD('x') function form is refused by this rule.
    expectAccountTrees(ParserSetPasswordQuery(),
                       {
                           {"SET PASSWORD FOR u = 'n' REPLACE 'o' RETAIN CURRENT PASSWORD",
                            "SET PASSWORD FOR u = 'n' REPLACE 'o' RETAIN CURRENT PASSWORD"},
                           {"SET PASSWORD FOR 'u'@'%' TO RANDOM", "SET PASSWORD FOR u@% TO RANDOM"},
                           {"SET PASSWORD TO RANDOM", "SET PASSWORD TO RANDOM"},
                           {"SET PASSWORD = 'x'", "SET PASSWORD = 'x'"},
                           {"SET PASSWORD", "SET PASSWORD"},
                           {"SET PASSWORD FOR", "<failed>"},
                           {"SET PASSWORD FOR u =", "<failed>"},
                           {"SET PASSWORD FOR u = PASSWORD('x')", "<failed>"},
                           {"SET PASSWORD REPLACE", "<failed>"},
                       });
}

TEST(ShortStatements, ClonesAreDeepAndEqual)
{
    for (const char * text :
         {"DROP USER IF EXISTS a, b", "RENAME USER a TO b, c TO d", "CREATE ROLE r1", "DROP ROLE IF EXISTS r",
          "SET DEFAULT ROLE r TO u", "SET ROLE ALL EXCEPT r", "SET PASSWORD FOR u TO RANDOM REPLACE 'o'"})
    {
        // The rule object is a temporary that lives until the end of this statement, and the
        // outcome has to stay usable after that.
        const RuleOutcome outcome = runRule(*std::make_unique<ParserAccountQuery>(), text);
        ASSERT_TRUE(outcome.matched) << text;
        EXPECT_TRUE(outcome.consumed_all) << text;
        EXPECT_EQ(printAccount(outcome.node->clone()), printAccount(outcome.node)) << text;
    }
}

}
