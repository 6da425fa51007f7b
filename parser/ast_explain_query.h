/*
 * Declares the EXPLAIN head node, with its kind as a fixed-number enum and four optional
 * sub-trees: the query, settings, table function and table override.
 */
#pragma once

#include <cstdint>

#include "parser/iast.h"

namespace vexo::sql
{

/// The head of an EXPLAIN: its kind and optional settings.
class ASTExplainQuery : public IAST
{
public:
    static constexpr QueryKind KIND = QueryKind::T_ExplainQuery;

    enum ExplainKind : uint32_t
    {
        ParsedAST = 0,
        AnalyzedSyntax = 1,
        QueryTree = 2,
        QueryPlan = 3,
        QueryPipeline = 4,
        QueryEstimates = 5,
        TableOverride = 6,
        CurrentTransaction = 7,
    };

    ExplainKind _ep_kind = QueryPlan;
    ASTPtr _query;
    ASTPtr _ast_settings;
    ASTPtr _table_function;
    ASTPtr _table_override;

    ASTExplainQuery() : IAST(KIND) { }
    // Used by clone, so the copy keeps the source's kind instead of the QueryPlan default.
    explicit ASTExplainQuery(ExplainKind kind) : IAST(KIND), _ep_kind(kind) { }
    ASTPtr clone() const override;
};

}
