/*
 * Copies the column transformer nodes. Each clone builds a fresh node, copies its flags and
 * strings, and deep-copies child nodes in order through cloneChildren or cloneIfSet.
 */
#include "parser/ast_columns_transformers.h"

#include "parser/ast_clone_helpers.h"
#include "parser/ast_expression_list.h"

namespace vexo::sql
{

ASTPtr ASTColumnsTransformerList::clone() const
{
    auto res = std::make_shared<ASTColumnsTransformerList>();
    // Null elements stay null in the copy, which keeps positions aligned with the source.
    cloneChildren(_elements, res->_elements);
    return res;
}

ASTPtr ASTColumnsApplyTransformer::clone() const
{
    auto res = std::make_shared<ASTColumnsApplyTransformer>();
    res->_func_name = _func_name;
    res->_parameters = cloneIfSet(_parameters);
    res->_lambda = cloneIfSet(_lambda);
    res->_lambda_arg = _lambda_arg;
    res->_column_name_prefix = _column_name_prefix;
    return res;
}

// The pattern is stored before it is compiled, so after a compile error `_original_pattern`
// already holds the new text.
void ASTColumnsExceptTransformer::setPattern(String pattern)
{
    _original_pattern = std::move(pattern);
    compileColumnsPattern(_original_pattern, _column_matcher);
}

ASTPtr ASTColumnsExceptTransformer::clone() const
{
    auto res = std::make_shared<ASTColumnsExceptTransformer>();
    res->_is_strict = _is_strict;
    res->_original_pattern = _original_pattern;
    res->_column_matcher = _column_matcher;
    cloneChildren(_children, res->_children);
    return res;
}

ASTPtr ASTColumnsReplaceTransformer::Replacement::clone() const
{
    auto res = std::make_shared<Replacement>();
    res->_name = _name;
    cloneChildren(_children, res->_children);
    return res;
}

ASTPtr ASTColumnsReplaceTransformer::clone() const
{
    auto res = std::make_shared<ASTColumnsReplaceTransformer>();
    res->_is_strict = _is_strict;
    // Each child is a Replacement, so its own clone copies the name and deep-copies the replacing
    // expression.
    cloneChildren(_children, res->_children);
    return res;
}

}
