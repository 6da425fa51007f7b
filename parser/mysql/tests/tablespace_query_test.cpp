/*
 * Tests the rules for CREATE, ALTER and DROP of tablespaces and logfile groups by printing each
 * parse with printAdminWith, instantiated on the rule type, and comparing it with an expected
 * string. In that string "<failed>" means no match and " | " precedes unread input. Printed forms
 * group options into INNODB, NDB or OPTIONS maps and drop the optional '=' and the ADD keyword. A
 * last test checks that clones print like their sources.
 */
#include <gtest/gtest.h>

#include "parser/mysql/ast_tablespace_query.h"
#include "parser/mysql/parser_tablespace_query.h"
#include "parser/mysql/tests/admin_tree_printer.h"
#include "parser/tests/query_parse_helper.h"

using namespace vexo::sql;
using namespace vexo::sql::myparser;
using namespace vexo::sql::testing;

namespace
{

TEST(TablespaceQuery, Create)
{
    // An '=' before a value is optional, AUTOEXTEND_SIZE prints outside the INNODB map, options
    // may be separated by commas, and NODEGROUP prints as nodegroup_id. A datafile name must be a
    // quoted string and a size a plain number, so d1 and 4M fail the statement.
    const PrintCase cases[] = {
        {"CREATE TABLESPACE ts1", "CREATE TABLESPACE ts1"},
        {"CREATE UNDO TABLESPACE ts1 ADD DATAFILE 'ts1.ibu'", "CREATE UNDO TABLESPACE ts1 DATAFILE 'ts1.ibu'"},
        {"CREATE TABLESPACE ts1 AUTOEXTEND_SIZE = 4194304", "CREATE TABLESPACE ts1 AUTOEXTEND_SIZE 4194304"},
        {"CREATE TABLESPACE ts1 AUTOEXTEND_SIZE 4194304", "CREATE TABLESPACE ts1 AUTOEXTEND_SIZE 4194304"},
        {"CREATE TABLESPACE ts1 ENCRYPTION = 'Y' FILE_BLOCK_SIZE = 8192 ENGINE = InnoDB",
         "CREATE TABLESPACE ts1 INNODB {encryption: 'Y', file_block_size: 8192} ENGINE InnoDB"},
        {"CREATE TABLESPACE ts1 ADD DATAFILE 'd1.dat' USE LOGFILE GROUP lg1 INITIAL_SIZE 1000 WAIT COMMENT 'c' "
         "ENGINE NDB",
         "CREATE TABLESPACE ts1 DATAFILE 'd1.dat' NDB {logfile_group: lg1, initial_size: 1000, wait: 1, comment: "
         "'c'} ENGINE NDB"},
        {"create tablespace `ts 1` add datafile 'a.ibd' autoextend_size 64 file_block_size 8192 extent_size 1, "
         "max_size 2 nodegroup 3 engine innodb engine_attribute = '{\"k\": 1}'",
         "CREATE TABLESPACE ts 1 DATAFILE 'a.ibd' AUTOEXTEND_SIZE 64 INNODB {file_block_size: 8192} NDB "
         "{extent_size: 1, max_size: 2, nodegroup_id: 3} ENGINE innodb ENGINE_ATTRIBUTE '{\"k\": 1}'"},
        /// The first table is read before the second: its options after one of the second are not read.
        {"CREATE TABLESPACE ts1 COMMENT 'c' FILE_BLOCK_SIZE 8192",
         "CREATE TABLESPACE ts1 NDB {comment: 'c'} | FILE_BLOCK_SIZE 8192"},
        /// A bad value drops its whole option list and the statement stops there.
        {"CREATE TABLESPACE ts1 INITIAL_SIZE = 'big' ENGINE NDB",
         "CREATE TABLESPACE ts1 | INITIAL_SIZE = 'big' ENGINE NDB"},
        {"CREATE TABLESPACE", "<failed>"},
        {"CREATE TABLESPACE ts1 ADD DATAFILE", "<failed>"},
        {"CREATE TABLESPACE ts1 ADD DATAFILE d1", "<failed>"},
        {"CREATE TABLESPACE ts1 AUTOEXTEND_SIZE", "<failed>"},
        {"CREATE TABLESPACE ts1 AUTOEXTEND_SIZE = 4M", "<failed>"},
        {"CREATE TABLESPACE ts1 ENGINE", "<failed>"},
        {"CREATE TABLESPACE ts1 ENGINE =", "<failed>"},
        {"CREATE TABLESPACE ts1 ENGINE_ATTRIBUTE x", "<failed>"},
        {"CREATE UNDO ts1", "<failed>"},
    };
    expectPrinted(printAdminWith<ParserCreateTablespaceQuery>, cases);
}

TEST(TablespaceQuery, AlterAndDrop)
{
    // On ALTER, SET ACTIVE and SET INACTIVE go into the INNODB map and ADD or DROP DATAFILE into
    // the NDB map; RENAME TO ends the statement, so a following ADD DATAFILE is left unread.
    const PrintCase alters[] = {
        {"ALTER TABLESPACE ts1 RENAME TO ts2", "ALTER TABLESPACE ts1 RENAME TO ts2"},
        {"ALTER TABLESPACE ts1 SET INACTIVE", "ALTER TABLESPACE ts1 INNODB {set_inactive: 1}"},
        {"ALTER UNDO TABLESPACE ts1 SET ACTIVE", "ALTER UNDO TABLESPACE ts1 INNODB {set_active: 1}"},
        {"ALTER TABLESPACE ts1 ADD DATAFILE 'd2.dat' INITIAL_SIZE = 100 WAIT ENGINE = NDB",
         "ALTER TABLESPACE ts1 NDB {add_datafile: 'd2.dat', initial_size: 100, wait: 1} ENGINE NDB"},
        {"ALTER TABLESPACE ts1 DROP DATAFILE 'd2.dat' ENGINE NDB",
         "ALTER TABLESPACE ts1 NDB {drop_datafile: 'd2.dat'} ENGINE NDB"},
        {"ALTER TABLESPACE ts1 AUTOEXTEND_SIZE 4 ENCRYPTION 'N' ENGINE_ATTRIBUTE ''",
         "ALTER TABLESPACE ts1 INNODB {autoextend_size: 4, encryption: 'N'}"},
        {"ALTER TABLESPACE ts1 RENAME TO ts2 ADD DATAFILE 'd2.dat'",
         "ALTER TABLESPACE ts1 RENAME TO ts2 | ADD DATAFILE 'd2.dat'"},
        {"ALTER TABLESPACE ts1 RENAME TO", "<failed>"},
        {"ALTER TABLESPACE ts1 ENGINE", "<failed>"},
        {"ALTER TABLESPACE", "<failed>"},
    };
    expectPrinted(printAdminWith<ParserAlterTablespaceQuery>, alters);

    // DROP needs a tablespace name, and ENGINE, when given, needs a value; '=' is optional.
    const PrintCase drops[] = {
        {"DROP UNDO TABLESPACE ts1", "DROP UNDO TABLESPACE ts1"},
        {"DROP TABLESPACE ts1 ENGINE = NDB", "DROP TABLESPACE ts1 ENGINE NDB"},
        {"DROP TABLESPACE ts1 ENGINE NDB", "DROP TABLESPACE ts1 ENGINE NDB"},
        {"DROP TABLESPACE ts1 ENGINE", "<failed>"},
        {"DROP TABLESPACE", "<failed>"},
    };
    expectPrinted(printAdminWith<ParserDropTablespaceQuery>, drops);
}

TEST(LogfileGroupQuery, CreateAlterDrop)
{
    // A logfile group needs both ADD UNDOFILE with a quoted file name and ENGINE. Options between
    // them print in an OPTIONS map and may be comma-separated. A non-numeric INITIAL_SIZE fails
    // the whole statement, unlike the tablespace case above.
    const PrintCase creates[] = {
        {"CREATE LOGFILE GROUP lg1 ADD UNDOFILE 'u1.log' ENGINE NDB",
         "CREATE LOGFILE GROUP lg1 UNDOFILE 'u1.log' ENGINE NDB"},
        {"CREATE LOGFILE GROUP lg1 ADD UNDOFILE 'u1.log' ENGINE = NDB",
         "CREATE LOGFILE GROUP lg1 UNDOFILE 'u1.log' ENGINE NDB"},
        {"CREATE LOGFILE GROUP lg1 ADD UNDOFILE 'u1.log' INITIAL_SIZE = 1000 UNDO_BUFFER_SIZE 8 NODEGROUP 2 WAIT "
         "ENGINE NDB",
         "CREATE LOGFILE GROUP lg1 UNDOFILE 'u1.log' OPTIONS {initial_size: 1000, undo_buffer_size: 8, "
         "nodegroup_id: 2, wait: 1} ENGINE NDB"},
        {"CREATE LOGFILE GROUP lg1 ADD UNDOFILE 'u1.log' REDO_BUFFER_SIZE 4, COMMENT 'c' ENGINE NDB",
         "CREATE LOGFILE GROUP lg1 UNDOFILE 'u1.log' OPTIONS {redo_buffer_size: 4, comment: 'c'} ENGINE NDB"},
        {"CREATE LOGFILE GROUP lg1 ADD UNDOFILE 'u1.log'", "<failed>"},
        {"CREATE LOGFILE GROUP lg1 ENGINE NDB", "<failed>"},
        {"CREATE LOGFILE GROUP lg1 ADD UNDOFILE ENGINE NDB", "<failed>"},
        {"CREATE LOGFILE GROUP lg1 ADD UNDOFILE 'u' INITIAL_SIZE 'x' ENGINE NDB", "<failed>"},
    };
    expectPrinted(printAdminWith<ParserCreateLogfileGroupQuery>, creates);

    // ALTER prints its options inline rather than in a map and takes INITIAL_SIZE before WAIT
    // only, so the reverse order fails; ENGINE is required.
    const PrintCase alters[] = {
        {"ALTER LOGFILE GROUP lg1 ADD UNDOFILE 'u2.log' INITIAL_SIZE = 1000 WAIT ENGINE NDB",
         "ALTER LOGFILE GROUP lg1 UNDOFILE 'u2.log' INITIAL_SIZE 1000 WAIT ENGINE NDB"},
        {"ALTER LOGFILE GROUP lg1 ADD UNDOFILE 'u2.log' ENGINE NDB",
         "ALTER LOGFILE GROUP lg1 UNDOFILE 'u2.log' ENGINE NDB"},
        {"ALTER LOGFILE GROUP lg1 ADD UNDOFILE 'u2.log' WAIT INITIAL_SIZE = 1000 ENGINE NDB", "<failed>"},
        {"ALTER LOGFILE GROUP lg1 ADD UNDOFILE 'u2.log' INITIAL_SIZE ENGINE NDB", "<failed>"},
        {"ALTER LOGFILE GROUP lg1 ADD UNDOFILE 'u2.log'", "<failed>"},
    };
    expectPrinted(printAdminWith<ParserAlterLogfileGroupQuery>, alters);

    // ENGINE and the group name are both required, and the engine name prints as written, e.g.
    // ndbcluster in lower case.
    const PrintCase drops[] = {
        {"DROP LOGFILE GROUP lg1 ENGINE NDB", "DROP LOGFILE GROUP lg1 ENGINE NDB"},
        {"drop logfile group lg1 engine = ndbcluster", "DROP LOGFILE GROUP lg1 ENGINE ndbcluster"},
        {"DROP LOGFILE GROUP lg1", "<failed>"},
        {"DROP LOGFILE GROUP ENGINE NDB", "<failed>"},
    };
    expectPrinted(printAdminWith<ParserDropLogfileGroupQuery>, drops);
}

TEST(TablespaceQuery, ClonesEqualTheirSources)
{
    // An ASSERT failure inside the lambda returns from the lambda only, so the later checks still
    // run.
    const auto check = [](IParser & rule, const char * text) {
        auto parsed = parseWithRule(rule, text);
        ASSERT_TRUE(parsed.matched) << text;
        EXPECT_EQ(printAdmin(parsed.node->clone()), printAdmin(parsed.node)) << text;
    };
    ParserCreateTablespaceQuery create;
    // Each statement sets many fields at once, UNDO and ENGINE_ATTRIBUTE included, so a clone
    // missing one prints differently.
    check(create,
          "CREATE UNDO TABLESPACE t ADD DATAFILE 'f' AUTOEXTEND_SIZE 8 ENCRYPTION 'Y' WAIT ENGINE e "
          "ENGINE_ATTRIBUTE 'a'");
    ParserAlterTablespaceQuery alter;
    // The options come in an order none of the print cases use, WAIT before RENAME TO and then SET
    // ACTIVE and ENGINE, yet the parse must still match.
    check(alter, "ALTER TABLESPACE t WAIT RENAME TO u SET ACTIVE ENGINE e ENGINE_ATTRIBUTE 'a'");
    ParserDropTablespaceQuery drop;
    check(drop, "DROP UNDO TABLESPACE t ENGINE e");
    ParserCreateLogfileGroupQuery create_group;
    check(create_group, "CREATE LOGFILE GROUP g ADD UNDOFILE 'u' WAIT ENGINE e");
    ParserAlterLogfileGroupQuery alter_group;
    check(alter_group, "ALTER LOGFILE GROUP g ADD UNDOFILE 'u' INITIAL_SIZE 3 WAIT ENGINE e");
    ParserDropLogfileGroupQuery drop_group;
    check(drop_group, "DROP LOGFILE GROUP g ENGINE e");
}

}
