/*
 * Parses the DECLARE list at the head of a stored-program block into an expression list with one
 * node per declaration. ParserDeclareOption reads each DECLARE and hands what follows to
 * parseDeclaration. parseDeclaration peeks at the words after the first token to try a condition,
 * a cursor or a handler, and otherwise falls back to a variable list. A handler's statement
 * consumes its own separator, so the loop reads a separator only after the other forms. Handler
 * condition values come from ParserDeclareHandlerConditionVal, which shares the SQLSTATE clause
 * with condition declarations.
 */
#include "parser/mysql/plsql/parser_pl_declare.h"

#include "common/exception.h"
#include "parser/ast_expression_list.h"
#include "parser/ast_identifier.h"
#include "parser/common_parsers.h"
#include "parser/expression_element_parsers.h"
#include "parser/expression_list_parsers.h"
#include "parser/mysql/plsql/ast_pl_declare.h"
#include "parser/mysql/plsql/pl_statement_pieces.h"
#include "parser/mysql/statement_pieces.h"
#include "parser/parser_data_type.h"
#include "parser/parser_select_query.h"

namespace vexo::sql::myparser
{

namespace
{

/// True when `words` stand at the token after the current one; reads nothing.
bool wordsFollowNext(IParser::Pos pos, Expected & expected, StaticText words)
{
    // The position is a copy, so advancing it one token and reading the words there leaves the
    // caller's position where it was.
    ++pos;
    return readKeyword(pos, expected, words);
}

/// SQLSTATE [VALUE] 'state': true when SQLSTATE was there; `ok` tells
/// whether the state text followed it.
bool parseSqlState(IParser::Pos & pos, Expected & expected, String & state, bool & ok)
{
    if (!readKeyword(pos, expected, "SQLSTATE"))
        return false;
    readKeyword(pos, expected, "VALUE");
    // Returning true even when the string is missing lets callers tell a malformed SQLSTATE clause
    // from an absent one, so they fail instead of trying other forms.
    ok = parseStringValue(pos, expected, state);
    return true;
}

/// name CONDITION FOR {SQLSTATE [VALUE] 'state' | error_code}
bool parseCondition(IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    auto condition = std::make_shared<ASTPLDeclareCondition>();
    condition->_pos = pos.GetIndex();
    if (!ParserSqlCommonName(pos, expected, condition->_cond_name, false)
        || !readKeyword(pos, expected, "CONDITION FOR"))
        return false;
    bool ok = false;
    // An error code is tried only when SQLSTATE is absent; SQLSTATE without its string leaves ok
    // false and the declaration fails.
    if (!parseSqlState(pos, expected, condition->_sqlstate_val, ok))
        ok = parseUnsigned32(pos, expected, condition->_error_code);
    if (!ok)
        return false;
    node = std::move(condition);
    return true;
}

/// name CURSOR FOR select
bool parseCursor(IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    auto cursor = std::make_shared<ASTPLDeclareCursorStmt>();
    ASTPtr name;
    if (!ParserIdentifier(false, false).parse(pos, name, expected)
        || !tryGetIdentifierNameInto(name, cursor->_cursor_name) || !readKeyword(pos, expected, "CURSOR FOR")
        || !ParserSelectQuery().parse(pos, cursor->_select_stmt, expected))
        return false;
    node = std::move(cursor);
    return true;
}

/// {CONTINUE | EXIT | UNDO} HANDLER FOR value [, value ...] pl_sql_query
bool parseHandler(IParser::Pos & pos, ASTPtr & node, Expected & expected, TokenType separator)
{
    using Handler = ASTPLDeclareHandler;
    auto handler = std::make_shared<Handler>();
    handler->_pos = pos.GetIndex();
    if (readKeyword(pos, expected, "CONTINUE HANDLER FOR"))
        handler->_handle_option = Handler::H_Continue;
    if (readKeyword(pos, expected, "EXIT HANDLER FOR"))
        handler->_handle_option = Handler::H_Exit;
    if (readKeyword(pos, expected, "UNDO HANDLER FOR"))
        handler->_handle_option = Handler::H_Undo;
    // A word other than these three before HANDLER FOR leaves the action unknown and throws rather
    // than returning false, so parseDeclaration never falls back to the variable form for it.
    if (handler->_handle_option == Handler::H_Unknown)
        throw InternalException("Input handle action is not support, please check");

    ParserList values(std::make_unique<ParserDeclareHandlerConditionVal>(),
                      std::make_unique<ParserToken>(TokenType::Comma), true, ',');
    // ParserPlSqlQuery accepts only a BEGIN, LOOP, REPEAT or WHILE block or a RETURN, and each of
    // these reads the separator itself.
    if (!values.parse(pos, handler->_cond_val, expected)
        || !ParserPlSqlQuery(separator).parse(pos, handler->_cond_stmt, expected))
        return false;
    node = std::move(handler);
    return true;
}

/// name [, name ...] type [DEFAULT literal]
bool parseVariables(IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    auto variables = std::make_shared<ASTPLDeclareType>();
    variables->_pos = pos.GetIndex();
    ParserList names(std::make_unique<ParserIdentifier>(false, false), std::make_unique<ParserToken>(TokenType::Comma),
                     true, ',');
    ASTPtr name_list;
    if (!names.parse(pos, name_list, expected))
        return false;
    // Each list child adds one slot to _var_names in source order, so a, b INT gives two names
    // sharing one type and default.
    if (name_list)
        for (const auto & name : name_list->Cast<ASTExpressionList>()._children)
            tryGetIdentifierNameInto(name, variables->_var_names.emplace_back());
    if (!ParserDataType().parse(pos, variables->_var_type, expected))
        return false;
    // DEFAULT is optional, but once read it must be followed by a literal, or the whole
    // declaration fails.
    if (readKeyword(pos, expected, "DEFAULT") && !ParserLiteral().parse(pos, variables->_def_val, expected))
        return false;
    node = std::move(variables);
    return true;
}

/// condition | cursor | handler | variables, chosen by the words after the
/// first one; a chosen form that fails gives way to the later forms.
bool parseDeclaration(IParser::Pos & pos, ASTPtr & node, Expected & expected, TokenType separator)
{
    // Each attempt restarts here because a form that fails part way has already moved pos; the
    // peeks only decide which forms are tried, and the variable form is the fallback for
    // everything.
    const IParser::Pos begin = pos;
    if (wordsFollowNext(pos, expected, "CONDITION FOR") && parseCondition(pos, node, expected))
        return true;
    pos = begin;
    if (wordsFollowNext(pos, expected, "CURSOR FOR") && parseCursor(pos, node, expected))
        return true;
    pos = begin;
    if (wordsFollowNext(pos, expected, "HANDLER FOR") && parseHandler(pos, node, expected, separator))
        return true;
    pos = begin;
    return parseVariables(pos, node, expected);
}

}

/// DECLARE declaration separator [DECLARE declaration separator ...]
bool ParserDeclareOption::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!readKeyword(pos, expected, "DECLARE"))
        return false;
    auto list = std::make_shared<ASTExpressionList>(',');
    // At least one declaration is required, and the loop stops at the first token after a
    // declaration that is not DECLARE.
    do
    {
        ASTPtr declaration;
        if (!parseDeclaration(pos, declaration, expected, _separator_token))
            return false;
        if (declaration->_kind != T_PLDeclareHandler && !ParserToken(_separator_token).ignore(pos, expected))
            return false;
        list->_children.push_back(std::move(declaration));
    } while (readKeyword(pos, expected, "DECLARE"));
    node = std::move(list);
    return true;
}

/// SQLSTATE [VALUE] 'state' | SQLWARNING | SQLEXCEPTION | NOT FOUND | error_code | condition_name
bool ParserDeclareHandlerConditionVal::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto value = std::make_shared<ASTDeclareHandlerConditionVal>();
    bool ok = false;
    // SQLSTATE is tried first; if it is present without its string, the value fails rather than
    // being read as a name.
    if (parseSqlState(pos, expected, value->_sqlstate_val, ok))
    {
        if (!ok)
            return false;
    }
    else if (readKeyword(pos, expected, "SQLWARNING"))
        value->_sql_warning = true;
    else if (readKeyword(pos, expected, "SQLEXCEPTION"))
        value->_sql_exception = true;
    else if (readKeyword(pos, expected, "NOT FOUND"))
        value->_not_found = true;
    else if (!parseUnsigned32(pos, expected, value->_error_code)
             && !ParserSqlCommonName(pos, expected, value->_cond_name, false))
        return false;
    node = std::move(value);
    return true;
}

}
