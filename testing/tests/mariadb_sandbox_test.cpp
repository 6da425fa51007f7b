/*
 * Checks the sandbox end to end. A server accepts multi-statement SQL, reports NULL as an empty
 * optional, logs in row format with a non-empty GTID position, and leaves neither directory nor
 * process behind once destroyed. Two sandboxes must also stay apart.
 */
#include "testing/mariadb_sandbox.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

using testing_support::MariaDbSandbox;

TEST(MariaDbSandbox, WritesAndReadsBackARowThenIsGone)
{
    std::string dir;
    int pid = 0;
    {
        MariaDbSandbox db;
        dir = db.directory();
        pid = db.pid();
        db.execute("CREATE DATABASE t; CREATE TABLE t.a (id INT PRIMARY KEY, s VARCHAR(10));"
                   "INSERT INTO t.a VALUES (1, 'one'), (2, NULL)");
        auto rows = db.query("SELECT id, s FROM t.a ORDER BY id");
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(*rows[0][1], "one");
        EXPECT_FALSE(rows[1][1].has_value());
        auto fmt = db.query("SELECT @@binlog_format, @@binlog_row_image, @@log_bin");
        EXPECT_EQ(*fmt[0][0], "ROW");
        EXPECT_EQ(*fmt[0][1], "FULL");
        EXPECT_EQ(*fmt[0][2], "1");
        EXPECT_FALSE(db.gtidBinlogPos().empty());
    }
    struct stat st;
    // The sandbox went out of scope at the closing brace above, so its directory must be gone and
    // probing its old pid must fail.
    EXPECT_NE(::stat(dir.c_str(), &st), 0);
    EXPECT_NE(::kill(pid, 0), 0);
}

TEST(MariaDbSandbox, TwoServersRunSideBySide)
{
    MariaDbSandbox a, b;
    EXPECT_NE(a.port(), b.port());
    EXPECT_NE(a.socket(), b.socket());
    a.execute("CREATE DATABASE only_a");
    // A database created on a is invisible on b, so the two servers keep separate data.
    EXPECT_TRUE(b.query("SHOW DATABASES LIKE 'only_a'").empty());
}
