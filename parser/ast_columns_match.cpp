/*
 * Compiles COLUMNS patterns and copies the four matcher nodes. List and qualified nodes deep-copy
 * their sub-trees through cloneIfSet. The regexp nodes keep the pattern text beside a shared
 * compiled matcher, so a copy never recompiles.
 */
#include "parser/ast_columns_match.h"

#include <re2/re2.h>

#include "parser/ast_clone_helpers.h"

namespace vexo::sql
{

void compileColumnsPattern(const String & pattern, ColumnMatcherPtr & matcher)
{
    // Quiet keeps re2 from logging a bad pattern; the failure is read from ok() and error()
    // instead.
    matcher = std::make_shared<re2::RE2>(pattern, re2::RE2::Quiet);
    if (!matcher->ok())
        throw InternalException("COLUMNS pattern %s cannot be compiled: %s", pattern, matcher->error());
}

ASTPtr ASTColumnsListMatcher::clone() const
{
    auto res = std::make_shared<ASTColumnsListMatcher>();
    res->_column_list = cloneIfSet(_column_list);
    res->_transformers = cloneIfSet(_transformers);
    return res;
}

ASTPtr ASTColumnsRegexpMatcher::clone() const
{
    auto res = std::make_shared<ASTColumnsRegexpMatcher>();
    res->_column_list = cloneIfSet(_column_list);
    res->_transformers = cloneIfSet(_transformers);
    res->_original_pattern = _original_pattern;
    // Because the pointer is copied rather than the pattern recompiled, this clone cannot throw a
    // pattern error.
    res->_column_matcher = _column_matcher;
    return res;
}

ASTPtr ASTQualifiedColumnsListMatcher::clone() const
{
    auto res = std::make_shared<ASTQualifiedColumnsListMatcher>();
    res->_qualifier = cloneIfSet(_qualifier);
    res->_column_list = cloneIfSet(_column_list);
    res->_transformers = cloneIfSet(_transformers);
    return res;
}

void ASTQualifiedColumnsRegexpMatcher::setPattern(String pattern, bool set_matcher)
{
    _original_pattern = std::move(pattern);
    // With set_matcher false, `_column_matcher` is left as it was, and setMatcher can supply one.
    if (set_matcher)
        compileColumnsPattern(_original_pattern, _column_matcher);
}

ASTPtr ASTQualifiedColumnsRegexpMatcher::clone() const
{
    /// The qualifier and transformers are shared with the source.
    return std::make_shared<ASTQualifiedColumnsRegexpMatcher>(*this);
}

}
