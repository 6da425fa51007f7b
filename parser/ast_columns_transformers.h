#pragma once

#include "parser/ast_columns_match.h"
#include "parser/iast.h"

namespace vexo::sql
{

/// The APPLY, EXCEPT and REPLACE transformers after an asterisk or matcher, in written order.
class ASTColumnsTransformerList : public IAST
{
public:
    static constexpr QueryKind KIND = T_ColumnsTransformerList;

    ASTPtrs _elements;

    ASTColumnsTransformerList() : IAST(KIND) { }

    ASTPtr clone() const override;
};

/// APPLY(function) / APPLY(x -> expression)
class ASTColumnsApplyTransformer : public IAST
{
public:
    static constexpr QueryKind KIND = T_ColumnsApplyTransformer;

    String _func_name;
    ASTPtr _parameters;
    ASTPtr _lambda;
    String _lambda_arg;
    String _column_name_prefix;

    ASTColumnsApplyTransformer() : IAST(KIND) { }

    ASTPtr clone() const override;
};

/// EXCEPT [STRICT] (columns) / EXCEPT('regexp')
class ASTColumnsExceptTransformer : public IAST
{
public:
    static constexpr QueryKind KIND = T_ColumnsExceptTransformer;

    bool _is_strict = false;
    String _original_pattern;
    ColumnMatcherPtr _column_matcher; /// Shared by copies.
    ASTPtrs _children;                /// The excepted column identifiers.

    ASTColumnsExceptTransformer() : IAST(KIND) { }

    /// Stores the pattern and compiles it; throws when it does not compile.
    void setPattern(String pattern);

    ASTPtr clone() const override;
};

/// REPLACE [STRICT] (expression AS name, ...)
class ASTColumnsReplaceTransformer : public IAST
{
public:
    static constexpr QueryKind KIND = T_ColumnsReplaceTransformer;

    /// One `expression AS name`.
    class Replacement : public IAST
    {
    public:
        static constexpr QueryKind KIND = T_Replacement;

        String _name;
        ASTPtrs _children; /// The replacing expression.

        Replacement() : IAST(KIND) { }

        ASTPtr clone() const override;
    };

    bool _is_strict = false;
    ASTPtrs _children; /// Replacement nodes.

    ASTColumnsReplaceTransformer() : IAST(KIND) { }

    ASTPtr clone() const override;
};

}
