/*
 * Builds and copies the node for one SUBPARTITION clause: the parser reads the keyword and a name,
 * then any partition options into the node, and clone gives a copy with its own options subtree.
 */
#include "parser/mysql/parser_declare_subpartition.h"

#include "parser/ast_clone_helpers.h"
#include "parser/ast_identifier.h"
#include "parser/expression_element_parsers.h"
#include "parser/mysql/parser_declare_partition.h"
#include "parser/mysql/parser_definition_helpers.h"

namespace vexo::sql::myparser
{

ASTPtr ASTDeclareSubPartition::clone() const
{
    auto res = std::make_shared<ASTDeclareSubPartition>(*this);
    res->_options = cloneIfSet(_options);
    return res;
}

/// SUBPARTITION name [options]
bool ParserDeclareSubPartition::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    ASTPtr name;
    if (!keyword("SUBPARTITION", pos, expected) || !ParserIdentifier().parse(pos, name, expected))
        return false;
    auto subpartition = std::make_shared<ASTDeclareSubPartition>();
    subpartition->_logical_name = getIdentifierName(name);
    // The options reader's result is not checked, so a subpartition with no options still parses.
    parsePartitionOptions(pos, subpartition->_options, expected);
    node = std::move(subpartition);
    return true;
}

}
