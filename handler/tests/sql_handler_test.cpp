#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "handler/sql_handler.h"
#include "parser/iast.h"
#include "parser/my_parser_query.h"
#include "parser/parse_query.h"
#include "handler/tests/handler_replies.h"
#include "handler/tests/large_statements.h"
#include "handler/tests/reply_bytes.h"

using namespace vexo::sql;

namespace
{

constexpr std::string_view UNDESCRIBED = R"({"need_event":0,"event_type":0,"parse_result":1})";
constexpr std::string_view FAILURE = R"({"parse_result":0})";

/// A node of a given kind and nothing else.
struct KindNode : IAST
{
    explicit KindNode(QueryKind kind) : IAST(kind) { }
    ASTPtr clone() const override { return std::make_shared<KindNode>(_kind); }
};

TEST(SqlHandler, RewriteReplyOnTheSocket)
{
    SqlHandler handler(S_Rewrite, true);
    EXPECT_EQ(socketReply(handler, "SELECT 1; SELECT 2"), Bytes().word(2).item("SELECT 1;;").item("SELECT 2;").bytes);

    /// The second statement fails: the rest of the request comes back as it came, flagged.
    EXPECT_EQ(socketReply(handler, "SELECT 1;\nSHOW TABLES; SELECT 3;"),
              Bytes().word(2).item("SELECT 1;;").item("SHOW TABLES; SELECT 3;", true).bytes);

    EXPECT_EQ(socketReply(handler, "garbage"), Bytes().word(1).item("garbage", true).bytes);
    EXPECT_EQ(handler.sql_type(), 'm');
}

TEST(SqlHandler, RewriteReplyAsText)
{
    SqlHandler handler(S_Rewrite, false);
    EXPECT_EQ(textReply(handler, "SELECT 1;"), "SELECT 1;;");
    EXPECT_EQ(textReply(handler, "  SELECT 1; UPDATE t SET a = 1"), "  SELECT 1;;UPDATE t SET a = 1;");
    EXPECT_EQ(textReply(handler, "SELECT 1; SHOW TABLES"), "SELECT 1;;SHOW TABLES");
    EXPECT_EQ(textReply(handler, "\n"), "\n");
    EXPECT_EQ(textReply(handler, ""), "");
}

TEST(SqlHandler, DescriptionReply)
{
    for (ServerMode mode : {S_Parser, S_Unknown})
    {
        for (bool socket : {true, false})
        {
            SqlHandler handler(mode, socket);
            Bytes items;
            items.item(UNDESCRIBED).item(UNDESCRIBED);
            EXPECT_EQ(socketReply(handler, "SELECT 1; INSERT INTO t VALUES (2);"),
                      Bytes().word(static_cast<uint32_t>(items.bytes.size() + 4)).word(2).text(items.bytes).bytes);

            /// One failing statement: only the failure object, not even the statements before it.
            const std::string failure = Bytes().word(FAILURE.size() + 4).word(1).text(FAILURE).bytes;
            EXPECT_EQ(socketReply(handler, "SELECT 1; SHOW TABLES"), failure);
            EXPECT_EQ(textReply(handler, "SHOW TABLES"), failure);
        }
    }
}

TEST(SqlHandler, EmptyRequests)
{
    SqlHandler rewrite(S_Rewrite, true);
    SqlHandler describe(S_Parser, true);
    EXPECT_EQ(rewrite.sql_type(), 'm');

    EXPECT_EQ(socketReply(rewrite, "", 't'), Bytes().word(0).bytes);
    EXPECT_EQ(rewrite.sql_type(), 't');
    EXPECT_EQ(socketReply(describe, "", 'x'), Bytes().word(4).word(0).bytes);
    EXPECT_EQ(describe.sql_type(), 'x');

    /// Length 0: not even a flavour byte.
    for (SqlHandler * handler : {&rewrite, &describe})
    {
        corvane::Buffer request;
        request.Write("zz", 2);
        handler->deal_sock_msg(request, 0);
        EXPECT_EQ(handler->sql_type(), 0);
    }
    EXPECT_EQ(reply(rewrite), Bytes().word(0).bytes);
    EXPECT_EQ(reply(describe), Bytes().word(4).word(0).bytes);
}

/// A request's reply is built statement by statement: many statements in
/// one request answer exactly as they would one by one.
TEST(SqlHandler, ManyStatementsInOneRequest)
{
    std::string sql;
    Bytes rewrite_reply;
    Bytes items;
    constexpr uint32_t count = 2000;
    rewrite_reply.word(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const std::string statement = "SELECT " + std::to_string(i) + ";";
        sql += statement + "\n";
        rewrite_reply.item(statement + ";");
        items.item(UNDESCRIBED);
    }
    SqlHandler rewrite(S_Rewrite, true);
    EXPECT_EQ(socketReply(rewrite, sql), rewrite_reply.bytes);
    SqlHandler describe(S_Parser, true);
    EXPECT_EQ(socketReply(describe, sql),
              Bytes().word(static_cast<uint32_t>(items.bytes.size() + 4)).word(count).text(items.bytes).bytes);
    /// The last statement fails: nothing is described.
    EXPECT_EQ(socketReply(describe, sql + "SHOW TABLES"), Bytes().word(FAILURE.size() + 4).word(1).text(FAILURE).bytes);
}

/// A large reply does not keep its memory after the next request.
TEST(SqlHandler, ALargeReplyIsFreedByTheNextRequest)
{
    const std::string large = "SELECT '" + std::string(SqlHandler::KEPT_BUFFER_CAPACITY, 'x') + "';";
    SqlHandler handler(S_Rewrite, true);
    socketReply(handler, large);
    EXPECT_GT(handler.result().capacity(), SqlHandler::KEPT_BUFFER_CAPACITY);
    EXPECT_EQ(socketReply(handler, "SELECT 1;"), Bytes().word(1).item("SELECT 1;;").bytes);
    EXPECT_LE(handler.result().capacity(), SqlHandler::KEPT_BUFFER_CAPACITY);
}

/// A statement too long to hold comes back not parsed; one within the bound parses.
TEST(SqlHandler, AStatementLongerThanTheBoundIsNotParsed)
{
    const auto statement = [](size_t size) { return "SELECT '" + std::string(size - 10, 'x') + "';"; };
    SqlHandler handler(S_Rewrite, true);
    const std::string within = statement(MaxStatementLen);
    EXPECT_EQ(socketReply(handler, within), Bytes().word(1).item(within + ";").bytes);
    const std::string beyond = "SELECT 1;" + statement(MaxStatementLen + 1) + "SELECT 2;";
    EXPECT_EQ(socketReply(handler, beyond), Bytes().word(2).item("SELECT 1;;").item(beyond.substr(9), true).bytes);
}

/// A statement of short tokens whose tree would take hundreds of times its
/// text comes back not parsed; the statements before it are answered.
TEST(SqlHandler, AStatementWhoseTreeWouldBeTooLargeIsNotParsed)
{
    std::string chain = "SELECT ";
    for (int i = 0; i < 120000; ++i)
        chain += "NOT ";
    const std::string request = "SELECT 1;" + chain + "1; SELECT 2;";
    SqlHandler rewrite(S_Rewrite, true);
    EXPECT_EQ(socketReply(rewrite, request), Bytes().word(2).item("SELECT 1;;").item(request.substr(9), true).bytes);
    SqlHandler describe(S_Parser, true);
    EXPECT_EQ(socketReply(describe, request), Bytes().word(FAILURE.size() + 4).word(1).text(FAILURE).bytes);
}

/// The bound leaves ordinary large statements alone: a multi-row INSERT of
/// 1 MiB, whose tree takes about 45 times its text, still parses.
TEST(SqlHandler, AnInsertOfOneMebibyteParses)
{
    const std::string insert = multiRowInsert("name 0", 1 << 20);
    SqlHandler handler(S_Rewrite, true);
    EXPECT_EQ(socketReply(handler, insert), Bytes().word(1).item(insert + ";").bytes);
}

/// SELECT 'a literal text', ... of at least `size` bytes.
std::string longSelect(size_t size)
{
    std::string select = "SELECT 'a literal text'";
    while (select.size() < size)
        select += ", 'a literal text'";
    return select + ";";
}

StatementFailure treeFailure(const std::string & sql, const StatementLimits & limits)
{
    MyParserQuery parser(false);
    StatementFailure failure = StatementFailure::None;
    parseEachStatement(
        parser, sql, [](ASTPtr &&, std::string_view, bool) {}, limits, &failure);
    return failure;
}

/// A statement long enough that its allowance passes the floor: its tree,
/// larger than the floor, parses since it takes less than the allowance
/// per byte of text.
TEST(SqlHandler, ALongStatementHasAnAllowanceInProportionToItsText)
{
    /// Its tree takes more than 12 bytes per byte of text (a sample shows it).
    EXPECT_EQ(treeFailure(longSelect(1 << 19), {0, 12, 16 << 10}), StatementFailure::TreeTooLarge);
    const std::string select = longSelect(9 << 19);
    ASSERT_GT(select.size() * 12, MinStatementTreeBytes);

    SqlHandler handler(S_Rewrite, true);
    const std::string expected = Bytes().word(1).item(select + ";").bytes;
    const std::string answer = socketReply(handler, select);
    /// The count and the item's length word, whose top bit flags a statement not parsed.
    EXPECT_EQ(answer.substr(0, 8), expected.substr(0, 8));
    EXPECT_TRUE(answer == expected);
}

TEST(SqlHandler, TheRequestIsCutAtItsLength)
{
    SqlHandler handler(S_Rewrite, true);
    corvane::Buffer request;
    const std::string text = "mSELECT 1; SELECT 2;";
    request.Write(text.data(), text.size());
    handler.deal_sock_msg(request, 10);
    EXPECT_EQ(reply(handler), Bytes().word(1).item("SELECT 1;;").bytes);
}

TEST(SqlHandler, RewriteDispatchByKind)
{
    SqlHandler handler(S_Rewrite, true);
    /// The rewrites of the other converted kinds cast their node to its class
    /// and are tested with parsed statements (the *_rewrite tests).
    for (QueryKind kind : {T_CreateView})
    {
        ASTPtr node = std::make_shared<KindNode>(kind);
        corvane::Buffer out;
        EXPECT_TRUE(handler.rewriteSql(node, out)) << kind;
        EXPECT_EQ(out.readable(), 0u) << kind;
    }
    for (QueryKind kind : {T_None, T_Select, T_SelectWithUnion, T_DropTable, T_TruncateTable, T_SetQuery})
    {
        ASTPtr node = std::make_shared<KindNode>(kind);
        corvane::Buffer out;
        EXPECT_FALSE(handler.rewriteSql(node, out)) << kind;
        EXPECT_EQ(out.readable(), 0u) << kind;
    }
}

TEST(SqlHandler, UnconvertedStatementsComeBackWithASemicolonAndFlagged)
{
    SqlHandler handler(S_Rewrite, true);
    std::vector<ParserResType> entries;
    entries.emplace_back(std::make_shared<KindNode>(T_CreateView), "CREATE VIEW v AS SELECT 1;", true);
    entries.emplace_back(std::make_shared<KindNode>(T_Select), "SELECT 1", true);
    handler.buildRewriteReply(entries);
    EXPECT_EQ(reply(handler), Bytes().word(2).item("CREATE VIEW v AS SELECT 1;;", true).item("SELECT 1;").bytes);
}

}

namespace
{

/// Every statement of the sample schema parses: the description reply is not the failure reply.
TEST(SqlHandler, TheSampleSchemaParses)
{
    std::ifstream in(std::string(QUISTOR_EXAMPLES) + "/app_schema.sql");
    std::stringstream schema;
    schema << in.rdbuf();
    ASSERT_FALSE(schema.str().empty());

    SqlHandler handler(S_Parser, true);
    const std::string described = textReply(handler, schema.str());
    ASSERT_GE(described.size(), 8u);
    uint32_t count;
    std::memcpy(&count, described.data() + 4, 4);
    EXPECT_EQ(count, 13u);
    EXPECT_EQ(described.find(FAILURE), std::string::npos);
}

}

#include "handler/log/async_log.h"
#include "handler/log/log_file_writer.h"
#include "handler/tests/temp_dir.h"

namespace
{

std::string logOf(const quistor_testing::TempDir & dir)
{
    std::ifstream in(dir.file("sys_h." + asynclog::utc_date_today() + ".log.0"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Every log line that carries a request, a statement or a rewrite keeps
/// secrets out and NUL bytes in (escaped).
TEST(SqlHandler, LogLinesMaskSecretsAndKeepTheWholeText)
{
    using namespace std::string_literals;
    quistor_testing::TempDir dir;
    asynclog::initialize(asynclog::GuaranteedLogger(), dir.path(), "sys_h", 500);
    SqlHandler handler(S_Rewrite, true);
    socketReply(handler,
                "CREATE TABLE ft (a INT) COMMENT 'c\0d' CONNECTION='mysql://fed:Q1@h/d/t';\n"
                "CREATE TABLE f2 (a INT) CONNECTION='mysql://fed:Q9@h/d/t' COMMENT 'c';\n"
                "ALTER TABLE ft CONNECTION='mysql://fed:Q2@h/d/t';\n"
                "CREATE USER w IDENTIFIED BY /*!*/ 'R1';\n"
                "CREATE USER u IDENTIFIED BY 'Q3';\n"
                "SHOW USERS u IDENTIFIED BY 'Q4'"s);
    /// Standard input: a piece cut inside a quote, and the piece after it.
    SqlHandler text_handler(S_Rewrite, false);
    textReply(text_handler, "CREATE USER u IDENTIFIED BY 'Q5\\'Q6;");
    textReply(text_handler, "Q7';\nCREATE USER v IDENTIFIED BY 'Q8';\n");
    /// A piece cut inside a dollar-quoted value: the parser reads the
    /// piece after it alone, and the server has no dollar quotes.
    SqlHandler dollar_handler(S_Rewrite, false);
    textReply(dollar_handler, "CREATE USER x IDENTIFIED BY $$R2;");
    textReply(dollar_handler, "R3$$;\n");
    /// Engine connection strings, which the rewrite writes out again.
    SqlHandler engine_handler(S_Rewrite, true);
    socketReply(engine_handler,
                "CREATE TABLE sp (a INT) ENGINE=SPIDER COMMENT='wrapper \"mysql\", srv \"s\", password \"R4\"';\n"
                "CREATE TABLE fd (a INT) ENGINE=FEDERATED COMMENT='mysql://fed:R5@h/d/t';\n"
                "CREATE TABLE cn (a INT) ENGINE=CONNECT COMMENT='user=app,password=R6';\n");
    asynclog::shutdown();

    const std::string log = logOf(dir);
    for (const char * secret : {"Q1", "Q2", "Q3", "Q4", "Q5", "Q6", "Q7", "Q8", "Q9", "R1", "R2", "R4", "R5", "R6"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in the log:\n" << log;
    for (const char * line : {
             "recv sql: CREATE TABLE ft (a INT) COMMENT 'c\\x00d' CONNECTION='mysql://fed:***@h/d/t';\\n",
             /// corvane takes no NUL byte: the statement comes back whole, escaped in the log.
             // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one line, cut in two
             "conv sql failed, rewrite sql: CREATE TABLE ft (a INT) COMMENT 'c\\x00d' "
             "CONNECTION='mysql://fed:***@h/d/t';\n",
             /// Its rewrite writes the comment after CONNECTION out again: masked too.
             "COMMENT ON TABLE `f2` IS '***';",
             "conv sql failed, rewrite sql: ALTER TABLE ft CONNECTION='mysql://fed:***@h/d/t';\n",
             "conv sql success, rewrite sql: CREATE USER u IDENTIFIED BY '***';;\n",
             "parse sql failed, rewrite sql: SHOW USERS u IDENTIFIED BY '***'\n",
             /// A handler without a front end reads each text as a request
             /// that may be cut out of a longer one: the piece cut inside a
             /// quote is masked whole, and so is the one after it.
             "recv sql: ***\n",
             "recv sql: ***'***'***'***\n",
             "CREATE USER w IDENTIFIED BY /*!*/ '***';\\n",
             "recv sql: R3$$;\\n\n",
             "COMMENT ON TABLE `sp` IS '***';",
             "COMMENT ON TABLE `fd` IS '***';",
             "COMMENT ON TABLE `cn` IS '***';",
         })
        EXPECT_NE(log.find(line), std::string::npos) << line << "\nnot in the log:\n" << log;
}

}

#include <unistd.h>

#include "handler/server/io_stream_handler.h"

namespace
{

/// A socket request whose early quote is left open: the statements after
/// it are read alone as well, so none shows its password on the recv line.
TEST(SqlHandler, ARequestThatTheParserFailsOnKeepsLaterSecrets)
{
    quistor_testing::TempDir dir;
    asynclog::initialize(asynclog::GuaranteedLogger(), dir.path(), "sys_h", 500);
    SqlHandler handler(S_Rewrite, true);
    socketReply(handler,
                "SELECT 'a;\nCREATE USER u IDENTIFIED BY 'P1';\nCREATE USER v IDENTIFIED BY 'P2';\n"
                "SELECT 1 -- '\n");
    asynclog::shutdown();
    const std::string log = logOf(dir);
    EXPECT_NE(log.find("recv sql: SELECT '***"), std::string::npos) << log;
    for (const char * secret : {"P1", "P2"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in the log:\n" << log;
}

/// Standard input through the real front end: a statement refused for its
/// length, cut inside a comment, leaves the next piece to be read from
/// every place.
TEST(SqlHandler, APieceAfterARefusedOneKeepsItsSecret)
{
    quistor_testing::TempDir dir;
    asynclog::initialize(asynclog::GuaranteedLogger(), dir.path(), "sys_h", 500);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string input = "CREATE USER u IDENTIFIED BY /* " + std::string(200, 'x') + " ; */ 'P3';\nSELECT 1;\n";
    ASSERT_EQ(write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    close(fds[1]);
    std::FILE * out = std::tmpfile();
    {
        IoStreamHandler stream("rewriteSql", fds[0], out, 64);
        ASSERT_FALSE(stream.Init());
        EXPECT_TRUE(stream.Run());
    }
    close(fds[0]);
    std::fclose(out);
    asynclog::shutdown();
    const std::string log = logOf(dir);
    EXPECT_NE(log.find("statement refused"), std::string::npos) << log;
    EXPECT_NE(log.find("recv sql: "), std::string::npos) << log;
    EXPECT_EQ(log.find("P3"), std::string::npos) << "P3 in the log:\n" << log;
}

}
