#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "sqlmask/client_quoting.h"
#include "handler/tests/log_stream.h"

/// The log of a schema as real applications write it, with no secret word
/// in it (data/real_schema_shapes.sql: '#' comments without a blank that
/// carry '$name' and apostrophes, '$' in names, executable comments,
/// DELIMITER blocks, quotes with backslashes, "SELECT $x;"): the running
/// program logs every line of it unmasked, on standard input and on the
/// socket; statements with secrets put between its statements mask their
/// own secrets and leave the statements after them as they were.

namespace
{

using quistor_testing::maskedLines;

using quistor_testing::socketLog;
using quistor_testing::standardInputLog;

std::string fixture()
{
    return quistor_testing::dataFile("real_schema_shapes.sql");
}

/// The statements of the fixture, cut after each ';' that ends a line
/// before an empty one.
std::vector<std::string> blocks(const std::string & text)
{
    std::vector<std::string> out;
    size_t begin = 0;
    for (size_t at = text.find(";\n\n"); at != std::string::npos; at = text.find(";\n\n", begin))
    {
        out.push_back(text.substr(begin, at + 1 - begin));
        begin = at + 1;
    }
    out.push_back(text.substr(begin));
    return out;
}

TEST(RealSchemaLog, NothingIsMaskedOnStandardInput)
{
    EXPECT_EQ(maskedLines(standardInputLog(fixture())), "");
}

TEST(RealSchemaLog, NothingIsMaskedOnTheSocket)
{
    /// The whole schema as one request, and each of its statements alone.
    std::vector<std::string> requests = blocks(fixture());
    requests.push_back(fixture());
    for (const std::string mode : {"rewriteSql", "parserSql"})
        EXPECT_EQ(maskedLines(socketLog(requests, mode)), "") << mode;
}

/// Statements with secrets, each in its own piece of standard input (as
/// many apostrophes as the cutter needs to stay in step).
struct SecretStatement
{
    std::string sql;
    std::string secret;
};
// NOLINTNEXTLINE(cert-err58-cpp): test data; only start-up allocation could fail
const std::vector<SecretStatement> SECRETS = {
    {" CREATE USER 'fixture_app'@'%' IDENTIFIED BY 'Fx1Secret';", "Fx1Secret"},
    {" ALTER USER fixture_app IDENTIFIED BY 'Fx2Secret';", "Fx2Secret"},
    {" SET PASSWORD FOR fixture_app = PASSWORD('Fx3Secret');", "Fx3Secret"},
    {" CREATE SERVER fixture_srv FOREIGN DATA WRAPPER mysql OPTIONS (USER 'fed', PASSWORD 'Fx4Secret');", "Fx4Secret"},
    {" PREPARE fixture_s FROM 'ALTER USER fixture_app IDENTIFIED BY ''Fx5Secret''';", "Fx5Secret"},
    /// Kept by the rewrite: its log line shows them too.
    {" CREATE TABLE fixture_spider (a INT) ENGINE=SPIDER COMMENT='wrapper \"mysql\", password \"Fx6Secret\"';",
     "Fx6Secret"},
    {" CREATE TABLE fixture_fed (a INT) ENGINE=FEDERATED COMMENT='mysql://fed:Fx7Secret@h/app/t';", "Fx7Secret"},
};

/// The log's messages grouped by the piece of standard input they log
/// (each group begins with its "recv sql: " line), without the groups of
/// pieces that hold "fixture_" (the secret statements).
std::vector<std::string> piecesWithoutSecretStatements(const std::vector<std::string> & log)
{
    std::vector<std::string> groups;
    for (const std::string & message : log)
    {
        if (message.starts_with("recv sql: ") || groups.empty())
            groups.emplace_back();
        groups.back() += message + "\n";
    }
    std::erase_if(groups, [](const std::string & group) { return group.find("fixture_") != std::string::npos; });
    return groups;
}

TEST(RealSchemaLog, SecretsBetweenItsStatementsMaskOnlyThemselves)
{
    /// Each secret statement goes after a ';' that standard input cuts at
    /// (as many apostrophes before it as after it) and that ends a line
    /// before an empty one: between two statements of the schema.
    /// A statement that may set the server's mode (a prepared one) makes
    /// standard input be read under each mode from then on: those go last.
    const std::string schema = fixture();
    std::vector<const SecretStatement *> between;
    std::string last;
    for (const SecretStatement & statement : SECRETS)
    {
        sqlmask::ScriptSoFar script;
        script.read(statement.sql);
        if (script.mayHaveSetMode)
            last += statement.sql;
        else
            between.push_back(&statement);
    }
    std::string input;
    size_t apostrophes = 0;
    size_t inserted = 0;
    for (size_t i = 0; i < schema.size(); ++i)
    {
        input += schema[i];
        apostrophes += schema[i] == '\'' ? 1 : 0;
        if (schema.compare(i, 3, ";\n\n") == 0 && apostrophes % 2 == 0)
            input += between[inserted++ % between.size()]->sql;
    }
    input += last;
    ASSERT_GE(inserted, between.size());

    const std::vector<std::string> log = standardInputLog(input);
    std::string whole;
    for (const std::string & message : log)
        whole += message + "\n";
    for (const SecretStatement & statement : SECRETS)
        EXPECT_EQ(whole.find(statement.secret), std::string::npos) << statement.secret << " in the log:\n" << whole;
    /// Each secret statement's own line is masked.
    for (const std::string & message : log)
        if (message.starts_with("recv sql: ") && message.find("fixture_") != std::string::npos)
        {
            EXPECT_NE(message.find("***"), std::string::npos) << message;
        }
    /// The schema's pieces are logged exactly as without the secrets.
    EXPECT_EQ(piecesWithoutSecretStatements(log), piecesWithoutSecretStatements(standardInputLog(schema + last)));
}

}
