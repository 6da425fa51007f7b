/*
 * Tests the account-management rules: user and role names, privilege levels and privilege words,
 * GRANT and REVOKE in their privilege, role and proxy forms, and the dispatcher that picks among
 * all account statements. Most cases go through expectAccountTrees, which compares printed trees.
 * In that output lists are bracketed, roles carry a "role " prefix, "<failed>" means no match and
 * " | " starts the unread rest. Whether GRANT or REVOKE reads privileges or roles depends on the
 * exact-case privilege table and on whether ON follows. The last tests check the raw word reader,
 * the table itself, and deep clones.
 */
#include <gtest/gtest.h>

#include "parser/common_parsers.h"
#include "parser/mysql/parser_account_query.h"
#include "parser/mysql/parser_grant_query.h"
#include "parser/mysql/parser_user_or_role_query.h"
#include "parser/mysql/tests/account_test_support.h"
#include "parser/tests/rule_outcome.h"

using namespace vexo::sql;
using namespace vexo::sql::myparser;
using namespace vexo::sql::testing;

namespace
{

TEST(UserOrRole, NamesAndHosts)
{
    // A host must be a single-quoted string after "@". A bare or backquoted host fails, as does a
    // missing one. An empty host prints only the user name. A comma ends the name and is left
    // unread.
    expectAccountTrees(ParserUserOrRoleQuery(false),
                       {
                           {"u", "u"},
                           {"'app user'@'10.0.%'", "app user@10.0.%"},
                           {"`u`@'localhost'", "u@localhost"},
                           {"\"u\"", "u"},
                           {"'u'@''", "u"},
                           {"u@localhost", "<failed>"},
                           {"'u'@`h`", "<failed>"},
                           {"'u'@", "<failed>"},
                           {"@'h'", "<failed>"},
                           {"", "<failed>"},
                           {"u, v", "u | , v"},
                       });
    // Built with true, the same rule marks its result as a role, which prints with the "role "
    // prefix.
    expectAccountTrees(ParserUserOrRoleQuery(true), {{"r1", "role r1"}, {"'r'@'%'", "role r@%"}});
}

TEST(PrivilegeLevel, Shapes)
{
    // A level has at most two parts, so a third ".c" is left unread. A database name in single
    // quotes, or a dot with nothing after it, fails.
    expectAccountTrees(ParserPrivLevelQuery(),
                       {
                           {"*", "*"},
                           {"t", "t"},
                           {"*.*", "*.*"},
                           {"db.*", "db.*"},
                           {"`my db`.`t`", "my db.t"},
                           {"db.t.c", "db.t | .c"},
                           {"db.", "<failed>"},
                           {"'db'.*", "<failed>"},
                           {"", "<failed>"},
                       });
}

TEST(PrivilegeOrColumn, WordsAndColumnLists)
{
    // An empty column list is accepted and prints as if no list were written. An unclosed list, or
    // one with a trailing comma, fails. A backquoted word keeps its backquotes in the output.
    expectAccountTrees(ParserPrivOrColumnQuery(),
                       {
                           {"SELECT", "SELECT"},
                           {"CREATE TEMPORARY TABLES", "CREATE TEMPORARY TABLES"},
                           {"SELECT (c1, `c 2`)", "SELECT(c1, c 2)"},
                           {"INSERT ()", "INSERT"},
                           {"SELECT ON t", "SELECT | ON t"},
                           {"SELECT (c1", "<failed>"},
                           {"SELECT (c1,)", "<failed>"},
                           {"`SELECT`", "`SELECT`"},
                           {"", "<failed>"},
                       });
}

TEST(PrivilegeWords, EndBeforeOnToFromAndNonWords)
{
    // readPrivilegeWords joins the words it reads with single spaces and stops at ON in any case.
    // For "ALL PRIVILEGES on x", pos is left on token 2, which is the "on". That token is not
    // itself a privilege word.
    const std::string text = "ALL PRIVILEGES on x";
    Tokens tokens(text.data(), text.data() + text.size());
    IParser::Pos pos(tokens, 0);
    EXPECT_EQ(readPrivilegeWords(pos), "ALL PRIVILEGES");
    EXPECT_FALSE(IsOneOfPrivilegeTypeWord(pos));
    EXPECT_EQ(pos.GetIndex(), 2u);

    // TO, FROM (in any case), a comma, an opening parenthesis and a quoted string each end the
    // words as well.
    for (const char * end : {"TO", "to", "From", ",", "(", "'s'"})
    {
        const std::string words = std::string("LOCK TABLES ") + end;
        Tokens more(words.data(), words.data() + words.size());
        IParser::Pos at(more, 0);
        EXPECT_EQ(readPrivilegeWords(at), "LOCK TABLES") << words;
    }
}

TEST(Grant, PrivilegeForm)
{
    // Several privileges, each with an optional column list, are read before ON. TABLE, PROCEDURE
    // or FUNCTION may come before the level, and with "TABLE FUNCTION" only FUNCTION is printed.
    // TO with no users yields an empty list. A missing level, or a missing ON or TO, fails.
    expectAccountTrees(
        ParserGrantQuery(),
        {
            {"GRANT SELECT, INSERT ON db.* TO u WITH GRANT OPTION",
             "GRANT PRIVILEGES [SELECT, INSERT] ON db.* TO [u] WITH GRANT OPTION"},
            {"GRANT CREATE TEMPORARY TABLES ON db.* TO u", "GRANT PRIVILEGES [CREATE TEMPORARY TABLES] ON db.* TO [u]"},
            {"GRANT SELECT (c1, c2) ON t TO u", "GRANT PRIVILEGES [SELECT(c1, c2)] ON t TO [u]"},
            {"GRANT ALL ON *.* TO u", "GRANT PRIVILEGES [ALL] ON *.* TO [u]"},
            {"GRANT ALL PRIVILEGES ON `db`.`t` TO 'u'@'%', 'v'@'localhost'",
             "GRANT PRIVILEGES [ALL PRIVILEGES] ON db.t TO [u@%, v@localhost]"},
            {"GRANT SELECT, UPDATE (a), REFERENCES ON TABLE t TO u",
             "GRANT PRIVILEGES [SELECT, UPDATE(a), REFERENCES] ON TABLE t TO [u]"},
            {"GRANT EXECUTE ON PROCEDURE db.p TO u", "GRANT PRIVILEGES [EXECUTE] ON PROCEDURE db.p TO [u]"},
            {"GRANT ALL ON TABLE FUNCTION t TO u", "GRANT PRIVILEGES [ALL] ON FUNCTION t TO [u]"},
            {"GRANT BACKUP_ADMIN ON *.* TO u", "GRANT PRIVILEGES [BACKUP_ADMIN] ON *.* TO [u]"},
            /// Only the first privilege is looked up; later ones are taken as written.
            {"GRANT SELECT, frobnicate ON t TO u", "GRANT PRIVILEGES [SELECT, frobnicate] ON t TO [u]"},
            {"GRANT SELECT ON t TO", "GRANT PRIVILEGES [SELECT] ON t TO []"},
            {"GRANT SELECT ON t TO u, ", "GRANT PRIVILEGES [SELECT] ON t TO [u] | , "},
            {"GRANT SELECT ON t", "<failed>"},
            {"GRANT SELECT TO u", "<failed>"},
            {"GRANT SELECT ON TO u", "<failed>"},
        });
}

TEST(Grant, AsClause)
{
    // AS takes a bare name and may come after WITH GRANT OPTION. WITH ROLE accepts ALL with an
    // optional EXCEPT list, a role list or DEFAULT. NONE is read but prints nothing. In the role
    // form AS is not read and is left as rest.
    expectAccountTrees(
        ParserGrantQuery(),
        {
            {"GRANT SELECT ON t TO u AS admin WITH ROLE ALL EXCEPT r1, r2",
             "GRANT PRIVILEGES [SELECT] ON t TO [u] AS admin WITH ROLE ALL EXCEPT [role r1, role r2]"},
            {"GRANT SELECT ON t TO u AS admin WITH ROLE ALL",
             "GRANT PRIVILEGES [SELECT] ON t TO [u] AS admin WITH ROLE ALL"},
            {"GRANT SELECT ON t TO u AS admin WITH ROLE r1",
             "GRANT PRIVILEGES [SELECT] ON t TO [u] AS admin WITH ROLE [role r1]"},
            {"GRANT SELECT ON t TO u AS admin WITH ROLE DEFAULT",
             "GRANT PRIVILEGES [SELECT] ON t TO [u] AS admin WITH ROLE DEFAULT"},
            {"GRANT SELECT ON t TO u AS admin WITH ROLE NONE", "GRANT PRIVILEGES [SELECT] ON t TO [u] AS admin"},
            {"GRANT SELECT ON t TO u WITH GRANT OPTION AS admin",
             "GRANT PRIVILEGES [SELECT] ON t TO [u] WITH GRANT OPTION AS admin"},
            {"GRANT SELECT ON t TO u AS 'admin'", "<failed>"},
            {"GRANT r1 TO u AS admin", "GRANT ROLES [role r1] TO [u] | AS admin"},
        });
}

TEST(Grant, RoleAndProxyForms)
{
    // Lower-case "select" misses the privilege table, so it is read as a role. A following ON then
    // fails, because the role form needs TO. The proxy form needs a user after ON and accepts
    // several users after TO.
    expectAccountTrees(
        ParserGrantQuery(),
        {
            {"GRANT r1, r2 TO u1, u2 WITH GRANT OPTION",
             "GRANT ROLES [role r1, role r2] TO [u1, u2] WITH GRANT OPTION"},
            {"GRANT 'r'@'%' TO 'u'@'h'", "GRANT ROLES [role r@%] TO [u@h]"},
            /// The privilege table is matched case and all.
            {"grant select to u", "GRANT ROLES [role select] TO [u]"},
            {"grant select on db.* to u", "<failed>"},
            {"GRANT `SELECT` TO u", "GRANT ROLES [role SELECT] TO [u]"},
            {"GRANT PROXY ON a TO b, c", "GRANT PROXY ON a TO [b, c]"},
            {"GRANT PROXY ON 'a'@'%' TO b WITH GRANT OPTION", "GRANT PROXY ON a@% TO [b] WITH GRANT OPTION"},
            {"GRANT PROXY ON TO b", "<failed>"},
            {"GRANT PROXY a TO b", "<failed>"},
            {"GRANT", "<failed>"},
            /// TO is read as the name of a role, and then TO is missing.
            {"GRANT TO u", "<failed>"},
        });
}

TEST(Grant, EndOfInputReadsNothingBeyond)
{
    // The rule is built as a temporary that lives until the end of the statement. A failed GRANT
    // must report end index 0, showing that nothing past the keyword was counted as read.
    const RuleOutcome outcome = runRule(*std::make_unique<ParserGrantQuery>(), "GRANT");
    EXPECT_FALSE(outcome.matched);
    EXPECT_EQ(outcome.end_index, 0u);
}

TEST(Revoke, Forms)
{
    // REVOKE mirrors GRANT with FROM in place of TO. Its proxy form does not accept TO.
    expectAccountTrees(
        ParserRevokeQuery(),
        {
            {"REVOKE SELECT ON db.t FROM u", "REVOKE PRIVILEGES [SELECT] ON db.t FROM [u]"},
            {"REVOKE INSERT, UPDATE (c) ON FUNCTION db.f FROM 'u'@'%', v",
             "REVOKE PRIVILEGES [INSERT, UPDATE(c)] ON FUNCTION db.f FROM [u@%, v]"},
            {"REVOKE r1 FROM u", "REVOKE ROLES [role r1] FROM [u]"},
            {"REVOKE r1, r2 FROM u, v", "REVOKE ROLES [role r1, role r2] FROM [u, v]"},
            {"REVOKE PROXY ON a FROM b", "REVOKE PROXY ON a FROM [b]"},
            /// FROM ends a privilege name, so the form without ON completes.
            {"REVOKE ALL PRIVILEGES, GRANT OPTION FROM u", "REVOKE PRIVILEGES [ALL PRIVILEGES, GRANT OPTION] FROM [u]"},
            {"REVOKE SELECT FROM u", "REVOKE PRIVILEGES [SELECT] FROM [u]"},
            {"REVOKE SELECT ON t", "<failed>"},
            {"REVOKE SELECT ON FROM u", "<failed>"},
            {"REVOKE PROXY ON a TO b", "<failed>"},
            {"REVOKE", "<failed>"},
        });
}

TEST(Grant, PrivilegeTableIsExactCase)
{
    // Each listed name is in the table. Followed by ON, each one also makes GRANT take the
    // privilege form: rfind at 0 checks that the output starts with "GRANT PRIVILEGES".
    for (const char * name : {"SELECT", "ALL PRIVILEGES", "CREATE TEMPORARY TABLES", "LOCK TABLES", "GRANT OPTION",
                              "REPLICATION SLAVE", "SHOW VIEW", "XA_RECOVER_ADMIN", "USAGE"})
    {
        EXPECT_TRUE(isPrivilegeKeyword(name)) << name;
        const std::string text = std::string("GRANT ") + name + " ON *.* TO u";
        EXPECT_EQ(parseAccount(*std::make_unique<ParserGrantQuery>(), text).rfind("GRANT PRIVILEGES", 0), 0u) << text;
    }
    // The lookup is exact. Other cases, a doubled space, an underscore in place of the space, a
    // lone word from a longer name and the empty string are all rejected.
    for (const char * name : {"select", "Select", "ALL  PRIVILEGES", "ALL_PRIVILEGES", "TEMPORARY", ""})
        EXPECT_FALSE(isPrivilegeKeyword(name)) << name;
}

TEST(AccountQuery, DispatchesEveryStatement)
{
    // One statement of each account kind should reach its own rule. Statements that are not
    // account statements give no match.
    expectAccountTrees(ParserAccountQuery(),
                       {
                           {"GRANT SELECT ON t TO u", "GRANT PRIVILEGES [SELECT] ON t TO [u]"},
                           {"REVOKE r FROM u", "REVOKE ROLES [role r] FROM [u]"},
                           {"ALTER USER u IDENTIFIED BY 'x'", "ALTER USER user:u [u IDENTIFIED {'x'}]"},
                           {"CREATE USER u IDENTIFIED BY 'x'", "CREATE USER [u IDENTIFIED {'x'}]"},
                           {"DROP USER u", "DROP USER [u]"},
                           {"RENAME USER a TO b", "RENAME USER [a TO b]"},
                           {"DROP ROLE r", "DROP ROLE [role r]"},
                           {"SET DEFAULT ROLE r TO u", "SET DEFAULT ROLE [role r] TO [u]"},
                           {"SET PASSWORD FOR u = 'x'", "SET PASSWORD FOR u = 'x'"},
                           {"SET ROLE r", "SET ROLE [role r]"},
                           {"CREATE ROLE r", "CREATE ROLE [role r]"},
                           {"SHOW GRANTS", "<failed>"},
                           {"CREATE TABLE t (a INT)", "<failed>"},
                       });
}

TEST(AccountQuery, ClonesAreDeepAndEqual)
{
    // A clone must print the same as its source while being a separate object. The first text
    // covers columns, a host, WITH GRANT OPTION, AS and WITH ROLE together.
    for (const char * text : {"GRANT SELECT (a), INSERT ON db.t TO 'u'@'h' WITH GRANT OPTION AS x WITH ROLE r",
                              "REVOKE PROXY ON a FROM b, c", "GRANT PROXY ON a TO b"})
    {
        const RuleOutcome outcome = runRule(*std::make_unique<ParserAccountQuery>(), text);
        ASSERT_TRUE(outcome.matched) << text;
        ASTPtr copy = outcome.node->clone();
        EXPECT_EQ(printAccount(copy), printAccount(outcome.node)) << text;
        EXPECT_NE(copy.get(), outcome.node.get());
    }
}

}
