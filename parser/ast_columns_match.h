#pragma once

#include <memory>

#include "parser/iast.h"

namespace re2
{
class RE2;
}

namespace vexo::sql
{

using ColumnMatcherPtr = std::shared_ptr<re2::RE2>;

/// Compiles a COLUMNS / EXCEPT pattern (re2, quiet) into `matcher`; throws
/// "COLUMNS pattern %s cannot be compiled: %s" when it does not compile,
/// leaving the failed matcher in place.
void compileColumnsPattern(const String & pattern, ColumnMatcherPtr & matcher);

/// COLUMNS(a, b)
class ASTColumnsListMatcher : public IAST
{
public:
    static constexpr QueryKind KIND = T_ColumnsListMatch;

    ASTPtr _column_list;
    ASTPtr _transformers;

    ASTColumnsListMatcher() : IAST(KIND) { }

    ASTPtr clone() const override;
};

/// COLUMNS('regexp')
class ASTColumnsRegexpMatcher : public IAST
{
public:
    static constexpr QueryKind KIND = T_ColumnsRegexpMatch;

    ASTPtr _column_list;
    ASTPtr _transformers;
    String _original_pattern;
    ColumnMatcherPtr _column_matcher; /// Shared by copies.

    ASTColumnsRegexpMatcher() : IAST(KIND) { }

    const String & getPattern() const { return _original_pattern; }
    const ColumnMatcherPtr & getMatcher() const { return _column_matcher; }

    ASTPtr clone() const override;
};

/// qualifier.COLUMNS(a, b)
class ASTQualifiedColumnsListMatcher : public IAST
{
public:
    static constexpr QueryKind KIND = T_QualifiedColumnsListMatch;

    ASTPtr _qualifier;
    ASTPtr _column_list;
    ASTPtr _transformers;

    ASTQualifiedColumnsListMatcher() : IAST(KIND) { }

    ASTPtr clone() const override;
};

/// qualifier.COLUMNS('regexp')
class ASTQualifiedColumnsRegexpMatcher : public IAST
{
public:
    static constexpr QueryKind KIND = T_QualifiedColumnsRegexpMatch;

    ASTPtr _qualifier;
    ASTPtr _transformers;
    ColumnMatcherPtr _column_matcher;
    String _original_pattern;

    ASTQualifiedColumnsRegexpMatcher() : IAST(KIND) { }

    /// Stores the pattern; compiles it into a new matcher when `set_matcher`.
    void setPattern(String pattern, bool set_matcher = true);
    void setMatcher(ColumnMatcherPtr && matcher) { _column_matcher = std::move(matcher); }

    ASTPtr clone() const override;
};

}
