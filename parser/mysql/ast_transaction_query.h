#pragma once

#include "parser/iast.h"

/// Nodes of the transaction statements: SAVEPOINT, ROLLBACK TO SAVEPOINT,
/// RELEASE SAVEPOINT, START TRANSACTION, BEGIN, COMMIT and ROLLBACK.

namespace vexo::sql::myparser
{

/// The options of COMMIT and ROLLBACK.
struct TransactionOption
{
    enum class ChainType : uint8_t
    {
        T_Chain = 0,
        T_NoChain = 1,
        T_Unknown = 2,
    };

    enum class ReleaseType : uint8_t
    {
        T_Release = 0,
        T_NoRelease = 1,
        T_Unknown = 2,
    };

    bool _with_work = false;
    ChainType _chain = ChainType::T_Unknown;
    ReleaseType _release = ReleaseType::T_Unknown;
};

/// SAVEPOINT name
class ASTSavepoint : public IAST
{
public:
    static constexpr QueryKind KIND = T_Savepoint;

    String _identifier;

    ASTSavepoint() : IAST(KIND) { }
    ASTPtr clone() const override { return std::make_shared<ASTSavepoint>(*this); }
};

/// ROLLBACK [WORK] TO [SAVEPOINT] name
class ASTRollbackSavepoint : public IAST
{
public:
    static constexpr QueryKind KIND = T_RollbackSavepoint;

    String _identifier;

    ASTRollbackSavepoint() : IAST(KIND) { }
    ASTPtr clone() const override { return std::make_shared<ASTRollbackSavepoint>(*this); }
};

/// RELEASE SAVEPOINT name
class ASTReleaseSavepoint : public IAST
{
public:
    static constexpr QueryKind KIND = T_ReleaseSavepoint;

    String _identifier;

    ASTReleaseSavepoint() : IAST(KIND) { }
    ASTPtr clone() const override { return std::make_shared<ASTReleaseSavepoint>(*this); }
};

/// START TRANSACTION [characteristic, ...]
class ASTStartTransaction : public IAST
{
public:
    static constexpr QueryKind KIND = T_StartTransaction;

    /// ASTExpressionList of ASTDeclareOptions; empty before a parse.
    ASTPtr _trans_options;

    ASTStartTransaction() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// BEGIN [WORK]
class ASTBeginTransaction : public IAST
{
public:
    static constexpr QueryKind KIND = T_BeginTransaction;

    bool _with_work = false;

    ASTBeginTransaction() : IAST(KIND) { }
    ASTPtr clone() const override { return std::make_shared<ASTBeginTransaction>(*this); }
};

/// COMMIT [options]
class ASTCommitTransaction : public IAST
{
public:
    static constexpr QueryKind KIND = T_CommitTransaction;

    TransactionOption _option;

    ASTCommitTransaction() : IAST(KIND) { }
    ASTPtr clone() const override { return std::make_shared<ASTCommitTransaction>(*this); }
};

/// ROLLBACK [options]
class ASTRollbackTransaction : public IAST
{
public:
    static constexpr QueryKind KIND = T_RollbackTransaction;

    TransactionOption _option;

    ASTRollbackTransaction() : IAST(KIND) { }
    ASTPtr clone() const override { return std::make_shared<ASTRollbackTransaction>(*this); }
};

}
