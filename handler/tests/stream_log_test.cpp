#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sqlmask/client_quoting.h"
#include "handler/tests/log_stream.h"

/// Long streams of ordinary statements as schemas, dumps and applications
/// write them (data/ordinary_schema.sql, data/ordinary_programs.sql,
/// data/real_schema_shapes.sql: DDL and DML, quotes with escapes and ';',
/// comments with quotes and ';', stored programs cut at their ';'s and in
/// DELIMITER scripts, ORACLE-mode blocks, executable comments, CJK and
/// Cyrillic names and texts) hold no secret word: the running program logs
/// none of their lines masked. Secret statements put between their
/// statements mask their own secrets and nothing of the statements around
/// them: standard input reads each client statement afresh.

namespace
{

using quistor_testing::maskedLines;

using quistor_testing::Span;

std::string ordinaryStream()
{
    return quistor_testing::dataFile("ordinary_schema.sql") + "\n" + quistor_testing::dataFile("ordinary_programs.sql")
        + "\n" + quistor_testing::dataFile("real_schema_shapes.sql");
}

TEST(StreamLog, OrdinaryStreamsAreNotMaskedOnStandardInput)
{
    for (const char * file : {"ordinary_schema.sql", "ordinary_programs.sql"})
        EXPECT_EQ(maskedLines(quistor_testing::standardInputLog(quistor_testing::dataFile(file))), "") << file;
    EXPECT_EQ(maskedLines(quistor_testing::standardInputLog(ordinaryStream())), "");
}

/// The paragraphs of `text` (cut after each empty line): the fixtures hold
/// whole client statements in each, the delimiter ';' at its end.
std::vector<std::string> paragraphs(const std::string & text)
{
    std::vector<std::string> out;
    size_t begin = 0;
    for (size_t at = text.find("\n\n"); at != std::string::npos; at = text.find("\n\n", begin))
    {
        out.push_back(text.substr(begin, at + 2 - begin));
        begin = at + 2;
    }
    out.push_back(text.substr(begin));
    return out;
}

TEST(StreamLog, OrdinaryStreamsAreNotMaskedOnTheSocket)
{
    std::vector<std::string> requests = paragraphs(ordinaryStream());
    requests.push_back(ordinaryStream());
    EXPECT_EQ(maskedLines(quistor_testing::socketLog(requests)), "");
}

/// A secret statement (a whole client statement, or a DELIMITER script)
/// and the texts of its secrets.
struct SecretStatement
{
    std::string sql;
    std::vector<std::string> secrets;
};

// NOLINTNEXTLINE(cert-err58-cpp): test data; only start-up allocation could fail
const std::vector<SecretStatement> SECRET_STATEMENTS = {
    {"CREATE USER 'rs_app'@'%' IDENTIFIED BY 'Rs01Secret';", {"Rs01Secret"}},
    /// Standard input cuts these inside their quoted texts.
    {"ALTER USER rs_app IDENTIFIED BY 'Rs02a\\'Rs02b;Rs02c';", {"Rs02a", "Rs02b", "Rs02c"}},
    {"SET PASSWORD FOR rs_app = PASSWORD(\"Rs03a;Rs03b\");", {"Rs03a", "Rs03b"}},
    {"CREATE TABLE rs_fed (a INT) ENGINE=FEDERATED CONNECTION='mysql://fed:Rs04Secret@h/db/t';", {"Rs04Secret"}},
    /// Programs cut at their ';'s: the secret word comes in a later piece.
    {"CREATE PROCEDURE rs_p() BEGIN DECLARE v TEXT DEFAULT 'Rs05Secret'; SET @q = CONCAT('ALTER USER app IDENTIFIED "
     "BY ', QUOTE(v)); EXECUTE IMMEDIATE @q; END;",
     {"Rs05Secret"}},
    {"CREATE TRIGGER rs_t BEFORE INSERT ON customers FOR EACH ROW BEGIN SET NEW.greeting = 'Rs06Secret'; SET "
     "NEW.notes = PASSWORD(NEW.greeting); END;",
     {"Rs06Secret"}},
    {"DELIMITER $$\nCREATE PROCEDURE rs_q() BEGIN SET @m = 'Rs07Secret'; ALTER USER app IDENTIFIED BY 'Rs07b'; "
     "END$$\nDELIMITER ;",
     {"Rs07Secret", "Rs07b"}},
    {"/*!50003 CREATE*/ /*!50020 DEFINER=`root`@`localhost`*/ /*!50003 PROCEDURE rs_r() BEGIN SET @m = 'Rs08Secret'; "
     "SET PASSWORD = PASSWORD('Rs08b'); END */;",
     {"Rs08Secret", "Rs08b"}},
    {"INSERT INTO mysql.global_priv VALUES ('localhost', 'rs_app', '{\"authentication_string\":\"Rs09Secret\"}');",
     {"Rs09Secret"}},
    {"UPDATE mysql.user SET Host = 'Rs10Secret' WHERE User = 'rs_app';", {"Rs10Secret"}},
    {"GRANT SELECT ON shop.* TO rs_app IDENTIFIED BY 'Rs11Secret';", {"Rs11Secret"}},
    {"PREPARE rs_s FROM 'SELECT ? AS Rs12Secret';", {"Rs12Secret"}},
    {"CREATE SERVER rs_srv FOREIGN DATA WRAPPER mysql OPTIONS (USER 'fed', PASSWORD 'Rs13Secret');", {"Rs13Secret"}},
    {"SET GLOBAL wsrep_sst_auth = 'sst:Rs14Secret';", {"Rs14Secret"}},
    {"EXECUTE IMMEDIATE 'CREATE USER rs2 IDENTIFIED BY ''Rs15Secret''';", {"Rs15Secret"}},
    {"SET sql_mode = ORACLE;\nDECLARE v VARCHAR(40) := 'Rs16Secret'; BEGIN EXECUTE IMMEDIATE 'ALTER USER app "
     "IDENTIFIED BY ' || v; END;\nSET sql_mode = DEFAULT;",
     {"Rs16Secret"}},
    /// A secret word with no literal after it, and a comment that names one: nothing of theirs to hide.
    {"/*!40101 SET @OLD_COLLATION_CONNECTION=@@COLLATION_CONNECTION */;", {}},
    {"-- the app's password; rotated monthly\nSELECT 1;", {}},
};

/// A stream with a secret statement after every paragraph of `ordinary`,
/// and where each lies in it.
struct SprinkledStream
{
    std::string text;
    std::vector<Span> secret_spans;
    std::vector<const SecretStatement *> statements; // of each span
};

/// Whether `sql` may set the server's mode (standard input is read under
/// each mode from then on).
bool maySetMode(const std::string & sql)
{
    sqlmask::ScriptSoFar script;
    script.read(sql);
    return script.mayHaveSetMode;
}

/// The secret statements that may set the mode go after the last paragraph.
SprinkledStream sprinkled(const std::string & ordinary)
{
    SprinkledStream stream;
    const auto add = [&](const SecretStatement & statement) {
        stream.secret_spans.push_back({stream.text.size(), stream.text.size() + statement.sql.size()});
        stream.statements.push_back(&statement);
        stream.text += statement.sql + "\n\n";
    };
    std::vector<const SecretStatement *> between;
    for (const SecretStatement & statement : SECRET_STATEMENTS)
        if (!maySetMode(statement.sql))
            between.push_back(&statement);
    size_t next = 0;
    for (const std::string & paragraph : paragraphs(ordinary))
    {
        stream.text += paragraph;
        add(*between[next++ % between.size()]);
    }
    for (const SecretStatement & statement : SECRET_STATEMENTS)
        if (maySetMode(statement.sql))
            add(statement);
    return stream;
}

TEST(StreamLog, SecretStatementsMaskOnlyThemselvesOnStandardInput)
{
    const SprinkledStream stream = sprinkled(ordinaryStream());
    const std::vector<std::string> log = quistor_testing::standardInputLog(stream.text);

    for (const SecretStatement & statement : SECRET_STATEMENTS)
        for (const std::string & secret : statement.secrets)
            for (const std::string & message : log)
                EXPECT_EQ(message.find(secret), std::string::npos) << secret << " in: " << message;

    const std::vector<Span> pieces = quistor_testing::standardInputPieces(stream.text);
    const auto groups = quistor_testing::recvGroups(log);
    ASSERT_EQ(groups.size(), pieces.size());
    /// Once a piece may have set a mode that moves quotes (the ordinary
    /// programs call procedures), statements are read under each mode too,
    /// and one that a mode runs on into a secret statement is masked with
    /// it: what follows is checked for secrets only.
    sqlmask::ScriptSoFar script;
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        script.read(std::string_view(stream.text).substr(pieces[i].begin, pieces[i].end - pieces[i].begin));
        if (script.mayHaveSetMode)
        {
            EXPECT_GT(i, 10u) << "a mode is set too early to check much";
            break;
        }
        const bool secret = std::any_of(stream.secret_spans.begin(), stream.secret_spans.end(),
                                        [&](const Span & span) { return span.meets(pieces[i]); });
        const std::string & recv = groups[i].front();
        EXPECT_TRUE(quistor_testing::showsOutside(std::string_view(recv).substr(10), stream.text, pieces[i],
                                                  stream.secret_spans))
            << "ordinary text masked:\n"
            << recv;
        if (secret)
            continue;
        for (const std::string & message : groups[i])
            EXPECT_EQ(message.find("***"), std::string::npos) << message;
    }
    /// Each secret statement holding a literal is masked in its own lines.
    for (size_t s = 0; s < stream.secret_spans.size(); ++s)
    {
        if (stream.statements[s]->secrets.empty())
            continue;
        std::string shown;
        for (size_t i = 0; i < pieces.size(); ++i)
            if (pieces[i].meets(stream.secret_spans[s]))
                shown += groups[i].front();
        EXPECT_NE(shown.find("***"), std::string::npos) << shown;
    }
}

}

namespace
{

/// A script for a client whose character set reads a lead byte and '\' as
/// one character (big5, gbk, sjis), or for a server in NO_BACKSLASH_ESCAPES
/// or ANSI_QUOTES mode, ends its literals and statements where the default
/// quoting does not: the secrets of every such client's statements stay
/// out of the log.
TEST(StreamLog, EveryClientQuotingMasksItsStatementsOnStandardInput)
{
    const struct
    {
        std::string script;
        const char * secret;
    } cases[] = {
        {"CREATE PROCEDURE p() BEGIN SELECT 'S3cretBig5', '\xA4\\\\'; END; SET PASSWORD = 'x' '; END;", "S3cretBig5"},
        {"CREATE PROCEDURE p() BEGIN SELECT 'S3cretGbk', '\x81\\\\'; END; SET PASSWORD = 'x' '; END;", "S3cretGbk"},
        {"CREATE PROCEDURE p() BEGIN SELECT 'S3cretSjis', '\x95\\\\'; END; SET PASSWORD = 'x' '; END;", "S3cretSjis"},
        {"DELIMITER //\nCREATE PROCEDURE p() BEGIN SELECT 'S3cretSlash', '\xE0\\\\'; END // SET PASSWORD = 'x' ' //\n",
         "S3cretSlash"},
        {"SET sql_mode='ANSI';\n"
         "CREATE PROCEDURE p() BEGIN SELECT 'S3cretAnsi', \"a\\\", \"; END; SET PASSWORD = \"x\" \"; END;",
         "S3cretAnsi"},
    };
    for (const auto & c : cases)
    {
        std::string log;
        for (const std::string & line : quistor_testing::standardInputLog(c.script))
            log += line + "\n";
        EXPECT_EQ(log.find(c.secret), std::string::npos) << log;
    }
}

} // namespace
