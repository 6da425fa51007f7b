// Secrets in the printed events of standalone mode against a real server:
// hostile account, SET PASSWORD, server and connection-string statements
// under several sql_modes and client character sets, in procedure and event
// bodies, in dynamic SQL, in compressed query events and in a binlog without
// checksums, and writes to the account tables, directly or through a view.
// Each secret holds a marker that must not appear in what the program prints.
// Then credentials the server is seen to store from statements logged as
// text: stored programs of the database mysql defined from another one or
// from none, program heads behind a prefix, wide-character literals,
// account-table statements whose credential comes before the table's name,
// ANALYZE of a write, an event renamed into mysql or altered behind a bare
// definer host with dots, a table after a lone dot, and a byte the
// statement's character set takes as a blank. And statements whose column or
// function named user is no table, printed as they came. Last, an account
// table's rows moved or copied under another name, and programs written as
// rows of mysql's program tables (proc, event) or copied out of them.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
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
    std::string statement;          // holds its marker mkNN, if it has one
    const char * names = "utf8mb4"; // the client's character set
};

const char * const kDefault = "DEFAULT";
const char * const kNoBackslash = "NO_BACKSLASH_ESCAPES";
const char * const kAnsi = "ANSI_QUOTES";
const char * const kMssql = "MSSQL";
// Engines and table options the server lacks are accepted (the engine
// substituted), so their text still reaches the binlog.
const char * const kLenient = "IGNORE_BAD_TABLE_OPTIONS";

// An account statement in a client character set whose two-byte characters
// may end in '\\', with a backslash before a lead byte: the server takes the
// byte after a backslash on its own, so 'p\<lead>\'x<lead>\' ends at its last
// quote and the second account's password lies outside any quoted text.
Hostile charsetStatement(const char * names, char lead, const std::string & user, int marker)
{
    const std::string text = std::string("'p\\") + lead + "\\'x" + lead + "\\'";
    return {kDefault,
            "CREATE USER " + user + " IDENTIFIED BY " + text + " , " + user + "b IDENTIFIED BY 'pwmk"
                + std::to_string(marker) + "'",
            names};
}

// One such statement for each of these character sets, markers from `first`
// on.
std::vector<Hostile> charsetStatements(const std::string & prefix, int first)
{
    const std::vector<std::pair<const char *, char>> sets
        = {{"gbk", '\x95'}, {"big5", '\xb3'}, {"sjis", '\x95'}, {"cp932", '\x95'}};
    std::vector<Hostile> out;
    out.reserve(sets.size());
    for (const auto & [names, lead] : sets)
        out.push_back(charsetStatement(names, lead, prefix + names, first++));
    return out;
}

// `loadFile`: a file of server names, one a line, that the server can read.
std::vector<Hostile> hostileStatements(const std::string & loadFile)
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
        // Prepared under one mode, run under another: the event carries the
        // mode of EXECUTE.
        {kNoBackslash, "PREPARE s1 FROM 'CREATE USER ''pe1\\'' IDENTIFIED BY ''pwmk52'''"},
        {kDefault, "EXECUTE s1"},
        {kMssql, "CREATE USER [br1']@'%' IDENTIFIED BY 'pwmk53'"},
        // Dynamic SQL: the secret word lies inside a quoted text.
        {kDefault, "CREATE PROCEDURE zz.dp1() EXECUTE IMMEDIATE 'CREATE USER d1 IDENTIFIED BY ''pwmk54'''"},
        {kDefault,
         "CREATE PROCEDURE zz.dp2() BEGIN PREPARE s FROM 'ALTER USER d1 IDENTIFIED BY ''pwmk55'''; EXECUTE s; END"},
        {kDefault,
         "CREATE EVENT zz.de1 ON SCHEDULE EVERY 1 DAY DO "
         "EXECUTE IMMEDIATE CONCAT('ALTER USER d1 IDENT','IFIED BY ''pwmk56''')"},
        {kDefault,
         "CREATE PROCEDURE zz.dp3() BEGIN DECLARE pw TEXT DEFAULT 'pwmk57'; "
         "EXECUTE IMMEDIATE CONCAT('ALTER USER d1 IDENTIFIED BY ', QUOTE(pw)); END"},
        {kDefault,
         "CREATE EVENT zz.de2 ON SCHEDULE EVERY 1 DAY DO BEGIN "
         "PREPARE s FROM 'CREATE USER d3 IDENTIFIED BY ''pwmk58'''; EXECUTE s; END"},
        {kDefault, "EXECUTE IMMEDIATE 'CREATE USER d2 IDENTIFIED BY ''pwmk59'''"},
        {kDefault, "EXECUTE IMMEDIATE CONCAT('ALTER USER d2 IDENT', 'IFIED BY ''pwmk60''')"},
        {kDefault, "CALL zz.dp1()"},
        {kDefault, "CALL zz.dp3()"},
        // An account table under another name: the rows events name
        // mysql.global_priv. (The program does not ask for annotate-rows
        // events, which would name only the view.)
        {kDefault, "CREATE VIEW zz.vgp AS SELECT * FROM mysql.global_priv"},
        {kDefault, "INSERT INTO zz.vgp VALUES ('%','vu1','{\"authentication_string\":\"*pwmk61\"}')"},
        {kDefault, "UPDATE zz.vgp SET Priv = JSON_SET(Priv, '$.authentication_string', '*pwmk62') WHERE User = 'vu1'"},
        {kDefault, "PREPARE s3 FROM 'INSERT INTO zz.vgp VALUES (?, ?, ?)'"},
        {kDefault, "EXECUTE s3 USING '%', 'vu2', '{\"access\":0,\"authentication_string\":\"*pwmk63\"}'"},
        // Other server credentials: SET GLOBAL is not written to the binlog,
        // a procedure body is.
        {kDefault, "SET GLOBAL wsrep_sst_auth = 'sst:pwmk64'"},
        {kDefault, "CREATE PROCEDURE zz.dp4() SET GLOBAL wsrep_sst_auth = 'sst:pwmk65'"},
        // Engine connection strings.
        {kLenient, "CREATE TABLE zz.f1 (a INT) ENGINE=FEDERATED COMMENT='mysql://fed:pwmk66@h/app/t'"},
        {kLenient,
         "CREATE TABLE zz.f2 (a INT) ENGINE=SPIDER COMMENT='wrapper \"mysql\", host \"h\", user \"app\", "
         "password \"pwmk67\"'"},
        {kLenient,
         "CREATE TABLE zz.f3 (a INT) ENGINE=SPIDER PARTITION BY LIST (a) "
         "(PARTITION p1 VALUES IN (1) COMMENT='user \"app\", password \"pwmk68\"')"},
        {kLenient,
         "CREATE TABLE zz.f4 (a INT) ENGINE=CONNECT TABLE_TYPE=MYSQL OPTION_LIST='host=h,user=app,password=pwmk69'"},
        // An account table named without its database, by a LOAD DATA run
        // in the database mysql: its rows events.
        {kDefault, "USE mysql"},
        {kDefault, "LOAD DATA INFILE '" + loadFile + "' INTO TABLE servers (Server_name) SET Host = 'pwmk70'"},
        {kDefault, "USE zz"},
    };
}

// Statements written as compressed query events.
std::vector<Hostile> compressedStatements()
{
    std::vector<Hostile> out = charsetStatements("cz", 71);
    std::vector<Hostile> more = {
        {kDefault, "CREATE USER c1 IDENTIFIED BY /* a note long enough to compress */ 'pwmk47'"},
        {kDefault, "CREATE TABLE zz.t9 (a INT) COMMENT 'long enough to compress' CONNECTION='mysql://u:pwmk48@h/d/t'"},
        {kDefault, "SET PASSWORD FOR c1 = PASSWORD('pwmk49')"},
    };
    out.insert(out.end(), more.begin(), more.end());
    return out;
}

// Statements written to a binlog without checksums.
std::vector<Hostile> uncheckedStatements()
{
    std::vector<Hostile> out = charsetStatements("cn", 75);
    out.push_back({kDefault, "EXECUTE IMMEDIATE 'CREATE USER n5 IDENTIFIED BY ''pwmk79'''"});
    return out;
}

std::string marker(const std::string & statement)
{
    size_t at = statement.find("mk");
    return at == std::string::npos ? std::string() : statement.substr(at, 4);
}

// Runs each statement under its sql_mode; returns how many the server took.
// The hashes of SET PASSWORD values (the server writes the hash, not the
// text) join the markers in `forbidden`.
size_t runAll(MariaDbSandbox & db, const std::vector<Hostile> & statements, std::vector<std::string> & forbidden)
{
    size_t accepted = 0;
    for (const Hostile & h : statements)
    {
        if (!marker(h.statement).empty())
            forbidden.push_back(marker(h.statement));
        if (h.statement.starts_with("SET PASSWORD"))
        {
            const std::string value = h.statement.substr(h.statement.rfind("= ") + 2);
            const std::string hash = db.query("SELECT " + value)[0][0].value_or("*");
            forbidden.push_back(hash.substr(1));
        }
        try
        {
            db.execute(std::string("SET NAMES ") + h.names + ", SESSION sql_mode = "
                       + (h.sqlMode == kDefault ? "DEFAULT" : "'" + std::string(h.sqlMode) + "'"));
            db.execute(h.statement);
            ++accepted;
        }
        catch (const std::exception & e)
        {
            std::cerr << "refused: " << h.statement << ": " << e.what() << "\n";
        }
    }
    db.execute("SET NAMES utf8mb4, SESSION sql_mode = DEFAULT");
    return accepted;
}

TEST(MaskingE2eTest, NoSecretOfAHostileStatementIsPrinted)
{
    MariaDbSandbox db;
    db.execute("CREATE DATABASE zz");
    const std::string start = db.gtidBinlogPos();
    const std::string loadFile = db.directory() + "/servers.txt";
    std::ofstream(loadFile) << "ld1\nld2\n";
    std::vector<std::string> forbidden;
    std::vector<Hostile> plain = hostileStatements(loadFile);
    const std::vector<Hostile> charsets = charsetStatements("cs", 80);
    plain.insert(plain.end(), charsets.begin(), charsets.end());
    size_t accepted = runAll(db, plain, forbidden);
    db.execute("SET GLOBAL log_bin_compress = ON, GLOBAL log_bin_compress_min_len = 10");
    const std::vector<Hostile> compressed = compressedStatements();
    accepted += runAll(db, compressed, forbidden);
    db.execute("SET GLOBAL log_bin_compress = OFF, GLOBAL binlog_checksum = NONE");
    const std::vector<Hostile> unchecked = uncheckedStatements();
    accepted += runAll(db, unchecked, forbidden);
    db.execute("SET GLOBAL binlog_checksum = CRC32");
    db.execute("CREATE DATABASE zz_end");
    const size_t total = plain.size() + compressed.size() + unchecked.size();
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
    // What is no secret stays readable: the account name before the first
    // secret word, in any character set or quoting; a table's definition up to
    // the text that holds its credentials; the events of each phase
    // (compressed, without checksums). Every sql_mode is read, whatever the
    // event records: a backslash leaves a connection string's password in
    // doubt under one of them, so it is masked whole; read as a string, the
    // double-quoted name runs to the end.
    for (const char * shown :
         {"Query: CREATE USER m1@'%' IDENTIFIED BY /* note */ '***'", "CONNECTION='mysql://u:***@h/db/t'",
          "=== MariadbQueryCompressedEvent ===", "Query: CREATE TABLE zz.t9 (a INT) COMMENT 'long enough to compress'",
          "Table: global_priv", "Query: CREATE DATABASE zz_end", "Query: CREATE TABLE zz.t7 (a INT) CONNECTION='***'",
          "Query: CREATE USER \"***", "Query: CREATE USER csgbk IDENTIFIED BY '***'",
          "Query: CREATE USER czcp932 IDENTIFIED BY '***'", "Query: CREATE USER cnsjis IDENTIFIED BY '***'",
          "Query: CREATE USER [br1']@'%'", "Query: CREATE TABLE zz.f1 (a INT) ENGINE=FEDERATED COMMENT='***'\n",
          "(PARTITION p1 VALUES IN (1) COMMENT='***')\n"})
        EXPECT_NE(out.find(shown), std::string::npos) << shown << "\n" << out;
}

// A credential the server stores from statements it logs as text (the
// session logs in STATEMENT format), and how to see that it did.
struct Stored
{
    std::vector<std::string> statements; // run in order, in the database d
    std::string forbidden;               // the credential as the printed text spells it
    std::string proof;                   // its first value is 1 once the server holds the credential
    std::string shown;                   // printed text of the statement's event up to its first literal
};

// The row of mysql.servers a statement writes: `name` with the password `pw`.
std::string serverRow(const std::string & name, const std::string & pw)
{
    return "('" + name + "','h','db','u','" + pw + "',0,'','mysql','')";
}

std::string serverHolds(const std::string & name, const std::string & pw)
{
    return "SELECT COUNT(*) FROM mysql.servers WHERE Server_name = '" + name + "' AND Password = '" + pw + "'";
}

// Whether the account `user`'s stored authentication string is `expr`.
std::string accountHolds(const std::string & user, const std::string & expr)
{
    return "SELECT JSON_VALUE(Priv, '$.authentication_string') = " + expr + " FROM mysql.global_priv WHERE User = '"
        + user + "'";
}

// A JSON Priv whose authentication string is `credential`.
std::string privJson(const std::string & credential)
{
    return R"({"access":0,"plugin":"mysql_native_password","authentication_string":")" + credential + "\"}";
}

// `text`'s characters (ASCII) in `width` bytes each, big- or little-endian.
std::string widened(std::string_view text, size_t width, bool little)
{
    std::string out;
    for (char c : text)
    {
        std::string unit(width, '\0');
        unit[little ? 0 : width - 1] = c;
        out += unit;
    }
    return out;
}

std::string hexOf(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char c : bytes)
    {
        const auto b = static_cast<unsigned char>(c);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// `bytes` (no apostrophe or backslash among them) inside a quoted text, each
// zero byte written as the escape \0.
std::string escapedZeros(std::string_view bytes)
{
    std::string out;
    for (char c : bytes)
        out += c == '\0' ? std::string("\\0") : std::string(1, c);
    return out;
}

// A stored program of the database mysql whose body writes an account table
// named alone, defined from the database d, run there; `statements` define
// and run it, `server` is the row it writes.
Stored programOfMysql(std::vector<std::string> statements, const std::string & server, const std::string & pw,
                      const std::string & shown)
{
    return {std::move(statements), pw, serverHolds(server, pw), shown};
}

// A procedure mysql.`name` whose body writes the account `user` into
// global_priv, named alone, with the authentication string "*credential"
// and no secret word (only the table tells), run after `before`.
Stored globalPrivProcedure(std::vector<std::string> before, const std::string & name, const std::string & user,
                           const std::string & credential, const std::string & shown)
{
    before.push_back("CREATE PROCEDURE mysql." + name + "() REPLACE INTO global_priv VALUES ('localhost', '" + user
                     + "', JSON_OBJECT('access', 0, CONCAT('authentication', '_string'), '*" + credential + "'))");
    before.push_back("CALL mysql." + name + "()");
    return {std::move(before), credential, accountHolds(user, "'*" + credential + "'"), shown};
}

// An event of d altered behind `head` (which names d.`event`) to set the
// password of `user` through dynamic SQL: the secret word comes after the
// password, so the whole program must be recognised.
Stored alteredEvent(const std::string & head, const std::string & event, const std::string & user,
                    const std::string & pw, const std::string & tail = "")
{
    return {{"CREATE USER " + user + "@localhost",
             "CREATE EVENT d." + event + " ON SCHEDULE AT CURRENT_TIMESTAMP + INTERVAL 1 DAY DO SELECT 1",
             head + " ON SCHEDULE AT CURRENT_TIMESTAMP ON COMPLETION PRESERVE DO BEGIN DECLARE pw TEXT DEFAULT '" + pw
                 + "'; EXECUTE IMMEDIATE CONCAT('ALTER USER " + user + "@localhost IDENTIFIED BY ', QUOTE(pw)); END"
                 + tail},
            pw,
            accountHolds(user, "PASSWORD('" + pw + "')"),
            "Query: " + head + " ON SCHEDULE"};
}

// `stored` with `shown` as its printed text.
Stored shownUpTo(Stored stored, std::string shown)
{
    stored.shown = std::move(shown);
    return stored;
}

// The account `user` written through the view d.vgp over mysql.global_priv
// with `value`, a wide-character literal spelling privJson(credential).
Stored wideLiteral(const std::string & user, const std::string & value, const std::string & forbidden,
                   const std::string & credential)
{
    const std::string head = "INSERT INTO d.vgp VALUES ('localhost', '" + user + "', ";
    return {{head + value + ")"}, forbidden, accountHolds(user, "'" + credential + "'"), "Query: " + head};
}

std::vector<Stored> storedCredentials()
{
    const std::string noDatabase = "DROP DATABASE nodb"; // after USE nodb: no default database
    std::vector<Stored> cases = {
        programOfMysql(
            {"CREATE PROCEDURE mysql.p1() REPLACE INTO servers VALUES " + serverRow("s1", "pwmk85"), "CALL mysql.p1()"},
            "s1", "pwmk85", "PROCEDURE `mysql`.`p1`()"),
        programOfMysql({"CREATE FUNCTION mysql.f1() RETURNS INT DETERMINISTIC BEGIN REPLACE INTO servers VALUES "
                            + serverRow("s2", "pwmk86") + "; RETURN 1; END",
                        "SELECT mysql.f1()"},
                       "s2", "pwmk86", "FUNCTION `mysql`.`f1`()"),
        programOfMysql({"CREATE EVENT mysql.e1 ON SCHEDULE AT CURRENT_TIMESTAMP ON COMPLETION PRESERVE DO "
                        "REPLACE INTO servers VALUES "
                        + serverRow("s3", "pwmk87")},
                       "s3", "pwmk87", "EVENT mysql.e1 ON SCHEDULE"),
        programOfMysql({"CREATE EVENT mysql.e2 ON SCHEDULE AT CURRENT_TIMESTAMP + INTERVAL 1 DAY DO SELECT 1",
                        "ALTER EVENT mysql.e2 ON SCHEDULE AT CURRENT_TIMESTAMP ON COMPLETION PRESERVE DO "
                        "REPLACE INTO servers VALUES "
                            + serverRow("s4", "pwmk88")},
                       "s4", "pwmk88", "Query: ALTER EVENT mysql.e2 ON SCHEDULE"),
        // (Its names in double quotes are texts to a reading without
        // ANSI_QUOTES, and masked with the rest.)
        programOfMysql({"SET SESSION sql_mode = ORACLE", "CREATE PACKAGE mysql.pk AS PROCEDURE q; END",
                        "CREATE PACKAGE BODY mysql.pk AS PROCEDURE q AS BEGIN REPLACE INTO servers VALUES "
                            + serverRow("s5", "pwmk89") + "; END; END",
                        "CALL mysql.pk.q"},
                       "s5", "pwmk89", " PACKAGE BODY "),
        globalPrivProcedure({}, "p2", "g2", "PWMK90", "PROCEDURE `mysql`.`p2`()"),
        programOfMysql({"CREATE DATABASE nodb", "USE nodb", noDatabase,
                        "CREATE PROCEDURE mysql.p3() REPLACE INTO servers VALUES " + serverRow("s7", "pwmk91"),
                        "CALL mysql.p3()"},
                       "s7", "pwmk91", "Schema: \nQuery: CREATE DEFINER=`root`@`localhost` PROCEDURE `mysql`.`p3`()"),
        globalPrivProcedure({"CREATE DATABASE nodb", "USE nodb", noDatabase}, "p4", "g4", "PWMK92",
                            "Schema: \nQuery: CREATE DEFINER=`root`@`localhost` PROCEDURE `mysql`.`p4`()"),
        // Prefixes the server keeps in the text of ALTER EVENT.
        // (A program that holds a secret word has every literal masked, of
        // its prefix too: what is shown ends before the first.)
        shownUpTo(alteredEvent("SET STATEMENT max_statement_time=0 FOR ALTER EVENT d.ae1", "ae1", "au1", "pwmk93"),
                  "Query: SET STATEMENT max_statement_time="),
        alteredEvent("ALTER DEFINER=root@localhost EVENT d.ae2", "ae2", "au2", "pwmk94"),
        shownUpTo(alteredEvent("ALTER DEFINER='root'@'localhost' EVENT d.ae3", "ae3", "au3", "pwmk95"),
                  "Query: ALTER DEFINER='"),
        alteredEvent("ALTER DEFINER = CURRENT_USER() EVENT d.ae4", "ae4", "au4", "pwmk96"),
        alteredEvent("/*!50003 ALTER*/ /*!50020 DEFINER=`root`@`localhost`*/ /*!50003 EVENT d.ae5", "ae5", "au5",
                     "pwmk97", " */"),
        // The credential before the account table's name.
        {{"CREATE USER b1@localhost",
          "UPDATE (SELECT 'pwmk98' AS p) AS x, mysql.global_priv g SET g.Priv = JSON_SET(g.Priv, "
          "'$.authentication_string', PASSWORD(x.p)) WHERE g.User = 'b1'"},
         "pwmk98",
         accountHolds("b1", "PASSWORD('pwmk98')"),
         "Query: UPDATE (SELECT '"},
    };
    // ANALYZE runs the statement it analyses: it writes the rows.
    cases.push_back({{"REPLACE INTO mysql.servers VALUES " + serverRow("sa1", "x"), "USE mysql",
                      "ANALYZE UPDATE servers s, (SELECT 'pwmkA1' AS p) AS x SET s.Password = x.p "
                      "WHERE s.Server_name = 'sa1'"},
                     "pwmkA1",
                     serverHolds("sa1", "pwmkA1"),
                     "Query: ANALYZE UPDATE servers s, (SELECT '"});
    cases.push_back({{"USE mysql",
                      "ANALYZE FORMAT=JSON INSERT INTO servers SELECT 'sa2','h','db','u','pwmkA2',0,'',"
                      "'mysql',''"},
                     "pwmkA2",
                     serverHolds("sa2", "pwmkA2"),
                     "Query: ANALYZE FORMAT=JSON INSERT INTO servers SELECT '"});
    // An event renamed into mysql: its body runs there.
    cases.push_back(
        programOfMysql({"CREATE EVENT d.re1 ON SCHEDULE AT CURRENT_TIMESTAMP + INTERVAL 1 DAY DO SELECT 1",
                        "ALTER EVENT re1 ON SCHEDULE AT CURRENT_TIMESTAMP ON COMPLETION PRESERVE RENAME TO mysql.re1 "
                        "ENABLE DO REPLACE INTO servers VALUES "
                            + serverRow("sr1", "pwmkR1")},
                       "sr1", "pwmkR1", "Query: ALTER EVENT re1 ON SCHEDULE"));
    // A definer whose bare host holds dots: one token to the server.
    for (const auto & [host, n] : {std::pair<std::string, std::string>{"x_.", "1"}, {"._y", "2"}})
    {
        const std::string event = "mysql.de" + n, server = "sd" + n, pw = "pwmkD" + n;
        const std::string account = "evd@'" + host + "'";
        std::string head = "ALTER DEFINER=evd@" + host;
        head += " EVENT " + event;
        std::string alter = head;
        alter += " ON SCHEDULE AT CURRENT_TIMESTAMP ON COMPLETION PRESERVE DO REPLACE INTO servers VALUES ";
        alter += serverRow(server, pw);
        cases.push_back(programOfMysql(
            {"CREATE USER " + account, "GRANT ALL ON *.* TO " + account,
             "CREATE EVENT " + event + " ON SCHEDULE AT CURRENT_TIMESTAMP + INTERVAL 1 DAY DO SELECT 1", alter},
            server, pw, "Query: " + head + " ON SCHEDULE"));
    }
    // A name after a lone dot: a table of the default database, or of the
    // program's.
    cases.push_back(programOfMysql({"USE mysql", "REPLACE INTO .servers VALUES " + serverRow("sl1", "pwmkL1")}, "sl1",
                                   "pwmkL1", "Query: REPLACE INTO .servers VALUES ("));
    cases.push_back(programOfMysql({"USE mysql", "REPLACE INTO .`servers` VALUES " + serverRow("sl2", "pwmkL2")}, "sl2",
                                   "pwmkL2", "Query: REPLACE INTO .`servers` VALUES ("));
    cases.push_back(
        {{"USE mysql", "REPLACE INTO . global_priv VALUES ('localhost', 'gl3', '" + privJson("*PWMKL3") + "')"},
         "PWMKL3",
         accountHolds("gl3", "'*PWMKL3'"),
         "Query: REPLACE INTO . global_priv VALUES ("});
    cases.push_back(programOfMysql(
        {"CREATE PROCEDURE mysql.pl4() REPLACE INTO .servers VALUES " + serverRow("sl4", "pwmkL4"), "CALL mysql.pl4()"},
        "sl4", "pwmkL4", "PROCEDURE `mysql`.`pl4`()"));
    // A byte that the statement's character set takes as a blank: 0xA0 in
    // latin1, 0xFF in cp866.
    cases.push_back(programOfMysql(
        {"SET NAMES latin1", "REPLACE INTO mysql.servers\xA0VALUES " + serverRow("sh1", "pwmkH1"), "SET NAMES utf8mb4"},
        "sh1", "pwmkH1", "Query: REPLACE INTO mysql.servers"));
    cases.push_back(programOfMysql(
        {"SET NAMES cp866", "REPLACE INTO mysql.servers\xFFVALUES " + serverRow("sh2", "pwmkH2"), "SET NAMES utf8mb4"},
        "sh2", "pwmkH2", "Query: REPLACE INTO mysql.servers"));
    Stored blankEvent = alteredEvent("ALTER\xA0"
                                     "EVENT d.ae6",
                                     "ae6", "au6", "pwmkH3");
    blankEvent.statements.insert(blankEvent.statements.begin() + 2, "SET NAMES latin1");
    blankEvent.statements.push_back("SET NAMES utf8mb4");
    cases.push_back(blankEvent);
    cases.push_back(programOfMysql(
        {"SET NAMES latin1", "CREATE EVENT mysql.he4 ON SCHEDULE AT CURRENT_TIMESTAMP + INTERVAL 1 DAY DO SELECT 1",
         "ALTER EVENT mysql\xA0.he4 ON SCHEDULE AT CURRENT_TIMESTAMP ON COMPLETION PRESERVE DO REPLACE INTO servers "
         "VALUES "
             + serverRow("sh4", "pwmkH4"),
         "SET NAMES utf8mb4"},
        "sh4", "pwmkH4", "Query: ALTER EVENT mysql"));
    // What is no table is not masked as one: a column named user in a
    // column list, and the function USER(), write the application's table
    // alone, and print as they came where no database is known.
    cases.push_back({{"CREATE TABLE d.t2 (user VARCHAR(20), note VARCHAR(20))", "CREATE DATABASE nodb", "USE nodb",
                      noDatabase, "INSERT INTO d.t2 (user, note) VALUES ('bob', 'x')"},
                     "(user, note) VALUES ('***'",
                     "SELECT (SELECT COUNT(*) FROM d.t2 WHERE user = 'bob' AND note = 'x') = 1 AND (SELECT COUNT(*) "
                     "FROM mysql.global_priv WHERE User = 'bob') = 0",
                     "Schema: \nQuery: INSERT INTO d.t2 (user, note) VALUES ('bob', 'x')"});
    cases.push_back({{"CREATE DATABASE nodb", "USE nodb", noDatabase, "UPDATE d.t2 SET note = 'y' WHERE user = 'bob'"},
                     "note = '***' WHERE user",
                     "SELECT (SELECT COUNT(*) FROM d.t2 WHERE user = 'bob' AND note = 'y') = 1 AND (SELECT COUNT(*) "
                     "FROM mysql.global_priv WHERE User = 'bob') = 0",
                     "Schema: \nQuery: UPDATE d.t2 SET note = 'y' WHERE user = 'bob'"});
    cases.push_back({{"CREATE TABLE d.t3 (a INT, u VARCHAR(200))", "CREATE DATABASE nodb", "USE nodb", noDatabase,
                      "INSERT INTO d.t3 VALUES (1, USER())"},
                     "VALUES (***, USER())",
                     "SELECT COUNT(*) = 1 FROM d.t3 WHERE a = 1 AND u LIKE 'root@%'",
                     "Schema: \nQuery: INSERT INTO d.t3 VALUES (1, USER())"});
    // Wide characters: the JSON spelt in UCS-2, UTF-16 and UTF-32 (hex) and
    // in UTF-16 and UTF-16LE (quoted, zero bytes escaped).
    const std::string w1 = privJson("*PWMKW1");
    cases.push_back(wideLiteral("w1", "_ucs2 X'" + hexOf(widened(w1, 2, false)) + "'",
                                hexOf(widened("PWMKW1", 2, false)), "*PWMKW1"));
    const std::string w2 = privJson("*PWMKW2");
    cases.push_back(wideLiteral("w2", "_utf16'" + escapedZeros(widened(w2, 2, false)) + "'",
                                escapedZeros(widened("PWMKW2", 2, false)), "*PWMKW2"));
    const std::string w3 = privJson("*PWMKW3");
    cases.push_back(wideLiteral("w3", "_utf16le'" + escapedZeros(widened(w3, 2, true)) + "'",
                                escapedZeros(widened("PWMKW3", 2, true)), "*PWMKW3"));
    const std::string w4 = privJson("*PWMKW4");
    cases.push_back(wideLiteral("w4", "_utf32 X'" + hexOf(widened(w4, 4, false)) + "'",
                                hexOf(widened("PWMKW4", 4, false)), "*PWMKW4"));
    return cases;
}

// Polls `query` until its first value is 1 (an event runs on its own).
bool becomesOne(MariaDbSandbox & db, const std::string & query)
{
    for (int i = 0; i < 100; ++i)
    {
        const std::vector<MariaDbSandbox::Row> rows = db.query(query);
        if (!rows.empty() && !rows[0].empty() && rows[0][0] == "1")
            return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

// Each credential is stored by the server, and its statement's event is
// printed without it.
TEST(MaskingE2eTest, NoCredentialTheServerStoresIsPrinted)
{
    MariaDbSandbox db;
    db.execute("CREATE DATABASE d");
    db.execute("CREATE VIEW d.vgp AS SELECT * FROM mysql.global_priv");
    db.execute("SET GLOBAL event_scheduler = ON");
    const std::string start = db.gtidBinlogPos();
    const std::vector<Stored> cases = storedCredentials();
    for (const Stored & c : cases)
    {
        db.execute("SET SESSION sql_mode = DEFAULT, SESSION binlog_format = STATEMENT");
        db.execute("USE d");
        for (const std::string & statement : c.statements)
            EXPECT_NO_THROW(db.execute(statement)) << statement;
        EXPECT_TRUE(becomesOne(db, c.proof)) << c.proof;
    }
    db.execute("SET SESSION sql_mode = DEFAULT, SESSION binlog_format = ROW");
    db.execute("CREATE DATABASE stored_end");

    testing_support::DrovaneProcess run({"-host", db.host(), "-port", std::to_string(db.port()), "-user", db.user(),
                                         "-password", db.password(), "-gtid", start});
    ASSERT_TRUE(run.waitForOutput(
        [](const std::string & out) { return out.find("Query: CREATE DATABASE stored_end") != std::string::npos; },
        60s))
        << run.out() << run.err();
    EXPECT_EQ(run.stop(), 0);
    const std::string out = run.out();
    for (const Stored & c : cases)
    {
        EXPECT_EQ(out.find(c.forbidden), std::string::npos) << c.forbidden << " printed";
        EXPECT_EQ(run.err().find(c.forbidden), std::string::npos) << c.forbidden;
        EXPECT_NE(out.find(c.shown), std::string::npos) << c.shown << " not printed";
    }
    if (HasFailure())
        std::cerr << out;
}

// An account table's rows under another name, as a user may put them there:
// each case's statements, run in order in the database ft under the binlog
// format `format`, store the credential `forbidden` (proven by `proof`).
struct Moved
{
    const char * name;
    const char * format; // ROW or STATEMENT
    bool annotate;       // binlog_annotate_row_events
    std::vector<std::string> statements;
    std::string forbidden;
    std::string proof;
};

// Runs each case in its binlog format and checks that its proof holds.
void runMovedCases(MariaDbSandbox & db, const std::vector<Moved> & cases)
{
    for (const Moved & c : cases)
    {
        db.execute(std::string("SET SESSION binlog_format = ") + c.format
                   + ", SESSION binlog_annotate_row_events = " + (c.annotate ? "ON" : "OFF"));
        for (const std::string & statement : c.statements)
            EXPECT_NO_THROW(db.execute(statement)) << c.name << ": " << statement;
        EXPECT_TRUE(becomesOne(db, c.proof)) << c.name << ": " << c.proof;
    }
}

std::vector<Moved> movedRows()
{
    const auto row = [](const std::string & n) { return serverRow("f" + n, "pwmkF" + n); };
    const auto holds = [](const std::string & n) { return serverHolds("f" + n, "pwmkF" + n); };
    return {
        {"renamed out and back",
         "ROW",
         true,
         {"RENAME TABLE mysql.servers TO ft.r1", "INSERT INTO ft.r1 VALUES " + row("1"),
          "RENAME TABLE ft.r1 TO mysql.servers"},
         "pwmkF1",
         holds("1")},
        {"ALTER TABLE RENAME out and back",
         "ROW",
         true,
         {"ALTER TABLE mysql.servers RENAME TO mysql.r2", "INSERT INTO mysql.r2 VALUES " + row("2"),
          "ALTER TABLE mysql.r2 RENAME TO mysql.servers"},
         "pwmkF2",
         holds("2")},
        {"a copy of its definition swapped in",
         "ROW",
         true,
         {"CREATE TABLE ft.r3 LIKE mysql.servers", "INSERT INTO ft.r3 VALUES " + row("3"),
          "RENAME TABLE mysql.servers TO ft.r3old, ft.r3 TO mysql.servers"},
         "pwmkF3",
         holds("3")},
        {"exchanged with a partition",
         "ROW",
         true,
         {"CREATE TABLE ft.r4 LIKE mysql.servers", "ALTER TABLE ft.r4 PARTITION BY KEY() PARTITIONS 1",
          "INSERT INTO ft.r4 VALUES " + row("4"), "ALTER TABLE ft.r4 EXCHANGE PARTITION p0 WITH TABLE mysql.servers"},
         "pwmkF4",
         holds("4")},
        {"renamed out and back in statement format",
         "STATEMENT",
         true,
         {"RENAME TABLE mysql.servers TO ft.r5", "INSERT INTO ft.r5 VALUES " + row("5"),
          "RENAME TABLE ft.r5 TO mysql.servers"},
         "pwmkF5",
         holds("5")},
        {"moved on under a third name",
         "ROW",
         true,
         {"RENAME TABLE mysql.servers TO ft.a6", "RENAME TABLE ft.a6 TO ft.b6", "INSERT INTO ft.b6 VALUES " + row("6"),
          "RENAME TABLE ft.b6 TO mysql.servers"},
         "pwmkF6",
         holds("6")},
        // Copied out: the copy's rows, and the images of a later change to them.
        {"copied by CREATE TABLE ... SELECT, annotated",
         "ROW",
         true,
         {"CREATE SERVER f7 FOREIGN DATA WRAPPER mysql OPTIONS (HOST 'h', USER 'u', PASSWORD 'pwmkF7')",
          "CREATE TABLE ft.c7 AS SELECT Server_name, Password FROM mysql.servers WHERE Server_name = 'f7'",
          "UPDATE ft.c7 SET Server_name = 'g7'"},
         "pwmkF7",
         "SELECT COUNT(*) FROM ft.c7 WHERE Password = 'pwmkF7'"},
        {"copied by CREATE TABLE ... SELECT, not annotated",
         "ROW",
         false,
         {"CREATE SERVER f8 FOREIGN DATA WRAPPER mysql OPTIONS (HOST 'h', USER 'u', PASSWORD 'pwmkF8')",
          "CREATE TABLE ft.c8 AS SELECT Password FROM mysql.servers WHERE Server_name = 'f8'",
          "UPDATE ft.c8 SET Password = CONCAT(Password, 'x')"},
         "pwmkF8",
         "SELECT COUNT(*) FROM ft.c8 WHERE Password = 'pwmkF8x'"},
        {"copied by CREATE TABLE ... SELECT in statement format, changed in row format",
         "STATEMENT",
         true,
         {"CREATE SERVER f9 FOREIGN DATA WRAPPER mysql OPTIONS (HOST 'h', USER 'u', PASSWORD 'pwmkF9')",
          "CREATE TABLE ft.c9 AS SELECT Password FROM mysql.servers WHERE Server_name = 'f9'",
          "SET SESSION binlog_format = ROW", "UPDATE ft.c9 SET Password = CONCAT(Password, 'x')"},
         "pwmkF9",
         "SELECT COUNT(*) FROM ft.c9 WHERE Password = 'pwmkF9x'"},
    };
}

// Every event of every binlog file: its type and what SHOW BINLOG EVENTS
// says of it.
std::vector<std::pair<std::string, std::string>> binlogEvents(MariaDbSandbox & db)
{
    std::vector<std::pair<std::string, std::string>> events;
    for (const MariaDbSandbox::Row & log : db.query("SHOW BINARY LOGS"))
        for (const MariaDbSandbox::Row & ev : db.query("SHOW BINLOG EVENTS IN '" + log[0].value_or("") + "'"))
            events.emplace_back(ev[2].value_or(""), ev[5].value_or(""));
    return events;
}

bool anyEvent(const std::vector<std::pair<std::string, std::string>> & events, const std::string & type,
              const std::string & holds, const std::string & lacks = "")
{
    for (const auto & [t, info] : events)
        if (t == type && info.find(holds) != std::string::npos
            && (lacks.empty() || info.find(lacks) == std::string::npos))
            return true;
    return false;
}

// The rows of an account table moved or copied under another name print as
// the account table's, and the statements that write them in statement
// format have their literals masked; an application table's rows print as
// they came. What the binlog holds of each form is checked first: only an
// annotate-rows event names the source of CREATE TABLE ... SELECT (or of
// INSERT ... SELECT) in row format, and none is there without
// binlog_annotate_row_events.
TEST(MaskingE2eTest, AnAccountTablesRowsUnderAnotherNameAreMasked)
{
    MariaDbSandbox db;
    db.execute("CREATE DATABASE ft");
    db.execute("CREATE TABLE ft.app (a VARCHAR(20), b VARCHAR(20))");
    const std::string start = db.gtidBinlogPos();
    const std::vector<Moved> cases = movedRows();
    runMovedCases(db, cases);
    db.execute("SET SESSION binlog_format = ROW, SESSION binlog_annotate_row_events = ON");
    db.execute("INSERT INTO ft.app VALUES ('visibleF1', 'pwnot')");
    db.execute("CREATE TABLE ft.c10 (p VARCHAR(64))");
    db.execute("CREATE SERVER f10 FOREIGN DATA WRAPPER mysql OPTIONS (HOST 'h', USER 'u', PASSWORD 'x10')");
    db.execute("INSERT INTO ft.c10 SELECT Password FROM mysql.servers WHERE Server_name = 'f10'");
    db.execute("CREATE DATABASE moved_end");

    const auto events = binlogEvents(db);
    // CREATE TABLE ... SELECT in row format: the server logs the table's
    // definition, then the rows; the source only in an annotate-rows event.
    EXPECT_TRUE(anyEvent(events, "Query", "CREATE TABLE `ft`.`c7`", "servers"));
    EXPECT_TRUE(anyEvent(events, "Annotate_rows", "CREATE TABLE ft.c7 AS SELECT Server_name, Password FROM "));
    EXPECT_TRUE(anyEvent(events, "Query", "CREATE TABLE `ft`.`c8`", "servers"));
    EXPECT_FALSE(anyEvent(events, "Annotate_rows", "ft.c8"));
    EXPECT_FALSE(anyEvent(events, "Query", "CREATE TABLE ft.c8"));
    // In statement format the statement is logged as it came.
    EXPECT_TRUE(anyEvent(events, "Query", "CREATE TABLE ft.c9 AS SELECT Password FROM mysql.servers"));
    EXPECT_TRUE(anyEvent(events, "Query", "INSERT INTO ft.r5 VALUES ('f5'"));
    // INSERT ... SELECT in row format: the source only in its annotate-rows
    // event (which the program does not ask for: its rows are printed as
    // an application table's).
    EXPECT_TRUE(anyEvent(events, "Annotate_rows", "INSERT INTO ft.c10 SELECT Password FROM mysql.servers"));
    EXPECT_FALSE(anyEvent(events, "Query", "INSERT INTO ft.c10"));

    testing_support::DrovaneProcess run({"-host", db.host(), "-port", std::to_string(db.port()), "-user", db.user(),
                                         "-password", db.password(), "-gtid", start});
    ASSERT_TRUE(run.waitForOutput(
        [](const std::string & out) { return out.find("Query: CREATE DATABASE moved_end") != std::string::npos; }, 60s))
        << run.out() << run.err();
    EXPECT_EQ(run.stop(), 0);
    const std::string out = run.out();
    for (const Moved & c : cases)
        EXPECT_EQ(out.find(c.forbidden), std::string::npos) << c.name << ": " << c.forbidden << " printed";
    EXPECT_NE(out.find("Row 1: \"visibleF1\", \"pwnot\"\n"), std::string::npos) << "an application row is masked";
    EXPECT_NE(out.find("Query: RENAME TABLE mysql.servers TO ft.r1\n"), std::string::npos);
    if (HasFailure())
        std::cerr << out;
}

// A row of mysql.proc with the columns the server reads a routine from.
std::string procRow(const std::string & name, const std::string & type, const std::string & returns,
                    const std::string & body)
{
    return "INSERT INTO mysql.proc (db, name, type, specific_name, param_list, returns, body, definer, comment, "
           "character_set_client, collation_connection, db_collation, body_utf8) VALUES ('ft', '"
        + name + "', '" + type + "', '" + name + "', '', '" + returns + "', " + body
        + ", 'root@localhost', '', 'utf8mb4', 'utf8mb4_general_ci', 'latin1_swedish_ci', NULL)";
}

// Programs defined by writing rows of mysql's program tables, in row format:
// a later CALL, function call or the event scheduler runs the row's body,
// which stores the credential (an event's row inserted is only shown
// stored). And a program's row copied out of mysql.proc.
std::vector<Moved> programRows()
{
    const auto alterUser = [](const std::string & user, const std::string & pw) {
        return "ALTER USER " + user + "@localhost IDENTIFIED BY ''" + pw + "''";
    };
    const std::string serversRow = "(''sp5'',''h'',''db'',''u'',''pwmkP5'',0,'''',''mysql'','''')";
    return {
        {"a procedure inserted",
         "ROW",
         true,
         {"CREATE USER up1@localhost", procRow("pp1", "PROCEDURE", "", "'" + alterUser("up1", "pwmkP1") + "'"),
          "CALL ft.pp1()"},
         "pwmkP1",
         accountHolds("up1", "PASSWORD('pwmkP1')")},
        {"a procedure's body updated",
         "ROW",
         false,
         {"CREATE USER up2@localhost", "CREATE PROCEDURE ft.pp2() SELECT 1",
          "UPDATE mysql.proc SET body = '" + alterUser("up2", "pwmkP2")
              + "', body_utf8 = NULL WHERE db = 'ft' AND name = 'pp2'",
          "CALL ft.pp2()"},
         "pwmkP2",
         accountHolds("up2", "PASSWORD('pwmkP2')")},
        {"a procedure's body joined by CONCAT",
         "ROW",
         true,
         {"CREATE USER up3@localhost",
          procRow("pp3", "PROCEDURE", "", "CONCAT('ALTER USER up3@localhost IDEN', 'TIFIED BY ''pwmkP3''')"),
          "CALL ft.pp3()"},
         "pwmkP3",
         accountHolds("up3", "PASSWORD('pwmkP3')")},
        {"a function that writes mysql.servers",
         "ROW",
         true,
         {procRow(
              "fp4", "FUNCTION", "int",
              "'BEGIN REPLACE INTO mysql.servers VALUES (''sp4'',''h'',''db'',''u'',''pwmkP4'',0,'''',''mysql'','''')"
              "; RETURN 1; END'"),
          "SELECT ft.fp4()"},
         "pwmkP4",
         serverHolds("sp4", "pwmkP4")},
        {"an event inserted",
         "ROW",
         true,
         {"INSERT INTO mysql.event (db, name, body, definer, execute_at, status, on_completion, originator, "
          "character_set_client, collation_connection, db_collation, body_utf8) VALUES ('ft', 'ep5', "
          "'REPLACE INTO mysql.servers VALUES "
          + serversRow
          + "', 'root@localhost', NOW() + INTERVAL 1 DAY, 'ENABLED', 'PRESERVE', 1, 'utf8mb4', "
            "'utf8mb4_general_ci', 'latin1_swedish_ci', NULL)"},
         "pwmkP5",
         "SELECT COUNT(*) FROM mysql.event WHERE db = 'ft' AND name = 'ep5' AND body LIKE '%pwmkP5%'"},
        // ALTER EVENT reads the event's row again: the scheduler runs the
        // body written there.
        {"an event's body updated",
         "ROW",
         true,
         {"CREATE EVENT ft.ep7 ON SCHEDULE AT CURRENT_TIMESTAMP + INTERVAL 1 HOUR DO SELECT 1",
          "UPDATE mysql.event SET body = 'REPLACE INTO mysql.servers VALUES "
              + std::string("(''sp7'',''h'',''db'',''u'',''pwmkP7'',0,'''',''mysql'','''')")
              + "', body_utf8 = NULL WHERE db = 'ft' AND name = 'ep7'",
          "ALTER EVENT ft.ep7 ON SCHEDULE AT CURRENT_TIMESTAMP + INTERVAL 1 SECOND"},
         "pwmkP7",
         serverHolds("sp7", "pwmkP7")},
        // Copied out in statement format, its copy changed in row format.
        {"a procedure's row copied out",
         "STATEMENT",
         true,
         {"CREATE USER up6@localhost", "CREATE PROCEDURE ft.pp6() ALTER USER up6@localhost IDENTIFIED BY 'pwmkP6'",
          "CREATE TABLE ft.pc6 LIKE mysql.proc", "INSERT INTO ft.pc6 SELECT * FROM mysql.proc WHERE name = 'pp6'",
          "SET SESSION binlog_format = ROW", "UPDATE ft.pc6 SET comment = 'copy'"},
         "pwmkP6",
         "SELECT COUNT(*) FROM ft.pc6 WHERE body LIKE '%pwmkP6%'"},
    };
}

// The tables of mysql whose rows hold a stored program's text, as the
// server's schema has them: those with a text or blob column but the help
// tables, the statistics (histograms), the accounts' own and the log tables
// (which refuse writes). Rows written into them print with every value
// masked, and so do the rows of a copy.
TEST(MaskingE2eTest, AProgramWrittenAsARowIsMasked)
{
    MariaDbSandbox db;
    std::vector<std::string> holders;
    for (const MariaDbSandbox::Row & row :
         db.query("SELECT DISTINCT TABLE_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = 'mysql' "
                  "AND DATA_TYPE IN ('tinytext', 'text', 'mediumtext', 'longtext', 'tinyblob', 'blob', "
                  "'mediumblob', 'longblob') AND TABLE_NAME NOT LIKE 'help\\_%' AND TABLE_NAME NOT IN "
                  "('column_stats', 'user', 'global_priv', 'general_log', 'slow_log') ORDER BY 1"))
        holders.push_back(row[0].value_or(""));
    EXPECT_EQ(holders, (std::vector<std::string>{"event", "proc"}));
    for (const char * log : {"general_log", "slow_log"})
        EXPECT_ANY_THROW(db.execute(std::string("INSERT INTO mysql.") + log + " (user_host) VALUES ('x')")) << log;

    db.execute("CREATE DATABASE ft");
    db.execute("CREATE TABLE ft.app (a VARCHAR(20), b VARCHAR(20))");
    db.execute("SET GLOBAL event_scheduler = ON");
    const std::string start = db.gtidBinlogPos();
    const std::vector<Moved> cases = programRows();
    runMovedCases(db, cases);
    db.execute("SET SESSION binlog_format = ROW");
    db.execute("INSERT INTO ft.app VALUES ('visibleP1', 'event proc')");
    db.execute("CREATE DATABASE program_end");

    testing_support::DrovaneProcess run({"-host", db.host(), "-port", std::to_string(db.port()), "-user", db.user(),
                                         "-password", db.password(), "-gtid", start});
    ASSERT_TRUE(run.waitForOutput(
        [](const std::string & out) { return out.find("Query: CREATE DATABASE program_end") != std::string::npos; },
        60s))
        << run.out() << run.err();
    EXPECT_EQ(run.stop(), 0);
    const std::string out = run.out();
    for (const Moved & c : cases)
        EXPECT_EQ(out.find(c.forbidden), std::string::npos) << c.name << ": " << c.forbidden << " printed";
    EXPECT_NE(out.find("Schema: mysql\nTable: proc\n"), std::string::npos) << "no row of mysql.proc printed";
    EXPECT_NE(out.find("Row 1: \"visibleP1\", \"event proc\"\n"), std::string::npos) << "an application row is masked";
    if (HasFailure())
        std::cerr << out;
}

} // namespace
