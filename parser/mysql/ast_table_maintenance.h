#pragma once

#include "parser/iast.h"

/// Nodes of ANALYZE, CHECK, CHECKSUM, OPTIMIZE and REPAIR TABLE. Each table
/// list is an ASTExpressionList of ASTIdentifier (t or db.t), possibly empty.

namespace vexo::sql::myparser
{

/// ANALYZE [NO_WRITE_TO_BINLOG | LOCAL] TABLE names [histogram clauses]
class ASTAnalyzeTable : public IAST
{
public:
    static constexpr QueryKind KIND = T_AnalyzeTable;

    enum class AnalyzeType : uint8_t
    {
        A_NoWriteToBinlog = 0,
        A_Local = 1,
        A_Normal = 2,
    };

    AnalyzeType _type = AnalyzeType::A_Normal;
    ASTPtr _tbl_names;
    /// The columns of the last UPDATE or DROP HISTOGRAM clause; empty without one.
    ASTPtr _col_names;
    /// WITH n BUCKETS; 0 when not given or not an integer.
    Int32 _buckets = 0;

    ASTAnalyzeTable() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// CHECK TABLE names [options]
class ASTCheckTable : public IAST
{
public:
    static constexpr QueryKind KIND = T_CheckTable;

    ASTPtr _tbl_names;
    /// ASTDeclareOptions of the options given; empty without any.
    ASTPtr _options;

    ASTCheckTable() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// CHECKSUM TABLE names [QUICK | EXTENDED]
class ASTChecksumTable : public IAST
{
public:
    static constexpr QueryKind KIND = T_ChecksumTable;

    enum class ChecksumType : uint8_t
    {
        C_Quick = 0,
        C_Extended = 1,
        C_Normal = 2,
    };

    ChecksumType _type = ChecksumType::C_Normal;
    ASTPtr _tbl_names;

    ASTChecksumTable() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// OPTIMIZE [NO_WRITE_TO_BINLOG | LOCAL] TABLE names
class ASTOptimizeTable : public IAST
{
public:
    static constexpr QueryKind KIND = T_OptimizeTable;

    enum class OptimizeType : uint8_t
    {
        O_NoWriteToBinlog = 0,
        O_Local = 1,
        O_Normal = 2,
    };

    OptimizeType _type = OptimizeType::O_Normal;
    ASTPtr _tbl_names;

    ASTOptimizeTable() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// REPAIR [NO_WRITE_TO_BINLOG | LOCAL] TABLE names [QUICK | EXTENDED | USE_FRM]
class ASTRepairTable : public IAST
{
public:
    static constexpr QueryKind KIND = T_RepairTable;

    enum class RepairType : uint8_t
    {
        R_NoWriteToBinlog = 0,
        R_Local = 1,
        R_Normal = 2,
    };

    enum class RepairOption : uint8_t
    {
        R_Quick = 0,
        R_Extended = 1,
        R_UseFrm = 2,
        R_Normal = 3,
    };

    RepairType _type = RepairType::R_Normal;
    ASTPtr _tbl_names;
    RepairOption _option = RepairOption::R_Normal;

    ASTRepairTable() : IAST(KIND) { }
    ASTPtr clone() const override;
};

}
