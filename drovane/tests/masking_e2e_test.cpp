// Secrets in the printed events of standalone mode against a real server:
// hostile account, SET PASSWORD, server and connection-string statements
// under several sql_modes, in procedure and event bodies, in compressed query
// events, and direct writes to the account tables. Each secret holds a marker
// that must not appear in what the program prints.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "drovane_process.h"
#include "testing/mariadb_sandbox.h"

namespace
{

using namespace std::chrono_literals;
using testing_support::MariaDbSandbox;

struct Hostile
{
    const char * sqlMode;
    std::string statement; // holds its marker mkNN
};

const char * const kDefault = "DEFAULT";
const char * const kNoBackslash = "NO_BACKSLASH_ESCAPES";
const char * const kAnsi = "ANSI_QUOTES";

std::vector<Hostile> hostileStatements()
{
    return {
        {kDefault, "CREATE USER m1@'%' IDENTIFIED BY /* note */ 'pwmk01'"},
        {kDefault, "CREATE USER m2@'%' IDENTIFIED BY -- note\n'pwmk02'"},
        {kDefault, "CREATE USER m3@'%' IDENTIFIED BY /*!100000 'pwmk03' */"},
        {kDefault, "CREATE USER m4@'%' IDENTIFIED /*,*/ BY 'pwmk04'"},
        {kDefault, "CREATE USER m5@'%' IDENTIFIED VIA mysql_native_password USING PASSWORD(/* c */ 'pwmk05')"},
        {kDefault, "CREATE USER m6@'%' /* it's */ IDENTIFIED BY 'pwmk06'"},
        {kDefault, "CREATE USER m7@'%' /*!99999 a /* b */ c 'x */ IDENTIFIED BY 'pwmk07'"},
        {kDefault, "CREATE USER m8 IDENTIFIED BY /*M!100000 'pwmk08' */"},
        {kDefault, "CREATE USER m9 IDENTIFIED BY # c\n 'pwmk09'"},
        {kDefault, "CREATE USER m10 IDENTIFIED BY 'pw\\'mk10'"},
        {kDefault, "ALTER USER m1@'%' IDENTIFIED BY 'pwmk11' REQUIRE SUBJECT 'x'"},
        {kDefault, "GRANT SELECT ON *.* TO m2@'%' IDENTIFIED BY 'pwmk12'"},
        {kDefault, "GRANT SELECT ON *.* TO m3@'%' IDENTIFIED VIA mysql_native_password USING PASSWORD('pwmk13')"},
        {kDefault, "CREATE USER 'u''x'@'%' IDENTIFIED BY 'pwmk14'"},
        {kDefault, "SET PASSWORD FOR 'u''x'@'%' = PASSWORD('pwmk15')"},
        {kDefault, "SET PASSWORD FOR m4@'%' = PASSWORD(/* c */ 'pwmk16')"},
        {kDefault, "CREATE SERVER s1 FOREIGN DATA WRAPPER mysql OPTIONS (HOST 'h', USER 'u', PASSWORD 'pwmk17')"},
        {kDefault, "ALTER SERVER s1 OPTIONS (PASSWORD /* c */ 'pwmk18')"},
        {kDefault, "CREATE TABLE zz.t1 (a INT) CONNECTION='mysql://u:pwmk19@h/db/t'"},
        {kDefault, "ALTER TABLE zz.t1 CONNECTION='mysql://u:pwmk20@h/db/t'"},
        {kDefault, "CREATE TABLE zz.t2 (a INT) CONNECTION='mysql://u\\x3apwmk21@h/d/t'"},
        {kDefault, "CREATE TABLE zz.t3 (a INT) CONNECTION='u:pwmk22@h/d/t?x=y://z'"},
        {kDefault, "CREATE TABLE zz.t4 (a INT) COMMENT 'c' CONNECTION='mysql://u:pw''mk23@h/d/t'"},
        {kDefault, "CREATE TABLE zz.t5 (a INT) CONNECTION=\"mysql://u:pwmk24@h/d/t\""},
        {kDefault, "CREATE TABLE zz.t6 (a INT) CONNECTION /* c */ = 'mysql://h/d:pwmk25@x/t'"},
        {kDefault, "CREATE PROCEDURE zz.p1() ALTER USER m1@'%' IDENTIFIED BY /* x */ 'pwmk26'"},
        {kDefault, "CREATE PROCEDURE zz.p2() SET PASSWORD FOR m2@'%' = PASSWORD(/**/'pwmk27')"},
        {kDefault, "CREATE EVENT zz.e1 ON SCHEDULE EVERY 1 DAY DO ALTER USER m3@'%' IDENTIFIED BY -- c\n 'pwmk28'"},
        {kDefault,
         "CREATE EVENT zz.e2 ON SCHEDULE EVERY 1 DAY DO CREATE USER IF NOT EXISTS n9 IDENTIFIED BY "
         "/*!100000 'pwmk29' */"},
        {kDefault, "CREATE PROCEDURE zz.p3() SELECT VALIDATE_PASSWORD_STRENGTH('pwmk30')"},
        {kDefault, "CREATE PROCEDURE zz.p4() SET @x = PASSWORD(CONCAT('pwmk31', 'y'))"},
        {kDefault, "CREATE PROCEDURE zz.p5() SELECT IF(1, PASSWORD('pwmk32'), 0x6D6B3332)"},
        {kDefault,
         "INSERT INTO mysql.global_priv VALUES ('%', 'gp1', "
         "'{\"access\":0,\"plugin\":\"mysql_native_password\",\"authentication_string\":\"*pwmk33\"}')"},
        {kDefault, "UPDATE mysql.global_priv SET Priv = '{\"authentication_string\":\"*pwmk34\"}' WHERE User = 'gp1'"},
        {kDefault, "INSERT INTO mysql.servers VALUES ('s9', 'h', 'db', 'u', 'pwmk35', 0, '', 'mysql', 'o')"},
        {kDefault, "UPDATE `mysql` . servers SET Password = 'pwmk36' WHERE Server_name = 's9'"},
        {kNoBackslash, "CREATE USER n1 IDENTIFIED BY 'a\\', n2 IDENTIFIED BY 'pwmk37'"},
        {kNoBackslash, "CREATE TABLE zz.t7 (a INT) CONNECTION='mysql://u:p\\wmk38@h/d/t'"},
        {kNoBackslash, "SET PASSWORD FOR n1 = PASSWORD('pwmk39')"},
        {kNoBackslash, "CREATE PROCEDURE zz.p6() ALTER USER n2 IDENTIFIED BY 'x\\', n1 IDENTIFIED BY 'pwmk40'"},
        {kNoBackslash,
         "CREATE EVENT zz.e3 ON SCHEDULE EVERY 1 DAY DO CREATE USER IF NOT EXISTS n3 IDENTIFIED BY "
         "'x\\', n4 IDENTIFIED BY 'pwmk41'"},
        {kAnsi, "CREATE USER \"a1\\\"@'%' IDENTIFIED BY 'pwmk42'"},
        {kAnsi, "CREATE TABLE zz.\"t8\" (a INT) CONNECTION='mysql://u:pwmk43@h/d/t'"},
        {kAnsi, "CREATE PROCEDURE zz.p7() CREATE USER \"a2\\\"@'%' IDENTIFIED BY 'pwmk44'"},
        {kAnsi, "SET PASSWORD FOR \"a1\\\"@'%' = PASSWORD('pwmk45')"},
        {kAnsi, "ALTER USER \"a1\\\"@'%' IDENTIFIED BY 'pwmk46'"},
        {kDefault, "SET STATEMENT sql_mode='NO_BACKSLASH_ESCAPES' FOR CREATE USER s2 IDENTIFIED BY 'x\\'pwmk50'"},
        {kNoBackslash, "SET STATEMENT sql_mode='' FOR CREATE USER s3 IDENTIFIED BY 'a\\', s4 IDENTIFIED BY 'pwmk51'"},
    };
}

// Statements written as compressed query events.
std::vector<Hostile> compressedStatements()
{
    return {
        {kDefault, "CREATE USER c1 IDENTIFIED BY /* a note long enough to compress */ 'pwmk47'"},
        {kDefault, "CREATE TABLE zz.t9 (a INT) COMMENT 'long enough to compress' CONNECTION='mysql://u:pwmk48@h/d/t'"},
        {kDefault, "SET PASSWORD FOR c1 = PASSWORD('pwmk49')"},
    };
}

std::string marker(const std::string & statement)
{
    size_t at = statement.find("mk");
    return statement.substr(at, 4);
}

// Runs each statement under its sql_mode; returns how many the server took.
// The hashes of SET PASSWORD values (the server writes the hash, not the
// text) join the markers in `forbidden`.
size_t runAll(MariaDbSandbox & db, const std::vector<Hostile> & statements, std::vector<std::string> & forbidden)
{
    size_t accepted = 0;
    for (const Hostile & h : statements)
    {
        forbidden.push_back(marker(h.statement));
        if (h.statement.starts_with("SET PASSWORD"))
        {
            const std::string value = h.statement.substr(h.statement.rfind("= ") + 2);
            const std::string hash = db.query("SELECT " + value)[0][0].value_or("*");
            forbidden.push_back(hash.substr(1));
        }
        try
        {
            db.execute(std::string("SET SESSION sql_mode = ")
                       + (h.sqlMode == kDefault ? "DEFAULT" : "'" + std::string(h.sqlMode) + "'"));
            db.execute(h.statement);
            ++accepted;
        }
        catch (const std::exception & e)
        {
            std::cerr << "refused: " << h.statement << ": " << e.what() << "\n";
        }
    }
    db.execute("SET SESSION sql_mode = DEFAULT");
    return accepted;
}

TEST(MaskingE2eTest, NoSecretOfAHostileStatementIsPrinted)
{
    MariaDbSandbox db;
    db.execute("CREATE DATABASE zz");
    const std::string start = db.gtidBinlogPos();
    std::vector<std::string> forbidden;
    const std::vector<Hostile> plain = hostileStatements();
    size_t accepted = runAll(db, plain, forbidden);
    db.execute("SET GLOBAL log_bin_compress = ON, GLOBAL log_bin_compress_min_len = 10");
    const std::vector<Hostile> compressed = compressedStatements();
    accepted += runAll(db, compressed, forbidden);
    db.execute("SET GLOBAL log_bin_compress = OFF");
    db.execute("CREATE DATABASE zz_end");
    const size_t total = plain.size() + compressed.size();
    EXPECT_GE(accepted * 10, total * 9) << accepted << " of " << total << " accepted";

    testing_support::DrovaneProcess run({"-host", db.host(), "-port", std::to_string(db.port()), "-user", db.user(),
                                         "-password", db.password(), "-gtid", start});
    ASSERT_TRUE(run.waitForOutput(
        [](const std::string & out) { return out.find("Query: CREATE DATABASE zz_end") != std::string::npos; }, 60s))
        << run.out() << run.err();
    EXPECT_EQ(run.stop(), 0);
    const std::string out = run.out();
    for (const std::string & secret : forbidden)
    {
        EXPECT_EQ(out.find(secret), std::string::npos) << secret << " printed";
        EXPECT_EQ(run.err().find(secret), std::string::npos) << secret;
    }
    // What is no secret stays readable. Every sql_mode is read, whatever the
    // event records: a backslash leaves a connection string's password in
    // doubt under one of them, so it is masked whole; read as a string, the
    // double-quoted name runs to the end.
    for (const char * shown :
         {"Query: CREATE USER m1@'%' IDENTIFIED BY /* note */ '***'", "CONNECTION='mysql://u:***@h/db/t'",
          "=== MariadbQueryCompressedEvent ===", "Query: CREATE TABLE zz.t9 (a INT) COMMENT 'long enough to compress'",
          "Table: global_priv", "Query: CREATE DATABASE zz_end", "Query: CREATE TABLE zz.t7 (a INT) CONNECTION='***'",
          "Query: CREATE USER \"***"})
        EXPECT_NE(out.find(shown), std::string::npos) << shown << "\n" << out;
}

} // namespace
