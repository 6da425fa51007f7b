#include "parser/mysql/plsql/parser_pl_sql_query.h"

#include "parser/ast_expression_list.h"
#include "parser/common_parsers.h"
#include "parser/expression_element_parsers.h"
#include "parser/expression_list_parsers.h"
#include "parser/mysql/plsql/ast_pl_code_block.h"
#include "parser/mysql/plsql/parser_branch_stmt.h"
#include "parser/mysql/plsql/parser_pl_cursor.h"
#include "parser/mysql/plsql/parser_pl_declare.h"
#include "parser/mysql/plsql/pl_statement_pieces.h"
#include "parser/mysql/statement_pieces.h"
#include "parser/query_depth_guard.h"

namespace vexo::sql::myparser
{

namespace
{

/// Appends the node of `parser` to `body` when it matches here.
bool appendItem(IParser && parser, IParser::Pos & pos, Expected & expected, ASTExpressionList & body)
{
    ASTPtr item;
    if (!parser.parse(pos, item, expected))
        return false;
    body._children.push_back(std::move(item));
    return true;
}

/// Appends the node of each match of `parser` to `list`, until the first attempt that fails.
void appendRepeatedItems(IParser && parser, IParser::Pos & pos, Expected & expected, ASTExpressionList & list)
{
    ASTPtr item;
    while (parser.parse(pos, item, expected))
        list._children.push_back(std::move(item));
}

/// [get_diagnostics separator]: false when GET DIAGNOSTICS is not followed by the separator.
bool appendDiagnostics(IParser::Pos & pos, Expected & expected, TokenType separator, ASTExpressionList & body)
{
    ASTPtr diagnostics;
    if (!ParserGetDiagnosticsQuery().parse(pos, diagnostics, expected))
        return true;
    if (!readSeparator(pos, expected, separator))
        return false;
    body._children.push_back(std::move(diagnostics));
    return true;
}

/// body: [declare_list] [open_stmt ...] [get_diagnostics separator] [case_stmt] [if_stmt] [begin_block]
///       [loop_block] [repeat_block] [while_block] [close_stmt ...] [return_stmt]
/// Each item is optional and taken at most once, except OPEN and CLOSE, in
/// this order; an item out of order is left unread for the enclosing block's
/// end keyword to refuse. The CLOSE statements form one list item.
bool ParserStatementInn(IParser::Pos & pos, ASTPtr & node, Expected & expected, const TokenType & separator)
{
    auto body = std::make_shared<ASTExpressionList>(',');
    appendItem(ParserDeclareOption(separator), pos, expected, *body);
    appendRepeatedItems(ParserOpenCursorStmt(separator), pos, expected, *body);
    if (!appendDiagnostics(pos, expected, separator, *body))
        return false;
    appendItem(ParserCaseStmt(separator), pos, expected, *body);
    appendItem(ParserIfStmt(separator), pos, expected, *body);
    appendItem(ParserBeginBlockQuery(separator), pos, expected, *body);
    appendItem(ParserLoopBlockQuery(separator), pos, expected, *body);
    appendItem(ParserRepeatBlockQuery(separator), pos, expected, *body);
    appendItem(ParserWhileBlockQuery(separator), pos, expected, *body);

    auto closes = std::make_shared<ASTExpressionList>(',');
    appendRepeatedItems(ParserCloseCursorStmt(separator), pos, expected, *closes);
    if (!closes->_children.empty())
        body->_children.push_back(std::move(closes));

    appendItem(ParserReturnStmt(separator), pos, expected, *body);
    node = std::move(body);
    return true;
}

/// expr, trailing commas not allowed.
bool parseCondition(IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    return ParserExpression(false).parse(pos, node, expected);
}

/// label ':' : true when the block is labelled and the label was read.
bool parseBeginLabel(IParser::Pos & pos, Expected & expected, String & label)
{
    auto next = pos;
    ++next;
    if (next->_type != TokenType::Colon)
        return false;
    return ParserSqlCommonName(pos, expected, label, false) && ParserToken(TokenType::Colon).ignore(pos, expected);
}

/// Reads the contents between the opening keyword and the end keyword.
using ContentsReader = ExtraCodeBlockInfoPtr (*)(IParser::Pos &, Expected &, const TokenType &);

/// [label:] keyword contents end_keyword [label] separator
bool parseCodeBlock(IParser::Pos & pos, ASTPtr & node, Expected & expected, TokenType separator, StaticText keyword,
                    StaticText end_keyword, ContentsReader read_contents)
{
    checkQueryNestingDepth();
    String label;
    if (!readKeyword(pos, expected, keyword)
        && !(parseBeginLabel(pos, expected, label) && readKeyword(pos, expected, keyword)))
        return false;

    auto info = read_contents(pos, expected, separator);
    if (!info || !readKeyword(pos, expected, end_keyword))
        return false;

    if (!label.empty())
    {
        String end_label;
        if (!ParserSqlCommonName(pos, expected, end_label, false) || end_label != label)
            return false;
    }
    if (!readSeparator(pos, expected, separator))
        return false;

    auto block = std::make_shared<ASTPLCodeBlock>();
    block->_block_info = std::move(info);
    block->_label = std::move(label);
    node = std::move(block);
    return true;
}

/// body, for BEGIN and LOOP.
template <typename Info>
ExtraCodeBlockInfoPtr readBody(IParser::Pos & pos, Expected & expected, const TokenType & separator)
{
    auto info = std::make_shared<Info>();
    if (!ParserStatementInn(pos, info->_body, expected, separator))
        return nullptr;
    return info;
}

/// body UNTIL expr
ExtraCodeBlockInfoPtr readRepeat(IParser::Pos & pos, Expected & expected, const TokenType & separator)
{
    auto info = std::make_shared<ExtraRetreatBlockInfo>();
    if (!ParserStatementInn(pos, info->_retreat_body, expected, separator) || !readKeyword(pos, expected, "UNTIL")
        || !parseCondition(pos, info->_until_expr, expected))
        return nullptr;
    return info;
}

/// expr DO body
ExtraCodeBlockInfoPtr readWhile(IParser::Pos & pos, Expected & expected, const TokenType & separator)
{
    auto info = std::make_shared<ExtraWhileBlockInfo>();
    if (!parseCondition(pos, info->_while_expr, expected) || !readKeyword(pos, expected, "DO")
        || !ParserStatementInn(pos, info->_while_body, expected, separator))
        return nullptr;
    return info;
}

}

/// begin_block | loop_block | repeat_block | while_block | return_stmt
bool ParserPlSqlQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    return ParserBeginBlockQuery(_separator_token).parse(pos, node, expected)
        || ParserLoopBlockQuery(_separator_token).parse(pos, node, expected)
        || ParserRepeatBlockQuery(_separator_token).parse(pos, node, expected)
        || ParserWhileBlockQuery(_separator_token).parse(pos, node, expected)
        || ParserReturnStmt(_separator_token).parse(pos, node, expected);
}

/// [label:] BEGIN body END [label] separator
bool ParserBeginBlockQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    return parseCodeBlock(pos, node, expected, _separator_token, "BEGIN", "END", readBody<ExtraBeginBlockInfo>);
}

/// [label:] LOOP body END LOOP [label] separator
bool ParserLoopBlockQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    return parseCodeBlock(pos, node, expected, _separator_token, "LOOP", "END LOOP", readBody<ExtraLoopBlockInfo>);
}

/// [label:] REPEAT body UNTIL expr END REPEAT [label] separator
bool ParserRepeatBlockQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    return parseCodeBlock(pos, node, expected, _separator_token, "REPEAT", "END REPEAT", readRepeat);
}

/// [label:] WHILE expr DO body END WHILE [label] separator
bool ParserWhileBlockQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    return parseCodeBlock(pos, node, expected, _separator_token, "WHILE", "END WHILE", readWhile);
}

/// RETURN expr separator
bool ParserReturnStmt::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!readKeyword(pos, expected, "RETURN"))
        return false;
    auto stmt = std::make_shared<ASTPLReturnStmt>();
    if (!parseCondition(pos, stmt->_expr, expected) || !readSeparator(pos, expected, _separator_token))
        return false;
    node = std::move(stmt);
    return true;
}

}
