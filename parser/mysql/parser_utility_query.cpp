/*
 * Parses USE and FLUSH statements into ASTUseDB and ASTFlushQuery nodes. ParserUtilityQuery tries
 * USE, then FLUSH. FLUSH reads its optional modifiers and then either the TABLES form, through
 * parseFlushTables, or a comma list of options, each matched by ParserFlushOption against the
 * flush_option_words table.
 */
#include "parser/mysql/parser_utility_query.h"

#include "parser/ast_expression_list.h"
#include "parser/ast_identifier.h"
#include "parser/expression_element_parsers.h"
#include "parser/mysql/ast_utility_query.h"
#include "parser/mysql/statement_pieces.h"

namespace vexo::sql::myparser
{

namespace
{

/// TABLES {WITH READ LOCK | [names] [WITH READ LOCK] [FOR EXPORT]}
ASTPtr parseFlushTables(IParser::Pos & pos, Expected & expected)
{
    auto tables = std::make_shared<ASTFlushTables>();
    if (!readKeyword(pos, expected, "TABLES"))
        return nullptr;
    // WITH READ LOCK straight after TABLES ends the clause, so neither names nor FOR EXPORT are
    // read in this branch.
    if (readKeyword(pos, expected, "WITH READ LOCK"))
    {
        tables->_with_read_lock = true;
        return tables;
    }
    ASTPtr names;
    parseSimpleNameList(pos, names, expected);
    for (const auto & name : names->Cast<ASTExpressionList>()._children)
        tables->_tbl_names.push_back(name->Cast<ASTIdentifier>().name());
    // Both suffixes are optional and read in this order only; "FOR EXPORT WITH READ LOCK" leaves
    // WITH READ LOCK unread.
    tables->_with_read_lock = readKeyword(pos, expected, "WITH READ LOCK");
    tables->_for_export = readKeyword(pos, expected, "FOR EXPORT");
    return tables;
}

// Pairs an option keyword with the option type it sets.
struct FlushOptionWord
{
    StaticText keyword;
    ASTFlushOption::FlushOptionType type;
};

/// The option words, in the order they are tried.
constexpr FlushOptionWord flush_option_words[] = {
    {"BINARY LOGS", ASTFlushOption::T_BinaryLogs},
    {"ENGINE LOGS", ASTFlushOption::T_EngineLogs},
    {"ERROR LOGS", ASTFlushOption::T_ErrorLogs},
    {"GENERAL LOGS", ASTFlushOption::T_GeneralLogs},
    {"HOSTS", ASTFlushOption::T_Hosts},
    {"LOGS", ASTFlushOption::T_Logs},
    {"PRIVILEGES", ASTFlushOption::T_Privileges},
    {"OPTIMIZER_COSTS", ASTFlushOption::T_OptimizerCosts},
    {"RELAY LOGS", ASTFlushOption::T_RelayLogs},
    {"SLOW LOGS", ASTFlushOption::T_SlowLogs},
    {"STATUS", ASTFlushOption::T_Status},
    {"USER_RESOURCES", ASTFlushOption::T_UserResources},
};

}

/// use | flush
bool ParserUtilityQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    // FLUSH is tried only when USE fails.
    return ParserUseQuery().parse(pos, node, expected) || ParserFlushQuery().parse(pos, node, expected);
}

/// USE name
bool ParserUseQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto use = std::make_shared<ASTUseDB>();
    if (!readKeyword(pos, expected, "USE") || !ParserSqlCommonName(pos, expected, use->_db_name, false))
        return false;
    node = std::move(use);
    return true;
}

/// FLUSH [NO_WRITE_TO_BINLOG] [LOCAL] {option [, option ...] | TABLES ...}
bool ParserFlushQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!readKeyword(pos, expected, "FLUSH"))
        return false;
    auto flush = std::make_shared<ASTFlushQuery>();
    // Both modifiers may be read; LOCAL, read second, overwrites the type, so "FLUSH
    // NO_WRITE_TO_BINLOG LOCAL LOGS" ends as F_Local.
    if (readKeyword(pos, expected, "NO_WRITE_TO_BINLOG"))
        flush->_flush_type = ASTFlushQuery::F_NoWriteToBinlog;
    if (readKeyword(pos, expected, "LOCAL"))
        flush->_flush_type = ASTFlushQuery::F_Local;

    // TABLES is only peeked here because parseFlushTables reads the keyword itself.
    if (ParserKeyword("TABLES").checkWithoutMoving(pos, expected))
        flush->_tables_option = parseFlushTables(pos, expected);
    else
        parseCommaList<ParserFlushOption>(pos, flush->_flush_option, expected);
    node = std::move(flush);
    return true;
}

/// Every option word present, tried once each in a fixed order; the last one read wins.
bool ParserFlushOption::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto option = std::make_shared<ASTFlushOption>();
    // Each table word is tried once, in table order, within one call, so "PRIVILEGES HOSTS" reads
    // PRIVILEGES and leaves HOSTS unread, since HOSTS was tried earlier.
    for (const auto & word : flush_option_words)
    {
        if (!readKeyword(pos, expected, word.keyword))
            continue;
        option->_option_type = word.type;
        // FOR CHANNEL is looked for only after RELAY LOGS, and once it is read a channel name is
        // required.
        if (word.type == ASTFlushOption::T_RelayLogs && readKeyword(pos, expected, "FOR CHANNEL")
            && !ParserSqlCommonName(pos, expected, option->_channel_name, false))
            return false;
    }
    // A type still at T_Unknown means no word matched, so the option fails.
    if (option->_option_type == ASTFlushOption::T_Unknown)
        return false;
    node = std::move(option);
    return true;
}

}
