#pragma once

#include <memory>

#include "parser/ast_expression_list.h"
#include "parser/iast.h"
#include "parser/iparser_base.h"

/// The body of CREATE TABLE: the comma-separated columns, indexes and CHECK
/// constraints between its brackets, sorted by kind.

namespace vexo::sql::myparser
{

class ASTCreateDefines : public IAST
{
public:
    static constexpr QueryKind KIND = T_CreateDefines;

    /// Each list holds its elements in the order written and is absent (not
    /// empty) when the body has no element of its kind.
    std::shared_ptr<ASTExpressionList> _columns;    /// ASTDeclareColumn
    std::shared_ptr<ASTExpressionList> _indices;    /// ASTDeclareIndex
    std::shared_ptr<ASTExpressionList> _contraints; /// ASTDeclareConstraint

    ASTCreateDefines() : IAST(KIND) { }
    /// Shares the lists with `other`.
    ASTCreateDefines(const ASTCreateDefines & other) = default;

    ASTPtr clone() const override;
};

/// One table element: an index, a CHECK constraint or a column, tried in this order.
class ParserCreateDefine : public IParserBase
{
public:
    const char * getName() const override { return "table property (column, index, constraint)"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// element {, element}, without the brackets around it.
class ParserCreateDefines : public IParserBase
{
public:
    const char * getName() const override { return "table property list (column, index, constraint)"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
