/*
 * Parses OPEN and CLOSE of a cursor, and GET DIAGNOSTICS with its statement or condition items.
 * OPEN and CLOSE share one helper that reads the keyword, the cursor name and the separator. GET
 * DIAGNOSTICS reads an optional area word, then either CONDITION with a number and a comma list of
 * condition items, or a comma list of statement items. Both item kinds go through parseInfoItem,
 * which turns the index of the matched word into the item's enum value.
 */
#include "parser/mysql/plsql/parser_pl_cursor.h"

#include <initializer_list>

#include "parser/expression_element_parsers.h"
#include "parser/mysql/parser_definition_helpers.h"
#include "parser/mysql/plsql/ast_pl_cursor.h"
#include "parser/mysql/plsql/pl_statement_pieces.h"
#include "parser/mysql/statement_pieces.h"

namespace vexo::sql::myparser
{

namespace
{

/// target [word] ...: each word tried once, in order; the last that matched
/// names the item, whose value is `first_item` plus the word's index.
bool parseInfoItem(IParser::Pos & pos, ASTPtr & node, Expected & expected, std::initializer_list<StaticText> words,
                   ASTPLGetDiagnositicsInfoItem::ItemNameType first_item)
{
    auto item = std::make_shared<ASTPLGetDiagnositicsInfoItem>();
    if (!ParserSqlCommonName(pos, expected, item->_target, false))
        return false;
    // Because the value is first_item plus the index, each word list must keep the order of
    // ItemNameType: ROW_COUNT is index 1, so 0 + 1 gives I_RowCount, and CURSOR_NAME is index 12,
    // so 2 + 12 gives I_CursorName (14). With no word the item stays I_Unknown; only the target is
    // required.
    const int word = lastMatchingKeyword(pos, expected, words);
    if (word >= 0)
        item->_item_name = static_cast<ASTPLGetDiagnositicsInfoItem::ItemNameType>(first_item + word);
    node = std::move(item);
    return true;
}

}

/// OPEN cursor separator
bool ParserOpenCursorStmt::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    // The member pointer names the field of the OPEN node that receives the cursor name.
    return parseKeywordNameStatement<ASTPLOpenCursorStmt>(pos, node, expected, _separator_token, "OPEN",
                                                          &ASTPLOpenCursorStmt::_cursor_name);
}

/// CLOSE cursor separator
bool ParserCloseCursorStmt::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    return parseKeywordNameStatement<ASTPLCloseCursorStmt>(pos, node, expected, _separator_token, "CLOSE",
                                                           &ASTPLCloseCursorStmt::_cursor_name);
}

/// GET [CURRENT] [STACKED] DIAGNOSTICS {CONDITION n condition_item, ... | statement_item, ...}
bool ParserGetDiagnosticsQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!readKeyword(pos, expected, "GET"))
        return false;
    // The index maps straight onto DiagnositicType: CURRENT at 0 gives D_Current and STACKED at 1
    // gives D_Stacked; with neither word, _diag_type stays D_None, and with both, the later
    // matched one decides.
    const int area = lastMatchingKeyword(pos, expected, {"CURRENT", "STACKED"});
    if (!readKeyword(pos, expected, "DIAGNOSTICS"))
        return false;

    auto diagnostics = std::make_shared<ASTPLGetDiagnositics>();
    if (area >= 0)
        diagnostics->_diag_type = static_cast<DiagnositicType>(area);
    // CONDITION selects the condition list and requires an unsigned 32-bit number before it;
    // otherwise the statement list is read, so only one of the two lists is filled.
    const bool parsed = readKeyword(pos, expected, "CONDITION")
        ? parseUnsigned32(pos, expected, diagnostics->_cond_number)
            && parseCommaList<ParserConditionItem>(pos, diagnostics->_cond_items, expected)
        : parseCommaList<ParserStatementItem>(pos, diagnostics->_stmt_items, expected);
    if (!parsed)
        return false;
    // The node is set only after the item list parses.
    node = std::move(diagnostics);
    return true;
}

/// target [NUMBER] [ROW_COUNT]
bool ParserStatementItem::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    return parseInfoItem(pos, node, expected, {"NUMBER", "ROW_COUNT"}, ASTPLGetDiagnositicsInfoItem::I_Number);
}

/// target [CLASS_ORIGIN] [SUBCLASS_ORIGIN] ... [CURSOR_NAME]
bool ParserConditionItem::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    return parseInfoItem(pos, node, expected,
                         {"CLASS_ORIGIN", "SUBCLASS_ORIGIN", "RETURNED_SQLSTATE", "MESSAGE_TEXT", "MYSQL_ERRNO",
                          "CONSTRAINT_CATALOG", "CONSTRAINT_SCHEMA", "CONSTRAINT_NAME", "CATALOG_NAME", "SCHEMA_NAME",
                          "TABLE_NAME", "COLUMN_NAME", "CURSOR_NAME"},
                         ASTPLGetDiagnositicsInfoItem::I_ClassOrigin);
}

}
