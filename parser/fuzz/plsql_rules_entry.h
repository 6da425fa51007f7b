#pragma once

/// The entry of the stored-program fuzz target, shared with the regression
/// test that replays its seeds and findings
/// (parser/mysql/plsql/tests/plsql_fuzz_regression_test.cpp).
///
/// parsePlSqlRule: the first byte picks one rule of the stored-program
/// grammar (the block entry and each block, RETURN, IF, CASE, ITERATE,
/// LEAVE, DECLARE, handler conditions, OPEN, CLOSE, GET DIAGNOSTICS and its
/// items, routine characteristics, CREATE, ALTER and DROP of events,
/// triggers, procedures and functions, procedure parameters, the event tail,
/// the routine body and the DEFINER clause), the rest is the text. The rule
/// runs on a deep-stack thread with the service's depth limit, as a
/// statement of a request does, and every tree that comes out is copied.
/// An exception of the library's own type (the grammar's fixed messages, too
/// deep nesting) ends the rule as it ends a statement in the service; any
/// other exception escapes to the fuzzer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "common/exception.h"
#include "parser/iparser_base.h"
#include "parser/large_stack_runner.h"
#include "parser/mysql/plsql/ast_event.h"
#include "parser/mysql/plsql/parser_branch_stmt.h"
#include "parser/mysql/plsql/parser_characteristic_options.h"
#include "parser/mysql/plsql/parser_event_query.h"
#include "parser/mysql/plsql/parser_pl_cursor.h"
#include "parser/mysql/plsql/parser_pl_declare.h"
#include "parser/mysql/plsql/parser_pl_sql_query.h"
#include "parser/mysql/plsql/parser_routine_query.h"
#include "parser/mysql/plsql/routine_body.h"
#include "parser/parse_query.h"
#include "parser/parser_select_with_union_query.h"

namespace vexo::sql::fuzz
{

/// One rule run over a position: whether it matched, its tree in `node`.
using PlSqlRule = bool (*)(IParser::Pos & pos, ASTPtr & node, Expected & expected);

/// A rule class; the statement rules take the separator ";" as the service's do.
template <typename Rule>
bool runRule(IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    if constexpr (std::is_constructible_v<Rule, TokenType>)
        return Rule(TokenType::Semicolon).parse(pos, node, expected);
    else
        return Rule().parse(pos, node, expected);
}

/// The event tail, its pieces held by an ALTER EVENT node.
inline bool runEventOption(IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    auto event = std::make_shared<myparser::ASTAlterEvent>();
    event->_extra_info = std::make_shared<myparser::ExtraEventInfo>();
    const bool matched = myparser::ParserEventOption(pos, expected, event->_extra_info);
    node = std::move(event);
    return matched;
}

/// The DEFINER clause, which builds no tree.
inline bool runDefinerClause(IParser::Pos & pos, ASTPtr &, Expected & expected)
{
    String definer;
    return myparser::parseDefinerClause(pos, expected, definer);
}

/// The rules, picked by the first byte modulo their count.
inline constexpr PlSqlRule PLSQL_RULES[] = {
    runRule<myparser::ParserPlSqlQuery>,
    runRule<myparser::ParserBeginBlockQuery>,
    runRule<myparser::ParserLoopBlockQuery>,
    runRule<myparser::ParserRepeatBlockQuery>,
    runRule<myparser::ParserWhileBlockQuery>,
    runRule<myparser::ParserReturnStmt>,
    runRule<myparser::ParserIfStmt>,
    runRule<myparser::ParserCaseStmt>,
    runRule<myparser::ParserIterateStmt>,
    runRule<myparser::ParserLeaveStmt>,
    runRule<myparser::ParserDeclareOption>,
    runRule<myparser::ParserDeclareHandlerConditionVal>,
    runRule<myparser::ParserOpenCursorStmt>,
    runRule<myparser::ParserCloseCursorStmt>,
    runRule<myparser::ParserGetDiagnosticsQuery>,
    runRule<myparser::ParserStatementItem>,
    runRule<myparser::ParserConditionItem>,
    myparser::ParserCharacteristicOptions,
    runRule<myparser::ParserCreateEventQuery>,
    runRule<myparser::ParserAlterEventQuery>,
    runRule<myparser::ParserDropEventQuery>,
    runEventOption,
    runRule<myparser::ParserCreateTriggerQuery>,
    runRule<myparser::ParserDropTriggerQuery>,
    runRule<myparser::ParserCreateProcedureQuery>,
    runRule<myparser::ParserProcedureProcParamter>,
    runRule<myparser::ParserAlterProcedureQuery>,
    runRule<myparser::ParserDropProcedureQuery>,
    runRule<myparser::ParserCreateFunctionQuery>,
    runRule<myparser::ParserAlterFunctionQuery>,
    runRule<myparser::ParserDropFunctionQuery>,
    myparser::parseRoutineBody,
    runDefinerClause,
};

/// Runs the rule the first byte picks over the rest; true when it matched.
/// Empty input matches nothing.
inline bool parsePlSqlRule(const uint8_t * data, size_t size)
{
    if (size == 0)
        return false;
    static LargeStackRunner runner(PARSE_THREAD_STACK_SIZE);
    const PlSqlRule rule = PLSQL_RULES[data[0] % std::size(PLSQL_RULES)];
    const std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);
    bool matched = false;
    runner.run([&] {
        Tokens tokens(text.data(), text.data() + text.size());
        IParser::Pos pos(tokens, static_cast<uint32_t>(MAX_PARSER_DEPTH));
        Expected expected;
        ASTPtr node;
        /// As inside the statement parser that holds the rule in the service.
        SelectWithUnionOutcomes subquery_outcomes(&tokens);
        try
        {
            matched = rule(pos, node, expected);
        }
        catch (const Exception &)
        {
            return;
        }
        if (matched && node)
            node->clone();
    });
    return matched;
}

}
