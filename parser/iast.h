#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include <absl/container/inlined_vector.h>

#include "base/types.h"
#include "common/exception.h"
#include "parser/tree_budget.h"

/// The base of every syntax-tree node.

namespace vexo::sql
{

/// Node kinds. The numbers are fixed: the rewrite service dispatches on them.
enum QueryKind : uint16_t
{
    T_None = 0,
    T_CreateDatabase = 1,
    T_CreateSchema = 2,
    T_CreateTable = 3,
    T_CreateEvent = 4,
    T_CreateIndex = 5,
    T_CreateFunction = 6,
    T_CreateProcedure = 7,
    T_CreateView = 8,
    T_CreateServer = 9,
    T_CreateTrigger = 10,
    T_CreateTablespace = 11,
    T_CreateLogfileGroup = 12,
    T_CreateSpatialReferenceSystem = 13,
    T_AlterTable = 14,
    T_AlterDatabase = 15,
    T_AlterView = 16,
    T_AlterEvent = 17,
    T_AlterFunction = 18,
    T_AlterProcedure = 19,
    T_AlterServer = 20,
    T_AlterLogfileGroup = 21,
    T_AlterTablespace = 22,
    T_AlterInstance = 23,
    T_DropDatabase = 24,
    T_DropTable = 25,
    T_DropIndex = 26,
    T_DropView = 27,
    T_DropEvent = 28,
    T_DropFunction = 29,
    T_DropProcedure = 30,
    T_DropTrigger = 31,
    T_DropServer = 32,
    T_DropTablespace = 33,
    T_DropLogfileGroup = 34,
    T_DropSpatialReferenceSystem = 35,
    T_RenameTable = 36,
    T_RTOption = 37,
    T_TruncateTable = 38,
    T_Select = 39,
    T_SelectWithUnion = 40,
    T_WithElement = 41,
    T_OrderByElement = 42,
    T_InterpolateElement = 43,
    T_WindowDefinition = 44,
    T_QueryParameter = 45,
    T_QualifiedAsterisk = 46,
    T_Asterisk = 47,
    T_ColumnsTransformerList = 48,
    T_ColumnsListMatch = 49,
    T_ColumnsRegexpMatch = 50,
    T_LambdaFunction = 51,
    T_ExplainQuery = 52,
    T_Subquery = 53,
    T_TablesInSelect = 54,
    T_TablesInSelectQueryElement = 55,
    T_TableExpression = 56,
    T_TableReference = 57,
    T_JoinedTable = 58,
    T_TableFactor = 59,
    T_TableFactorTableIdent = 60,
    T_TableFactorIndexHint = 61,
    T_ColumnsApplyTransformer = 62,
    T_ColumnsExceptTransformer = 63,
    T_ColumnsReplaceTransformer = 64,
    T_QualifiedColumnsListMatch = 65,
    T_QualifiedColumnsRegexpMatch = 66,
    T_Replacement = 67,
    T_SetQuery = 68,
    T_TableJoin = 69,
    T_SampleRatio = 70,
    T_ArrayJoin = 71,
    T_DeclareReference = 72,
    T_DeclareConstraint = 73,
    T_DeclarePartitionOptions = 74,
    T_DeclarePartition = 75,
    T_DeclareSubPartition = 76,
    T_WindowListElement = 77,
    T_DeclareOptions = 78,
    T_DeclareIndex = 79,
    T_DeclareColumn = 80,
    T_CreateDefines = 81,
    T_IndexKeyPart = 82,
    T_AlterOption = 83,
    T_AlterColumnOption = 84,
    T_AlterKeyOption = 85,
    T_AlterCheckOption = 86,
    T_AlterConstraintOption = 87,
    T_AlterPartitionOption = 88,
    T_ProcedureProcParameter = 89,
    T_Insert = 90,
    T_Delete = 91,
    T_Update = 92,
    T_LockTable = 93,
    T_LTOption = 94,
    T_UnLockTable = 95,
    T_LockInstance = 96,
    T_UnLockInstance = 97,
    T_UseDB = 98,
    T_CreateSequence = 99,
    T_AlterSequence = 100,
    T_DropSequence = 101,
    T_FlushQuery = 102,
    T_FlushOption = 103,
    T_FlushTables = 104,
    T_Savepoint = 105,
    T_RollbackSavepoint = 106,
    T_ReleaseSavepoint = 107,
    T_StartTransaction = 108,
    T_BeginTransaction = 109,
    T_CommitTransaction = 110,
    T_RollbackTransaction = 111,
    T_PLDeclareType = 112,
    T_PLDeclareCondition = 113,
    T_PLDeclareHandler = 114,
    T_PLDeclareHandlerConditionVal = 115,
    T_PLGetDiagnositics = 116,
    T_PLGetDiagnositicsInfoItem = 117,
    T_PLCodeBlock = 118,
    T_PLIfStmt = 119,
    T_PLCaseStmt = 120,
    T_PLResignalStmt = 121,
    T_PLSignalStmt = 122,
    T_PLSignalCondVal = 123,
    T_PLDeclareCursorStmt = 124,
    T_PLOpenCursorStmt = 125,
    T_PLCloseCursorStmt = 126,
    T_PLFetchCursorStmt = 127,
    T_PLReturnStmt = 128,
    T_PLLeaveStmt = 129,
    T_PLIterateStmt = 130,
    T_Grant = 131,
    T_PrivColumn = 132,
    T_UserRole = 133,
    T_PrivLevel = 134,
    T_Revoke = 135,
    T_UserAuth = 136,
    T_PwdLockOption = 137,
    T_TlsOption = 138,
    T_CreateUser = 139,
    T_AlterUser = 140,
    T_DropUser = 141,
    T_RnUser = 142,
    T_RenameUser = 143,
    T_DropRole = 144,
    T_CreateRole = 145,
    T_SetRole = 146,
    T_SetDefaultRole = 147,
    T_SetPassword = 148,
    T_AnalyzeTable = 149,
    T_CheckTable = 150,
    T_ChecksumTable = 151,
    T_OptimizeTable = 152,
    T_RepairTable = 153,
    T_DataType = 154,
    T_WithAlias = 155,
    T_Function = 156,
    T_AssignValue = 157,
    T_Literal = 158,
    T_Identifier = 159,
    T_ExpressionList = 160,
};

class IAST;

namespace detail
{
/// The estimate of each node kind, by kind number, for treeNodeBytes.
constexpr std::array<uint16_t, T_ExpressionList + 1> treeNodeBytesByKind()
{
    std::array<uint16_t, T_ExpressionList + 1> bytes{};
    bytes.fill(static_cast<uint16_t>(TREE_NODE_BYTES));
    /// With its information object; with the vector of its name parts; the
    /// classes of more than 232 bytes.
    for (QueryKind kind : {T_Function, T_Identifier, T_Select, T_Insert, T_AlterKeyOption, T_AlterUser})
        bytes[kind] = 320;
    bytes[T_Literal] = 224;
    bytes[T_ExpressionList] = 192;
    return bytes;
}
inline constexpr std::array<uint16_t, T_ExpressionList + 1> TREE_NODE_BYTES_BY_KIND = treeNodeBytesByKind();
}

/// What a node of `kind` is counted as against the allowance of a parse
/// (tree_budget.h): its bytes with the control block, the allocator's
/// rounding and its slot in its parent's child list, measured for the
/// kinds that long statements are made of.
constexpr int64_t treeNodeBytes(QueryKind kind)
{
    return kind < detail::TREE_NODE_BYTES_BY_KIND.size() ? detail::TREE_NODE_BYTES_BY_KIND[kind] : TREE_NODE_BYTES;
}

/// The owning handle of a node; empty means no node.
using ASTPtr = std::shared_ptr<IAST>;
/// Child lists: seven elements inline, the heap beyond that.
using ASTPtrs = absl::InlinedVector<ASTPtr, 7>;

/// Base of every node. Nodes are plain data made with std::make_shared of
/// their own class; each class has a static KIND that its constructor stores
/// in `_kind`. Nothing points upwards, so trees have no cycles.
class IAST : public std::enable_shared_from_this<IAST>
{
public:
    static constexpr QueryKind KIND = T_None;

    QueryKind _kind = T_None;

    /// Every node, also a copy, is counted against the allowance of the
    /// parse running on this thread (tree_budget.h) while it lives.
    explicit IAST(QueryKind kind) : _kind(kind) { chargeTree(treeNodeBytes(kind)); }
    IAST(const IAST & other) : std::enable_shared_from_this<IAST>(other), _kind(other._kind)
    {
        chargeTree(treeNodeBytes(_kind));
    }
    IAST & operator=(const IAST &) = default;
    virtual ~IAST() { refundTree(treeNodeBytes(_kind)); }

    /// A deep copy of the node (sub-trees the node class names as shared excepted).
    virtual ASTPtr clone() const = 0;

    /// The node as class T, if its kind is T's kind; otherwise throws the cast error.
    template <typename T>
    T & Cast()
    {
        if (_kind != T::KIND)
            throwCastError();
        return static_cast<T &>(*this);
    }

    template <typename T>
    const T & Cast() const
    {
        if (_kind != T::KIND)
            throwCastError();
        return static_cast<const T &>(*this);
    }

    /// A shared owner of this node (which must be owned by a shared pointer).
    ASTPtr ptr() { return shared_from_this(); }

    [[noreturn]] static void throwCastError();
};

/// Drops one owner of a sub-tree. When it is the last owner, the sub-tree is
/// freed by a loop on this thread instead of by nested destructors, so that
/// freeing a very deep tree (a long operator chain) cannot exhaust the
/// stack. Node classes whose children can nest without bound call it from
/// their destructors for each child.
void releaseSubtree(ASTPtr && node) noexcept;

/// Replaces `slot`, which holds a node of the tree being copied, by a deep
/// copy of it. Copies started while another copy is under way on this thread
/// are queued and finished by the outermost one, so that copying a very deep
/// tree (a long operator chain) takes a loop rather than nested calls. Meant
/// for child slots that are fixed members of a fresh, heap-held copy: the
/// slot must keep its address until the outermost copy returns, and until
/// then it may still point at the source's node.
void cloneInPlace(ASTPtr & slot);

template <typename Children>
void releaseSubtrees(Children & children) noexcept
{
    for (auto & child : children)
        releaseSubtree(std::move(child));
}

}
