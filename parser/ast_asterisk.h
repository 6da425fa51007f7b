#pragma once

#include "parser/iast.h"

namespace vexo::sql
{

/// `*` in a select list, optionally with column transformers.
class ASTAsterisk : public IAST
{
public:
    static constexpr QueryKind KIND = T_Asterisk;

    ASTPtr _transformers;
    ASTPtr _expression; /// Shared, not copied, by clone.

    ASTAsterisk() : IAST(KIND) { }

    ASTPtr clone() const override;
};

/// `qualifier.*`, optionally with column transformers.
class ASTQualifiedAsterisk : public IAST
{
public:
    static constexpr QueryKind KIND = T_QualifiedAsterisk;

    ASTPtr _qualifier;
    ASTPtr _transformers;

    ASTQualifiedAsterisk() : IAST(KIND) { }

    ASTPtr clone() const override;
};

}
