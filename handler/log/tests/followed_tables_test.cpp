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

/// Statements that move no account table's rows, and ordinary statements
/// that share a word with a followed table but name no followed table in a
/// table's place, show as they came.
TEST(FollowedTables, OtherTablesAndSharedWordsAreNotFollowed)
{
    const std::string row = "INSERT INTO t2 VALUES ('a', 'b', 1)";
    const std::string rename = "RENAME TABLE mysql.servers TO test.x1";
    const std::vector<std::string> shared = {
        "INSERT INTO t VALUES ('x1', 'test')",   // a literal's words
        "SELECT x1, test FROM t WHERE x1 = 'a'", // columns
        "UPDATE t SET x1 = 'a' WHERE test = 'b'",
        "SET @x1 = 'a'",
        "INSERT INTO other.x1 VALUES ('a')", // another database's table
        "INSERT INTO test.x2 VALUES ('a')",
        "INSERT INTO t (x1, test) VALUES ('a', 'b')",
        "CALL x1('a')",
    };
    std::vector<std::string> stream = {rename};
    stream.insert(stream.end(), shared.begin(), shared.end());
    expectStreams({
        {stream, stream},
        {{"RENAME TABLE app.t1 TO app.t2", row}, {"RENAME TABLE app.t1 TO app.t2", row}},
        {{"CREATE TABLE t2 LIKE app.t1", row}, {"CREATE TABLE t2 LIKE app.t1", row}},
        {{"ALTER TABLE t2 ADD COLUMN servers INT", row}, {"ALTER TABLE t2 ADD COLUMN servers INT", row}},
        /// RENAME USER renames accounts.
        {{"RENAME USER t1 TO t2", row}, {"RENAME USER t1 TO t2", row}},
        /// A column named user, and an account table that is only written.
        {{"CREATE TABLE t2 AS SELECT a FROM app.t WHERE user = 'x'", row},
         {"CREATE TABLE t2 AS SELECT a FROM app.t WHERE user = 'x'", row}},
        {{"INSERT INTO mysql.servers VALUES ('s', 'h', 'd', 'u', 'p', 0, '', 'mysql', '')", row},
         {"INSERT INTO mysql.servers VALUES ('***', '***', '***', '***', '***', ***, '***', '***', '***')", row}},
        /// A column's CHECK or a constraint added reads an account table,
        /// and copies no rows of it.
        {{"CREATE TABLE t2 (a INT CHECK (@b IN (SELECT user FROM mysql.user)))", row},
         {"CREATE TABLE t2 (a INT CHECK (@b IN (SELECT user FROM mysql.user)))", row}},
        {{"ALTER TABLE t2 ADD CHECK (a NOT IN (SELECT Host FROM mysql.user))", row},
         {"ALTER TABLE t2 ADD CHECK (a NOT IN (SELECT Host FROM mysql.user))", row}},
        /// Rows moved into an account table: the table they came from or
        /// the name left free holds none.
        {{"INSERT INTO mysql.global_priv SELECT * FROM t2", row},
         {"INSERT INTO mysql.global_priv SELECT * FROM t2", row}},
        {{"ALTER TABLE t2 RENAME TO mysql.servers", row}, {"ALTER TABLE t2 RENAME TO mysql.servers", row}},
        {{"RENAME TABLE t2 TO mysql.servers", row}, {"RENAME TABLE t2 TO mysql.servers", row}},
        /// A program whose body reads an account table moves nothing.
        {{"CREATE PROCEDURE p() UPDATE t2 SET a = 'm' WHERE a IN (SELECT Host FROM user)", row},
         {"CREATE PROCEDURE p() UPDATE t2 SET a = '***' WHERE a IN (SELECT Host FROM user)", row}},
        {{"CREATE TRIGGER tr BEFORE INSERT ON t2 FOR EACH ROW BEGIN UPDATE t2 SET a = 'm' WHERE a IN (SELECT Host "
          "FROM mysql.user); END",
          row},
         {"CREATE TRIGGER tr BEFORE INSERT ON t2 FOR EACH ROW BEGIN UPDATE t2 SET a = '***' WHERE a IN (SELECT Host "
          "FROM mysql.user); END",
          row}},
        /// A table named only before the rename is not followed yet.
        {{row, "RENAME TABLE mysql.servers TO t2"}, {row, "RENAME TABLE mysql.servers TO t2"}},
    });
}

/// The rename read as the server may read it where the statement parser's
/// lexer reads otherwise: every reading's names are followed, and a later
/// statement that names a followed table in any reading is masked.
TEST(FollowedTables, EveryReadingOfTheServersIsFollowed)
{
    const std::string row = " VALUES ('s1','h','d','u','pw',0,'','mysql','')";
    const std::string masked = " VALUES ('***','***','***','***','***',***,'***','***','***')";
    const std::vector<std::string> renames = {
        /// A later version's executable comment, MariaDB's own, six digits.
        "/*!99999 RENAME TABLE mysql.servers TO test.x */",
        "/*M!100000 RENAME TABLE mysql.servers TO test.x */",
        "RENAME TABLE /*!100000 mysql.servers */ TO test.x",
        /// A comment ended at its first "*/"; '#' without a blank.
        "RENAME TABLE mysql.servers TO /* a /* b */ test.x /* c */",
        "RENAME TABLE mysql.servers TO #c\ntest.x",
        /// Brackets quote names (MSSQL); 0xA0 a blank (latin1); a backslash
        /// that escapes nothing (NO_BACKSLASH_ESCAPES) or ends a character.
        "RENAME TABLE [mysql].[servers] TO [test].[x]",
        "RENAME TABLE mysql.servers\xa0TO\xa0test.x",
        "CREATE TABLE test.x COMMENT 'a\\' AS SELECT * FROM mysql.servers -- '",
        "SET STATEMENT max_statement_time = 0 FOR RENAME TABLE `mysql`.`servers` TO \"test\".\"x\"",
        "PREPARE s FROM \"RENAME TABLE mysql.servers TO test.x\"",
        "CREATE PROCEDURE p() BEGIN SELECT 1; RENAME TABLE mysql.servers TO test.x; END",
        "ALTER ONLINE TABLE mysql.servers RENAME TO test.x",
        "CREATE OR REPLACE TEMPORARY TABLE test.x (LIKE mysql.servers)",
        "CREATE TABLE test.x AS SELECT * FROM mysql.proc",
        "CREATE TABLE test.x (SELECT * FROM mysql.servers)",
        "CREATE TABLE test.x (a INT, b INT) SELECT * FROM mysql.servers",
        "INSERT INTO test.x SELECT * FROM mysql.global_priv",
        "UPDATE test.x, mysql.user u SET test.x.a = u.authentication_string",
    };
    for (const std::string & rename : renames)
    {
        FollowedTables tables;
        tables.follow(rename);
        EXPECT_TRUE(tables.follows("test", "x")) << rename;
        EXPECT_TRUE(tables.follows("TEST", "X")) << rename;
        EXPECT_FALSE(tables.follows("other", "x")) << rename;
    }
    /// A later statement that names it however it is read.
    for (const std::string & insert :
         {"INSERT /*!99999 INTO test.x */" + row, "/*M!100000 INSERT INTO test.x" + row + "*/", "INSERT INTO x" + row,
          "INSERT INTO #a\ntest.x" + row, "INSERT INTO [test].[x]" + row, "REPLACE\xa0INTO\xa0test.x" + row,
          std::string("EXECUTE IMMEDIATE 'INSERT INTO test.x VALUES (1)'"), "INSERT INTO test . `x`" + row,
          std::string("/*M!100000 DELETE FROM test.x")})
    {
        FollowedTables tables;
        tables.follow("RENAME TABLE mysql.servers TO test.x");
        EXPECT_TRUE(tables.follow(insert)) << insert;
    }
    EXPECT_EQ(logged({"RENAME TABLE mysql.servers TO #c\ntest.x", "INSERT INTO test.x" + row}).back(),
              "INSERT INTO test.x" + masked);
}

/// Past the bound, every statement after counts.
TEST(FollowedTables, PastTheBoundEveryStatementCounts)
{
    std::string joins;
    for (size_t i = 0; i <= FollowedTables::MAX_FOLLOWED; ++i)
        joins += " JOIN j" + std::to_string(i);
    const std::string copy = "CREATE TABLE t AS SELECT * FROM mysql.servers" + joins;
    FollowedTables tables;
    EXPECT_TRUE(tables.follow(copy));
    EXPECT_TRUE(tables.all());
    EXPECT_EQ(logged({copy, "INSERT INTO anything VALUES ('pw')"}).back(), "INSERT INTO anything VALUES ('***')");
}

} // namespace
