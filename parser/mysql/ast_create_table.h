#pragma once

#include "parser/iast.h"

namespace vexo::sql::myparser
{

/// One CREATE TABLE statement.
class ASTCreateTable : public IAST
{
public:
    static constexpr QueryKind KIND = T_CreateTable;

    bool _temporary = false;
    bool _if_not_exists = false;
    bool _is_ignore = false;
    bool _is_replace = false;
    String _table;             /// the only part of a one-part name, the second of a two-part name
    String _database;          /// the first part of a two-part name
    ASTPtr _like_table;        /// ASTIdentifier after LIKE, as written
    ASTPtr _columns_list;      /// ASTCreateDefines of the bracketed elements
    ASTPtr _table_options;     /// ASTDeclareOptions
    ASTPtr _partition_options; /// ASTDeclarePartitionOptions
    ASTPtr _as_select;         /// ASTSelectQuery
    ASTPtr _td_tags;           /// ASTCreateDefines of the list after TAGS
    UInt64 _td_partitions = 0; /// the count after PARTITIONS in the TAGS form

    ASTCreateTable() : IAST(KIND) { }
    /// Shares the children with `other`.
    ASTCreateTable(const ASTCreateTable & other) = default;
    ~ASTCreateTable() override = default;

    ASTPtr clone() const override;
};

}
