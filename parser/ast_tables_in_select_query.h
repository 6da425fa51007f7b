#pragma once

#include <cstdint>

#include "common/join.h"
#include "parser/iast.h"

namespace vexo::sql
{

/// GLOBAL or LOCAL before a join.
enum class JoinLocality : int32_t
{
    Unspecified = 0,
    Local = 1,
    Global = 2,
};

/// The strictness word of a join (ANY, ALL, ASOF, SEMI, ANTI / ONLY).
enum class JoinStrictness : int32_t
{
    Unspecified = 0,
    RightAny = 1,
    Any = 2,
    All = 3,
    Asof = 4,
    Semi = 5,
    Anti = 6,
};

/// The FROM clause: a list of ASTTablesInSelectQueryElement in source order.
class ASTTablesInSelectQuery : public IAST
{
public:
    static constexpr QueryKind KIND = QueryKind::T_TablesInSelect;

    ASTPtrs _children;

    ASTTablesInSelectQuery() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// One element of a FROM clause: the first table, a joined table, or an ARRAY JOIN.
class ASTTablesInSelectQueryElement : public IAST
{
public:
    static constexpr QueryKind KIND = QueryKind::T_TablesInSelectQueryElement;

    ASTPtr _table_join;       /// ASTTableJoin; empty for the first element and ARRAY JOIN
    ASTPtr _table_expression; /// ASTTableExpression; empty for ARRAY JOIN
    ASTPtr _array_join;       /// ASTArrayJoin; set only for ARRAY JOIN

    ASTTablesInSelectQueryElement() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// A table name, table function or subquery with FINAL and SAMPLE.
class ASTTableExpression : public IAST
{
public:
    static constexpr QueryKind KIND = QueryKind::T_TableExpression;

    ASTPtr _database_and_table_name;
    ASTPtr _table_function;
    ASTPtr _subquery;
    bool _final = false;
    ASTPtr _sample_size;
    ASTPtr _sample_offset;

    ASTTableExpression() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// How a FROM element joins the elements before it.
struct ASTTableJoin : public IAST
{
    static constexpr QueryKind KIND = QueryKind::T_TableJoin;

    JoinLocality _locality = JoinLocality::Unspecified;
    JoinStrictness _strictness = JoinStrictness::Unspecified;
    JoinKind _kind = JoinKind::Inner;
    ASTPtr _using_expression_list;
    ASTPtr _on_expression;

    ASTTableJoin() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// ARRAY JOIN / LEFT ARRAY JOIN with its array expressions.
class ASTArrayJoin : public IAST
{
public:
    static constexpr QueryKind KIND = QueryKind::T_ArrayJoin;

    enum class Kind : uint8_t
    {
        Inner = 0,
        Left = 1,
    };

    Kind _kind = Kind::Inner;
    ASTPtr _expression_list;

    ASTArrayJoin() : IAST(KIND) { }
    ASTPtr clone() const override;
};

}
