#pragma once

#include "parser/iast.h"

/// Nodes of LOCK TABLES, LOCK INSTANCE FOR BACKUP, UNLOCK TABLES and UNLOCK INSTANCE.

namespace vexo::sql::myparser
{

/// LOCK TABLE[S] option, ...
class ASTLockTable : public IAST
{
public:
    static constexpr QueryKind KIND = T_LockTable;

    /// ASTExpressionList of ASTLTOption, in statement order.
    ASTPtr _lt_options;

    ASTLockTable() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// One locked table: name [AS alias] [lock type].
class ASTLTOption : public IAST
{
public:
    static constexpr QueryKind KIND = T_LTOption;

    enum LockType : uint8_t
    {
        T_READ_NO_INSERT = 0,     /// READ
        T_READ = 1,               /// READ LOCAL
        T_WRITE_DEFAULT = 2,      /// WRITE
        T_WRITE_LOW_PRIORITY = 3, /// LOW_PRIORITY WRITE
        T_Unknown = 4,            /// no lock type written
    };

    ASTPtr _tbl_name;
    String _alias;
    LockType _lock_type = T_Unknown;

    ASTLTOption() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// UNLOCK TABLE[S]
class ASTUnLockTable : public IAST
{
public:
    static constexpr QueryKind KIND = T_UnLockTable;

    ASTUnLockTable() : IAST(KIND) { }
    ASTPtr clone() const override { return std::make_shared<ASTUnLockTable>(); }
};

/// LOCK INSTANCE FOR BACKUP
class ASTLockInstance : public IAST
{
public:
    static constexpr QueryKind KIND = T_LockInstance;

    ASTLockInstance() : IAST(KIND) { }
    ASTPtr clone() const override { return std::make_shared<ASTLockInstance>(); }
};

/// UNLOCK INSTANCE
class ASTUnLockInstance : public IAST
{
public:
    static constexpr QueryKind KIND = T_UnLockInstance;

    ASTUnLockInstance() : IAST(KIND) { }
    ASTPtr clone() const override { return std::make_shared<ASTUnLockInstance>(); }
};

}
