/*
 * Parses an UPDATE statement into an ASTUpdate, reading its parts in a fixed order: an optional
 * WITH element, the UPDATE keyword with optional LOW_PRIORITY and IGNORE flags, table references,
 * a SET list of assignments, then optional WHERE, ORDER BY and LIMIT through the shared clause
 * readers. Each optional reader returns true when its keyword is absent and false when the keyword
 * is there but what follows fails.
 */
#include "parser/parser_update_query.h"

#include "parser/ast_update_query.h"
#include "parser/common_parsers.h"
#include "parser/expression_element_parsers.h"
#include "parser/parser_table_reference.h"
#include "parser/parser_select_with_union_query.h"
#include "parser/statement_clauses.h"

namespace vexo::sql
{

const char * ParserUpdateQuery::getName() const
{
    return "update query";
}

/// [WITH element] UPDATE [LOW_PRIORITY] [IGNORE] table_references SET assignment, ...
/// [WHERE e] [ORDER BY e [ASC] [DESC]] [LIMIT n]
bool ParserUpdateQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    SelectWithUnionOutcomes subquery_outcomes(pos._tokens);

    ASTPtr with_element;
    if (!parseOptionalWithElement(pos, with_element, expected))
        return false;
    if (!parseKeyword(pos, "UPDATE", expected))
        return false;

    auto update = std::make_shared<ASTUpdate>();
    update->_with_expr = std::move(with_element);
    // Without LOW_PRIORITY, _update_type keeps the value ASTUpdate starts with.
    if (parseKeyword(pos, "LOW_PRIORITY", expected))
        update->_update_type = ASTUpdate::U_LowPriority;
    update->_is_ignore = parseKeyword(pos, "IGNORE", expected);

    if (!ParserTableReferencesQuery().parse(pos, update->_tbl_references, expected))
        return false;

    if (!parseKeyword(pos, "SET", expected)
        || !parseCommaSeparatedList(std::make_unique<ParserAssignValue>(), pos, update->_set_stmt, expected))
        return false;

    // O_Not_Relevant survives when there is no ORDER BY, because parseOptionalOrderBy leaves
    // direction untouched in that case; ORDER BY x DESC gives 1.
    uint8_t direction = ASTUpdate::O_Not_Relevant;
    if (!parseOptionalWhere(pos, update->_where_stmt, expected)
        || !parseOptionalOrderBy(pos, expected, update->_order_by_stmt, direction)
        || !parseOptionalRowLimit(pos, expected, update->_limit_row_count))
        return false;
    // The 0 from ASC or the 1 from DESC is cast straight into OrderByType.
    update->_order_by_type = static_cast<ASTUpdate::OrderByType>(direction);

    node = std::move(update);
    return true;
}

}
