/*
 * Checks the CREATE, ALTER and DROP SERVER rules by printing what they parse. The cases show all
 * options of one list printed as one brace group, with an empty list or a leading comma showing up
 * as <null> entries. The last test checks that clones print like their sources.
 */
#include <gtest/gtest.h>

#include "parser/mysql/ast_server_query.h"
#include "parser/mysql/parser_server_query.h"
#include "parser/mysql/tests/admin_tree_printer.h"
#include "parser/tests/query_parse_helper.h"

using namespace vexo::sql;
using namespace vexo::sql::myparser;
using namespace vexo::sql::testing;

namespace
{

TEST(ServerQuery, Create)
{
    // The wrapper name may be quoted and prints bare. PORT must be a number, and an option name
    // outside the known set fails the statement.
    const PrintCase cases[] = {
        {"CREATE SERVER s FOREIGN DATA WRAPPER mysql OPTIONS (USER 'u', HOST 'h', DATABASE 'd', PORT 3306)",
         "CREATE SERVER s WRAPPER mysql OPTIONS [{user: 'u', host: 'h', database: 'd', port: 3306}]"},
        {"create server `s 1` foreign data wrapper \"mysql\" options (socket '/tmp/s', owner 'o', password 'p')",
         "CREATE SERVER s 1 WRAPPER mysql OPTIONS [{socket: '/tmp/s', owner: 'o', password: 'p'}]"},
        /// Options need no commas; a repeated option keeps its first value.
        {"CREATE SERVER s FOREIGN DATA WRAPPER w OPTIONS (HOST 'a' HOST 'b' PORT = 1)",
         "CREATE SERVER s WRAPPER w OPTIONS [{host: 'a', port: 1}]"},
        {"CREATE SERVER s FOREIGN DATA WRAPPER w OPTIONS ()", "CREATE SERVER s WRAPPER w OPTIONS [<null>]"},
        {"CREATE SERVER s FOREIGN DATA WRAPPER w OPTIONS (, HOST 'h')",
         "CREATE SERVER s WRAPPER w OPTIONS [<null>, {host: 'h'}]"},
        {"CREATE SERVER s FOREIGN DATA WRAPPER w OPTIONS (HOST 'h') PORT 1",
         "CREATE SERVER s WRAPPER w OPTIONS [{host: 'h'}] | PORT 1"},
        {"CREATE SERVER s FOREIGN DATA WRAPPER w OPTIONS (PORT 'x')", "<failed>"},
        {"CREATE SERVER s FOREIGN DATA WRAPPER w OPTIONS (SCHEMA 'x')", "<failed>"},
        {"CREATE SERVER s FOREIGN DATA WRAPPER w OPTIONS (HOST 'h'", "<failed>"},
        {"CREATE SERVER s FOREIGN DATA WRAPPER w", "<failed>"},
        {"CREATE SERVER s OPTIONS (HOST 'h')", "<failed>"},
        {"CREATE SERVER FOREIGN DATA WRAPPER w OPTIONS (HOST 'h')", "<failed>"},
        {"CREATE SERVER s FOREIGN DATA WRAPPER OPTIONS (HOST 'h')", "<failed>"},
    };
    // Text after the closing bracket is left unread, as the PORT 1 case shows.
    expectPrinted(printAdminWith<ParserCreateServerQuery>, cases);
}

TEST(ServerQuery, AlterAndDrop)
{
    // ALTER needs an OPTIONS list and refuses a negative port.
    const PrintCase alters[] = {
        {"ALTER SERVER s OPTIONS (OWNER 'o')", "ALTER SERVER s OPTIONS [{owner: 'o'}]"},
        {"alter server s options (user 'u', port 3307)", "ALTER SERVER s OPTIONS [{user: 'u', port: 3307}]"},
        {"ALTER SERVER s", "<failed>"},
        {"ALTER SERVER s OPTIONS (PORT -1)", "<failed>"},
    };
    expectPrinted(printAdminWith<ParserAlterServerQuery>, alters);

    // IF EXISTS without a server name fails, just as a bare DROP SERVER does.
    const PrintCase drops[] = {
        {"DROP SERVER IF EXISTS s", "DROP SERVER IF EXISTS s"},
        {"DROP SERVER s", "DROP SERVER s"},
        {"drop server `s`", "DROP SERVER s"},
        {"DROP SERVER", "<failed>"},
        {"DROP SERVER IF EXISTS", "<failed>"},
    };
    expectPrinted(printAdminWith<ParserDropServerQuery>, drops);
}

TEST(ServerQuery, ClonesEqualTheirSources)
{
    ParserCreateServerQuery create;
    // The leading comma gives a <null> entry, so the clone must also copy a list that holds a
    // null.
    auto created = parseWithRule(create, "CREATE SERVER s FOREIGN DATA WRAPPER w OPTIONS (, HOST 'h', PORT 1)");
    ASSERT_TRUE(created.matched);
    EXPECT_EQ(printAdmin(created.node->clone()), printAdmin(created.node));
    ParserAlterServerQuery alter;
    auto altered = parseWithRule(alter, "ALTER SERVER s OPTIONS (USER 'u')");
    EXPECT_EQ(printAdmin(altered.node->clone()), printAdmin(altered.node));
    ParserDropServerQuery drop;
    auto dropped = parseWithRule(drop, "DROP SERVER IF EXISTS s");
    // This clone is compared with the literal text as well, so a clone that lost the IF EXISTS
    // flag would fail here.
    EXPECT_EQ(printAdmin(dropped.node->clone()), "DROP SERVER IF EXISTS s");
}

}
