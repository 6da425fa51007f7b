/*
 * Builds and copies function information. makeFunctionInfo picks the information class from a
 * function name, and the two setters turn operator names into enum values. ASTFunction::clone
 * copies a node together with its information, whose sub-trees FunctionInfoOf::clone deep-copies
 * through cloneCommon.
 */
#include "parser/ast_function.h"

#include <string_view>

namespace vexo::sql
{

namespace
{

// Default-constructs an information class, so its kind comes from the FunctionInfoOf base.
template <typename Info>
std::shared_ptr<Info> make()
{
    return std::make_shared<Info>();
}

}

// Each sub-tree is moved out and handed to releaseSubtree rather than left to the member
// destructors.
FunctionInfo::~FunctionInfo()
{
    releaseSubtree(std::move(_arguments));
    releaseSubtree(std::move(_parameters));
    releaseSubtree(std::move(_filter_expr));
    releaseSubtree(std::move(_window_definition));
}

// Runs after the member-wise copy in FunctionInfoOf::clone. Without it, the copy and the source
// would share their argument, parameter, filter and window trees.
void FunctionInfo::cloneCommon()
{
    cloneInPlace(_arguments);
    cloneInPlace(_parameters);
    cloneInPlace(_filter_expr);
    cloneInPlace(_window_definition);
}

void BetweenFunctionInfo::SetBetweenType(const String & name)
{
    if (name == "less")
        _btype = B_Less;
    else if (name == "greater")
        _btype = B_Greater;
    else if (name == "or")
        _btype = B_Or;
    else if (name == "and")
        _btype = B_And;
    else if (name == "greaterOrEquals")
        _btype = B_GreaterOrEquals;
    else if (name == "lessOrEquals")
        _btype = B_LessOrEquals;
}

void ComparsionFunctionInfo::setComparisonType(const String & name)
{
    if (name == "equals")
        _comparsion_type = C_Equal;
    else if (name == "notEquals")
        _comparsion_type = C_NotEqual;
    else if (name == "lessOrEquals")
        _comparsion_type = C_LessOrEquals;
    else if (name == "greaterOrEquals")
        _comparsion_type = C_GreaterOrEquals;
    else if (name == "less")
        _comparsion_type = C_Less;
    else if (name == "greater")
        _comparsion_type = C_Greater;
    else if (name == "isNotDistinctFrom")
        _comparsion_type = C_IsNotDistinctFrom;
}

// A node without information gives a copy without information. Otherwise the information's own
// clone deep-copies its sub-trees, so the two nodes share nothing through it.
ASTPtr ASTFunction::clone() const
{
    auto res = std::make_shared<ASTFunction>();
    res->_kind = _kind;
    res->_alias = _alias;
    if (_func_info)
        res->_func_info = _func_info->clone();
    return res;
}

FunctionKind tryGetFunctionType(ASTPtr node)
{
    // A null node, or a node of any other kind, returns F_None before the cast, so Cast does not
    // throw here.
    if (!node || node->_kind != T_Function)
        return F_None;
    const auto & function = node->Cast<ASTFunction>();
    return function._func_info ? function._func_info->_kind : F_None;
}

namespace detail
{

/// Names are compared whole and case-sensitively, in this order; the first match decides.
FunctionInfoPtr makeFunctionInfo(const String & name)
{
    /// Compared as views: a length test settles most names without a byte compare.
    const std::string_view n = name;
    // Both CASE forms share one class, and `_with_expression` records which of the two names was
    // given.
    if (n == "caseWithExpression" || n == "multiIf")
    {
        auto info = make<CaseFunctionInfo>();
        info->_with_expression = n == "caseWithExpression";
        return info;
    }
    if (n == "CAST")
        return make<CastFunctionInfo>();
    if (n == "tuple")
        return make<TupleFunctionInfo>();
    // The ordering operators and "and"/"or" all get Between information; for example,
    // "greaterOrEquals" gives B_GreaterOrEquals through SetBetweenType.
    if (n == "or" || n == "and" || n == "less" || n == "greater" || n == "greaterOrEquals" || n == "lessOrEquals")
    {
        auto info = make<BetweenFunctionInfo>();
        info->SetBetweenType(name);
        return info;
    }
    if (n == "view" || n == "viewIfPermitted")
    {
        auto info = make<ViewFunctionInfo>();
        info->_if_permitted = n == "viewIfPermitted";
        return info;
    }
    if (n == "extract")
        return make<ExtractFunctionInfo>();
    if (n == "substring")
        return make<SubstringFunctionInfo>();
    if (n == "position")
        return make<PositionFunctionInfo>();
    if (n == "exists")
        return make<ExistsFunctionInfo>();
    if (n == "left")
        return make<LeftFunctionInfo>();
    if (n == "concat")
        return make<ConcatFunctionInfo>();
    if (n == "trimBoth" || n == "trimLeft" || n == "trimRight")
    {
        auto info = make<TrimFunctionInfo>();
        // Only the three trim names reach this branch, so "trimLeft" gives T_Left and the last arm
        // covers "trimRight".
        info->_type = n == "trimBoth" ? TrimFunctionInfo::T_Both
            : n == "trimLeft"         ? TrimFunctionInfo::T_Left
                                      : TrimFunctionInfo::T_Right;
        return info;
    }
    if (n == "equals" || n == "notEquals" || n == "isNotDistinctFrom")
    {
        auto info = make<ComparsionFunctionInfo>();
        info->setComparisonType(name);
        return info;
    }
    // Any other name, including one in a different case such as "cast", gets general information
    // that keeps the name as given.
    return std::make_shared<GeneralFunctionInfo>(name);
}

}

}
