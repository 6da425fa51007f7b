/*
 * Unit tests for makeASTFunction and for cloning ASTFunction. They check that the function name
 * alone picks the function-information class, case-sensitively, and sets that class's own fields.
 * They check how arguments are shared or moved into the argument list, and that clone copies every
 * sub-tree while keeping flags and names. They also check that freeing a 100000-level chain and
 * cloning a 50000-level chain both complete. Trees are compared through the text that
 * testing::printTree produces.
 */
#include <gtest/gtest.h>

#include "parser/ast_function.h"
#include "parser/ast_identifier.h"
#include "parser/ast_literal.h"
#include "parser/tests/tree_printer.h"

namespace vexo::sql
{
namespace
{

// Builds an identifier node to use as an argument in the cases below.
ASTPtr ident(const char * name)
{
    return std::make_shared<ASTIdentifier>(name);
}

// One row of the name table: a function name and the FunctionKind that makeASTFunction is expected
// to give it.
struct NameCase
{
    const char * name;
    FunctionKind kind;
};

// Pairs such as CAST/cast, tuple/Tuple and concat/CONCAT show that a change of letter case alone
// moves a name between a specific class and F_General.
TEST(MakeASTFunction, NameChoosesInformationClassCaseSensitively)
{
    // The empty name and unlisted names such as plus, lambda and toIntervalDay fall back to
    // F_General.
    const NameCase cases[] = {
        {"caseWithExpression", F_Case},
        {"multiIf", F_Case},
        {"CAST", F_Cast},
        {"cast", F_General},
        {"tuple", F_Tuple},
        {"Tuple", F_General},
        {"or", F_Between},
        {"and", F_Between},
        {"less", F_Between},
        {"greater", F_Between},
        {"greaterOrEquals", F_Between},
        {"lessOrEquals", F_Between},
        {"view", F_View},
        {"viewIfPermitted", F_View},
        {"extract", F_Extract},
        {"substring", F_SubString},
        {"position", F_Position},
        {"exists", F_Exists},
        {"left", F_Left},
        {"concat", F_Concat},
        {"CONCAT", F_General},
        {"trimBoth", F_Trim},
        {"trimLeft", F_Trim},
        {"trimRight", F_Trim},
        {"equals", F_Comparsion},
        {"notEquals", F_Comparsion},
        {"isNotDistinctFrom", F_Comparsion},
        {"plus", F_General},
        {"lambda", F_General},
        {"toIntervalDay", F_General},
        {"", F_General},
    };
    for (const auto & c : cases)
    {
        // Called with no arguments, so the name is the only input that can decide the kind.
        auto f = makeASTFunction(c.name);
        EXPECT_EQ(f->GetFunctionType(), c.kind) << c.name;
        EXPECT_EQ(tryGetFunctionType(f), c.kind) << c.name;
        // printTree must echo the name with empty brackets, so for the empty name the expected
        // text is just "()".
        EXPECT_EQ(testing::printTree(f), std::string(c.name) + "()") << c.name;
    }
}

// Each check Casts to the info class the name should produce; the CastChecksTheKind test shows a
// wrong class throws, so each line also confirms the class.
TEST(MakeASTFunction, OwnFieldsFollowTheName)
{
    EXPECT_EQ(makeASTFunction("CONCAT")->_func_info->Cast<GeneralFunctionInfo>()._func_name, "CONCAT");
    EXPECT_FALSE(makeASTFunction("multiIf")->_func_info->Cast<CaseFunctionInfo>()._with_expression);
    EXPECT_TRUE(makeASTFunction("caseWithExpression")->_func_info->Cast<CaseFunctionInfo>()._with_expression);
    EXPECT_FALSE(makeASTFunction("view")->_func_info->Cast<ViewFunctionInfo>()._if_permitted);
    EXPECT_TRUE(makeASTFunction("viewIfPermitted")->_func_info->Cast<ViewFunctionInfo>()._if_permitted);
    EXPECT_EQ(makeASTFunction("less")->_func_info->Cast<BetweenFunctionInfo>()._btype, BetweenFunctionInfo::B_Less);
    EXPECT_EQ(makeASTFunction("lessOrEquals")->_func_info->Cast<BetweenFunctionInfo>()._btype,
              BetweenFunctionInfo::B_LessOrEquals);
    EXPECT_EQ(makeASTFunction("equals")->_func_info->Cast<ComparsionFunctionInfo>()._comparsion_type,
              ComparsionFunctionInfo::C_Equal);
    EXPECT_EQ(makeASTFunction("isNotDistinctFrom")->_func_info->Cast<ComparsionFunctionInfo>()._comparsion_type,
              ComparsionFunctionInfo::C_IsNotDistinctFrom);

    // With an argument given, the trim info still records the right side, and printTree shows the
    // argument.
    auto trim = makeASTFunction("trimRight", ident("s"));
    EXPECT_EQ(trim->_func_info->Cast<TrimFunctionInfo>()._type, TrimFunctionInfo::T_Right);
    EXPECT_EQ(testing::printTree(trim), "trimRight(s)");
}

// A name a setter does not know leaves the earlier value in place: greater stays after plus, and
// less stays after and.
TEST(MakeASTFunction, SettersIgnoreUnknownNames)
{
    BetweenFunctionInfo between;
    between.SetBetweenType("greater");
    between.SetBetweenType("plus");
    EXPECT_EQ(between._btype, BetweenFunctionInfo::B_Greater);

    ComparsionFunctionInfo comparison;
    comparison.setComparisonType("less");
    comparison.setComparisonType("and");
    EXPECT_EQ(comparison._comparsion_type, ComparsionFunctionInfo::C_Less);
}

// Covers each argument form makeASTFunction takes: none, single nodes, an ASTPtrs by reference or
// moved, and a node that is itself a list.
TEST(MakeASTFunction, ArgumentShapes)
{
    auto a = ident("a");
    auto b = ident("b");

    // Even with no arguments the argument list exists, is empty and uses ',' as its separator.
    auto empty = makeASTFunction("now");
    ASSERT_TRUE(empty->_func_info->_arguments);
    EXPECT_EQ(empty->_func_info->_arguments->Cast<ASTExpressionList>().size(), 0u);
    EXPECT_EQ(empty->_func_info->_arguments->Cast<ASTExpressionList>()._separator, ',');

    /// Nodes passed by reference are shared, not copied.
    auto two = makeASTFunction("plus", a, b);
    EXPECT_EQ(two->_func_info->_arguments->Cast<ASTExpressionList>()._children[0], a);
    EXPECT_EQ(testing::printTree(two), "plus(a, b)");

    /// A list by reference: the caller keeps its elements, both lists hold the same nodes.
    ASTPtrs list{a, b};
    auto shared = makeASTFunction("tuple", list);
    // Passing the list by reference leaves the caller's two elements in place.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(shared->_func_info->_arguments->Cast<ASTExpressionList>()._children[1], list[1]);

    /// A list handed over is moved in whole.
    ASTPtrs moved{a, b, ident("c")};
    // Three moved elements, all printed in order.
    auto taken = makeASTFunction("tuple", std::move(moved));
    EXPECT_EQ(testing::printTree(taken), "tuple(a, b, c)");

    /// An expression list passed as an argument is one argument.
    auto pattern = std::make_shared<ASTExpressionList>();
    pattern->_children = {a, b};
    // concat gets one argument, which printTree shows in square brackets, rather than two.
    auto concat = makeASTFunction("concat", pattern);
    EXPECT_EQ(concat->_func_info->_arguments->Cast<ASTExpressionList>().size(), 1u);
    EXPECT_EQ(testing::printTree(concat), "concat([a, b])");

    /// Mixed: a literal and nodes of other classes.
    auto unit = std::make_shared<ASTLiteral>(FieldVal(String("day")));
    // The string literal prints in single quotes among the identifier arguments.
    EXPECT_EQ(testing::printTree(makeASTFunction("dateDiff", unit, a, b)), "dateDiff('day', a, b)");
}

// Builds multiply(plus(a, b), c) with an alias, parameters, a filter, a window name and a nulls
// action. It then checks that the clone prints the same but owns new info, argument, parameter and
// filter nodes.
TEST(ASTFunctionClone, DeepCopyOfNestedFunctions)
{
    auto inner = makeASTFunction("plus", ident("a"), ident("b"));
    auto outer = makeASTFunction("multiply", inner, ident("c"));
    outer->_alias = "x";
    outer->_func_info->_parameters = std::make_shared<ASTExpressionList>();
    outer->_func_info->_filter_expr = ident("f");
    outer->_func_info->_is_window_function = true;
    outer->_func_info->_window_name = "w";
    outer->_func_info->_nulls_action = NullsAction::IGNORE_NULLS;

    auto copy_ptr = outer->clone();
    auto & copy = copy_ptr->Cast<ASTFunction>();
    EXPECT_EQ(copy._alias, "x");
    EXPECT_EQ(testing::printTree(copy_ptr), testing::printTree(outer));
    // EXPECT_NE compares pointers here, so a clone that shared these nodes with the source would
    // fail.
    EXPECT_NE(copy._func_info, outer->_func_info);
    EXPECT_NE(copy._func_info->_arguments, outer->_func_info->_arguments);
    EXPECT_NE(copy._func_info->_parameters, outer->_func_info->_parameters);
    EXPECT_NE(copy._func_info->_filter_expr, outer->_func_info->_filter_expr);
    // Plain values such as the window name and the nulls action come across with equal values.
    EXPECT_EQ(copy._func_info->_window_name, "w");
    EXPECT_EQ(copy._func_info->_nulls_action, NullsAction::IGNORE_NULLS);

    /// Changing the clone's inner argument list leaves the source alone.
    auto & copy_inner = copy._func_info->_arguments->Cast<ASTExpressionList>()._children[0]->Cast<ASTFunction>();
    // Adding z to the clone's inner plus shows that the nested function was copied too, and not
    // only the outer one.
    copy_inner._func_info->_arguments->Cast<ASTExpressionList>()._children.push_back(ident("z"));
    EXPECT_EQ(testing::printTree(inner), "plus(a, b)");
    EXPECT_EQ(testing::printTree(copy_inner), "plus(a, b, z)");
}

// Fields outside the argument list, such as the distinct and compound-name flags and the between
// type, are carried over by clone.
TEST(ASTFunctionClone, OwnFieldsAndNameSurvive)
{
    auto general = makeASTFunction("count", ident("x"));
    auto & info = general->_func_info->Cast<GeneralFunctionInfo>();
    // The flags are set after construction, so the clone can only get them from the node, not from
    // the name.
    info._is_distinct = true;
    info._is_compound_name = true;
    auto copy = general->clone();
    const auto & copy_info = copy->Cast<ASTFunction>()._func_info->Cast<GeneralFunctionInfo>();
    EXPECT_EQ(copy_info._func_name, "count");
    EXPECT_TRUE(copy_info._is_distinct);
    EXPECT_TRUE(copy_info._is_compound_name);

    auto between = makeASTFunction("greaterOrEquals", ident("x"), ident("y"))->clone();
    EXPECT_EQ(between->Cast<ASTFunction>()._func_info->Cast<BetweenFunctionInfo>()._btype,
              BetweenFunctionInfo::B_GreaterOrEquals);
}

// A default ASTFunction has no _func_info, and its clone has none either.
TEST(ASTFunctionClone, NodeWithoutInformationClonesWithoutOne)
{
    ASTFunction bare;
    EXPECT_FALSE(bare.clone()->Cast<ASTFunction>()._func_info);
}

// Unlike clone, copy-constructing an info object directly keeps the same argument pointer.
TEST(FunctionInfo, CopyConstructorSharesSubTrees)
{
    auto f = makeASTFunction("tuple", ident("a"));
    TupleFunctionInfo copy(f->_func_info->Cast<TupleFunctionInfo>());
    EXPECT_EQ(copy._arguments, f->_func_info->_arguments);
}

// Casting a TupleFunctionInfo to GeneralFunctionInfo throws, and tryGetFunctionType on a node that
// is not a function gives F_None.
TEST(FunctionInfo, CastChecksTheKind)
{
    auto f = makeASTFunction("tuple");
    EXPECT_THROW(f->_func_info->Cast<GeneralFunctionInfo>(), InternalException);
    EXPECT_EQ(tryGetFunctionType(ident("a")), F_None);
}

/// x + y + y + ... with `depth` operators, as the operator engine builds it:
/// each node holds the previous one as its first argument.
ASTPtr deepPlusChain(int depth)
{
    ASTPtr chain = std::make_shared<ASTIdentifier>("x");
    // Moving chain into the call hands its only reference to the new node, so each level is owned
    // solely by its parent. Depth 3 gives plus(plus(plus(x, y), y), y).
    for (int i = 0; i < depth; ++i)
        chain = makeASTFunction("plus", std::move(chain), std::make_shared<ASTIdentifier>("y"));
    return chain;
}

TEST(ASTFunction, FreeingAVeryDeepChainDoesNotRecurse)
{
    // With 100000 levels, a destructor that recursed once per level would nest 100000 frames.
    ASTPtr chain = deepPlusChain(100000);
    // A second owner is taken on the level just below the top before the whole chain is released.
    ASTPtr shared_inner = chain->Cast<ASTFunction>()._func_info->_arguments->Cast<ASTExpressionList>()._children[0];
    // Releasing the top frees every level that is not also held elsewhere.
    chain.reset();
    /// A sub-tree with another owner survives.
    EXPECT_EQ(shared_inner.use_count(), 1);
    // The kept level still has both of its arguments, so its sub-tree was not torn down.
    EXPECT_EQ(shared_inner->Cast<ASTFunction>()._func_info->_arguments->Cast<ASTExpressionList>().size(), 2u);
    shared_inner.reset();
}

TEST(ASTFunction, CopyingAVeryDeepChainDoesNotRecurse)
{
    ASTPtr chain = deepPlusChain(50000);

    // Clones the 50000-level chain; the walk below checks the copy level by level.
    ASTPtr copy = chain->clone();
    /// Walk both chains side by side: every level is a new node with the same content.
    const IAST * a = chain.get();
    const IAST * b = copy.get();
    size_t levels = 0;
    // Follows the first arguments down until it reaches the identifier x at the bottom.
    while (a->_kind == T_Function)
    {
        ASSERT_EQ(b->_kind, T_Function);
        const auto & a_args = a->Cast<ASTFunction>()._func_info->_arguments->Cast<ASTExpressionList>();
        const auto & b_args = b->Cast<ASTFunction>()._func_info->_arguments->Cast<ASTExpressionList>();
        ASSERT_NE(&a_args, &b_args);
        ASSERT_EQ(b_args.size(), 2u);
        // The second arguments, the y identifiers, must be new nodes in the copy too.
        ASSERT_NE(a_args._children[1], b_args._children[1]);
        a = a_args._children[0].get();
        b = b_args._children[0].get();
        ++levels;
    }
    // Exactly 50000 function levels, the depth passed to deepPlusChain.
    EXPECT_EQ(levels, 50000u);
    // Even the bottom x identifier is a separate node in the copy.
    EXPECT_NE(a, b);
    EXPECT_EQ(b->Cast<ASTIdentifier>().name(), "x");
}

}
}
