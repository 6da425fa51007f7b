#pragma once

#include <optional>

#include "common/field_val.h"
#include "parser/iast.h"
#include "parser/token_iterator.h"

namespace vexo::sql
{

/// A literal value. `_origin_str` keeps the source text where the literal
/// parser keeps it; `_begin`/`_end` are the literal's first token and the
/// token after it, valid only while the parse's token array lives.
class ASTLiteral : public IAST
{
public:
    static constexpr QueryKind KIND = T_Literal;

    FieldVal _value;
    std::optional<String> _origin_str;
    std::optional<TokenIterator> _begin;
    std::optional<TokenIterator> _end;
    /// Alias given to the literal where the grammar attaches one; empty otherwise.
    String _alias;

    explicit ASTLiteral(FieldVal value) : IAST(KIND), _value(std::move(value)) { }

    ASTPtr clone() const override;
};

}
