#pragma once

#include <vector>

#include "parser/iast.h"

/// Nodes of USE and FLUSH.

namespace vexo::sql
{

/// USE name
class ASTUseDB : public IAST
{
public:
    static constexpr QueryKind KIND = T_UseDB;

    /// The name as written, without quotes.
    String _db_name;

    ASTUseDB() : IAST(KIND) { }
    ASTPtr clone() const override { return std::make_shared<ASTUseDB>(*this); }
};

}

namespace vexo::sql::myparser
{

/// FLUSH [NO_WRITE_TO_BINLOG] [LOCAL] {options | TABLES ...}
class ASTFlushQuery : public IAST
{
public:
    static constexpr QueryKind KIND = T_FlushQuery;

    enum FlushType : uint8_t
    {
        F_NoWriteToBinlog = 0,
        F_Local = 1,
        F_Normal = 2,
    };

    FlushType _flush_type = F_Normal;
    /// Option form: ASTExpressionList of ASTFlushOption; empty in the TABLES form.
    ASTPtr _flush_option;
    /// TABLES form: the ASTFlushTables; empty in the option form.
    ASTPtr _tables_option;

    ASTFlushQuery() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// One flush option, such as BINARY LOGS or RELAY LOGS FOR CHANNEL name.
class ASTFlushOption : public IAST
{
public:
    static constexpr QueryKind KIND = T_FlushOption;

    enum FlushOptionType : uint8_t
    {
        T_BinaryLogs = 0,
        T_EngineLogs = 1,
        T_ErrorLogs = 2,
        T_GeneralLogs = 3,
        T_Hosts = 4,
        T_Logs = 5,
        T_Privileges = 6,
        T_OptimizerCosts = 7,
        T_RelayLogs = 8,
        T_SlowLogs = 9,
        T_Status = 10,
        T_UserResources = 11,
        T_Unknown = 12,
    };

    FlushOptionType _option_type = T_Unknown;
    String _channel_name;

    ASTFlushOption() : IAST(KIND) { }
    ASTPtr clone() const override { return std::make_shared<ASTFlushOption>(*this); }
};

/// TABLES [names] [WITH READ LOCK] [FOR EXPORT]
class ASTFlushTables : public IAST
{
public:
    static constexpr QueryKind KIND = T_FlushTables;

    std::vector<String> _tbl_names;
    bool _with_read_lock = false;
    bool _for_export = false;

    ASTFlushTables() : IAST(KIND) { }
    ASTPtr clone() const override { return std::make_shared<ASTFlushTables>(*this); }
};

}
