/*
 * Parses the IF and CASE statements of a stored-program body, and the ITERATE and LEAVE statements
 * their branches may hold. Every branch body goes through ParserStatement, which tries ITERATE,
 * LEAVE and the other block statements before a plain query followed by the separator token.
 * parseBranch appends one condition-and-statement pair to a branch list, and readEnd closes a
 * statement on its END keyword plus separator. The IF and CASE loops read optional branch clauses
 * until the end keyword; a round that reads neither a branch nor ELSE fails, so the loop cannot
 * spin without consuming input.
 */
#include "parser/mysql/plsql/parser_branch_stmt.h"

#include "parser/expression_element_parsers.h"
#include "parser/expression_list_parsers.h"
#include "parser/my_parser_query.h"
#include "parser/mysql/plsql/ast_pl_branch_stmt.h"
#include "parser/mysql/plsql/pl_statement_pieces.h"
#include "parser/mysql/statement_pieces.h"

namespace vexo::sql::myparser
{

namespace
{

/// iterate_stmt | leave_stmt | pl_sql_query | mysql_statement separator
bool ParserStatement(IParser::Pos & pos, ASTPtr & node, Expected & expected, const TokenType & separator)
{
    // The PL statement parsers are tried before MyParserQuery, and only the plain query is
    // followed by readSeparator here, since the others are built with the separator and take it
    // themselves.
    if (ParserIterateStmt(separator).parse(pos, node, expected) || ParserLeaveStmt(separator).parse(pos, node, expected)
        || ParserPlSqlQuery(separator).parse(pos, node, expected))
        return true;
    return MyParserQuery(false).parse(pos, node, expected) && readSeparator(pos, expected, separator);
}

/// expr THEN statement: one branch added after the others in `branches`.
bool parseBranch(IParser::Pos & pos, Expected & expected, const TokenType & separator, PLBranches & branches)
{
    PLBranch branch;
    // A branch is appended only when condition, THEN and statement all parse; on failure
    // `branches` is left as it was.
    if (!ParserExpression(false).parse(pos, branch._condition, expected) || !readKeyword(pos, expected, "THEN")
        || !ParserStatement(pos, branch._statement, expected, separator))
        return false;
    branches.push_back(std::move(branch));
    return true;
}

/// END keyword separator: true when the statement closes here; `ended`
/// tells whether the end keyword was there at all.
bool readEnd(IParser::Pos & pos, Expected & expected, TokenType separator, StaticText end_keyword, bool & ended)
{
    // Callers need both outcomes: the end keyword without its separator fails the statement, while
    // no end keyword means more clauses may follow.
    ended = readKeyword(pos, expected, end_keyword);
    return ended && readSeparator(pos, expected, separator);
}

}

/// IF expr THEN stmt {ELSEIF expr THEN stmt | ELSE stmt}... END IF separator
bool ParserIfStmt::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!readKeyword(pos, expected, "IF"))
        return false;
    auto stmt = std::make_shared<ASTPLIfStmt>();
    // The leading IF branch goes into its own fields, not into _else_ifs.
    if (!ParserExpression(false).parse(pos, stmt->_if_expr, expected) || !readKeyword(pos, expected, "THEN")
        || !ParserStatement(pos, stmt->_then_stmt, expected, _separator_token))
        return false;

    while (true)
    {
        // Trace of IF a THEN s1; ELSEIF b THEN s2; END IF; after the first branch: this round
        // reads ELSEIF and adds b with s2, finds no ELSE, then readEnd matches END IF and the
        // separator, so the loop breaks.
        const bool else_if = readKeyword(pos, expected, "ELSEIF");
        if (else_if && !parseBranch(pos, expected, _separator_token, stmt->_else_ifs))
            return false;
        const bool otherwise = readKeyword(pos, expected, "ELSE");
        if (otherwise && !ParserStatement(pos, stmt->_else_stmt, expected, _separator_token))
            return false;
        bool ended = false;
        if (readEnd(pos, expected, _separator_token, "END IF", ended))
            break;
        // Fail when END IF was read without its separator, or when this round read neither ELSEIF
        // nor ELSE and so nothing else can follow.
        if (ended || (!else_if && !otherwise))
            return false;
    }
    node = std::move(stmt);
    return true;
}

/// CASE [expr] WHEN expr THEN stmt {WHEN expr THEN stmt | ELSE stmt}... END CASE separator
bool ParserCaseStmt::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!readKeyword(pos, expected, "CASE"))
        return false;
    auto stmt = std::make_shared<ASTPLCaseStmt>();
    // Without a leading WHEN, the tokens up to WHEN are the case operand, stored in _case_expr;
    // with WHEN first, _case_expr stays empty and each branch condition stands alone.
    if (!readKeyword(pos, expected, "WHEN")
        && !(ParserExpression(false).parse(pos, stmt->_case_expr, expected) && readKeyword(pos, expected, "WHEN")))
        return false;
    // At least one WHEN branch is required before END CASE is accepted.
    if (!parseBranch(pos, expected, _separator_token, stmt->_when_thens))
        return false;

    while (true)
    {
        bool ended = false;
        // The end is tested first in each round, so a CASE with a single branch closes on the
        // first pass.
        if (readEnd(pos, expected, _separator_token, "END CASE", ended))
            break;
        if (ended)
            return false;
        const bool when = readKeyword(pos, expected, "WHEN");
        if (when && !parseBranch(pos, expected, _separator_token, stmt->_when_thens))
            return false;
        const bool otherwise = readKeyword(pos, expected, "ELSE");
        if (otherwise && !ParserStatement(pos, stmt->_else_stmt, expected, _separator_token))
            return false;
        // A round that read neither WHEN nor ELSE, with END CASE absent, fails the statement.
        if (!when && !otherwise)
            return false;
    }
    node = std::move(stmt);
    return true;
}

/// ITERATE label separator
bool ParserIterateStmt::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    // The member pointer names the field of the new node that receives the label read after
    // ITERATE.
    return parseKeywordNameStatement<ASTPLIterateStmt>(pos, node, expected, _separator_token, "ITERATE",
                                                       &ASTPLIterateStmt::_label);
}

/// LEAVE label separator
bool ParserLeaveStmt::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    // Same helper as ITERATE, with LEAVE as the keyword and the LEAVE node's label field as the
    // target.
    return parseKeywordNameStatement<ASTPLLeaveStmt>(pos, node, expected, _separator_token, "LEAVE",
                                                     &ASTPLLeaveStmt::_label);
}

}
