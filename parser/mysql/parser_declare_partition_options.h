#pragma once

#include <cstdint>

#include "parser/iparser_base.h"

/// The PARTITION BY clause of CREATE TABLE and ALTER TABLE.

namespace vexo::sql::myparser
{

class ASTDeclarePartitionOptions : public IAST
{
public:
    static constexpr QueryKind KIND = T_DeclarePartitionOptions;

    enum PartitionType : uint8_t
    {
        P_List = 0,
        P_Range = 1,
        P_Hash = 2,
        P_LinearHash = 3,
        P_Key = 4,
        P_LinearKey = 5,
        P_Unknown = 6,
    };

    enum PartitionKeyAlgo : uint8_t
    {
        A_One = 0,
        A_Two = 1,
        A_Unknown = 2,
    };

    PartitionType _partition_type = P_Unknown;
    PartitionKeyAlgo _pkey_algo = A_Unknown;
    UInt64 _partition_num = 0;
    /// KEY and COLUMNS forms: ASTExpressionList of ASTIdentifier; otherwise the expression node.
    ASTPtr _partition_expression;
    PartitionType _subpartition_type = P_Unknown;
    PartitionKeyAlgo _sub_pkey_algo = A_Unknown;
    UInt64 _subpartition_num = 0;
    ASTPtr _subpartition_expression;
    /// ASTExpressionList of ASTDeclarePartition; empty without a bracketed list.
    ASTPtr _declare_partitions;

    ASTDeclarePartitionOptions() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// PARTITION BY method [PARTITIONS n] [SUBPARTITION BY method [SUBPARTITIONS n]] [(partition, ...)]
class ParserDeclarePartitionOptions : public IParserBase
{
public:
    const char * getName() const override { return "partition options declaration"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

}
