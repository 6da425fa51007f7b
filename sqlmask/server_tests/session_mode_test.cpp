// What sets the session's sql_mode, as MariaDB runs it: the premises on
// which the mode watch (sqlmask/mode_watch.h) lets words set nothing. One
// server for all of them (ctest starts the program once per test).

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/mariadb_sandbox.h"

namespace
{

using testing_support::MariaDbSandbox;

constexpr const char * kPlain = "STRICT_TRANS_TABLES";

std::string sessionMode(MariaDbSandbox & db)
{
    const std::vector<MariaDbSandbox::Row> rows = db.query("SELECT @@SESSION.sql_mode");
    return rows.at(0).at(0).value_or("NULL");
}

std::string globalMode(MariaDbSandbox & db)
{
    const std::vector<MariaDbSandbox::Row> rows = db.query("SELECT @@GLOBAL.sql_mode");
    return rows.at(0).at(0).value_or("NULL");
}

// The statement made of `parts`.
std::string join(std::initializer_list<std::string_view> parts)
{
    std::string sql;
    for (const std::string_view part : parts)
        sql += part;
    return sql;
}

TEST(SessionMode, WhatABodySetsAndWhatOutlivesIt)
{
    MariaDbSandbox db;
    /// Quick: no flush to disk at each definition.
    db.execute("SET GLOBAL innodb_flush_log_at_trx_commit = 0");
    db.execute("SET SESSION sql_log_bin = 0");
    db.execute("CREATE DATABASE modes");
    db.execute("USE modes");
    db.execute("CREATE TABLE t (a INT)");

    // Each way a body may set the mode: none of it reaches the caller.
    const std::vector<std::string> sets = {
        "SET sql_mode = 'NO_BACKSLASH_ESCAPES,ANSI_QUOTES'",
        "SET @@sql_mode = 'NO_BACKSLASH_ESCAPES'",
        "SET SESSION sql_mode = 'ANSI'",
        "SET sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')",
        "SET @@session.sql_mode = 'ORACLE'",
    };
    const std::string immediate = "EXECUTE IMMEDIATE 'SET sql_mode = ''NO_BACKSLASH_ESCAPES'''";
    int n = 0;
    for (const std::string & set : sets)
    {
        SCOPED_TRACE(set);
        db.execute("SET sql_mode = '" + std::string(kPlain) + "'");
        const std::string p = "p" + std::to_string(++n);
        const std::string f = "f" + std::to_string(n);
        db.execute(join({"CREATE PROCEDURE ", p, "() BEGIN ", set, "; SELECT 1; END"}));
        db.execute(join({"CREATE PROCEDURE ", p, "x() ", set}));
        db.execute(join({"CREATE PROCEDURE ", p, "c() CALL ", p, "()"}));
        db.execute(join({"CREATE FUNCTION ", f, "() RETURNS INT NO SQL BEGIN ", set, "; RETURN 1; END"}));
        /// Defining a program runs none of it.
        db.execute(join({"CREATE EVENT e", p, " ON SCHEDULE AT CURRENT_TIMESTAMP + INTERVAL 1 DAY DO ", set}));
        EXPECT_EQ(sessionMode(db), kPlain) << "definitions";
        db.execute("CALL " + p + "()");
        EXPECT_EQ(sessionMode(db), kPlain) << "procedure";
        db.execute("CALL " + p + "x()");
        EXPECT_EQ(sessionMode(db), kPlain) << "one-statement procedure";
        db.execute("CALL " + p + "c()");
        EXPECT_EQ(sessionMode(db), kPlain) << "procedure calling one";
        db.query("SELECT " + f + "()");
        EXPECT_EQ(sessionMode(db), kPlain) << "function";
        db.execute("BEGIN NOT ATOMIC " + set + "; SELECT 1; END");
        EXPECT_EQ(sessionMode(db), kPlain) << "BEGIN NOT ATOMIC";
        // The other compound statements the server runs outside a program.
        db.execute("IF 1 THEN " + set + "; END IF");
        EXPECT_EQ(sessionMode(db), kPlain) << "IF";
        db.execute("CASE WHEN 1 THEN " + set + "; ELSE SELECT 1; END CASE");
        EXPECT_EQ(sessionMode(db), kPlain) << "CASE";
        db.execute("SET @i = 0");
        db.execute("WHILE @i < 1 DO " + set + "; SET @i = @i + 1; END WHILE");
        EXPECT_EQ(sessionMode(db), kPlain) << "WHILE";
        db.execute("REPEAT " + set + "; UNTIL 1 END REPEAT");
        EXPECT_EQ(sessionMode(db), kPlain) << "REPEAT";
        db.execute("CREATE TRIGGER tr" + std::to_string(n) + " BEFORE INSERT ON t FOR EACH ROW BEGIN " + set + "; END");
        db.execute("INSERT INTO t VALUES (1)");
        EXPECT_EQ(sessionMode(db), kPlain) << "trigger";
        db.execute("DROP TRIGGER tr" + std::to_string(n));
        // Each of them changes the mode where it runs at the top.
        db.execute(set);
        EXPECT_NE(sessionMode(db), kPlain) << "at the top";
    }
    {
        SCOPED_TRACE(immediate);
        db.execute("SET sql_mode = '" + std::string(kPlain) + "'");
        db.execute("CREATE PROCEDURE pi() BEGIN " + immediate + "; END");
        db.execute("CALL pi()");
        EXPECT_EQ(sessionMode(db), kPlain) << "procedure";
        db.execute("BEGIN NOT ATOMIC " + immediate + "; END");
        EXPECT_EQ(sessionMode(db), kPlain) << "BEGIN NOT ATOMIC";
        db.execute(immediate);
        EXPECT_EQ(sessionMode(db), "NO_BACKSLASH_ESCAPES") << "at the top";
    }

    // A statement prepared inside a body outlives it: EXECUTE at the top
    // runs it in the caller's session.
    db.execute("SET sql_mode = '" + std::string(kPlain) + "'");
    db.execute("CREATE PROCEDURE pp() BEGIN PREPARE s FROM 'SET sql_mode = ''NO_BACKSLASH_ESCAPES'''; "
               "EXECUTE s; END");
    db.execute("CALL pp()");
    EXPECT_EQ(sessionMode(db), kPlain);
    db.execute("EXECUTE s");
    EXPECT_EQ(sessionMode(db), "NO_BACKSLASH_ESCAPES");
    db.execute("DEALLOCATE PREPARE s");
    db.execute("BEGIN NOT ATOMIC PREPARE b FROM 'SET sql_mode = ''ANSI_QUOTES'''; END");
    db.execute("SET sql_mode = '" + std::string(kPlain) + "'");
    db.execute("EXECUTE b");
    EXPECT_EQ(sessionMode(db), "ANSI_QUOTES");

    // A body's global mode outlives it: a later DEFAULT takes it.
    db.execute("SET sql_mode = '" + std::string(kPlain) + "'");
    const std::string global = globalMode(db);
    db.execute("CREATE PROCEDURE pg() SET GLOBAL sql_mode = 'NO_BACKSLASH_ESCAPES'");
    db.execute("CALL pg()");
    EXPECT_EQ(sessionMode(db), kPlain);
    EXPECT_EQ(globalMode(db), "NO_BACKSLASH_ESCAPES");
    db.execute("SET sql_mode = DEFAULT");
    EXPECT_EQ(sessionMode(db), "NO_BACKSLASH_ESCAPES");
    db.execute("SET GLOBAL sql_mode = '" + global + "'");

    // Statements that read the mode or set it for one statement set none.
    db.execute("SET sql_mode = '" + std::string(kPlain) + "'");
    db.query("SHOW VARIABLES LIKE 'SQL_MODE'");
    db.query("SHOW SESSION VARIABLES WHERE Variable_name = 'sql_mode'");
    EXPECT_EQ(sessionMode(db), kPlain);
    db.execute("PREPARE st FROM \"SET STATEMENT sql_mode = 'NO_ENGINE_SUBSTITUTION' FOR SELECT 1\"");
    db.query("EXECUTE st");
    EXPECT_EQ(sessionMode(db), kPlain);
    db.query("SET STATEMENT sql_mode = 'NO_BACKSLASH_ESCAPES' FOR SELECT 1");
    EXPECT_EQ(sessionMode(db), kPlain);
}

} // namespace
