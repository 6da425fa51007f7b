/*
 * Clones and parses RENAME TABLE. ParserRenameTableQuery reads the keyword phrase and passes each
 * comma-separated element to ParserRTOptionQuery. Each element becomes one ASTRTOption holding two
 * compound identifiers around TO. Both clone methods build a fresh node and fill each child
 * pointer through cloneIfSet.
 */
#include "parser/mysql/parser_rename_table.h"

#include "parser/ast_clone_helpers.h"
#include "parser/expression_element_parsers.h"
#include "parser/mysql/parser_definition_helpers.h"
#include "parser/statement_clauses.h"

namespace vexo::sql::myparser
{

ASTPtr ASTRenameTable::clone() const
{
    auto res = std::make_shared<ASTRenameTable>();
    // The whole option list goes through cloneIfSet as one child, not pair by pair.
    res->_rt_options = cloneIfSet(_rt_options);
    return res;
}

ASTPtr ASTRTOption::clone() const
{
    auto res = std::make_shared<ASTRTOption>();
    res->_old_name = cloneIfSet(_old_name);
    res->_new_name = cloneIfSet(_new_name);
    return res;
}

/// RENAME TABLE old TO new [, old TO new ...]
bool ParserRenameTableQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto rename = std::make_shared<ASTRenameTable>();
    // The list parser runs only after RENAME TABLE has matched. node is assigned only on success,
    // so a failed parse leaves it untouched.
    if (!keyword("RENAME TABLE", pos, expected)
        || !parseCommaSeparatedList(std::make_unique<ParserRTOptionQuery>(), pos, rename->_rt_options, expected))
        return false;
    node = std::move(rename);
    return true;
}

/// old TO new
bool ParserRTOptionQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto pair = std::make_shared<ASTRTOption>();
    // The three steps run in order. A missing TO, or a missing second name, fails the whole pair.
    if (!ParserCompoundIdentifier(false).parse(pos, pair->_old_name, expected) || !keyword("TO", pos, expected)
        || !ParserCompoundIdentifier(false).parse(pos, pair->_new_name, expected))
        return false;
    node = std::move(pair);
    return true;
}

}
