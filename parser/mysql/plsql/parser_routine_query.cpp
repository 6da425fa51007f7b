/*
 * Parses CREATE, ALTER and DROP of stored procedures and stored functions into their AST nodes.
 * Each parseImpl reads its leading keywords, builds the node, and fills it field by field,
 * returning false as soon as a required piece is missing. ALTER and DROP share templates that take
 * a pointer to the name member, since the procedure and function nodes name that field
 * differently. Characteristics and routine bodies come from ParserCharacteristicOptions and
 * parseRoutineBody.
 */
#include "parser/mysql/plsql/parser_routine_query.h"

#include "parser/expression_element_parsers.h"
#include "parser/mysql/parser_declare_column.h"
#include "parser/mysql/parser_definition_helpers.h"
#include "parser/mysql/plsql/ast_routine_query.h"
#include "parser/mysql/plsql/parser_characteristic_options.h"
#include "parser/mysql/plsql/routine_body.h"
#include "parser/mysql/statement_pieces.h"
#include "parser/parser_data_type.h"

namespace vexo::sql::myparser
{

namespace
{

/// keyword name [characteristics]: ALTER PROCEDURE and ALTER FUNCTION.
template <typename Node>
bool parseAlterRoutine(IParser::Pos & pos, ASTPtr & node, Expected & expected, StaticText keyword, String Node::*name)
{
    if (!readKeyword(pos, expected, keyword))
        return false;
    auto alter = std::make_shared<Node>();
    // The member pointer picks the name field, for example &ASTAlterProcedure::_sp_name for
    // procedures and &ASTAlterFunction::_func_name for functions.
    if (!ParserSqlCommonName(pos, expected, (*alter).*name, false))
        return false;
    // Characteristics are optional, so the result of reading them does not decide success.
    ParserCharacteristicOptions(pos, alter->_charactistic_options, expected);
    node = std::move(alter);
    return true;
}

/// keyword [IF EXISTS] name: DROP PROCEDURE and DROP FUNCTION.
template <typename Node>
bool parseDropRoutine(IParser::Pos & pos, ASTPtr & node, Expected & expected, StaticText keyword, String Node::*name)
{
    if (!readKeyword(pos, expected, keyword))
        return false;
    auto drop = std::make_shared<Node>();
    // IF EXISTS is optional, and its presence alone sets _if_exists.
    drop->_if_exists = readKeyword(pos, expected, "IF EXISTS");
    if (!ParserSqlCommonName(pos, expected, (*drop).*name, false))
        return false;
    node = std::move(drop);
    return true;
}

/// ([column, ...]) RETURNS type [characteristics] body, after the opening bracket.
bool parseStoredFunction(IParser::Pos & pos, Expected & expected, ASTCreateFunction & function)
{
    // The caller has already consumed the opening bracket; the closing bracket, RETURNS and a
    // return type are all required after the parameter list.
    if (!parseCommaList<ParserDeclareColumn>(pos, function._function_params, expected)
        || !token(TokenType::ClosingRoundBracket, pos, expected) || !readKeyword(pos, expected, "RETURNS")
        || !ParserDataType().parse(pos, function._return_type, expected))
        return false;
    ParserCharacteristicOptions(pos, function._charactistic_options, expected);
    return parseRoutineBody(pos, function._routine_body, expected);
}

}

/// CREATE [DEFINER = name] PROCEDURE [IF NOT EXISTS] name ([parameter, ...]) [characteristics] body
bool ParserCreateProcedureQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    String definer;
    // Nothing is built unless the CREATE ... PROCEDURE head is read; the definer it yields is
    // moved into the node below.
    if (!parseDefinerHead(pos, expected, "CREATE", "PROCEDURE", definer))
        return false;

    auto procedure = std::make_shared<ASTCreateProcedure>();
    procedure->_definer_user = std::move(definer);
    procedure->_if_not_exists = readKeyword(pos, expected, "IF NOT EXISTS");
    if (!ParserSqlCommonName(pos, expected, procedure->_sp_name, false)
        || !token(TokenType::OpeningRoundBracket, pos, expected)
        || !parseCommaList<ParserProcedureProcParamter>(pos, procedure->_proc_params, expected)
        || !token(TokenType::ClosingRoundBracket, pos, expected))
        return false;

    ParserCharacteristicOptions(pos, procedure->_charactistic_options, expected);
    // The body is required, so a procedure without one fails even after its parameters were read.
    if (!parseRoutineBody(pos, procedure->_routine_body, expected))
        return false;
    node = std::move(procedure);
    return true;
}

/// [IN] [OUT] [INOUT] name type: the last mode word wins.
bool ParserProcedureProcParamter::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto parameter = std::make_shared<ProcedureProcParameter>();
    // The index of the matched word is cast straight to the enum, so its values must follow the
    // order IN, OUT, INOUT; with no mode word the field keeps its default.
    const int mode = lastMatchingKeyword(pos, expected, {"IN", "OUT", "INOUT"});
    if (mode >= 0)
        parameter->_inout_type = static_cast<ProcedureProcParameter::ProcInOutType>(mode);
    if (!ParserSqlCommonName(pos, expected, parameter->_param_name, false)
        || !ParserDataType().parse(pos, parameter->_param_type, expected))
        return false;
    node = std::move(parameter);
    return true;
}

/// ALTER PROCEDURE name [characteristics]
bool ParserAlterProcedureQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    return parseAlterRoutine(pos, node, expected, "ALTER PROCEDURE", &ASTAlterProcedure::_sp_name);
}

/// DROP PROCEDURE [IF EXISTS] name
bool ParserDropProcedureQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    return parseDropRoutine(pos, node, expected, "DROP PROCEDURE", &ASTDropProcedure::_sp_name);
}

/// CREATE [DEFINER = name] [AGGREGATE] FUNCTION [IF NOT EXISTS] name
///     {([column, ...]) RETURNS type [characteristics] body | RETURNS}
/// The loadable form ends right after RETURNS.
bool ParserCreateFunctionQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    String definer;
    // The head is read in pieces rather than through the helper used for procedures, because
    // AGGREGATE may stand between the definer and FUNCTION.
    if (!readKeyword(pos, expected, "CREATE") || !parseDefinerClause(pos, expected, definer))
        return false;
    // AGGREGATE is optional and is not recorded in the node.
    readKeyword(pos, expected, "AGGREGATE");
    if (!readKeyword(pos, expected, "FUNCTION"))
        return false;

    auto function = std::make_shared<ASTCreateFunction>();
    function->_definer_user = std::move(definer);
    function->_if_not_exists = readKeyword(pos, expected, "IF NOT EXISTS");
    if (!ParserSqlCommonName(pos, expected, function->_function_name, false))
        return false;

    // A bracket after the name selects the stored form; otherwise RETURNS selects the loadable
    // form. For example, CREATE FUNCTION f RETURNS stops with pos just after RETURNS and leaves
    // whatever follows for the caller.
    if (token(TokenType::OpeningRoundBracket, pos, expected))
    {
        if (!parseStoredFunction(pos, expected, *function))
            return false;
    }
    else if (readKeyword(pos, expected, "RETURNS"))
        function->_is_loadable_function = true;
    else
        return false;
    node = std::move(function);
    return true;
}

/// ALTER FUNCTION name [characteristics]
bool ParserAlterFunctionQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    return parseAlterRoutine(pos, node, expected, "ALTER FUNCTION", &ASTAlterFunction::_func_name);
}

/// DROP FUNCTION [IF EXISTS] name
bool ParserDropFunctionQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    return parseDropRoutine(pos, node, expected, "DROP FUNCTION", &ASTDropFunction::_func_name);
}

}
