/*
 * Parses a PARTITION BY clause into an ASTDeclarePartitionOptions. parsePartitionExpression reads
 * a method and writes its type, key algorithm and expression straight into the node's fields. The
 * same path reads the SUBPARTITION BY method, where only the KEY and HASH forms are allowed. The
 * clauses must come in fixed order, and the node is set only after the optional partition list has
 * closed.
 */
#include "parser/mysql/parser_declare_partition_options.h"

#include "parser/ast_clone_helpers.h"
#include "parser/ast_literal.h"
#include "parser/expression_element_parsers.h"
#include "parser/expression_list_parsers.h"
#include "parser/mysql/parser_declare_partition.h"
#include "parser/mysql/parser_definition_helpers.h"
#include "parser/statement_clauses.h"

namespace vexo::sql::myparser
{

namespace
{

using PartitionType = ASTDeclarePartitionOptions::PartitionType;
using PartitionKeyAlgo = ASTDeclarePartitionOptions::PartitionKeyAlgo;

/// ( column, ... ), one-part names, possibly none.
bool parsePartitionColumnList(IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    return token(TokenType::OpeningRoundBracket, pos, expected)
        && parseCommaSeparatedList(std::make_unique<ParserIdentifier>(), pos, node, expected)
        && token(TokenType::ClosingRoundBracket, pos, expected);
}

/// ALGORITHM = {1 | 2}. A literal that is no unsigned integer throws "Bad get".
bool parseKeyAlgorithm(IParser::Pos & pos, Expected & expected, PartitionKeyAlgo & key_algo)
{
    // The caller has already consumed ALGORITHM, so the = is required here. ALGORITHM = 2 sets
    // A_Two, while ALGORITHM = 3 returns false and so fails the whole clause.
    ASTPtr literal;
    if (!token(TokenType::Equals, pos, expected) || !ParserLiteral().parse(pos, literal, expected))
        return false;
    const UInt64 value = literal->Cast<ASTLiteral>()._value.safeGet<UInt64>();
    if (value != 1 && value != 2)
        return false;
    key_algo = value == 1 ? ASTDeclarePartitionOptions::A_One : ASTDeclarePartitionOptions::A_Two;
    return true;
}

/// [LINEAR] KEY [ALGORITHM = {1 | 2}] (columns) | [LINEAR] HASH expression
bool parseKeyOrHash(IParser::Pos & pos, PartitionType & type, PartitionKeyAlgo & key_algo, ASTPtr & node,
                    Expected & expected)
{
    // LINEAR is taken before the form is known, so LINEAR LIST reaches this function and returns
    // false at the end. LINEAR KEY ALGORITHM = 2 (a, b) gives P_LinearKey, A_Two and an identifier
    // list of a and b. Without ALGORITHM, key_algo keeps its value, which is A_Unknown on a new
    // node.
    const bool linear = keyword("LINEAR", pos, expected);
    if (keyword("KEY", pos, expected))
    {
        type = linear ? ASTDeclarePartitionOptions::P_LinearKey : ASTDeclarePartitionOptions::P_Key;
        if (keyword("ALGORITHM", pos, expected) && !parseKeyAlgorithm(pos, expected, key_algo))
            return false;
        return parsePartitionColumnList(pos, node, expected);
    }
    if (keyword("HASH", pos, expected))
    {
        type = linear ? ASTDeclarePartitionOptions::P_LinearHash : ASTDeclarePartitionOptions::P_Hash;
        return ParserExpression().parse(pos, node, expected);
    }
    return false;
}

/// {LIST | RANGE} {COLUMNS (columns) | expression} | the KEY and HASH forms; at the sub level KEY and HASH only.
bool parsePartitionExpression(IParser::Pos & pos, PartitionType & type, PartitionKeyAlgo & key_algo, ASTPtr & node,
                              Expected & expected, bool subpartition)
{
    // The subpartition method never accepts LIST or RANGE, because those words make the KEY/HASH
    // path return false.
    if (subpartition)
        return parseKeyOrHash(pos, type, key_algo, node, expected);

    if (keyword("LIST", pos, expected))
        type = ASTDeclarePartitionOptions::P_List;
    else if (keyword("RANGE", pos, expected))
        type = ASTDeclarePartitionOptions::P_Range;
    else
        return parseKeyOrHash(pos, type, key_algo, node, expected);

    // LIST and RANGE leave key_algo untouched. RANGE COLUMNS (a, b) stores the identifier list,
    // while RANGE (a + 1) is read as one expression.
    if (keyword("COLUMNS", pos, expected))
        return parsePartitionColumnList(pos, node, expected);
    return ParserExpression().parse(pos, node, expected);
}

}

ASTPtr ASTDeclarePartitionOptions::clone() const
{
    // The copy constructor brings the types, algorithms and counts across. The three child fields
    // are then rewritten from this node's children by clone helpers.
    auto res = std::make_shared<ASTDeclarePartitionOptions>(*this);
    cloneChild(res->_partition_expression, _partition_expression);
    cloneChild(res->_subpartition_expression, _subpartition_expression);
    res->_declare_partitions = cloneIfSet(_declare_partitions);
    return res;
}

/// PARTITION BY method [PARTITIONS n] [SUBPARTITION BY method [SUBPARTITIONS n]] [(partition, ...)]
bool ParserDeclarePartitionOptions::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto options = std::make_shared<ASTDeclarePartitionOptions>();
    if (!keyword("PARTITION BY", pos, expected)
        || !parsePartitionExpression(pos, options->_partition_type, options->_pkey_algo, options->_partition_expression,
                                     expected, false))
        return false;

    // Once PARTITIONS is read, a count must follow, and a failed count fails the clause.
    if (keyword("PARTITIONS", pos, expected) && !parseCount(pos, expected, options->_partition_num))
        return false;

    // SUBPARTITIONS is looked for only inside this branch, so it is never accepted without
    // SUBPARTITION BY.
    if (keyword("SUBPARTITION BY", pos, expected))
    {
        if (!parsePartitionExpression(pos, options->_subpartition_type, options->_sub_pkey_algo,
                                      options->_subpartition_expression, expected, true))
            return false;
        if (keyword("SUBPARTITIONS", pos, expected) && !parseCount(pos, expected, options->_subpartition_num))
            return false;
    }

    // As with the partition count, an opening bracket commits to the list. Without one,
    // _declare_partitions stays empty.
    if (token(TokenType::OpeningRoundBracket, pos, expected)
        && (!parseCommaSeparatedList(std::make_unique<ParserDeclarePartition>(), pos, options->_declare_partitions,
                                     expected)
            || !token(TokenType::ClosingRoundBracket, pos, expected)))
        return false;

    node = std::move(options);
    return true;
}

}
