// A global mode set out of the script's sight, and where the session takes
// it, as MariaDB and its mariadb client run them: the premises of the mode
// watch's HiddenGlobalMode (sqlmask/mode_watch.h). A procedure the script
// did not define sets the global mode, which outlives the call; a new
// session (the client's `connect`, `\r`) and sql_mode = DEFAULT take it,
// and the client then reads quoted texts under it. One server for all.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "sqlmask/mode_watch.h"
#include "testing/mariadb_sandbox.h"

namespace
{

using testing_support::MariaDbSandbox;

constexpr const char * kPlain = "STRICT_TRANS_TABLES";
constexpr const char * kNoBackslash = "NO_BACKSLASH_ESCAPES";

// The global mode set by a procedure the script did not define, the
// words joined by CONCAT.
constexpr const char * kHiddenSet = "CALL sys.execute_prepared_stmt(CONCAT('SET GLOBAL sql', '_mode = ''NO_BACK', "
                                    "'SLASH_ESCAPES'''));\n";

std::string scalar(MariaDbSandbox & db, const std::string & sql)
{
    const std::vector<MariaDbSandbox::Row> rows = db.query(sql);
    return rows.at(0).at(0).value_or("NULL");
}

// What the mariadb client prints (standard output and errors) for `script`,
// in batch mode, going on after errors.
std::string client(MariaDbSandbox & db, const std::string & script)
{
    const std::string file = db.directory() + "/hidden_global_mode.sql";
    std::ofstream(file, std::ios::binary) << script;
    const std::string command = "mariadb --no-defaults -uroot -S '" + db.socket()
        + "' --batch --skip-column-names --force < '" + file + "' 2>&1";
    std::string out;
    if (FILE * pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[4096];
        size_t size = 0;
        while ((size = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            out.append(buffer, size);
        ::pclose(pipe);
    }
    return out;
}

bool watched(const std::string & script)
{
    sqlmask::ModeWatch watch;
    return watch.read(script);
}

class HiddenGlobalMode : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        db_ = new MariaDbSandbox();
        db_->execute("SET GLOBAL innodb_flush_log_at_trx_commit = 0");
        global_ = scalar(*db_, "SELECT @@GLOBAL.sql_mode");
    }
    static void TearDownTestSuite()
    {
        delete db_;
        db_ = nullptr;
    }
    void TearDown() override { db_->execute("SET GLOBAL sql_mode = '" + global_ + "'"); }

    // `head`, then a server named `name` whose password the client ends as
    // NO_BACKSLASH_ESCAPES does: the client's session has that mode, the
    // server stores `x\';pw` whole, and the watch says a mode may be set.
    static void expectModeTakenAndPasswordStored(const std::string & head, const std::string & name)
    {
        std::string script = head;
        script += "SELECT @@SESSION.sql_mode;\nCREATE SERVER ";
        script += name;
        script += " FOREIGN DATA WRAPPER mysql OPTIONS (HOST 'h', PASSWORD 'x\\'';pw', USER 'u');\n";
        const std::string out = client(*db_, script);
        EXPECT_NE(out.find(kNoBackslash), std::string::npos) << out;
        EXPECT_EQ(scalar(*db_, "SELECT Password FROM mysql.servers WHERE Server_name = '" + name + "'"), "x\\';pw")
            << out;
        EXPECT_TRUE(watched(script));
        db_->execute("SET GLOBAL sql_mode = '" + global_ + "'");
    }

    static MariaDbSandbox * db_;
    static std::string global_;
};

MariaDbSandbox * HiddenGlobalMode::db_ = nullptr;
std::string HiddenGlobalMode::global_;

// The procedure sets the global mode and gives the caller its own back;
// the global one outlives the call, and each form of DEFAULT takes it.
TEST_F(HiddenGlobalMode, AProcedureSetsTheGlobalModeAndDefaultTakesIt)
{
    MariaDbSandbox & db = *db_;
    db.execute("SET sql_mode = '" + std::string(kPlain) + "'");
    db.execute("PREPARE s FROM 'SET sql_mode = DEFAULT'");
    db.execute(kHiddenSet);
    EXPECT_EQ(scalar(db, "SELECT @@SESSION.sql_mode"), kPlain) << "the caller's mode";
    EXPECT_EQ(scalar(db, "SELECT @@GLOBAL.sql_mode"), kNoBackslash) << "the global mode outlives the call";
    for (const std::string set : {"SET SESSION sql_mode = DEFAULT", "SET @@session.sql_mode := default",
                                  "SET sql_mode=DEFAULT", "EXECUTE IMMEDIATE 'SET sql_mode = DEFAULT'", "EXECUTE s"})
    {
        SCOPED_TRACE(set);
        db.execute("SET sql_mode = '" + std::string(kPlain) + "'");
        db.execute(set);
        EXPECT_EQ(scalar(db, "SELECT @@SESSION.sql_mode"), kNoBackslash);
        EXPECT_TRUE(watched(std::string(kHiddenSet) + set + ";\n"));
    }
    db.execute("SET sql_mode = '" + std::string(kPlain) + "'");
    EXPECT_EQ(scalar(db, "SET STATEMENT sql_mode = DEFAULT FOR SELECT @@SESSION.sql_mode"), kNoBackslash);
    EXPECT_TRUE(watched(std::string(kHiddenSet) + "SET STATEMENT sql_mode = DEFAULT FOR SELECT 1;\n"));
}

// Each way the client connects anew takes the global mode, and the client
// then ends a quoted text as that mode does: `'x\'';pw'` is one text, and
// the server stores the password whole. The watch says a mode may be set.
TEST_F(HiddenGlobalMode, TheClientConnectingAnewTakesIt)
{
    MariaDbSandbox & db = *db_;
    const std::string accented = "Conn\xe9"
                                 "ct\n";
    const std::vector<std::string> connects = {"connect\n", "CONNECT mysql\n", accented, "connect\r\n", "\\r\n"};
    int n = 0;
    for (const std::string & connect : connects)
    {
        SCOPED_TRACE(connect);
        expectModeTakenAndPasswordStored(std::string(kHiddenSet) + connect, "hidden" + std::to_string(++n));
    }
    // Without a new session or DEFAULT the client's session keeps its
    // mode: the CALL alone sets none.
    const std::string out = client(db, std::string(kHiddenSet) + "SELECT @@SESSION.sql_mode;\n");
    EXPECT_EQ(out.find(kNoBackslash), std::string::npos) << out;
    EXPECT_FALSE(watched(std::string(kHiddenSet) + "SELECT @@SESSION.sql_mode;\n"));
}

// The client drops a backslash command inside a statement and joins the
// bytes around it: a CALL or SQL_MODE split by one still runs.
TEST_F(HiddenGlobalMode, TheClientJoinsWordsAcrossABackslashCommand)
{
    MariaDbSandbox & db = *db_;
    const std::string out = client(db,
                                   "CREATE DATABASE IF NOT EXISTS hidden;\nCREATE PROCEDURE hidden.p() SELECT 'ran';\n"
                                   "CA\\WLL hidden.p();\nSET sql_\\Wmode = 'NO_BACKSLASH_ESCAPES';\n"
                                   "SELECT @@SESSION.sql_mode;\n");
    EXPECT_NE(out.find("ran"), std::string::npos) << out;
    EXPECT_NE(out.find(kNoBackslash), std::string::npos) << out;
    EXPECT_TRUE(watched("SET sql_\\Wmode = 'NO_BACKSLASH_ESCAPES';\n"));
}

// Code no word of the script shows runs without CALL: a function written
// as a row of mysql.proc runs from an expression and sets the global mode,
// which the session takes where the client connects anew; the watch says
// a mode may be set.
TEST_F(HiddenGlobalMode, AProgramWrittenAsARowSetsIt)
{
    const std::string row
        = "INSERT INTO mysql.proc (db, name, type, specific_name, param_list, returns, body, definer, comment, "
          "character_set_client, collation_connection, db_collation, body_utf8) VALUES ('test', 'hidden_f', "
          "'FUNCTION', 'hidden_f', '', 'int', CONCAT('BEGIN SET GLOBAL sql', '_mode = ''NO_BACK', "
          "'SLASH_ESCAPES''; RETURN 1; END'), 'root@localhost', '', 'utf8mb4', 'utf8mb4_general_ci', "
          "'latin1_swedish_ci', NULL);\n";
    const std::vector<std::string> scripts = {
        "CREATE DATABASE IF NOT EXISTS test;\n" + row + "SELECT test.hidden_f();\nconnect\n",
        "UPDATE mysql.proc SET body = CONCAT('BEGIN SET GLOBAL sql', '_mode = ''NO_BACK', 'SLASH_ESCAPES''; "
        "RETURN 2; END'), body_utf8 = NULL WHERE db = 'test' AND name = 'hidden_f';\nDO test.hidden_f();\n\\r\n",
    };
    int n = 0;
    for (const std::string & head : scripts)
    {
        SCOPED_TRACE(head);
        expectModeTakenAndPasswordStored(head, "row" + std::to_string(++n));
    }
}

} // namespace
