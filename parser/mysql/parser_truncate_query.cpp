/*
 * Builds and copies the TRUNCATE TABLE node. The parser reads TRUNCATE, an optional TABLE and a
 * compound name into _tbl_name, and clone copies that name through cloneIfSet.
 */
#include "parser/mysql/parser_truncate_query.h"

#include "parser/ast_clone_helpers.h"
#include "parser/expression_element_parsers.h"
#include "parser/mysql/parser_definition_helpers.h"

namespace vexo::sql::myparser
{

ASTPtr ASTTruncateTable::clone() const
{
    auto res = std::make_shared<ASTTruncateTable>();
    res->_tbl_name = cloneIfSet(_tbl_name);
    return res;
}

/// TRUNCATE [TABLE] name
bool ParserTruncateQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto truncate = std::make_shared<ASTTruncateTable>();
    if (!keyword("TRUNCATE", pos, expected))
        return false;
    // TABLE is optional and its result ignored, so "TRUNCATE t" and "TRUNCATE TABLE t" give the
    // same node.
    keyword("TABLE", pos, expected);
    if (!ParserCompoundIdentifier(false).parse(pos, truncate->_tbl_name, expected))
        return false;
    node = std::move(truncate);
    return true;
}

}
