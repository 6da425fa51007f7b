#pragma once

#include <cstdint>
#include <vector>

#include "base/types.h"
#include "parser/iast.h"

/// The nodes of an ALTER TABLE statement: the statement, one wrapper per
/// item, and the column, check, constraint, key and partition clauses an
/// item may hold. Copies share children; clone is deep.

namespace vexo::sql::myparser
{

/// The verb of a column, key, check or constraint clause.
enum AlterMode : uint8_t
{
    C_Add = 0,
    C_Drop = 1,
    C_Change = 2,
    C_Rename = 3,
    C_Modify = 4,
    C_Alter = 5,
};

/// ALTER TABLE name item, item, ... [PARTITION BY ...]
class ASTAlterTable : public IAST
{
public:
    static constexpr QueryKind KIND = T_AlterTable;

    ASTPtr _tbl_name;          /// ASTIdentifier: t or db.t
    ASTPtr _alter_options;     /// ASTExpressionList of ASTAlterOption, at least one
    ASTPtr _partition_options; /// ASTDeclarePartitionOptions or null

    ASTAlterTable() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// One item: the clauses read from it, in the fields they set.
class ASTAlterOption : public IAST
{
public:
    static constexpr QueryKind KIND = T_AlterOption;

    enum RenameTableType : uint8_t
    {
        R_To = 0,
        R_As = 1,
        R_Unknown = 2,
    };

    enum LockType : uint8_t
    {
        L_Default = 0,
        L_None = 1,
        L_Shared = 2,
        L_Exclusive = 3,
    };

    enum AlgorithmType : uint8_t
    {
        A_Default = 0,
        A_Instant = 1,
        A_Inplace = 2,
        A_Copy = 3,
    };

    ASTPtr _option;       /// the node of the last clause that built one, or null
    ASTPtr _table_option; /// ASTExpressionList of ASTDeclareOptions (table options)
    ASTPtr _tbl_name;     /// the new name of RENAME AS / TO
    RenameTableType _table_type = R_Unknown;
    std::vector<String> _col_names; /// ORDER BY
    UInt8 _is_validation = 0;       /// 0 none, 1 WITHOUT VALIDATION, 2 WITH VALIDATION
    LockType _lock_type = L_None;
    bool _is_force = false;
    bool _is_default = false;
    bool _is_convert = false;
    String _charset;
    String _collate;
    bool _is_enable_keys = false;
    bool _is_import_tablespace = false;
    AlgorithmType _algorith_type = A_Default;

    ASTAlterOption() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// ADD / DROP / CHANGE / MODIFY / ALTER / RENAME [COLUMN] ...
class ASTAlterColumnOption : public IAST
{
public:
    static constexpr QueryKind KIND = T_AlterColumnOption;

    enum AddColumnType : uint8_t
    {
        A_First = 0,
        A_After = 1,
        A_Unknown = 2,
    };

    AlterMode _column_mode;
    ASTPtr _column_option; /// ASTDeclareColumn, or an ASTExpressionList of them
    AddColumnType _add_column_type = A_Unknown;
    String _add_column_name; /// AFTER name
    String _column_name;     /// the column dropped, altered, renamed or changed
    String _new_column_name; /// RENAME COLUMN a TO b
    ASTPtr _expr;            /// SET DEFAULT (expression)
    ASTPtr _default_literal; /// SET DEFAULT literal
    bool _is_visible = true;
    bool _drop_default = false;

    explicit ASTAlterColumnOption(AlterMode mode) : IAST(KIND), _column_mode(mode) { }
    ASTPtr clone() const override;
};

/// ADD [CONSTRAINT [s]] CHECK (e), DROP CHECK s, ALTER CHECK s
class ASTAlterCheckOption : public IAST
{
public:
    static constexpr QueryKind KIND = T_AlterCheckOption;

    AlterMode _check_mode;
    String _constraint_symbol;
    ASTPtr _check_expr;
    bool _is_enforced = true;

    explicit ASTAlterCheckOption(AlterMode mode) : IAST(KIND), _check_mode(mode) { }
    ASTPtr clone() const override;
};

/// DROP CONSTRAINT s, ALTER CONSTRAINT s [NOT] ENFORCED
class ASTAlterConstraintOption : public IAST
{
public:
    static constexpr QueryKind KIND = T_AlterConstraintOption;

    AlterMode _constraint_mode;
    String _symbol_name;
    bool _is_enforced = true;

    explicit ASTAlterConstraintOption(AlterMode mode) : IAST(KIND), _constraint_mode(mode) { }
    ASTPtr clone() const override;
};

/// ADD / DROP / RENAME / ALTER of an index or key.
class ASTAlterKeyOption : public IAST
{
public:
    static constexpr QueryKind KIND = T_AlterKeyOption;

    enum AlterKeyType : uint8_t
    {
        A_Index = 0,
        A_Key = 1,
        A_FulltextIndex = 2,
        A_FulltextKey = 3,
        A_Fulltext = 4,
        A_SpatialIndex = 5,
        A_SpatialKey = 6,
        A_Spatial = 7,
        A_PrimaryKey = 8,
        A_UniqueIndex = 9,
        A_UniqueKey = 10,
        A_Unique = 11,
        A_ForeignKey = 12,
    };

    enum IndexType : uint8_t
    {
        I_Btree = 0,
        I_Hash = 1,
        I_Unknown = 2,
    };

    enum ReferenceMatchType : uint8_t
    {
        R_Match_Undef = 0,
        R_Match_Full = 1,
        R_Match_Partial = 2,
        R_Match_Simple = 3,
    };

    enum FkOptionType : uint8_t
    {
        F_Option_Undef = 0,
        F_Option_Restrict = 1,
        F_Option_Cascade = 2,
        F_Option_Set_Null = 3,
        F_Option_No_Action = 4,
        F_Option_Default = 5,
    };

    AlterMode _key_mode;
    AlterKeyType _key_type = A_Index; /// set by the clause; ALTER INDEX leaves A_Index
    String _index_name;
    IndexType _index_type = I_Unknown;
    ASTPtr _key_parts;    /// ASTExpressionList of key parts, or null
    ASTPtr _index_option; /// ASTDeclareOptions, or null
    String _new_index_name;
    String _constraint_symbol;
    std::vector<String> _col_names;
    ASTPtr _reference_tbl; /// ASTIdentifier after REFERENCES
    std::vector<String> _reference_col_names;
    ReferenceMatchType _reference_match_type = R_Match_Undef;
    FkOptionType _fk_update_option = F_Option_Undef;
    FkOptionType _fk_delete_option = F_Option_Undef;
    String _fk_symbol;
    bool _is_visible = true;

    explicit ASTAlterKeyOption(AlterMode mode) : IAST(KIND), _key_mode(mode) { }
    ASTAlterKeyOption(AlterMode mode, AlterKeyType type) : IAST(KIND), _key_mode(mode), _key_type(type) { }
    ASTPtr clone() const override;
};

/// The partition clauses: ADD / DROP PARTITION and the maintenance phrases.
class ASTAlterPartitionOption : public IAST
{
public:
    static constexpr QueryKind KIND = T_AlterPartitionOption;

    enum PartitionType : uint8_t
    {
        P_Add = 0,
        P_Drop = 1,
        P_Discard = 2,
        P_Import = 3,
        P_Truncate = 4,
        P_Coalesce = 5,
        P_Reorganize = 6,
        P_Exchange = 7,
        P_Analyze = 8,
        P_Check = 9,
        P_Optimize = 10,
        P_Rebuild = 11,
        P_Repair = 12,
        P_Remove = 13,
        P_Unknown = 14,
    };

    enum ExchangeType : uint8_t
    {
        E_WithValid = 0,
        E_WithoutValid = 1,
        E_WithDefault = 2,
    };

    PartitionType _partition_type = P_Unknown;
    ASTPtr _options;  /// ASTExpressionList of ASTDeclarePartition, or null
    ASTPtr _tbl_name; /// EXCHANGE ... WITH TABLE name
    UInt64 _partition_nums = 0;
    std::vector<String> _partition_names;
    ExchangeType _exchange_type = E_WithDefault;

    ASTAlterPartitionOption() : IAST(KIND) { }
    ASTPtr clone() const override;
};

}
