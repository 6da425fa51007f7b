#pragma once

#include "base/types.h"
#include "parser/iast.h"
#include "parser/iparser_base.h"

/// Column declarations: name, data type and column options.

namespace vexo::sql::myparser
{

/// One column. The option keys of `_column_options`: is_null, default,
/// on_update, auto_increment, unique_key, primary_key, comment, charset_name,
/// charset, collate, column_format, storage, generated, is_stored, invisible,
/// reference, constraint.
class ASTDeclareColumn : public IAST
{
public:
    static constexpr QueryKind KIND = T_DeclareColumn;

    String _name;
    /// ASTDataType of the column.
    ASTPtr _data_type;
    /// ASTDeclareOptions; empty when the column has no options.
    ASTPtr _column_options;

    ASTDeclareColumn() : IAST(KIND) { }
    /// Shares the children with `other`.
    ASTDeclareColumn(const ASTDeclareColumn & other) = default;
    ~ASTDeclareColumn() override;

    ASTPtr clone() const override;
};

/// name data_type [column options]
class ParserDeclareColumn : public IParserBase
{
public:
    const char * getName() const override { return "column declaration"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
