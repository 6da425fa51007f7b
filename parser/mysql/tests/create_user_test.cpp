/*
 * Tests the account statement rules: the TLS requirement and password or lock option rules on
 * their own, CREATE USER, the four forms of ALTER USER, and deep cloning through the general
 * account query rule. expectAccountTrees runs a rule on each text and compares the printed tree
 * with the expected one. In those strings " | " marks input left unread and "<failed>" a rule that
 * did not match. The cases cover where each rule stops as much as what it accepts.
 */
#include <gtest/gtest.h>

#include "parser/mysql/parser_account_query.h"
#include "parser/mysql/parser_create_user_query.h"
#include "parser/mysql/tests/account_test_support.h"
#include "parser/tests/rule_outcome.h"

using namespace vexo::sql;
using namespace vexo::sql::myparser;
using namespace vexo::sql::testing;

namespace
{

TEST(TlsOption, EachRequirement)
{
    // Each run reads one requirement. AND is an item of its own, CIPHER, ISSUER and SUBJECT need a
    // quoted string, and NONE is not a requirement for this rule.
    expectAccountTrees(ParserTlsOption(),
                       {
                           {"SSL", "SSL"},
                           {"x509", "X509"},
                           {"CIPHER 'EDH-RSA'", "CIPHER 'EDH-RSA'"},
                           {"ISSUER '/C=SE'", "ISSUER '/C=SE'"},
                           {"SUBJECT '/CN=u'", "SUBJECT '/CN=u'"},
                           {"AND", "AND"},
                           {"CIPHER", "<failed>"},
                           {"CIPHER x", "<failed>"},
                           {"NONE", "<failed>"},
                       });
}

TEST(PwdLockOption, EachOption)
{
    // EXPIRE DEFAULT prints the same as a bare EXPIRE. Each run reads one option, so a following
    // ACCOUNT LOCK stays unread. EXPIRE INTERVAL needs a number and then DAY, REUSE INTERVAL needs
    // DAY after its number, REQUIRE CURRENT needs DEFAULT or OPTIONAL, and the lock counters need
    // a value.
    expectAccountTrees(ParserPwdLockOption(),
                       {
                           {"PASSWORD EXPIRE DEFAULT", "PASSWORD EXPIRE"},
                           {"PASSWORD EXPIRE NEVER", "PASSWORD EXPIRE NEVER"},
                           {"PASSWORD EXPIRE INTERVAL 90 DAY", "PASSWORD EXPIRE INTERVAL 90 DAY"},
                           {"PASSWORD EXPIRE", "PASSWORD EXPIRE"},
                           {"PASSWORD EXPIRE ACCOUNT LOCK", "PASSWORD EXPIRE | ACCOUNT LOCK"},
                           /// DEFAULT leaves the number at 0.
                           {"PASSWORD HISTORY DEFAULT", "PASSWORD HISTORY 0"},
                           {"PASSWORD HISTORY 5", "PASSWORD HISTORY 5"},
                           {"PASSWORD REUSE INTERVAL DEFAULT", "PASSWORD REUSE INTERVAL 0 DAY"},
                           {"PASSWORD REUSE INTERVAL 365 DAY", "PASSWORD REUSE INTERVAL 365 DAY"},
                           {"PASSWORD REQUIRE CURRENT DEFAULT", "PASSWORD REQUIRE CURRENT DEFAULT"},
                           {"PASSWORD REQUIRE CURRENT OPTIONAL", "PASSWORD REQUIRE CURRENT OPTIONAL"},
                           {"FAILED_LOGIN_ATTEMPTS 3", "FAILED_LOGIN_ATTEMPTS 3"},
                           {"PASSWORD_LOCK_TIME UNBOUNDED", "PASSWORD_LOCK_TIME UNBOUNDED"},
                           {"PASSWORD_LOCK_TIME 2", "PASSWORD_LOCK_TIME 2"},
                           {"ACCOUNT LOCK", "ACCOUNT LOCK"},
                           {"account unlock", "ACCOUNT UNLOCK"},
                           {"PASSWORD EXPIRE INTERVAL 90", "<failed>"},
                           {"PASSWORD EXPIRE INTERVAL DAY", "<failed>"},
                           {"PASSWORD HISTORY", "<failed>"},
                           {"PASSWORD REUSE INTERVAL 5", "<failed>"},
                           {"PASSWORD REQUIRE CURRENT", "<failed>"},
                           {"PASSWORD", "<failed>"},
                           {"PASSWORD 'x'", "<failed>"},
                           {"FAILED_LOGIN_ATTEMPTS", "<failed>"},
                           {"PASSWORD_LOCK_TIME", "<failed>"},
                           {"ACCOUNT", "<failed>"},
                       });
}

TEST(CreateUser, EveryClause)
{
    // The first case has every clause in order: users with their authentication, DEFAULT ROLE
    // names, REQUIRE items joined by AND, WITH resource limits printed as a map, the password and
    // lock options, and a COMMENT. Several users are separated by commas, and IDENTIFIED WITH a
    // plugin AS a string prints both. REQUIRE NONE may still be followed by items, and a WITH
    // limit may take '='.
    expectAccountTrees(
        ParserCreateUserQuery(),
        {
            {"CREATE USER IF NOT EXISTS u IDENTIFIED BY 'pw' DEFAULT ROLE r1 REQUIRE SSL AND X509 "
             "WITH MAX_QUERIES_PER_HOUR 10 USER_CONNECTIONS 2 PASSWORD EXPIRE INTERVAL 90 DAY ACCOUNT LOCK COMMENT 'c'",
             "CREATE USER IF NOT EXISTS [u IDENTIFIED {'pw'}] DEFAULT ROLE [role r1] REQUIRE [SSL, AND, X509] "
             "WITH {queries_per_hour: 10, user_connections: 2} [PASSWORD EXPIRE INTERVAL 90 DAY, ACCOUNT LOCK] "
             "COMMENT 'c'"},
            {"CREATE USER 'a'@'%' IDENTIFIED BY 'x', 'b'@'h' IDENTIFIED WITH p AS 'y' ATTRIBUTE '{\"k\": 1}'",
             "CREATE USER [a@% IDENTIFIED {'x'}, b@h IDENTIFIED {WITH p 'y'}] ATTRIBUTE '{\"k\": 1}'"},
            {"CREATE USER u IDENTIFIED BY 'x' WITH MAX_UPDATES_PER_HOUR = 5, MAX_CONNECTIONS_PER_HOUR 6",
             "CREATE USER [u IDENTIFIED {'x'}] WITH {updates_per_hour: 5, connections_per_hour: 6}"},
            {"CREATE USER u IDENTIFIED BY 'x' REQUIRE NONE", "CREATE USER [u IDENTIFIED {'x'}] REQUIRE NONE"},
            {"CREATE USER u IDENTIFIED BY 'x' REQUIRE NONE SSL", "CREATE USER [u IDENTIFIED {'x'}] REQUIRE NONE [SSL]"},
            {"CREATE USER u IDENTIFIED BY 'x' REQUIRE CIPHER 'c' ISSUER 'i' SUBJECT 's'",
             "CREATE USER [u IDENTIFIED {'x'}] REQUIRE [CIPHER 'c', ISSUER 'i', SUBJECT 's']"},
            {"CREATE USER u IDENTIFIED BY 'x' PASSWORD HISTORY DEFAULT FAILED_LOGIN_ATTEMPTS 3 PASSWORD_LOCK_TIME 2",
             "CREATE USER [u IDENTIFIED {'x'}] [PASSWORD HISTORY 0, FAILED_LOGIN_ATTEMPTS 3, PASSWORD_LOCK_TIME 2]"},
        });
}

TEST(CreateUser, WhereItStops)
{
    // The rule keeps what it read and stops at the first clause it cannot read whole, such as an
    // unknown or non-numeric WITH limit, a bare CIPHER or an incomplete PASSWORD option. The WITH
    // or REQUIRE word before the bad part is already consumed. A COMMENT without a string or an
    // ATTRIBUTE with a number fails the whole statement instead.
    expectAccountTrees(
        ParserCreateUserQuery(),
        {
            /// A user without an authentication clause is not an element.
            {"CREATE USER u", "CREATE USER [] | u"},
            {"CREATE USER u IDENTIFIED BY 'x', v", "CREATE USER [u IDENTIFIED {'x'}] | , v"},
            {"CREATE USER u IDENTIFIED BY 'x' WITH MAX_USER_CONNECTIONS 5",
             "CREATE USER [u IDENTIFIED {'x'}] | MAX_USER_CONNECTIONS 5"},
            {"CREATE USER u IDENTIFIED BY 'x' WITH MAX_QUERIES_PER_HOUR x",
             "CREATE USER [u IDENTIFIED {'x'}] | MAX_QUERIES_PER_HOUR x"},
            {"CREATE USER u IDENTIFIED BY 'x' REQUIRE CIPHER", "CREATE USER [u IDENTIFIED {'x'}] | CIPHER"},
            {"CREATE USER u IDENTIFIED BY 'x' PASSWORD REQUIRE CURRENT",
             "CREATE USER [u IDENTIFIED {'x'}] | PASSWORD REQUIRE CURRENT"},
            {"CREATE USER u IDENTIFIED BY 'x' PASSWORD COMMENT 'c'",
             "CREATE USER [u IDENTIFIED {'x'}] | PASSWORD COMMENT 'c'"},
            {"CREATE USER u IDENTIFIED BY 'x' COMMENT", "<failed>"},
            {"CREATE USER u IDENTIFIED BY 'x' ATTRIBUTE 5", "<failed>"},
            {"CREATE ROLE r", "<failed>"},
        });
}

TEST(AlterUser, TheFourForms)
{
    // The USER() form changes the current user's password and rejects RANDOM PASSWORD, the DEFAULT
    // ROLE form takes ALL, NONE or role names, and the registration form takes a factor number.
    // Otherwise a user list follows. When that list reads no element, as with ACCOUNT LOCK or an
    // unfinished registration, the name is kept in _user but input from the name on is left
    // unread, and a bare ALTER USER gives an empty list.
    expectAccountTrees(
        ParserAlterUserQuery(),
        {
            /// USER() form.
            {"ALTER USER USER() IDENTIFIED BY 'n' REPLACE 'o' RETAIN CURRENT PASSWORD",
             "ALTER USER USER() IDENTIFIED BY 'n' REPLACE 'o' RETAIN CURRENT PASSWORD"},
            {"ALTER USER IF EXISTS user() DISCARD OLD PASSWORD", "ALTER USER IF EXISTS USER() DISCARD OLD PASSWORD"},
            {"ALTER USER USER()", "ALTER USER USER()"},
            {"ALTER USER USER() 2 FACTOR UNREGISTER", "ALTER USER USER() 2 FACTOR UNREGISTER"},
            {"ALTER USER USER() IDENTIFIED BY RANDOM PASSWORD", "<failed>"},
            {"ALTER USER USER( IDENTIFIED BY 'x'", "<failed>"},
            /// DEFAULT ROLE form.
            {"ALTER USER u DEFAULT ROLE ALL", "ALTER USER user:u DEFAULT ROLE ALL []"},
            {"ALTER USER u DEFAULT ROLE NONE", "ALTER USER user:u DEFAULT ROLE NONE []"},
            {"ALTER USER 'u'@'%' DEFAULT ROLE r1, r2", "ALTER USER user:u@% DEFAULT ROLE [role r1, role r2] []"},
            /// Registration form.
            {"ALTER USER u 2 FACTOR INITIATE REGISTRATION", "ALTER USER user:u 2 FACTOR INITIATE REGISTRATION []"},
            {"ALTER USER u 3 FACTOR UNREGISTER", "ALTER USER user:u 3 FACTOR UNREGISTER []"},
            {"ALTER USER u 3 FACTOR FINISH REGISTRATION SET CHALLENGE_RESPONSE AS 'r'",
             "ALTER USER user:u 3 FACTOR FINISH REGISTRATION 'r' []"},
            {"ALTER USER u 2 FACTOR FINISH REGISTRATION SET CHALLENGE_RESPONSE AS",
             "ALTER USER user:u [] | u 2 FACTOR FINISH REGISTRATION SET CHALLENGE_RESPONSE AS"},
            /// User list form; the first name is also kept in _user.
            {"ALTER USER u IDENTIFIED BY 'x'", "ALTER USER user:u [u IDENTIFIED {'x'}]"},
            {"ALTER USER IF EXISTS u IDENTIFIED BY 'x', v DISCARD OLD PASSWORD REQUIRE SSL WITH USER_CONNECTIONS 1 "
             "ACCOUNT UNLOCK",
             "ALTER USER IF EXISTS user:u [u IDENTIFIED {'x'}, v DISCARD OLD PASSWORD] REQUIRE [SSL] "
             "WITH {user_connections: 1} [ACCOUNT UNLOCK]"},
            {"ALTER USER u ACCOUNT LOCK", "ALTER USER user:u [] | u ACCOUNT LOCK"},
            {"ALTER USER user IDENTIFIED BY 'x'", "ALTER USER user:user [user IDENTIFIED {'x'}]"},
            {"ALTER USER", "ALTER USER []"},
            {"ALTER TABLE t", "<failed>"},
        });
}

TEST(AccountStatements, ClonesAreDeepAndEqual)
{
    // Each text is one form, CREATE USER with most clauses, ALTER USER DEFAULT ROLE, the USER()
    // form and an ADD FACTOR form, all parsed through the general account query rule.
    for (const char * text :
         {"CREATE USER IF NOT EXISTS u IDENTIFIED BY 'x' DEFAULT ROLE r REQUIRE SSL WITH USER_CONNECTIONS 2 "
          "ACCOUNT LOCK COMMENT 'c'",
          "ALTER USER u DEFAULT ROLE r1, r2", "ALTER USER USER() IDENTIFIED BY 'x'",
          "ALTER USER u ADD 2 FACTOR IDENTIFIED BY 'x'"})
    {
        // The rule object is a temporary destroyed at the end of this statement, and only the
        // returned outcome is used afterwards.
        const RuleOutcome outcome = runRule(*std::make_unique<ParserAccountQuery>(), text);
        ASSERT_TRUE(outcome.matched) << text;
        const ASTPtr copy = outcome.node->clone();
        EXPECT_EQ(printAccount(copy), printAccount(outcome.node)) << text;
    }
}

}
