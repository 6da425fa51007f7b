/*
 * Checks the MySQL CREATE VIEW and ALTER VIEW rules by parsing SQL text and comparing the printed
 * tree with an expected string. In those strings "<failed>" marks a rule that did not match, and
 * text after " | " is input the rule left unread. Each table of cases goes through expectPrinted
 * with printWithRule for one rule. A separate test checks the errors thrown for unknown algorithm
 * and security words. The last test shows how the select rule's view flag decides whether a
 * trailing WITH CHECK OPTION is left for the view rule to read.
 */
#include <gtest/gtest.h>

#include "parser/mysql/parser_alter_query.h"
#include "parser/mysql/parser_create_query.h"
#include "parser/parser_select_query.h"
#include "parser/tests/query_parse_helper.h"

using namespace vexo::sql;
using namespace vexo::sql::myparser;
using namespace vexo::sql::testing;

namespace
{

TEST(CreateView, Forms)
{
    // In CREATE VIEW, ALGORITHM and DEFINER need '='. Only a single-part view name and a plain
    // definer word are accepted. The clauses must come in ALGORITHM, DEFINER, SQL SECURITY order.
    // A UNION after the select is left unread, while WITH ROLLUP is still read as part of GROUP BY
    // before WITH CHECK OPTION.
    const PrintCase cases[] = {
        {"CREATE OR REPLACE VIEW v AS SELECT 1", "CREATE OR REPLACE VIEW v AS SELECT [1]"},
        {"CREATE VIEW v AS SELECT 1", "CREATE VIEW v AS SELECT [1]"},
        {"CREATE ALGORITHM = MERGE DEFINER = admin SQL SECURITY INVOKER VIEW v (a, b) AS SELECT 1, 2 WITH LOCAL "
         "CHECK OPTION",
         "CREATE ALGORITHM = MERGE DEFINER = admin SQL SECURITY INVOKER VIEW v [a, b] AS SELECT [1, 2] WITH LOCAL "
         "CHECK OPTION"},
        {"create algorithm = temptable sql security definer view `my v` () as select a from t with cascaded check "
         "option",
         "CREATE ALGORITHM = TEMPTABLE SQL SECURITY DEFINER VIEW my v [] AS SELECT [a] FROM t WITH CASCADED CHECK "
         "OPTION"},
        {"CREATE ALGORITHM = undefined VIEW v AS SELECT 1", "CREATE ALGORITHM = UNDEFINED VIEW v AS SELECT [1]"},
        {"CREATE VIEW v AS SELECT 1 WITH CHECK OPTION", "CREATE VIEW v AS SELECT [1] WITH CHECK OPTION"},
        {"CREATE VIEW v AS SELECT 1 WITH", "<failed>"},
        {"CREATE VIEW v AS SELECT a FROM t GROUP BY a WITH ROLLUP WITH CHECK OPTION",
         "CREATE VIEW v AS SELECT [a] FROM t GROUP BY [a] WITH ROLLUP WITH CHECK OPTION"},
        {"CREATE VIEW v AS SELECT 1 UNION SELECT 2", "CREATE VIEW v AS SELECT [1] | UNION SELECT 2"},
        {"CREATE ALGORITHM MERGE VIEW v AS SELECT 1", "<failed>"},
        {"CREATE VIEW db.v AS SELECT 1", "<failed>"},
        {"CREATE DEFINER = admin@localhost VIEW v AS SELECT 1", "<failed>"},
        {"CREATE VIEW v AS", "<failed>"},
        {"CREATE VIEW v (a AS SELECT 1", "<failed>"},
        {"CREATE SQL SECURITY INVOKER DEFINER = a VIEW v AS SELECT 1", "<failed>"},
    };
    expectPrinted(printWithRule<ParserCreateViewQuery>, cases);
}

TEST(CreateView, UnsupportedWordsThrow)
{
    // An algorithm or security word that is a plain identifier but not a known value throws
    // instead of failing the match, and the message shows the word upper-cased.
    EXPECT_EQ(internalErrorOfRule<ParserCreateViewQuery>("CREATE ALGORITHM = fast VIEW v AS SELECT 1"),
              "Input algorithm: FAST is not supported\n");
    EXPECT_EQ(internalErrorOfRule<ParserCreateViewQuery>("CREATE SQL SECURITY owner VIEW v AS SELECT 1"),
              "Input sql security: OWNER is not supported\n");
}

TEST(AlterView, Forms)
{
    // Unlike CREATE, ALTER VIEW takes ALGORITHM and DEFINER with or without '=' and allows a
    // database-qualified name. The column list may be empty or absent, and so may the AS select.
    // UNDEFINED prints when no algorithm is given, and an empty column list prints as none. After
    // "= UNDEFINED", a further MERGE becomes the algorithm, but "MERGE UNDEFINED" fails.
    const PrintCase cases[] = {
        {"ALTER VIEW v AS SELECT 1", "ALTER ALGORITHM = UNDEFINED VIEW v AS SELECT [1]"},
        {"ALTER ALGORITHM = MERGE DEFINER = admin SQL SECURITY INVOKER VIEW db.v (a, b) AS SELECT x, y FROM t WITH "
         "LOCAL CHECK OPTION",
         "ALTER ALGORITHM = MERGE DEFINER = admin SQL SECURITY INVOKER VIEW db.v (a, b) AS SELECT [x, y] FROM t "
         "WITH LOCAL CHECK OPTION"},
        {"ALTER ALGORITHM TEMPTABLE DEFINER bob SQL SECURITY DEFINER VIEW v WITH CASCADED CHECK OPTION",
         "ALTER ALGORITHM = TEMPTABLE DEFINER = bob SQL SECURITY DEFINER VIEW v WITH CASCADED CHECK OPTION"},
        {"ALTER ALGORITHM = MERGE UNDEFINED VIEW v", "<failed>"},
        {"ALTER ALGORITHM = UNDEFINED MERGE VIEW v", "ALTER ALGORITHM = MERGE VIEW v"},
        {"ALTER ALGORITHM = UNDEFINED VIEW v", "ALTER ALGORITHM = UNDEFINED VIEW v"},
        {"ALTER VIEW v", "ALTER ALGORITHM = UNDEFINED VIEW v"},
        {"ALTER VIEW v ()", "ALTER ALGORITHM = UNDEFINED VIEW v"},
        {"ALTER VIEW v AS DELETE FROM t", "<failed>"},
        {"ALTER VIEW v (a", "<failed>"},
        {"ALTER DEFINER = VIEW v", "<failed>"},
        {"ALTER TABLE t", "<failed>"},
    };
    expectPrinted(printWithRule<ParserAlterViewQuery>, cases);
}

TEST(ViewQuery, OnlyAViewLeavesItsCheckOptionAfterTheSelect)
{
    ParserSelectQuery plain;
    // The true argument builds the select rule for a view body. The plain rule fails on WITH CHECK
    // OPTION, while the view form stops before it and leaves it unread, even after GROUP BY ...
    // WITH TOTALS.
    ParserSelectQuery of_view(true);
    EXPECT_EQ(printWithRest(plain, "SELECT 1 WITH CHECK OPTION"), "<failed>");
    EXPECT_EQ(printWithRest(of_view, "SELECT 1 WITH CHECK OPTION"), "SELECT [1] | WITH CHECK OPTION");
    EXPECT_EQ(printWithRest(of_view, "SELECT a FROM t GROUP BY a WITH TOTALS WITH LOCAL CHECK OPTION"),
              "SELECT [a] FROM t GROUP BY [a] WITH TOTALS | WITH LOCAL CHECK OPTION");
    // WITH CHECK without OPTION still fails in view mode instead of leaving the two words unread.
    EXPECT_EQ(printWithRest(of_view, "SELECT 1 WITH CHECK"), "<failed>");
}

}
