#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "handler/buffer.h"
#include "handler/log/request_log.h"
#include "parser/large_stack_runner.h"
#include "parser/parse_query.h"

/// Turns one request, a text of MySQL statements, into one reply: each
/// statement rewritten into the corvane dialect, or described as JSON.

namespace corvane
{
class JsonWriter;
}

/// The work mode of a handler.
enum ServerMode : uint8_t
{
    S_Rewrite = 0, /// rewrite each statement
    S_Parser = 1,  /// describe each statement
    S_Unknown = 2, /// answers like S_Parser
};

class SqlHandler
{
public:
    using ASTPtr = vexo::sql::ASTPtr;
    using ParserResType = vexo::sql::ParserResType;

    /// `is_socket`: the replies carry binary length words (socket front end);
    /// otherwise the rewrite reply is plain text.
    SqlHandler(ServerMode mode, bool is_socket);
    virtual ~SqlHandler() = default;

    /// Handles the request whose statements are the first `len` readable
    /// bytes of `request`; the reply is left in result(). Returns false.
    bool deal_msg(corvane::Buffer & request, size_t len);
    /// A socket request of `len` bytes: the flavour byte, then the SQL text.
    /// Consumes the flavour byte and appends a NUL byte to `request`.
    bool deal_sock_msg(corvane::Buffer & request, size_t len);
    /// The log lines that show request text go through `log` (null: the
    /// handler's own, which masks each with the whole request's reading);
    /// standard input's front end passes its own, whose unit is the client
    /// statement. `log` must outlive its use.
    void logThrough(RequestLog * log) { log_ = log ? log : &request_log_; }

    /// Appends the corvane text of one statement to `res`; true when the
    /// statement is not converted. Nothing appended with false: pass it through.
    bool rewriteSql(ASTPtr & ast, corvane::Buffer & res);
    /// Appends the description of one statement: a 32-bit length and the JSON object.
    bool parserSql(ASTPtr & ast, corvane::Buffer & res);

    /// Pieces of the description, written in order into one JSON object: the
    /// three members every description opens with; "db_name" and "table_name"
    /// of a table or sequence name of one or two parts (nothing for another
    /// node); and the finished object's text appended to `res` as one item of
    /// the reply (a 32-bit length, then the text).
    static void packParserTemplate(bool need_event, uint16_t event_type, corvane::JsonWriter & json);
    static void packParserDbTable(corvane::JsonWriter & json, const ASTPtr & node);
    static void serializeParser(std::string_view json, corvane::Buffer & res);

    /// The rewrites of the statement kinds that change; each takes a tree of
    /// its own kind and an empty buffer, and returns true when not converted.
    bool rewriteCreateDbSql(ASTPtr & ast, corvane::Buffer & res);
    bool rewriteCreateTableSql(ASTPtr & ast, corvane::Buffer & res);
    bool rewriteAlterTableSql(ASTPtr & ast, corvane::Buffer & res);
    bool rewriteRenameTableSql(ASTPtr & ast, corvane::Buffer & res);
    bool rewriteLockTableSql(ASTPtr & ast, corvane::Buffer & res);

    /// Runs `job` on the handler's parse thread, a long-lived thread with a
    /// large stack on which every request is parsed. A front end runs its
    /// whole loop through it, so that its requests are handled there
    /// without a hand-off between threads.
    void runOnParseThread(const std::function<void()> & job) { parse_thread_.run(job); }

    /// The reply to the last request.
    corvane::Buffer & result() { return result_; }
    /// Frees the reply when it grew past KEPT_BUFFER_CAPACITY, and after a
    /// large request hands the memory it freed back to the system; the
    /// front ends call it once the reply is sent.
    void releaseLargeReply();
    /// The flavour byte of the last socket request ('m' before the first).
    uint8_t sql_type() const { return sql_type_; }
    ServerMode mode() const { return servMode_; }

    /// The replies to a parsed request (entries as the parse entry gives
    /// them), left in result() after the positions of result() are reset.
    void buildRewriteReply(std::vector<ParserResType> & entries);
    void buildDescriptionReply(std::vector<ParserResType> & entries, bool all_parsed);

    /// A reply buffer that grew past this is freed once its reply is sent,
    /// so that one large request does not keep its memory while the service waits.
    static constexpr size_t KEPT_BUFFER_CAPACITY = 8 << 20;
    /// The rewrite buffer of a statement is kept for the next request up to this size.
    static constexpr size_t KEPT_SCRATCH_CAPACITY = 64 << 10;

private:
    /// The reply of one request while it is built statement by statement.
    struct ReplyState
    {
        uint32_t count = 0;
        bool failed = false;
    };

    /// The reply to a list of parsed entries, built as a request's.
    void buildReply(std::vector<ParserResType> & entries);
    /// Parses and answers one request on the parse thread.
    void handleRequest(std::string_view query);
    void beginReply();
    void freeLargeReplyBuffer();
    /// Adds one statement to the reply under construction; the caller
    /// drops its tree afterwards.
    void addStatement(ReplyState & state, ASTPtr & ast, std::string_view text, bool parsed);
    void addRewriteItem(ReplyState & state, ASTPtr & ast, std::string_view text, bool parsed);
    void addDescription(ReplyState & state, ASTPtr & ast, bool parsed);
    void finishReply(ReplyState & state);
    /// The answer to a request the service could not hold: in the rewrite
    /// mode the whole text comes back flagged as not parsed, otherwise the
    /// failure reply. False when not even that reply fits.
    bool buildRefusal(std::string_view query);

    /// The reply to a request that could not be described: {"parse_result":0}.
    void buildFailureReply();
    /// One item of the rewrite reply: the text, and `suffix` behind it; on
    /// the socket led by its length word, with the top bit when flagged.
    void appendItem(const char * text, size_t length, const char * suffix, bool flagged);
    /// Appends throw std::bad_alloc when the reply cannot grow.
    void appendWord(uint32_t word);
    /// Overwrites the leading words of the reply.
    void patchWords(const uint32_t * words, size_t count);

    ServerMode servMode_;
    uint8_t sql_type_ = 'm';
    bool isSocket_;
    /// The last request was large: its freed memory goes back to the system
    /// once its reply is sent.
    bool trimPending_ = false;
    corvane::Buffer result_;
    /// Takes the rewrite of each statement, reused from one to the next.
    corvane::Buffer scratch_;
    /// The log lines that show the request's text, and where they go.
    WholeRequestLog request_log_;
    RequestLog * log_ = &request_log_;
    vexo::sql::LargeStackRunner parse_thread_;
};

using SqlHandlerPtr = std::shared_ptr<SqlHandler>;

/// The largest request the service takes: 1 GiB.
constexpr size_t MaxMsgLen = 1073741824;
/// The longest statement the service parses: 16 MiB. A longer statement
/// comes back not parsed rather than exhausting the service's memory.
constexpr size_t MaxStatementLen = 16 << 20;
/// The syntax tree of one statement may take an estimated
/// MaxTreeBytesPerStatementByte bytes for each byte of its text, and
/// MinStatementTreeBytes whatever its length (parser/tree_budget.h). A node
/// takes a few hundred bytes, and a statement of short tokens (a chain of
/// NOT, 1+1+..., a long list of one-digit values) would take hundreds of
/// times its text; such a statement comes back not parsed instead, and the
/// service stays within 30 times the request.
constexpr size_t MaxTreeBytesPerStatementByte = 16;
constexpr size_t MinStatementTreeBytes = 48 << 20;
/// After a request of this many bytes the memory it freed is handed back to
/// the system, so that one large request does not leave the service large.
constexpr size_t TrimAfterRequestLen = 1 << 20;
