/*
 * Tests the instance-administration rules: creating and dropping spatial reference systems,
 * creating resource groups and ALTER INSTANCE. Results are printed with printAdminWith, where
 * "<failed>" means no match and " | " starts the unread rest. The last test checks that clones of
 * these nodes print the same as their sources.
 */
#include <gtest/gtest.h>

#include "parser/mysql/ast_instance_admin.h"
#include "parser/mysql/parser_instance_admin.h"
#include "parser/mysql/tests/admin_tree_printer.h"
#include "parser/tests/query_parse_helper.h"

using namespace vexo::sql;
using namespace vexo::sql::myparser;
using namespace vexo::sql::testing;

namespace
{

TEST(SpatialReferenceSystem, Create)
{
    // Keywords may be in any case and print upper-case. A doubled quote inside a string prints as
    // one quote. Numbers above 32 bits wrap around: 4294967296 prints 0, 4294967297 prints 1 and
    // 4294967298 prints 2.
    const PrintCase cases[] = {
        {"CREATE SPATIAL REFERENCE SYSTEM 4120 NAME 'n' DEFINITION 'd' ORGANIZATION 'o' IDENTIFIED BY 7 "
         "DESCRIPTION 'x'",
         "CREATE SPATIAL REFERENCE SYSTEM 4120 NAME 'n' DEFINITION 'd' ORGANIZATION 'o' IDENTIFIED BY 7 "
         "DESCRIPTION 'x'"},
        {"CREATE OR REPLACE SPATIAL REFERENCE SYSTEM 1", "CREATE OR REPLACE SPATIAL REFERENCE SYSTEM 1"},
        {"create spatial reference system if not exists 4326 name 'WGS 84'",
         "CREATE SPATIAL REFERENCE SYSTEM IF NOT EXISTS 4326 NAME 'WGS 84'"},
        {"CREATE SPATIAL REFERENCE SYSTEM 4294967296", "CREATE SPATIAL REFERENCE SYSTEM 0"},
        {"CREATE SPATIAL REFERENCE SYSTEM 4294967297 ORGANIZATION 'o' IDENTIFIED BY 4294967298",
         "CREATE SPATIAL REFERENCE SYSTEM 1 ORGANIZATION 'o' IDENTIFIED BY 2"},
        /// Attributes out of order end the statement.
        {"CREATE SPATIAL REFERENCE SYSTEM 5 DEFINITION 'd' NAME 'n'",
         "CREATE SPATIAL REFERENCE SYSTEM 5 DEFINITION 'd' | NAME 'n'"},
        {"CREATE SPATIAL REFERENCE SYSTEM 5 NAME 'it''s'", "CREATE SPATIAL REFERENCE SYSTEM 5 NAME 'it's'"},
    };
    expectPrinted(printAdminWith<ParserCreateSpatialReferenceSystemQuery>, cases);

    // Each of these fails outright. The causes are a missing, negative or non-numeric id, and NAME
    // or DESCRIPTION without a quoted string. DEFINITION with a number fails, and so does
    // ORGANIZATION without IDENTIFIED BY and a number. REPLACE without OR fails, as does a missing
    // SYSTEM.
    for (const char * text : {
             "CREATE SPATIAL REFERENCE SYSTEM",
             "CREATE SPATIAL REFERENCE SYSTEM -1",
             "CREATE SPATIAL REFERENCE SYSTEM x",
             "CREATE SPATIAL REFERENCE SYSTEM 5 NAME",
             "CREATE SPATIAL REFERENCE SYSTEM 5 NAME n",
             "CREATE SPATIAL REFERENCE SYSTEM 5 DEFINITION 7",
             "CREATE SPATIAL REFERENCE SYSTEM 5 ORGANIZATION 'o'",
             "CREATE SPATIAL REFERENCE SYSTEM 5 ORGANIZATION 'o' IDENTIFIED BY",
             "CREATE SPATIAL REFERENCE SYSTEM 5 DESCRIPTION",
             "CREATE REPLACE SPATIAL REFERENCE SYSTEM 5",
             "CREATE SPATIAL REFERENCE 5",
         })
        EXPECT_EQ(printAdminWith<ParserCreateSpatialReferenceSystemQuery>(text), "<failed>") << text;
}

TEST(SpatialReferenceSystem, Drop)
{
    // The id is required, even after IF EXISTS, and it must be a number.
    const PrintCase cases[] = {
        {"DROP SPATIAL REFERENCE SYSTEM IF EXISTS 4326", "DROP SPATIAL REFERENCE SYSTEM IF EXISTS 4326"},
        {"drop spatial reference system 13", "DROP SPATIAL REFERENCE SYSTEM 13"},
        {"DROP SPATIAL REFERENCE SYSTEM", "<failed>"},
        {"DROP SPATIAL REFERENCE SYSTEM IF EXISTS", "<failed>"},
        {"DROP SPATIAL REFERENCE SYSTEM 'x'", "<failed>"},
    };
    expectPrinted(printAdminWith<ParserDropSpatialReferenceSystemQuery>, cases);
}

TEST(ResourceGroup, MatchesWithoutANode)
{
    // After CREATE RESOURCE GROUP the rule matches without building a node, which prints as
    // "<null>". Everything after those words is left unread. Any other leading words fail.
    const PrintCase cases[] = {
        {"CREATE RESOURCE GROUP rg TYPE = USER", "<null> | rg TYPE = USER"},
        {"create resource group", "<null>"},
        {"CREATE RESOURCE rg", "<failed>"},
        {"ALTER RESOURCE GROUP rg", "<failed>"},
    };
    expectPrinted(printAdminWith<ParserCreateResourceGroupQuery>, cases);
}

TEST(AlterInstance, Actions)
{
    // Keywords match in any case. FOR CHANNEL needs a channel name after it, and RELOAD needs a
    // word after it. With no action the rule still matches and stores A_Unknown.
    const PrintCase cases[] = {
        {"ALTER INSTANCE ROTATE INNODB MASTER KEY", "ALTER INSTANCE A_Rotate_Innodb_Master_Key"},
        {"ALTER INSTANCE ROTATE BINLOG MASTER KEY", "ALTER INSTANCE A_Rotate_Binlog_Master_Key"},
        {"ALTER INSTANCE ENABLE INNODB REDO_LOG", "ALTER INSTANCE A_Enable_Innodb_Redolog"},
        {"alter instance disable innodb redo_log", "ALTER INSTANCE A_Disable_Innodb_Redolog"},
        {"ALTER INSTANCE RELOAD TLS", "ALTER INSTANCE A_Reload_Rollback_On_Error"},
        {"ALTER INSTANCE RELOAD TLS NO ROLLBACK ON ERROR", "ALTER INSTANCE A_Reload_TLS"},
        {"ALTER INSTANCE RELOAD TLS FOR CHANNEL mysql_main NO ROLLBACK ON ERROR",
         "ALTER INSTANCE A_Reload_TLS CHANNEL mysql_main"},
        {"ALTER INSTANCE RELOAD TLS FOR CHANNEL mysql_admin",
         "ALTER INSTANCE A_Reload_Rollback_On_Error CHANNEL "
         "mysql_admin"},
        {"ALTER INSTANCE RELOAD KEYRING", "ALTER INSTANCE A_Reload_Keying KEYRING KEYRING"},
        /// Phrases are tried once each in a fixed order; the last one read wins.
        {"ALTER INSTANCE ENABLE INNODB REDO_LOG ROTATE BINLOG MASTER KEY", "ALTER INSTANCE A_Rotate_Binlog_Master_Key"},
        {"ALTER INSTANCE ROTATE INNODB MASTER KEY ENABLE INNODB REDO_LOG",
         "ALTER INSTANCE A_Rotate_Innodb_Master_Key | ENABLE INNODB REDO_LOG"},
        {"ALTER INSTANCE", "ALTER INSTANCE A_Unknown"},
        {"ALTER INSTANCE FOR CHANNEL c", "ALTER INSTANCE A_Unknown | FOR CHANNEL c"},
        {"ALTER INSTANCE RELOAD TLS FOR CHANNEL", "<failed>"},
        {"ALTER INSTANCE RELOAD", "<failed>"},
        {"ALTER INSTANCES", "<failed>"},
    };
    expectPrinted(printAdminWith<ParserAlterInstanceQuery>, cases);
}

TEST(InstanceAdmin, ClonesCopyEveryField)
{
    // Uses the longest create form, so that every optional attribute is set before cloning.
    const char * creates[] = {
        "CREATE OR REPLACE SPATIAL REFERENCE SYSTEM IF NOT EXISTS 4120 NAME 'n' DEFINITION 'd' ORGANIZATION 'o' "
        "IDENTIFIED BY 7 DESCRIPTION 'x'",
    };
    for (const char * text : creates)
    {
        ParserCreateSpatialReferenceSystemQuery rule;
        auto parsed = parseWithRule(rule, text);
        ASSERT_TRUE(parsed.matched);
        EXPECT_EQ(printAdmin(parsed.node->clone()), printAdmin(parsed.node));
    }
    // The drop and alter nodes are checked by printing only their clones. The alter clone must
    // keep both the channel and the keyring value that the parse stored.
    ParserDropSpatialReferenceSystemQuery drop;
    auto dropped = parseWithRule(drop, "DROP SPATIAL REFERENCE SYSTEM IF EXISTS 9");
    EXPECT_EQ(printAdmin(dropped.node->clone()), "DROP SPATIAL REFERENCE SYSTEM IF EXISTS 9");
    ParserAlterInstanceQuery alter;
    auto altered = parseWithRule(alter, "ALTER INSTANCE RELOAD TLS FOR CHANNEL c RELOAD k");
    EXPECT_EQ(printAdmin(altered.node->clone()), "ALTER INSTANCE A_Reload_Keying CHANNEL c KEYRING k");
}

}
