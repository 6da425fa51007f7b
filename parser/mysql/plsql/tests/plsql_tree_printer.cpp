/*
 * Turns stored-program trees into short text that the tests compare. printPlSql switches on the
 * node kind and hands blocks, IF, CASE and the declaration kinds to their own printers. Kinds it
 * does not list go first to the routine printer and then to the shared tree printer. The rule
 * helpers run a rule over text with parseWithRule and print the tree, then the unread rest after "
 * | ", or "<failed>". ReaderRule lets a bare reader function run through the same path.
 */
#include "parser/mysql/plsql/tests/plsql_tree_printer.h"

#include "parser/ast_expression_list.h"
#include "parser/mysql/plsql/ast_pl_branch_stmt.h"
#include "parser/mysql/plsql/ast_pl_code_block.h"
#include "parser/my_parser_query.h"
#include "parser/mysql/plsql/ast_pl_declare.h"
#include "parser/mysql/plsql/tests/routine_tree_printer.h"
#include "parser/tests/query_parse_helper.h"
#include "parser/tests/tree_printer.h"

namespace vexo::sql::testing
{

using namespace vexo::sql::myparser;

namespace
{

std::string printBody(const ASTPtr & body)
{
    if (!body)
        return "<none>";
    if (body->_kind != T_ExpressionList)
        return "<not a list: " + printPlSql(body) + ">";
    const auto & list = static_cast<const ASTExpressionList &>(*body);
    std::string out = "[";
    // Items are joined with ", " and nothing comes before the first one, so three items print as
    // "[a, b, c]".
    for (size_t i = 0; i < list._children.size(); ++i)
        out += (i ? ", " : "") + printPlSql(list._children[i]);
    return out + "]";
}

std::string printBlock(const ASTPLCodeBlock & block)
{
    // An empty label adds nothing; the label l1 adds "l1: " in front of the block kind.
    std::string out = block._label.empty() ? "" : block._label + ": ";
    if (!block._block_info)
        return out + "<no info>";
    const auto & info = *block._block_info;
    // _block_type picks the info class to cast to. REPEAT prints its body before UNTIL and WHILE
    // prints its condition before DO, the same order as in the source text.
    switch (info._block_type)
    {
        case ExtraCodeBlockInfo::C_Begin:
            return out + "BEGIN " + printBody(static_cast<const ExtraBeginBlockInfo &>(info)._body);
        case ExtraCodeBlockInfo::C_Loop:
            return out + "LOOP " + printBody(static_cast<const ExtraLoopBlockInfo &>(info)._body);
        case ExtraCodeBlockInfo::C_Repeat:
        {
            const auto & repeat = static_cast<const ExtraRetreatBlockInfo &>(info);
            return out + "REPEAT " + printBody(repeat._retreat_body) + " UNTIL " + printTree(repeat._until_expr);
        }
        case ExtraCodeBlockInfo::C_While:
        {
            const auto & loop = static_cast<const ExtraWhileBlockInfo &>(info);
            return out + "WHILE " + printTree(loop._while_expr) + " DO " + printBody(loop._while_body);
        }
    }
    // Reached only when _block_type is none of the four kinds handled above.
    return out + "<bad block type>";
}

/// " word cond THEN stmt" per branch, in the order of the tree.
std::string printBranches(const PLBranches & branches, const char * word)
{
    std::string out;
    // Each branch starts with a space, so an empty list adds nothing and callers can append the
    // result directly after their THEN part.
    for (const auto & branch : branches)
        out += std::string(" ") + word + " " + printTree(branch._condition) + " THEN " + printPlSql(branch._statement);
    return out;
}

std::string printElse(const ASTPtr & statement)
{
    // A missing ELSE adds no text.
    return statement ? " ELSE " + printPlSql(statement) : "";
}

std::string printIf(const ASTPLIfStmt & stmt)
{
    return "IF " + printTree(stmt._if_expr) + " THEN " + printPlSql(stmt._then_stmt)
        + printBranches(stmt._else_ifs, "ELSEIF") + printElse(stmt._else_stmt) + " END IF";
}

std::string printCase(const ASTPLCaseStmt & stmt)
{
    // A searched CASE has no _case_expr and prints as "CASE WHEN ...". A simple CASE prints its
    // subject right after CASE.
    return "CASE" + (stmt._case_expr ? " " + printTree(stmt._case_expr) : "") + printBranches(stmt._when_thens, "WHEN")
        + printElse(stmt._else_stmt) + " END CASE";
}

std::string printVariables(const ASTPLDeclareType & declare)
{
    std::string out = "VAR";
    // The first name follows "VAR " and each later one follows ", ", so names a and b give "VAR a,
    // b".
    for (size_t i = 0; i < declare._var_names.size(); ++i)
        out += (i ? ", " : " ") + declare._var_names[i];
    out += " " + printTree(declare._var_type);
    // DEFAULT is printed only when a default value was parsed.
    return declare._def_val ? out + " DEFAULT " + printTree(declare._def_val) : out;
}

/// "SQLSTATE 'state'" when a state is set, else the error code.
std::string printCode(const String & state, UInt32 code)
{
    // An empty state means the condition was given by number. The state 23000 prints as SQLSTATE
    // '23000'; otherwise a code such as 1062 prints as 1062.
    return state.empty() ? std::to_string(code) : "SQLSTATE '" + state + "'";
}

std::string printCondition(const ASTPLDeclareCondition & condition)
{
    return "CONDITION " + condition._cond_name + " FOR " + printCode(condition._sqlstate_val, condition._error_code)
        + " @" + std::to_string(condition._pos);
}

std::string printConditionValue(const ASTDeclareHandlerConditionVal & value)
{
    // The three general classes are checked first. A named condition prints by its name, and the
    // code or state prints only when the name is empty.
    if (value._sql_warning)
        return "SQLWARNING";
    if (value._sql_exception)
        return "SQLEXCEPTION";
    if (value._not_found)
        return "NOT FOUND";
    return value._cond_name.empty() ? printCode(value._sqlstate_val, value._error_code) : value._cond_name;
}

std::string printHandler(const ASTPLDeclareHandler & handler)
{
    // _handle_option indexes this table, so option 0 prints CONTINUE, 1 prints EXIT and 2 prints
    // UNDO. The handler text expected by the tests depends on this order.
    static const char * actions[] = {"CONTINUE", "EXIT", "UNDO", "<unknown>"};
    return std::string(actions[handler._handle_option]) + " HANDLER FOR " + printBody(handler._cond_val) + " "
        + printPlSql(handler._cond_stmt) + " @" + std::to_string(handler._pos);
}

}

std::string printPlSql(const ASTPtr & node)
{
    if (!node)
        return "<none>";
    // Each stored-program kind is cast to its own class according to _kind, and an expression list
    // prints as a body.
    switch (node->_kind)
    {
        case T_PLCodeBlock:
            return printBlock(static_cast<const ASTPLCodeBlock &>(*node));
        case T_PLReturnStmt:
            return "RETURN " + printTree(static_cast<const ASTPLReturnStmt &>(*node)._expr);
        case T_PLIfStmt:
            return printIf(static_cast<const ASTPLIfStmt &>(*node));
        case T_PLCaseStmt:
            return printCase(static_cast<const ASTPLCaseStmt &>(*node));
        case T_PLIterateStmt:
            return "ITERATE " + static_cast<const ASTPLIterateStmt &>(*node)._label;
        case T_PLLeaveStmt:
            return "LEAVE " + static_cast<const ASTPLLeaveStmt &>(*node)._label;
        case T_PLDeclareType:
            return printVariables(static_cast<const ASTPLDeclareType &>(*node));
        case T_PLDeclareCondition:
            return printCondition(static_cast<const ASTPLDeclareCondition &>(*node));
        case T_PLDeclareHandler:
            return printHandler(static_cast<const ASTPLDeclareHandler &>(*node));
        case T_PLDeclareHandlerConditionVal:
            return printConditionValue(static_cast<const ASTDeclareHandlerConditionVal &>(*node));
        case T_PLDeclareCursorStmt:
        {
            const auto & cursor = static_cast<const ASTPLDeclareCursorStmt &>(*node);
            return "CURSOR " + cursor._cursor_name + " FOR " + printTree(cursor._select_stmt);
        }
        case T_ExpressionList:
            return printBody(node);
        default:
            break;
    }
    // Kinds not listed above go to the routine printer first. Those it yields no text for are
    // printed by printTree.
    if (auto routine = printRoutineNode(*node))
        return *routine;
    return printTree(node);
}

namespace
{

/// A reader function under the rule contract.
class ReaderRule : public IParserBase
{
public:
    // Stores the function pointer. Each parseImpl call passes the position, node and expected set
    // to it unchanged.
    explicit ReaderRule(PlSqlReader reader) : _reader(reader) { }
    const char * getName() const override { return "stored-program reader"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override { return _reader(pos, node, expected); }

private:
    PlSqlReader _reader;
};

}

std::string printPlSqlReader(PlSqlReader reader, std::string_view text)
{
    // Wrapping the reader in an IParserBase rule drives it the same way the rule classes are
    // driven.
    ReaderRule rule(reader);
    return printPlSqlRule(rule, text);
}

std::string printPlSqlRule(IParser & rule, std::string_view text)
{
    // result.rest holds the text the rule did not read. When it is not empty it is appended after
    // " | ", as in "[VAR x INT] | SELECT 1;".
    auto result = parseWithRule(rule, text);
    if (!result.matched)
        return "<failed>";
    return printPlSql(result.node) + (result.rest.empty() ? "" : " | " + result.rest);
}

std::string printPlSqlStatement(std::string_view text)
{
    // Using the top statement rule means a statement prints as the member that the top rule
    // actually picks.
    MyParserQuery top;
    return printPlSqlRule(top, text);
}

void expectPlSqlStatements(std::initializer_list<PrintCase> cases)
{
    // Each case gets a new MyParserQuery built with no arguments.
    expectPlSqlRule<MyParserQuery>(cases);
}

}
