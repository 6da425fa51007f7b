#pragma once

#include "base/types.h"
#include "parser/iast.h"
#include "parser/iparser_base.h"

/// CHECK constraints of tables and columns.

namespace vexo::sql::myparser
{

/// [CONSTRAINT [name]] CHECK (expression) [[NOT] ENFORCED].
class ASTDeclareConstraint : public IAST
{
public:
    static constexpr QueryKind KIND = T_DeclareConstraint;

    /// False only with NOT ENFORCED.
    bool _enforced = true;
    /// Empty when the constraint has no name.
    String _constraint_name;
    ASTPtr _check_expression;

    ASTDeclareConstraint() : IAST(KIND) { }
    /// Shares the expression with `other`.
    ASTDeclareConstraint(const ASTDeclareConstraint & other) = default;
    ~ASTDeclareConstraint() override { releaseSubtree(std::move(_check_expression)); }

    ASTPtr clone() const override;
};

/// [CONSTRAINT [name]] CHECK expression [NOT ENFORCED | ENFORCED]
class ParserDeclareConstraint : public IParserBase
{
public:
    const char * getName() const override { return "constraint declaration"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
