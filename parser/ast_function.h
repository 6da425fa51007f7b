#pragma once

#include <memory>
#include <utility>

#include "parser/ast_expression_list.h"
#include "parser/iast.h"

/// Function nodes: every call and operator application is an ASTFunction
/// whose information object (a FunctionInfo subclass, chosen from the
/// function name by makeASTFunction) tells which form it is and holds the
/// arguments and the call's modifiers.

namespace vexo::sql
{

/// The class of a function's information. Numbers are fixed; some have no class.
enum FunctionKind : uint8_t
{
    F_None = 0,
    F_Case = 1,
    F_Date = 2,
    F_DateTime = 3,
    F_Tuple = 4,
    F_View = 5,
    F_Extract = 6,
    F_SubString = 7,
    F_Position = 8,
    F_Exists = 9,
    F_Concat = 10,
    F_RegexQuotaMeta = 11,
    F_ReplaceRegexp = 12,
    F_Comparsion = 13,
    F_Trim = 14,
    F_Cast = 15,
    F_Array = 16,
    F_Interval = 17,
    F_Between = 18,
    F_Lambda = 19,
    F_Left = 20,
    F_General = 21,
};

enum class NullsAction : uint8_t
{
    EMPTY = 0,
    RESPECT_NULLS = 1,
    IGNORE_NULLS = 2,
};

class FunctionInfo;
using FunctionInfoPtr = std::shared_ptr<FunctionInfo>;

/// Base of the information classes. A member-wise copy shares every sub-tree
/// with its source; only `clone` copies them.
class FunctionInfo
{
public:
    static constexpr FunctionKind KIND = F_None;

    FunctionKind _kind;
    ASTPtr _arguments;   /// ASTExpressionList of the arguments, separator ','.
    ASTPtr _parameters;  /// name(parameters)(arguments); empty otherwise.
    ASTPtr _filter_expr; /// FILTER (WHERE condition).
    bool _is_window_function = false;
    String _window_name;
    ASTPtr _window_definition;
    NullsAction _nulls_action = NullsAction::EMPTY;

    explicit FunctionInfo(FunctionKind kind) : _kind(kind) { }
    FunctionInfo(const FunctionInfo &) = default;
    FunctionInfo(FunctionInfo &&) = default;
    virtual ~FunctionInfo();

    virtual FunctionInfoPtr clone() const = 0;

    /// Replaces the sub-trees that are set by deep copies of them.
    void cloneCommon();

    /// This information as class T, if its kind is T's; otherwise throws the cast error.
    template <typename T>
    T & Cast()
    {
        if (_kind != T::KIND)
            IAST::throwCastError();
        return static_cast<T &>(*this);
    }

    template <typename T>
    const T & Cast() const
    {
        if (_kind != T::KIND)
            IAST::throwCastError();
        return static_cast<const T &>(*this);
    }
};

/// Gives each information class its kind and its clone.
template <typename Derived, FunctionKind Kind>
class FunctionInfoOf : public FunctionInfo
{
public:
    static constexpr FunctionKind KIND = Kind;

    FunctionInfoOf() : FunctionInfo(Kind) { }

    FunctionInfoPtr clone() const override
    {
        auto res = std::make_shared<Derived>(static_cast<const Derived &>(*this));
        res->cloneCommon();
        return res;
    }
};

class GeneralFunctionInfo : public FunctionInfoOf<GeneralFunctionInfo, F_General>
{
public:
    bool _is_distinct = false;      /// DISTINCT before the arguments.
    String _func_name;              /// The name given to makeASTFunction.
    bool _is_compound_name = false; /// The name was written with dots.

    explicit GeneralFunctionInfo(const String & func_name) : _func_name(func_name) { }
};

class CaseFunctionInfo : public FunctionInfoOf<CaseFunctionInfo, F_Case>
{
public:
    bool _with_expression = false; /// CASE x WHEN ... ("caseWithExpression") rather than "multiIf".
};

class BetweenFunctionInfo : public FunctionInfoOf<BetweenFunctionInfo, F_Between>
{
public:
    enum BetweenType : uint8_t
    {
        B_Less = 0,
        B_Greater = 1,
        B_Or = 2,
        B_And = 3,
        B_GreaterOrEquals = 4,
        B_LessOrEquals = 5,
    };

    BetweenType _btype = B_Less;

    /// Sets `_btype` from an operator name; other names leave it unchanged.
    void SetBetweenType(const String & name);
};

class ViewFunctionInfo : public FunctionInfoOf<ViewFunctionInfo, F_View>
{
public:
    bool _if_permitted = false; /// "viewIfPermitted".
};

class ComparsionFunctionInfo : public FunctionInfoOf<ComparsionFunctionInfo, F_Comparsion>
{
public:
    enum ComparsionType : uint8_t
    {
        C_Equal = 0,
        C_NotEqual = 1,
        C_LessOrEquals = 2,
        C_GreaterOrEquals = 3,
        C_Less = 4,
        C_Greater = 5,
        C_IsNotDistinctFrom = 6,
    };

    ComparsionType _comparsion_type = C_Equal;

    /// Sets `_comparsion_type` from an operator name; other names leave it unchanged.
    void setComparisonType(const String & name);
};

class TrimFunctionInfo : public FunctionInfoOf<TrimFunctionInfo, F_Trim>
{
public:
    enum TrimType : uint8_t
    {
        T_Left = 0,
        T_Right = 1,
        T_Both = 2,
    };

    TrimType _type = T_Left;
};

class CastFunctionInfo : public FunctionInfoOf<CastFunctionInfo, F_Cast>
{ };
class TupleFunctionInfo : public FunctionInfoOf<TupleFunctionInfo, F_Tuple>
{ };
class ExtractFunctionInfo : public FunctionInfoOf<ExtractFunctionInfo, F_Extract>
{ };
class SubstringFunctionInfo : public FunctionInfoOf<SubstringFunctionInfo, F_SubString>
{ };
class PositionFunctionInfo : public FunctionInfoOf<PositionFunctionInfo, F_Position>
{ };
class ExistsFunctionInfo : public FunctionInfoOf<ExistsFunctionInfo, F_Exists>
{ };
class ConcatFunctionInfo : public FunctionInfoOf<ConcatFunctionInfo, F_Concat>
{ };
class LeftFunctionInfo : public FunctionInfoOf<LeftFunctionInfo, F_Left>
{ };
/// Never made by makeASTFunction: interval and lambda nodes carry GeneralFunctionInfo.
class IntervalFunctionInfo : public FunctionInfoOf<IntervalFunctionInfo, F_Interval>
{ };
class LambdaFunctionInfo : public FunctionInfoOf<LambdaFunctionInfo, F_Lambda>
{ };

/// A function call or operator application.
class ASTFunction : public IAST
{
public:
    static constexpr QueryKind KIND = T_Function;

    FunctionInfoPtr _func_info;
    String _alias;

    ASTFunction() : IAST(KIND) { }
    ASTFunction(const ASTFunction &) = default;
    ASTFunction(ASTFunction &&) = default;

    /// The kind of the information; the node must have one.
    FunctionKind GetFunctionType() const { return _func_info->_kind; }

    ASTPtr clone() const override;
};

/// The information kind of a function node; F_None for a node of another
/// kind or a function node without information.
FunctionKind tryGetFunctionType(const ASTPtr & node);

namespace detail
{
/// The information object for a function name (whole, case-sensitive match).
FunctionInfoPtr makeFunctionInfo(const String & name);

/// A list handed over: moved in whole, elements untouched.
inline void appendFunctionArgument(ASTPtrs & list, ASTPtrs && args)
{
    if (list.empty())
        list = std::move(args);
    else
        for (auto & arg : args)
            list.push_back(std::move(arg));
}

/// A list by reference: its elements are shared, the caller keeps them.
inline void appendFunctionArgument(ASTPtrs & list, const ASTPtrs & args)
{
    list.insert(list.end(), args.begin(), args.end());
}

inline void appendFunctionArgument(ASTPtrs & list, ASTPtrs & args)
{
    list.insert(list.end(), args.begin(), args.end());
}

/// One node of any class: moved in when a temporary, shared otherwise.
template <typename T>
void appendFunctionArgument(ASTPtrs & list, const std::shared_ptr<T> & node)
{
    list.push_back(node);
}

template <typename T>
void appendFunctionArgument(ASTPtrs & list, std::shared_ptr<T> && node)
{
    list.push_back(std::move(node));
}
}

/// Makes a function node named `name` whose argument list holds `args` in
/// order: nodes of any class, or node lists (a list handed over with
/// std::move is moved in whole; a list by reference is shared element-wise).
/// An expression-list node passed as an argument is one argument, not spliced.
template <typename... Args>
std::shared_ptr<ASTFunction> makeASTFunction(const String & name, Args &&... args)
{
    auto function = std::make_shared<ASTFunction>();
    auto arguments = std::make_shared<ASTExpressionList>();
    (detail::appendFunctionArgument(arguments->_children, std::forward<Args>(args)), ...);

    function->_func_info = detail::makeFunctionInfo(name);
    function->_func_info->_arguments = std::move(arguments);
    return function;
}

}
