/*
 * Parses a MySQL INSERT statement into an ASTInsert, reading its clauses in one fixed order. Only
 * INSERT and the table name are required. Small helpers read the priority word, the row alias and
 * the TABLE or SELECT source into the same ASTInsert, and ParserInsertValueList reads each row of
 * a VALUES list. node is set only once every clause has parsed.
 */
#include "parser/parser_insert_query.h"

#include "parser/ast_identifier.h"
#include "parser/ast_insert_query.h"
#include "parser/common_parsers.h"
#include "parser/expression_element_parsers.h"
#include "parser/keyword_check.h"
#include "parser/parser_select_with_union_query.h"
#include "parser/statement_clauses.h"

namespace vexo::sql
{

namespace
{

/// [LOW_PRIORITY] [DELAYED] [HIGH_PRIORITY], only in this order; the last one decides.
ASTInsert::InsertType parsePriority(IParser::Pos & pos, Expected & expected)
{
    // Each word is tried once in this order and a later one overrides an earlier: LOW_PRIORITY
    // HIGH_PRIORITY gives I_HighPriority, and none gives I_Normal.
    auto type = ASTInsert::I_Normal;
    if (keyword("LOW_PRIORITY", pos, expected))
        type = ASTInsert::I_LowPriority;
    if (keyword("DELAYED", pos, expected))
        type = ASTInsert::I_Delayed;
    if (keyword("HIGH_PRIORITY", pos, expected))
        type = ASTInsert::I_HighPriority;
    return type;
}

/// AS alias [(column_alias, ...)]
bool parseRowAlias(IParser::Pos & pos, Expected & expected, ASTInsert & insert)
{
    ASTPtr alias;
    // A missing alias is not an error; insert is left as it was.
    if (!ParserAlias(false).parse(pos, alias, expected))
        return true;
    tryGetIdentifierNameInto(alias.get(), insert._alias);

    // A column alias list is read only when an opening bracket follows the alias.
    if (pos->_type != TokenType::OpeningRoundBracket)
        return true;
    return parseBracketedNameList(pos, expected, insert._col_alias);
}

/// TABLE name | select query (optional, never failing)
bool parseSource(IParser::Pos & pos, Expected & expected, ASTInsert & insert)
{
    // TABLE commits to a table name; without TABLE a SELECT is tried and its failure is ignored,
    // so a missing source is fine.
    if (keyword("TABLE", pos, expected))
        return ParserCompoundIdentifier(false).parse(pos, insert._insert_tbl_name, expected);
    ParserSelectWithUnionQuery().parse(pos, insert._select_stmt, expected);
    return true;
}

}

const char * ParserInsertQuery::getName() const
{
    return "insert query";
}

/// [WITH element] INSERT [LOW_PRIORITY] [DELAYED] [HIGH_PRIORITY] [IGNORE] [INTO] name
/// [PARTITION (p, ...)] [(column, ...)] [VALUES|VALUE row, ...] [SET assignment, ...]
/// [AS alias [(column, ...)]] [TABLE name | select] [ON DUPLICATE KEY UPDATE assignment, ...]
bool ParserInsertQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    SelectWithUnionOutcomes subquery_outcomes(pos._tokens);

    ASTPtr with_element;
    if (!parseOptionalWithElement(pos, with_element, expected))
        return false;
    if (!keyword("INSERT", pos, expected))
        return false;

    auto insert = std::make_shared<ASTInsert>();
    insert->_with_expr = std::move(with_element);
    insert->_insert_type = parsePriority(pos, expected);
    // IGNORE only sets a flag; INTO is optional and its result is discarded.
    insert->_is_ignore = keyword("IGNORE", pos, expected);
    keyword("INTO", pos, expected);

    if (!ParserCompoundIdentifier(true).parse(pos, insert->_tbl_name, expected))
        return false;

    if (keyword("PARTITION", pos, expected) && !parseBracketedNameList(pos, expected, insert->_partition_names))
        return false;

    // The column list is tried only when the next token is an opening bracket, so its absence
    // costs nothing, while a broken list fails the statement.
    if (pos->_type == TokenType::OpeningRoundBracket && !parseBracketedNameList(pos, expected, insert->_col_names))
        return false;

    // VALUES and VALUE are treated alike; each comma-separated row is parsed by
    // ParserInsertValueList.
    if ((keyword("VALUES", pos, expected) || keyword("VALUE", pos, expected))
        && !parseCommaSeparatedList(std::make_unique<ParserInsertValueList>(), pos, insert->_value_list, expected))
        return false;

    if (keyword("SET", pos, expected)
        && !parseCommaSeparatedList(std::make_unique<ParserAssignValue>(), pos, insert->_set_stmt, expected))
        return false;

    // The row alias must come before the TABLE or SELECT source, and both before ON DUPLICATE KEY
    // UPDATE.
    if (!parseRowAlias(pos, expected, *insert))
        return false;
    if (!parseSource(pos, expected, *insert))
        return false;

    if (keyword("ON DUPLICATE KEY UPDATE", pos, expected)
        && !parseCommaSeparatedList(std::make_unique<ParserAssignValue>(), pos, insert->_update_list, expected))
        return false;

    node = std::move(insert);
    return true;
}

const char * ParserInsertValueList::getName() const
{
    return "insert value list query";
}

/// [ROW] ( value, ... )
bool ParserInsertValueList::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    // ROW is optional and its result is ignored, so ROW(1, 2) and (1, 2) parse alike; both
    // brackets are required.
    parseKeyword(pos, "ROW", expected);
    if (!ParserToken(TokenType::OpeningRoundBracket).ignore(pos, expected))
        return false;
    // node receives the value list itself, with no wrapper node for the row.
    if (!parseCommaSeparatedList(std::make_unique<ParserItemValue>(), pos, node, expected))
        return false;
    return ParserToken(TokenType::ClosingRoundBracket).ignore(pos, expected);
}

}
