/*
 * Reads parse-tree nodes for the rewrites. A node of the wrong class raises IAST's cast error, and
 * a name or value corvane cannot take raises NotConvertible. listChildren and columnKeys accept an
 * absent list or option set and give an empty result.
 */
#include "handler/node_access.h"

#include "handler/rewrite/corvane_text.h"
#include "parser/ast_expression_list.h"
#include "parser/ast_identifier.h"
#include "parser/ast_literal.h"
#include "parser/mysql/parser_declare_column.h"
#include "parser/mysql/parser_declare_option.h"

namespace corvane
{

using namespace vexo::sql;
using namespace std::string_view_literals;

const ASTPtrs & listChildren(const ASTPtr & list)
{
    // A static empty vector lets the absent case return a reference, as the present case does; a
    // local would dangle once the function returns.
    static const ASTPtrs none;
    return list ? list->Cast<ASTExpressionList>()._children : none;
}

String tableNameText(const ASTIdentifier & name)
{
    const auto & parts = name._name_parts;
    // A name with query parameters is refused even when it has one or two parts.
    if (parts.empty() || parts.size() > 2 || !name._name_params.empty())
        throw NotConvertible("table name of other than one or two parts");
    if (parts.size() == 1)
        return quoteIdentifier(parts[0]);
    return qualifiedName(parts[0], parts[1]);
}

const String & stringLiteralText(const ASTPtr & value, const char * what)
{
    // nodeAs raises the cast error for a null node or a node of another class before the type is
    // checked.
    const auto & literal = nodeAs<ASTLiteral>(value)._value;
    if (literal.getType() != FieldVal::Types::String)
        throw NotConvertible(what);
    return literal.get<String>();
}

ColumnKeys columnKeys(const myparser::ASTDeclareColumn & column)
{
    ColumnKeys keys;
    if (!column._column_options)
        return keys;
    // Options with a null value are skipped, so a flag is set only for an option that has a value;
    // if COMMENT appears more than once, the last one is kept.
    for (const auto & [key, value] : column._column_options->Cast<myparser::ASTDeclareOptions>()._changes)
    {
        if (!value)
            continue;
        if (key == "primary_key"sv)
            keys.primary_key = true;
        else if (key == "unique_key"sv)
            keys.unique_key = true;
        else if (key == "auto_increment"sv)
            keys.auto_increment = true;
        else if (key == "comment"sv)
            keys.comment = &value;
    }
    return keys;
}

}
