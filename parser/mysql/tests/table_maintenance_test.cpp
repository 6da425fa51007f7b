/*
 * Tests the rule that parses ANALYZE, CHECK, CHECKSUM, OPTIMIZE and REPAIR TABLE statements by
 * printing each parse and comparing it with an expected string. In these strings "<failed>" means
 * no match, and text after " | " is input the rule left unread. A last test checks that a cloned
 * tree prints the same as the tree it was cloned from.
 */
#include <gtest/gtest.h>

#include "parser/mysql/ast_table_maintenance.h"
#include "parser/mysql/parser_table_maintenance.h"
#include "parser/mysql/tests/admin_tree_printer.h"
#include "parser/tests/query_parse_helper.h"

using namespace vexo::sql;
using namespace vexo::sql::myparser;
using namespace vexo::sql::testing;

namespace
{

// A fresh rule per call, passed to printAdminRule, which returns the printed form for
// expectPrinted to compare.
std::string printMaintenance(const char * text)
{
    ParserTableMaintenances rule;
    return printAdminRule(rule, text);
}

TEST(TableMaintenance, Analyze)
{
    // An empty table list is accepted, and NO_WRITE_TO_BINLOG and LOCAL exclude each other. A
    // later DROP HISTOGRAM replaces the columns of an earlier UPDATE but keeps its bucket count:
    // UPDATE ON a WITH 8 BUCKETS DROP ON b prints [b] BUCKETS 8. 4294967297 is 2^32 + 1, so 1 is
    // kept; a qualified column t.a reads only t.
    const PrintCase cases[] = {
        {"ANALYZE TABLE t1, db2.t2", "ANALYZE TABLE [t1, db2.t2]"},
        {"ANALYZE TABLE", "ANALYZE TABLE []"},
        {"ANALYZE NO_WRITE_TO_BINLOG TABLE t1", "ANALYZE NO_WRITE_TO_BINLOG TABLE [t1]"},
        {"analyze local table t1", "ANALYZE LOCAL TABLE [t1]"},
        {"ANALYZE TABLE t1 UPDATE HISTOGRAM ON c1, c2 WITH 16 BUCKETS",
         "ANALYZE TABLE [t1] HISTOGRAM [c1, c2] BUCKETS 16"},
        {"ANALYZE TABLE t1 UPDATE HISTOGRAM ON c1", "ANALYZE TABLE [t1] HISTOGRAM [c1]"},
        {"ANALYZE TABLE t1 DROP HISTOGRAM ON c1", "ANALYZE TABLE [t1] HISTOGRAM [c1]"},
        {"ANALYZE TABLE t1 UPDATE HISTOGRAM ON a WITH 8 BUCKETS DROP HISTOGRAM ON b",
         "ANALYZE TABLE [t1] HISTOGRAM [b] BUCKETS 8"},
        {"ANALYZE TABLE t1 UPDATE HISTOGRAM ON", "ANALYZE TABLE [t1] HISTOGRAM []"},
        /// The bucket count keeps the low 32 bits of an integer; other numbers give 0.
        {"ANALYZE TABLE t1 UPDATE HISTOGRAM ON a WITH 4294967297 BUCKETS",
         "ANALYZE TABLE [t1] HISTOGRAM [a] BUCKETS 1"},
        {"ANALYZE TABLE t1 UPDATE HISTOGRAM ON a WITH -2 BUCKETS", "ANALYZE TABLE [t1] HISTOGRAM [a] BUCKETS -2"},
        {"ANALYZE TABLE t1 UPDATE HISTOGRAM ON a WITH 1.5 BUCKETS", "ANALYZE TABLE [t1] HISTOGRAM [a]"},
        {"ANALYZE TABLE t1 UPDATE HISTOGRAM ON t.a", "ANALYZE TABLE [t1] HISTOGRAM [t] | .a"},
        {"ANALYZE NO_WRITE_TO_BINLOG LOCAL TABLE t1", "<failed>"},
        {"ANALYZE TABLES t1", "<failed>"},
        {"ANALYZE t1", "<failed>"},
        {"ANALYZE TABLE t1 UPDATE HISTOGRAM ON c1 WITH 16", "<failed>"},
        {"ANALYZE TABLE t1 UPDATE HISTOGRAM ON c1 WITH BUCKETS", "<failed>"},
        {"ANALYZE TABLE t1 UPDATE HISTOGRAM ON c1 WITH x BUCKETS", "<failed>"},
    };
    expectPrinted(printMaintenance, cases);
}

TEST(TableMaintenance, CheckAndChecksum)
{
    // Check options are flags: a repeat prints once, commas between them are allowed, and FOR
    // without UPGRADE is left unread. CHECKSUM reads one of QUICK or EXTENDED and leaves a second.
    const PrintCase cases[] = {
        {"CHECK TABLE t1", "CHECK TABLE [t1]"},
        {"CHECK TABLE t1 QUICK FAST", "CHECK TABLE [t1] {quick: 1, fast: 1}"},
        {"CHECK TABLE t1 QUICK, FAST", "CHECK TABLE [t1] {quick: 1, fast: 1}"},
        {"CHECK TABLE t1 FOR UPGRADE", "CHECK TABLE [t1] {for_upgrade: 1}"},
        {"check table a, b.c medium extended changed quick",
         "CHECK TABLE [a, b.c] {medium: 1, extended: 1, changed: 1, quick: 1}"},
        {"CHECK TABLE t1 QUICK QUICK", "CHECK TABLE [t1] {quick: 1}"},
        {"CHECK TABLE t1 FOR", "CHECK TABLE [t1] | FOR"},
        {"CHECK TABLE", "CHECK TABLE []"},
        {"CHECK TABLES t1", "<failed>"},
        {"CHECKSUM TABLE t1", "CHECKSUM TABLE [t1]"},
        {"CHECKSUM TABLE t1, db.t2 EXTENDED", "CHECKSUM TABLE [t1, db.t2] EXTENDED"},
        {"CHECKSUM TABLE t1 QUICK EXTENDED", "CHECKSUM TABLE [t1] QUICK | EXTENDED"},
        {"CHECKSUM TABLES t1", "<failed>"},
    };
    expectPrinted(printMaintenance, cases);
}

TEST(TableMaintenance, OptimizeAndRepair)
{
    // Backquoted names print without quotes; REPAIR reads one option, so QUICK USE_FRM leaves
    // USE_FRM, and TABLE is required after LOCAL.
    const PrintCase cases[] = {
        {"OPTIMIZE LOCAL TABLE t1", "OPTIMIZE LOCAL TABLE [t1]"},
        {"OPTIMIZE TABLE t1, t2", "OPTIMIZE TABLE [t1, t2]"},
        {"OPTIMIZE NO_WRITE_TO_BINLOG TABLE `db`.`t 1`", "OPTIMIZE NO_WRITE_TO_BINLOG TABLE [db.t 1]"},
        {"OPTIMIZE TABLES t1", "<failed>"},
        {"REPAIR TABLE t1 QUICK USE_FRM", "REPAIR TABLE [t1] QUICK | USE_FRM"},
        {"REPAIR NO_WRITE_TO_BINLOG TABLE t1 USE_FRM", "REPAIR NO_WRITE_TO_BINLOG TABLE [t1] USE_FRM"},
        {"repair local table t1, t2 extended", "REPAIR LOCAL TABLE [t1, t2] EXTENDED"},
        {"REPAIR TABLE t1", "REPAIR TABLE [t1]"},
        {"REPAIR TABLES t1", "<failed>"},
        {"REPAIR LOCAL t1", "<failed>"},
    };
    expectPrinted(printMaintenance, cases);
}

// Each text sets several fields of its node, so a clone that lost one would print differently.
TEST(TableMaintenance, ClonesEqualTheirSources)
{
    for (const char * text : {
             "ANALYZE LOCAL TABLE t1, db.t2 UPDATE HISTOGRAM ON a, b WITH 3 BUCKETS",
             "CHECK TABLE t1 QUICK FOR UPGRADE",
             "CHECKSUM TABLE t1 QUICK",
             "OPTIMIZE NO_WRITE_TO_BINLOG TABLE t",
             "REPAIR LOCAL TABLE t USE_FRM",
         })
    {
        ParserTableMaintenances rule;
        auto parsed = parseWithRule(rule, text);
        ASSERT_TRUE(parsed.matched) << text;
        ASTPtr copy = parsed.node->clone();
        EXPECT_EQ(printAdmin(copy), printAdmin(parsed.node)) << text;
    }
}

}
