#pragma once

#include <string_view>

#include "common/sql_types.h"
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

/// The type's details as `T`, when the type has details of kind `kind`
/// (each kind is held by one class only); null otherwise.
template <typename T>
const T * typeInfo(const vexo::sql::LogicalType & type, vexo::sql::ExtraTypeInfoType kind)
{
    const auto & info = type.GetExtraTypeInfo();
    if (!info || info->_type != kind)
        return nullptr;
    return &info->Cast<T>();
}

/// The children of an optional list node (an ASTExpressionList); none when it is absent.
const vexo::sql::ASTPtrs & listChildren(const vexo::sql::ASTPtr & list);

/// `table` or `db`.`table` for a name of one or two parts. A name of more
/// parts names no table corvane knows (dropping a part would act on another
/// table), so it throws NotConvertible, as does a name of none, one made of
/// query parameters, and one with an empty part or bytes corvane cannot take.
vexo::sql::String tableNameText(const vexo::sql::ASTIdentifier & name);

/// The text of a string literal (in the tree); throws NotConvertible(`what`) for any other value.
const vexo::sql::String & stringLiteralText(const vexo::sql::ASTPtr & value, const char * what);

/// The key options and the comment of a column declaration (each set when
/// the column has the option with a value), read in one pass over its options.
struct ColumnKeys
{
    bool primary_key = false;
    bool unique_key = false;
    bool auto_increment = false;
    /// The COMMENT value; null when there is none. Points into the tree.
    const vexo::sql::ASTPtr * comment = nullptr;
};

ColumnKeys columnKeys(const vexo::sql::myparser::ASTDeclareColumn & column);

}
