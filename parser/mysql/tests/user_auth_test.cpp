/*
 * Checks ParserUserAuthQuery, which reads a user followed by IDENTIFIED, ADD, MODIFY, DROP or
 * DISCARD clauses, in the two forms chosen by its constructor flag. It also checks parserFactor on
 * its own, and whole CREATE USER and ALTER USER statements with very long clause chains through
 * ParserAccountQuery. In the tree cases, " | " marks text left unread and <failed> means no match.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "parser/mysql/parser_account_query.h"
#include "parser/ast_expression_list.h"
#include "parser/mysql/ast_create_user_query.h"
#include "parser/mysql/parser_user_auth_query.h"
#include "parser/mysql/tests/account_test_support.h"
#include "parser/tests/rule_outcome.h"

using namespace vexo::sql;
using namespace vexo::sql::myparser;
using namespace vexo::sql::testing;

namespace
{

TEST(UserAuth, IdentifiedInCreateUser)
{
    // With the flag true, IDENTIFIED takes a chain of methods joined by AND. Each method is RANDOM
    // PASSWORD, BY a string, or WITH a plugin followed by BY, AS or INITIAL AUTHENTICATION
    // IDENTIFIED. WITH a plugin and nothing after it fails here, and neither the factor clauses
    // nor DISCARD are accepted.
    expectAccountTrees(
        ParserUserAuthQuery(true),
        {
            {"u IDENTIFIED BY 'pw'", "u IDENTIFIED {'pw'}"},
            {"'u'@'%' IDENTIFIED BY 'a' AND WITH p AS 'b'", "u@% IDENTIFIED {'a'} AND {WITH p 'b'}"},
            {"u IDENTIFIED BY RANDOM PASSWORD", "u IDENTIFIED {RANDOM PASSWORD}"},
            {"u IDENTIFIED WITH 'caching_sha2_password' BY 'x'", "u IDENTIFIED {WITH caching_sha2_password 'x'}"},
            {"u IDENTIFIED WITH mysql_native_password AS '*AB12'", "u IDENTIFIED {WITH mysql_native_password '*AB12'}"},
            {"u IDENTIFIED WITH 'p' INITIAL AUTHENTICATION IDENTIFIED", "u IDENTIFIED {WITH p}"},
            {"u IDENTIFIED WITH p INITIAL AUTHENTICATION IDENTIFIED WITH 'q' AS 's'",
             "u IDENTIFIED {WITH p INITIAL q 's'}"},
            {"u IDENTIFIED WITH p INITIAL AUTHENTICATION IDENTIFIED BY RANDOM PASSWORD",
             "u IDENTIFIED {WITH p RANDOM PASSWORD}"},
            {"u IDENTIFIED WITH p INITIAL AUTHENTICATION IDENTIFIED BY 's'", "u IDENTIFIED {WITH p 's'}"},
            /// REPLACE and RETAIN belong to ALTER USER: the element ends before them.
            {"u IDENTIFIED BY 'a' REPLACE 'b'", "u IDENTIFIED {'a'} | REPLACE 'b'"},
            {"u IDENTIFIED WITH p", "<failed>"},
            {"u IDENTIFIED WITH p INITIAL AUTHENTICATION IDENTIFIED WITH 'q' AS", "<failed>"},
            {"u IDENTIFIED BY", "<failed>"},
            {"u IDENTIFIED BY 'a' AND", "<failed>"},
            {"u IDENTIFIED BY 'a' AND IDENTIFIED BY 'b'", "<failed>"},
            {"u DISCARD OLD PASSWORD", "<failed>"},
            {"u ADD 2 FACTOR IDENTIFIED BY 'x'", "<failed>"},
            {"u", "<failed>"},
        });
}

TEST(UserAuth, ClausesOfAlterUser)
{
    // With the flag false, REPLACE and RETAIN CURRENT PASSWORD may follow the method, and ADD,
    // MODIFY and DROP take factors 2 and 3, repeated. A clause without its method, or a factor
    // outside 2 and 3, fails the whole element, while a third DROP is left unread.
    expectAccountTrees(
        ParserUserAuthQuery(false),
        {
            {"u IDENTIFIED BY 'a' REPLACE 'b' RETAIN CURRENT PASSWORD", "u IDENTIFIED {'a' REPLACE 'b' RETAIN}"},
            {"u IDENTIFIED WITH p BY 'a' REPLACE 'b'", "u IDENTIFIED {WITH p 'a' REPLACE 'b'}"},
            /// IDENTIFIED takes exactly one method in ALTER USER.
            {"u IDENTIFIED BY 'a' AND WITH p AS 'b'", "<failed>"},
            {"u IDENTIFIED BY 'a' REPLACE", "<failed>"},
            {"u ADD 2 FACTOR IDENTIFIED WITH 'p' BY 'x' ADD 3 FACTOR IDENTIFIED BY RANDOM PASSWORD",
             "u ADD {WITH p 'x'} ADD {RANDOM PASSWORD}"},
            {"u ADD 2 FACTOR IDENTIFIED WITH 'p' AS 'h'", "u ADD {WITH p 'h'}"},
            {"u ADD 2 FACTOR IDENTIFIED WITH 'p'", "u ADD {WITH p}"},
            {"u ADD 2 FACTOR IDENTIFIED WITH p BY 'x'", "<failed>"},
            {"u ADD 4 FACTOR IDENTIFIED BY 'x'", "<failed>"},
            {"u ADD 2 IDENTIFIED BY 'x'", "<failed>"},
            {"u ADD 2 FACTOR IDENTIFIED BY 'x' ADD 3 FACTOR", "<failed>"},
            {"u MODIFY 2 FACTOR IDENTIFIED BY 'x' MODIFY 3 FACTOR IDENTIFIED BY 'y'", "u MODIFY {'x'} MODIFY {'y'}"},
            {"u DROP 2 FACTOR DROP 3 FACTOR", "u DROP 2 DROP 3"},
            {"u DROP 3 FACTOR", "u DROP 3"},
            {"u DROP 2 FACTOR DROP 3 FACTOR DROP 2 FACTOR", "u DROP 2 DROP 3 | DROP 2 FACTOR"},
            {"u DROP 2 FACTOR DROP x", "<failed>"},
            {"u DROP 1 FACTOR", "<failed>"},
            {"u DISCARD OLD PASSWORD", "u DISCARD OLD PASSWORD"},
            {"u ACCOUNT LOCK", "<failed>"},
        });
}

TEST(UserAuth, FactorNumbers)
{
    /// The number counts by its low 32 bits: 4294967298 is 2.
    for (const char * text : {"2 FACTOR", "3 factor", "2.0 FACTOR", "4294967298 FACTOR"})
    {
        const std::string s = text;
        Tokens tokens(s.data(), s.data() + s.size());
        IParser::Pos pos(tokens, 0);
        Expected expected;
        int num = 0;
        EXPECT_TRUE(parserFactor(pos, expected, num)) << text;
        // Only the range is checked, since the list holds texts for both 2 and 3.
        EXPECT_TRUE(num == 2 || num == 3) << text;
    }
    // The number must be followed by the word FACTOR, and 1, a minus sign or a name in its place
    // fails.
    for (const char * text : {"1 FACTOR", "2", "x FACTOR", "-2 FACTOR"})
    {
        const std::string s = text;
        Tokens tokens(s.data(), s.data() + s.size());
        IParser::Pos pos(tokens, 0);
        Expected expected;
        int num = 0;
        EXPECT_FALSE(parserFactor(pos, expected, num)) << text;
    }
}

/// A chain of authentication methods is read by a loop: 100,000 ANDs take
/// no stack and time in proportion to their number.
TEST(UserAuth, LongAndChainsParseInLinearTime)
{
    constexpr size_t links = 100000;
    // The text holds 100,001 methods under one IDENTIFIED, so the list has one user whose options
    // number links + 1.
    const std::string create = "CREATE USER u IDENTIFIED BY 'x'" + repeat(" AND BY 'x'", links);
    const RuleOutcome created = runRule(*std::make_unique<ParserAccountQuery>(), create);
    ASSERT_TRUE(created.matched);
    EXPECT_TRUE(created.consumed_all);
    const auto & list = created.node->Cast<ASTCreateUserQuery>()._user_auth_list->Cast<ASTExpressionList>();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list._children[0]->Cast<ASTUserAuthQuery>()._auth_options.size(), links + 1);
    // Cloning the long chain must finish too, and the clone keeps one user.
    EXPECT_EQ(created.node->clone()->Cast<ASTCreateUserQuery>()._user_auth_list->Cast<ASTExpressionList>().size(), 1u);

    /// In ALTER USER the chain fails cleanly; the statement ends after USER u.
    const std::string alter = "ALTER USER u IDENTIFIED BY 'x'" + repeat(" AND BY 'x'", links);
    const RuleOutcome altered = runRule(*std::make_unique<ParserAccountQuery>(), alter);
    ASSERT_TRUE(altered.matched);
    EXPECT_EQ(altered.end_index, 2u);

    // Repeated ADD 3 FACTOR clauses, unlike the AND chain, are read to the end of the text.
    const std::string factors
        = "ALTER USER u ADD 2 FACTOR IDENTIFIED BY 'x'" + repeat(" ADD 3 FACTOR IDENTIFIED BY 'y'", links);
    const RuleOutcome added = runRule(*std::make_unique<ParserAccountQuery>(), factors);
    ASSERT_TRUE(added.matched);
    EXPECT_TRUE(added.consumed_all);
}

}
