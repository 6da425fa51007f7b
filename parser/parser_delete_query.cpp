/*
 * Parses a MySQL DELETE statement into an ASTDelete. After an optional WITH element, the DELETE
 * keyword and its modifiers, a FROM directly following picks the single-table form: a name, alias,
 * partitions, USING, WHERE, ORDER BY and LIMIT. Any other token picks the multi-table form, which
 * reads a t.* list before a required FROM. Both forms fill one ASTDelete in place, and node is set
 * only after the chosen form succeeds.
 */
#include "parser/parser_delete_query.h"

#include "parser/ast_delete_query.h"
#include "parser/ast_identifier.h"
#include "parser/common_parsers.h"
#include "parser/expression_element_parsers.h"
#include "parser/keyword_check.h"
#include "parser/parser_table_reference.h"
#include "parser/parser_select_with_union_query.h"
#include "parser/statement_clauses.h"

namespace vexo::sql
{

namespace
{

/// db.t.*, ...
bool parseQualifiedAsterisks(IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    return parseCommaSeparatedList(std::make_unique<ParserQualifiedAsterisk>(), pos, node, expected);
}

/// FROM name [AS alias] [PARTITION (p, ...)] [USING table_references] [WHERE e] [ORDER BY e [ASC] [DESC]] [LIMIT n]
bool parseSingleTableForm(IParser::Pos & pos, Expected & expected, ASTDelete & del)
{
    // A plain table name is tried first; a qualified asterisk list is the fallback, as in DELETE
    // FROM t1.*, t2.* USING refs.
    if (!ParserCompoundIdentifier(false).parse(pos, del._tbl_name, expected)
        && !parseQualifiedAsterisks(pos, del._tbl_name, expected))
        return false;

    ASTPtr alias;
    if (ParserAlias(false).parse(pos, alias, expected))
        tryGetIdentifierNameInto(alias.get(), del._alias);

    // A PARTITION or USING keyword commits to its clause: a missing or broken list after it fails
    // the whole statement.
    if (keyword("PARTITION", pos, expected) && !parseBracketedNameList(pos, expected, del._partition_names))
        return false;

    if (keyword("USING", pos, expected) && !ParserTableReferencesQuery().parse(pos, del._table_references, expected))
        return false;

    // direction starts at O_Not_Relevant and is later cast straight into OrderByType, so whatever
    // parseOptionalOrderBy writes must be an OrderByType value.
    uint8_t direction = ASTDelete::O_Not_Relevant;
    if (!parseOptionalWhere(pos, del._where_stmt, expected)
        || !parseOptionalOrderBy(pos, expected, del._order_by_stmt, direction)
        || !parseOptionalRowLimit(pos, expected, del._limit_row_count))
        return false;
    del._order_by_type = static_cast<ASTDelete::OrderByType>(direction);
    return true;
}

/// t1.*, t2.* FROM table_references [WHERE e]
bool parseMultiTableForm(IParser::Pos & pos, Expected & expected, ASTDelete & del)
{
    // The multi-table form has no ORDER BY or LIMIT, and FROM is required after the asterisk list.
    return parseQualifiedAsterisks(pos, del._tbl_name, expected) && keyword("FROM", pos, expected)
        && ParserTableReferencesQuery().parse(pos, del._table_references, expected)
        && parseOptionalWhere(pos, del._where_stmt, expected);
}

}

const char * ParserDeleteQuery::getName() const
{
    return "delete query";
}

/// [WITH element] DELETE [LOW_PRIORITY] [QUICK] [IGNORE] (FROM single_table_form | multi_table_form)
bool ParserDeleteQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    SelectWithUnionOutcomes subquery_outcomes(pos._tokens);

    ASTPtr with_element;
    if (!parseOptionalWithElement(pos, with_element, expected))
        return false;
    if (!keyword("DELETE", pos, expected))
        return false;

    auto del = std::make_shared<ASTDelete>();
    del->_with_expr = std::move(with_element);

    // Each modifier is tried once in this fixed order and only one is stored, the last matched:
    // DELETE LOW_PRIORITY QUICK keeps D_Quick.
    if (keyword("LOW_PRIORITY", pos, expected))
        del->_delete_type = ASTDelete::D_LowPriority;
    if (keyword("QUICK", pos, expected))
        del->_delete_type = ASTDelete::D_Quick;
    if (keyword("IGNORE", pos, expected))
        del->_delete_type = ASTDelete::D_Ignore;

    // FROM right after the modifiers means the single-table form; any other token is taken as the
    // start of a t.* list.
    const bool single_table = keyword("FROM", pos, expected);
    if (single_table ? !parseSingleTableForm(pos, expected, *del) : !parseMultiTableForm(pos, expected, *del))
        return false;

    node = std::move(del);
    return true;
}

}
