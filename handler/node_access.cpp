#include "handler/node_access.h"

#include "handler/corvane_text.h"
#include "parser/ast_expression_list.h"
#include "parser/ast_identifier.h"
#include "parser/ast_literal.h"
#include "parser/mysql/parser_declare_column.h"
#include "parser/mysql/parser_declare_option.h"

namespace corvane
{

using namespace vexo::sql;

const ASTPtrs & listChildren(const ASTPtr & list)
{
    static const ASTPtrs none;
    return list ? list->Cast<ASTExpressionList>()._children : none;
}

String tableNameText(const ASTIdentifier & name)
{
    const auto & parts = name._name_parts;
    if (parts.empty() || parts.size() > 2)
        throw NotConvertible("table name of more than two parts");
    if (parts.size() == 1)
        return quoteIdentifier(parts[0]);
    return qualifiedName(parts[0], parts[1]);
}

String stringLiteralText(const ASTPtr & value, const char * what)
{
    const auto & literal = nodeAs<ASTLiteral>(value)._value;
    if (literal.getType() != FieldVal::Types::String)
        throw NotConvertible(what);
    return literal.get<String>();
}

const ASTPtr & columnOption(const myparser::ASTDeclareColumn & column, std::string_view key)
{
    static const ASTPtr none;
    if (!column._column_options)
        return none;
    const auto & options = column._column_options->Cast<myparser::ASTDeclareOptions>()._changes;
    const auto it = options.find(key);
    return it == options.end() ? none : it->second;
}

}
