#include "handler/sql_handler.h"

#include <malloc.h>

#include <cstring>
#include <exception>
#include <new>
#include <string>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "handler/log/async_log.h"
#include "parser/my_parser_query.h"

namespace
{

/// The top bit of an item's length word: the item comes back unconverted.
constexpr uint32_t UNCONVERTED_FLAG = 0x80000000u;
constexpr uint32_t ITEM_LENGTH_MASK = 0x7fffffffu;

/// The first statement of `text` would take more memory than the service allows it.
void logTreeTooLarge(std::string_view text)
{
    LOG_CRIT << "parse sql failed on " << static_cast<uint64_t>(text.size())
             << " bytes of text; statements whose syntax tree takes more than "
             << static_cast<uint64_t>(MaxTreeBytesPerStatementByte) << " bytes per byte of text and more than "
             << static_cast<uint64_t>(MinStatementTreeBytes >> 20) << " MiB are not parsed";
}

}

SqlHandler::SqlHandler(ServerMode mode, bool is_socket) : servMode_(mode), isSocket_(is_socket)
{ }

bool SqlHandler::deal_sock_msg(corvane::Buffer & request, size_t len)
{
    /// A request without even its flavour byte is an empty request of flavour 0.
    sql_type_ = len > 0 && request.readable() > 0 ? static_cast<uint8_t>(request.data()[0]) : 0;
    request.Skip(1);
    const char nul = '\0';
    request.Write(&nul, 1);
    return deal_msg(request, len > 0 ? len - 1 : 0);
}

bool SqlHandler::deal_msg(corvane::Buffer & request, size_t len)
{
    result_.Reset();
    const std::string_view query(request.data(), std::min(len, request.readable()));
    trimPending_ = trimPending_ || query.size() >= TrimAfterRequestLen;
    try
    {
        /// Every line that shows the request's text, or a part of it, is
        /// masked by the reading of its unit (the request, or on standard
        /// input the client statements), never by its part's alone.
        log_->begin(query);
        log_->line(asynclog::LogLevel::INFO, LOG_SITE, "recv sql: ", query, "");
        parse_thread_.run([&] { handleRequest(query); });
    }
    catch (const std::bad_alloc &)
    {
        LOG_CRIT << "request of " << static_cast<uint64_t>(query.size()) << " bytes is too large to handle";
        if (!buildRefusal(query))
            return true;
    }
    return false;
}

void SqlHandler::handleRequest(std::string_view query)
{
    ReplyState state;
    beginReply();
    vexo::sql::MyParserQuery parser(false);
    vexo::sql::StatementFailure failure = vexo::sql::StatementFailure::None;
    vexo::sql::parseEachStatement(
        parser, query,
        [&](ASTPtr && ast, std::string_view text, bool parsed) {
            ASTPtr tree = std::move(ast);
            /// A failed statement's text runs to the end of the request: the
            /// failure itself tells which of the two bounds stopped it.
            if (failure == vexo::sql::StatementFailure::TreeTooLarge)
                logTreeTooLarge(text);
            else if (!parsed && text.size() > MaxStatementLen)
                LOG_CRIT << "parse sql failed on " << static_cast<uint64_t>(text.size())
                         << " bytes of text; statements longer than " << static_cast<uint64_t>(MaxStatementLen)
                         << " bytes are not parsed";
            addStatement(state, tree, text, parsed);
        },
        {MaxStatementLen, MaxTreeBytesPerStatementByte, MinStatementTreeBytes}, &failure);
    finishReply(state);
}

void SqlHandler::buildRewriteReply(std::vector<ParserResType> & entries)
{
    buildReply(entries);
}

void SqlHandler::buildDescriptionReply(std::vector<ParserResType> & entries, bool all_parsed)
{
    if (!all_parsed)
    {
        buildFailureReply();
        return;
    }
    buildReply(entries);
}

void SqlHandler::buildReply(std::vector<ParserResType> & entries)
{
    ReplyState state;
    beginReply();
    for (auto & [ast, text, parsed] : entries)
        addStatement(state, ast, text, parsed);
    finishReply(state);
}

void SqlHandler::freeLargeReplyBuffer()
{
    if (result_.capacity() > KEPT_BUFFER_CAPACITY)
        result_ = corvane::Buffer();
}

void SqlHandler::releaseLargeReply()
{
    freeLargeReplyBuffer();
    if (trimPending_)
    {
        /// The nodes, tokens and log records of a large request are freed
        /// in small pieces scattered over the heap, which the allocator
        /// keeps for later unless asked to give back their pages.
        trimPending_ = false;
        ::malloc_trim(0);
    }
}

void SqlHandler::beginReply()
{
    freeLargeReplyBuffer();
    result_.Reset();
    /// Room for the count word (rewrite) or the two leading words (description).
    if (servMode_ != S_Rewrite)
        appendWord(0);
    if (servMode_ != S_Rewrite || isSocket_)
        appendWord(0);
}

void SqlHandler::addStatement(ReplyState & state, ASTPtr & ast, std::string_view text, bool parsed)
{
    ++state.count;
    if (servMode_ == S_Rewrite)
        addRewriteItem(state, ast, text, parsed);
    else
        addDescription(state, ast, parsed);
}

/// Each item is logged as soon as it is built, so that the log keeps pace
/// with the parse; the count follows the last item.
void SqlHandler::addRewriteItem(ReplyState & state, ASTPtr & ast, std::string_view text, bool parsed)
{
    if (!parsed)
    {
        log_->line(asynclog::LogLevel::INFO, LOG_SITE, "parse sql failed, rewrite sql: ", text, "");
        appendItem(text.data(), text.size(), "", true);
        return;
    }
    corvane::Buffer & rewritten = scratch_;
    rewritten.Reset();
    if (rewriteSql(ast, rewritten))
    {
        log_->line(asynclog::LogLevel::INFO, LOG_SITE, "conv sql failed, rewrite sql: ", text, "");
        appendItem(text.data(), text.size(), ";", true);
    }
    else if (rewritten.readable() > 0)
    {
        log_->rewriteLine(asynclog::LogLevel::INFO, LOG_SITE, "conv sql success, rewrite sql: ", text,
                          std::string_view(rewritten.data(), rewritten.readable()));
        appendItem(rewritten.data(), rewritten.readable(), "", false);
    }
    else
    {
        log_->line(asynclog::LogLevel::INFO, LOG_SITE, "conv sql success, rewrite sql: ", text, ";");
        appendItem(text.data(), text.size(), ";", false);
    }
    if (rewritten.capacity() > KEPT_BUFFER_CAPACITY)
        rewritten = corvane::Buffer();
}

void SqlHandler::addDescription(ReplyState & state, ASTPtr & ast, bool parsed)
{
    if (!parsed)
        state.failed = true;
    if (state.failed)
        return;
    const size_t before = result_.readable();
    try
    {
        parserSql(ast, result_);
    }
    catch (const std::bad_alloc &)
    {
        throw;
    }
    catch (const std::exception &)
    {
        state.failed = true;
        return;
    }
    /// The item is its length word and that many bytes; anything else means
    /// that an append ran out of memory.
    uint32_t item_length = 0;
    if (result_.readable() < before + sizeof(item_length))
        throw std::bad_alloc();
    std::memcpy(&item_length, result_.data() + before, sizeof(item_length));
    if (result_.readable() != before + sizeof(item_length) + item_length)
        throw std::bad_alloc();
    /// The reply's first word counts it: a reply past 4 GiB cannot be sent.
    if (result_.readable() > UINT32_MAX)
        state.failed = true;
}

void SqlHandler::finishReply(ReplyState & state)
{
    if (scratch_.capacity() > KEPT_SCRATCH_CAPACITY)
        scratch_ = corvane::Buffer();
    if (servMode_ == S_Rewrite)
    {
        if (isSocket_)
            patchWords(&state.count, 1);
        LOG_INFO << "conv sql num " << static_cast<uint64_t>(state.count);
        return;
    }
    if (state.failed)
    {
        buildFailureReply();
        return;
    }
    const uint32_t words[2] = {static_cast<uint32_t>(result_.readable() - sizeof(uint32_t)), state.count};
    patchWords(words, 2);
}

bool SqlHandler::buildRefusal(std::string_view query)
{
    result_ = corvane::Buffer();
    if (servMode_ != S_Rewrite)
    {
        try
        {
            buildFailureReply();
        }
        catch (const std::bad_alloc &)
        {
            return false;
        }
        return true;
    }
    try
    {
        if (isSocket_)
            appendWord(1);
        appendItem(query.data(), query.size(), "", true);
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    return true;
}

void SqlHandler::appendWord(uint32_t word)
{
    if (result_.Write(&word, sizeof(word)) < 0)
        throw std::bad_alloc();
}

void SqlHandler::patchWords(const uint32_t * words, size_t count)
{
    if (result_.readable() >= count * sizeof(uint32_t))
        std::memcpy(const_cast<char *>(result_.data()), words, count * sizeof(uint32_t));
}

void SqlHandler::appendItem(const char * text, size_t length, const char * suffix, bool flagged)
{
    const size_t suffix_length = std::strlen(suffix);
    if (isSocket_)
    {
        const auto item_length = static_cast<uint32_t>((length + suffix_length) & ITEM_LENGTH_MASK);
        appendWord(item_length | (flagged ? UNCONVERTED_FLAG : 0));
    }
    if (result_.Write(text, length) < 0 || result_.Write(suffix, suffix_length) < 0)
        throw std::bad_alloc();
}

bool SqlHandler::rewriteSql(ASTPtr & ast, corvane::Buffer & res)
{
    try
    {
        switch (ast->_kind)
        {
            case vexo::sql::T_CreateDatabase:
                return rewriteCreateDbSql(ast, res);
            case vexo::sql::T_CreateTable:
                return rewriteCreateTableSql(ast, res);
            case vexo::sql::T_CreateView:
                return true;
            case vexo::sql::T_AlterTable:
                return rewriteAlterTableSql(ast, res);
            case vexo::sql::T_RenameTable:
                return rewriteRenameTableSql(ast, res);
            case vexo::sql::T_LockTable:
                return rewriteLockTableSql(ast, res);
            default:
                return false;
        }
    }
    catch (const std::exception &)
    {
        /// A tree the rewrite did not expect: the statement goes back as it came.
        res.Reset();
        return true;
    }
}

void SqlHandler::buildFailureReply()
{
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    writer.StartObject();
    writer.Key("parse_result");
    writer.Int(0);
    writer.EndObject();

    result_.Reset();
    appendWord(static_cast<uint32_t>(text.GetSize() + 4));
    appendWord(1);
    result_.Write(text.GetString(), text.GetSize());
}
