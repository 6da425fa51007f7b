#pragma once

#include <string_view>

#include "parser/iast.h"

namespace vexo::sql
{
class ASTIdentifier;
}

namespace vexo::sql::myparser
{
class ASTDeclareColumn;
}

/// Checked reading of the parse tree for the rewrites: a missing node is a
/// mismatch like a node of another class, and raises IAST's cast error.

namespace corvane
{

/// `node` as class T.
template <typename T>
const T & nodeAs(const vexo::sql::ASTPtr & node)
{
    if (!node)
        vexo::sql::IAST::throwCastError();
    return node->Cast<T>();
}

/// The children of an optional list node (an ASTExpressionList); none when it is absent.
const vexo::sql::ASTPtrs & listChildren(const vexo::sql::ASTPtr & list);

/// `table` or `db`.`table` for a name of one or two parts. A name of more
/// parts names no table corvane knows (dropping a part would act on another
/// table), so it throws NotConvertible, as does a name of none.
vexo::sql::String tableNameText(const vexo::sql::ASTIdentifier & name);

/// The text of a string literal; throws NotConvertible(`what`) for any other value.
vexo::sql::String stringLiteralText(const vexo::sql::ASTPtr & value, const char * what);

/// The value of one option of a column declaration; an empty pointer when it
/// is not set. Refers into the tree (or to a static empty pointer): no copy.
const vexo::sql::ASTPtr & columnOption(const vexo::sql::myparser::ASTDeclareColumn & column, std::string_view key);

}
