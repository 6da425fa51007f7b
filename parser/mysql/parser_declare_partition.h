#pragma once

#include "parser/iparser_base.h"

/// One partition definition of a PARTITION BY clause or an ALTER TABLE partition item.

namespace vexo::sql::myparser
{

class ASTDeclarePartition : public IAST
{
public:
    static constexpr QueryKind KIND = T_DeclarePartition;

    String _partition_name;
    ASTPtr _less_than;     /// the bound after VALUES LESS THAN
    ASTPtr _in_expression; /// the values after VALUES IN
    ASTPtr _options;       /// ASTDeclareOptions of the partition options
    ASTPtr _subpartitions; /// ASTExpressionList of ASTDeclareSubPartition

    ASTDeclarePartition() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// PARTITION name [VALUES {LESS THAN bound | IN values}] [options] [(SUBPARTITION ..., ...)]
class ParserDeclarePartition : public IParserBase
{
public:
    const char * getName() const override { return "partition declaration"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;
};

/// The options of a partition or subpartition (ENGINE, COMMENT, DATA DIRECTORY, ...),
/// without commas between them; false when none is written.
bool parsePartitionOptions(IParser::Pos & pos, ASTPtr & node, Expected & expected);

}
