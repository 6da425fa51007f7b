#include "handler/sql_handler.h"

#include <cstring>
#include <exception>
#include <string>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "handler/async_log.h"
#include "parser/my_parser_query.h"

namespace
{

/// The top bit of an item's length word: the item comes back unconverted.
constexpr uint32_t UNCONVERTED_FLAG = 0x80000000u;
constexpr uint32_t ITEM_LENGTH_MASK = 0x7fffffffu;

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
    const std::string query(request.data(), request.readable());
    LOG_INFO << "recv sql: " << query;

    std::vector<ParserResType> entries;
    vexo::sql::MyParserQuery parser(false);
    const bool all_parsed = vexo::sql::parseMultiQueryForCorvane(parser, query, std::min(len, query.size()), entries);

    if (servMode_ == S_Rewrite)
        buildRewriteReply(entries);
    else
        buildDescriptionReply(entries, all_parsed);
    return false;
}

void SqlHandler::appendWord(uint32_t word)
{
    result_.Write(&word, sizeof(word));
}

void SqlHandler::appendItem(const char * text, size_t length, const char * suffix, bool flagged)
{
    const size_t suffix_length = std::strlen(suffix);
    if (isSocket_)
    {
        const auto item_length = static_cast<uint32_t>((length + suffix_length) & ITEM_LENGTH_MASK);
        appendWord(item_length | (flagged ? UNCONVERTED_FLAG : 0));
    }
    result_.Write(text, length);
    result_.Write(suffix, suffix_length);
}

void SqlHandler::buildRewriteReply(std::vector<ParserResType> & entries)
{
    result_.Reset();
    if (isSocket_)
        appendWord(static_cast<uint32_t>(entries.size()));
    LOG_INFO << "conv sql num " << static_cast<uint64_t>(entries.size());

    for (auto & [ast, text, parsed] : entries)
    {
        if (!parsed)
        {
            LOG_INFO << "parse sql failed, rewrite sql: " << text;
            appendItem(text.data(), text.size(), "", true);
            return;
        }
        corvane::Buffer rewritten;
        if (rewriteSql(ast, rewritten))
        {
            LOG_INFO << "conv sql failed, rewrite sql: " << text;
            appendItem(text.data(), text.size(), ";", true);
        }
        else if (rewritten.readable() > 0)
        {
            const std::string converted(rewritten.data(), rewritten.readable());
            LOG_INFO << "conv sql success, rewrite sql: " << converted;
            appendItem(converted.data(), converted.size(), "", false);
        }
        else
        {
            LOG_INFO << "conv sql success, rewrite sql: " << text << ";";
            appendItem(text.data(), text.size(), ";", false);
        }
    }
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

void SqlHandler::buildDescriptionReply(std::vector<ParserResType> & entries, bool all_parsed)
{
    result_.Reset();
    if (!all_parsed)
    {
        buildFailureReply();
        return;
    }
    corvane::Buffer items;
    try
    {
        for (auto & entry : entries)
            parserSql(std::get<0>(entry), items);
    }
    catch (const std::exception &)
    {
        buildFailureReply();
        return;
    }
    appendWord(static_cast<uint32_t>(items.readable() + 4));
    appendWord(static_cast<uint32_t>(entries.size()));
    result_.Write(items, items.readable());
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
