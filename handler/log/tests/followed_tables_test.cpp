#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "handler/log/followed_tables.h"
#include "handler/log/loggable_text.h"

/// A table that may hold an account table's rows under another name: once
/// a statement that names one renames, exchanges or copies it, the tables
/// it names are followed for the rest of the stream.

namespace
{

/// One stream's statements, each as the log shows it.
struct StreamCase
{
    std::vector<std::string> statements;
    std::vector<std::string> logged;
};

/// Each statement of `stream` read in order, from a heap array of its exact size.
std::vector<std::string> logged(const std::vector<std::string> & stream)
{
    FollowedTables tables;
    std::vector<std::string> res;
    for (const std::string & statement : stream)
    {
        auto copy = std::make_unique<char[]>(std::max<size_t>(statement.size(), 1));
        std::memcpy(copy.get(), statement.data(), statement.size());
        const std::string_view text(copy.get(), statement.size());
        res.push_back(renderMerged(text, tables.spans(text, clientStatementSpans)));
    }
    return res;
}

void expectStreams(const std::vector<StreamCase> & cases)
{
    for (const StreamCase & c : cases)
        EXPECT_EQ(logged(c.statements), c.logged) << "first statement: " << c.statements.front();
}

/// The rows written under the other name reach the account table (each
/// stored by MariaDB 10.11 and read back from mysql.servers).
TEST(FollowedTables, ARenamedExchangedOrCopiedAccountTableIsFollowed)
{
    const std::string row = " VALUES ('s1','h','d','u','pw',0,'','mysql','')";
    const std::string masked = " VALUES ('***','***','***','***','***',***,'***','***','***')";
    expectStreams({
        /// Renamed out and back.
        {{"RENAME TABLE mysql.servers TO test.x1", "INSERT INTO test.x1" + row,
          "RENAME TABLE test.x1 TO mysql.servers"},
         {"RENAME TABLE mysql.servers TO test.x1", "INSERT INTO test.x1" + masked,
          "RENAME TABLE test.x1 TO mysql.servers"}},
        /// ALTER TABLE ... RENAME, into the same database.
        {{"ALTER TABLE mysql.servers RENAME TO mysql.x2", "INSERT INTO mysql.x2" + row},
         {"ALTER TABLE mysql.servers RENAME TO mysql.x2", "INSERT INTO mysql.x2" + masked}},
        /// Made LIKE one and swapped in later; a name in any letter case, quoted.
        {{"CREATE TABLE test.x3 LIKE mysql.servers", "insert into `TEST`.`X3`" + row},
         {"CREATE TABLE test.x3 LIKE mysql.servers", "insert into `TEST`.`X3`" + masked}},
        /// Exchanged with a partition, after other statements.
        {{"CREATE TABLE test.x4 LIKE mysql.servers", "ALTER TABLE test.x4 PARTITION BY KEY() PARTITIONS 1",
          "INSERT INTO test.x4" + row, "ALTER TABLE test.x4 EXCHANGE PARTITION p0 WITH TABLE mysql.servers"},
         {"CREATE TABLE test.x4 LIKE mysql.servers", "ALTER TABLE test.x4 PARTITION BY KEY() PARTITIONS ***",
          "INSERT INTO test.x4" + masked, "ALTER TABLE test.x4 EXCHANGE PARTITION p0 WITH TABLE mysql.servers"}},
        /// A followed table renamed again is followed under its new name.
        {{"RENAME TABLE mysql.servers TO a5", "RENAME TABLE a5 TO b5", "UPDATE b5 SET Host = 'pw'"},
         {"RENAME TABLE mysql.servers TO a5", "RENAME TABLE a5 TO b5", "UPDATE b5 SET Host = '***'"}},
        /// An account table named alone (the default database may be mysql),
        /// or in a text the statement runs.
        {{"CREATE TABLE x6 AS SELECT * FROM servers", "REPLACE INTO x6" + row},
         {"CREATE TABLE x6 AS SELECT * FROM servers", "REPLACE INTO x6" + masked}},
        {{"EXECUTE IMMEDIATE 'RENAME TABLE mysql.servers TO test.x7'", "INSERT INTO test.x7" + row},
         {"EXECUTE IMMEDIATE '***'", "INSERT INTO test.x7" + masked}},
    });
}

/// Statements that move no account table's rows leave the tables after them alone.
TEST(FollowedTables, OtherTablesAreNotFollowed)
{
    const std::string row = "INSERT INTO t2 VALUES ('a', 'b', 1)";
    expectStreams({
        {{"RENAME TABLE app.t1 TO app.t2", row}, {"RENAME TABLE app.t1 TO app.t2", row}},
        {{"CREATE TABLE t2 LIKE app.t1", row}, {"CREATE TABLE t2 LIKE app.t1", row}},
        {{"ALTER TABLE t2 ADD COLUMN servers INT", row}, {"ALTER TABLE t2 ADD COLUMN servers INT", row}},
        /// RENAME USER renames accounts.
        {{"RENAME USER t1 TO t2", row}, {"RENAME USER t1 TO t2", row}},
        /// A table named only before the rename is not followed yet.
        {{row, "RENAME TABLE mysql.servers TO t2"}, {row, "RENAME TABLE mysql.servers TO t2"}},
    });
}

/// Past the bound, every statement after counts.
TEST(FollowedTables, PastTheBoundEveryStatementCounts)
{
    std::string columns;
    for (size_t i = 0; i <= FollowedTables::MAX_FOLLOWED; ++i)
        columns += (i == 0 ? "c" : ", c") + std::to_string(i);
    const std::string copy = "CREATE TABLE t AS SELECT " + columns + " FROM mysql.servers";
    FollowedTables tables;
    EXPECT_TRUE(tables.follow(copy));
    EXPECT_TRUE(tables.all());
    EXPECT_EQ(logged({copy, "INSERT INTO anything VALUES ('pw')"}).back(), "INSERT INTO anything VALUES ('***')");
}

} // namespace
