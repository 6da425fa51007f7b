/*
 * Reads the body of a partition clause inside an ALTER TABLE item once its leading phrase and type
 * are known, filling one ASTAlterPartitionOption. ParserAlterPartitionOption passes the type to
 * parseBody, which picks the grammar for that type. Small readers then append partition names,
 * partition definitions, a count or an exchange target into the same node. None of these functions
 * saves or restores the position itself, so a false result leaves it wherever reading stopped.
 */
#include "parser/ast_expression_list.h"
#include "parser/ast_identifier.h"
#include "parser/ast_literal.h"
#include "parser/common_parsers.h"
#include "parser/expression_element_parsers.h"
#include "parser/expression_list_parsers.h"
#include "parser/mysql/parser_alter_readers.h"
#include "parser/mysql/parser_declare_partition.h"

/// The partition clauses of an ALTER TABLE item, after their leading phrase.

namespace vexo::sql::myparser::alter_items
{

namespace
{

using PartitionOption = ASTAlterPartitionOption;

/// ( partition_definition, ... ) with the opening bracket already read
bool parsePartitionDefinitions(Pos & pos, Expected & expected, PartitionOption & option)
{
    // Each declaration goes into option._options, and the clause fails unless the closing bracket
    // follows the list.
    ParserList list(std::make_unique<ParserDeclarePartition>(), std::make_unique<ParserToken>(TokenType::Comma), false);
    return list.parse(pos, option._options, expected) && token(TokenType::ClosingRoundBracket, pos, expected);
}

/// [( partition_definition, ... )] [PARTITIONS n]
bool parseAddBody(Pos & pos, Expected & expected, PartitionOption & option)
{
    // The bracketed definitions are optional, but once the opening bracket is consumed the
    // definitions and their closing bracket must follow.
    if (token(TokenType::OpeningRoundBracket, pos, expected) && !parsePartitionDefinitions(pos, expected, option))
        return false;
    // PARTITIONS is optional too; once that keyword is read, a count must parse into
    // _partition_nums, e.g. PARTITIONS 4.
    return !keyword("PARTITIONS", pos, expected) || parseCount(pos, expected, option._partition_nums);
}

/// ALL | name, ...
bool parseAllOrNames(Pos & pos, Expected & expected, PartitionOption & option)
{
    // ALL appends nothing to _partition_names.
    return keyword("ALL", pos, expected) || parseAlterPartitionNames(pos, expected, option);
}

/// name, ... INTO ( partition_definition, ... )
bool parseReorganizeBody(Pos & pos, Expected & expected, PartitionOption & option)
{
    // Old names go to _partition_names and new definitions to _options of the same node; INTO and
    // the bracketed list are required after the names.
    return parseAlterPartitionNames(pos, expected, option) && keyword("INTO", pos, expected)
        && token(TokenType::OpeningRoundBracket, pos, expected) && parsePartitionDefinitions(pos, expected, option);
}

/// name WITH TABLE table [WITH VALIDATION] [WITHOUT VALIDATION]
bool parseExchangeBody(Pos & pos, Expected & expected, PartitionOption & option)
{
    ASTPtr name;
    if (!ParserIdentifier().parse(pos, name, expected))
        return false;
    // The single partition name is appended like a name list, so this body adds exactly one name.
    option._partition_names.push_back(getIdentifierName(name));
    if (!keyword("WITH TABLE", pos, expected) || !parseDottedName(pos, option._tbl_name, expected))
        return false;
    // The default is set before the optional phrases; if both are written, WITHOUT VALIDATION is
    // tested last and wins.
    option._exchange_type = PartitionOption::E_WithDefault;
    if (keyword("WITH VALIDATION", pos, expected))
        option._exchange_type = PartitionOption::E_WithValid;
    if (keyword("WITHOUT VALIDATION", pos, expected))
        option._exchange_type = PartitionOption::E_WithoutValid;
    return true;
}

// Any type without its own case falls to the default branch and reads the add body.
bool parseBody(Pos & pos, Expected & expected, PartitionOption & option, PartitionOption::PartitionType type)
{
    switch (type)
    {
        case PartitionOption::P_Drop:
            return parseAlterPartitionNames(pos, expected, option);
        case PartitionOption::P_Discard:
        case PartitionOption::P_Import:
            // DISCARD and IMPORT need TABLESPACE after ALL or the names.
            return parseAllOrNames(pos, expected, option) && keyword("TABLESPACE", pos, expected);
        case PartitionOption::P_Truncate:
        case PartitionOption::P_Analyze:
        case PartitionOption::P_Check:
        case PartitionOption::P_Optimize:
        case PartitionOption::P_Rebuild:
        case PartitionOption::P_Repair:
            return parseAllOrNames(pos, expected, option);
        case PartitionOption::P_Coalesce:
            return parseCount(pos, expected, option._partition_nums);
        case PartitionOption::P_Reorganize:
            return parseReorganizeBody(pos, expected, option);
        case PartitionOption::P_Exchange:
            return parseExchangeBody(pos, expected, option);
        case PartitionOption::P_Remove:
            // REMOVE has no body; nothing is read.
            return true;
        default:
            return parseAddBody(pos, expected, option);
    }
}

}

/// name, ...
bool parseAlterPartitionNames(Pos & pos, Expected & expected, ASTAlterPartitionOption & option)
{
    ParserList list(std::make_unique<ParserIdentifier>(), std::make_unique<ParserToken>(TokenType::Comma), false);
    ASTPtr names;
    if (!list.parse(pos, names, expected))
        return false;
    // Names are appended, so any names already on the node stay in front.
    for (const auto & name : names->Cast<ASTExpressionList>()._children)
        option._partition_names.push_back(getIdentifierName(name));
    return true;
}

/// The clause body for `type` (see parseBody); the node is stored only when it is read whole.
bool ParserAlterPartitionOption(Pos & pos, ASTPtr & node, ASTAlterPartitionOption::PartitionType type,
                                Expected & expected)
{
    // The node reaches `node` only after its body parsed, so on failure `node` keeps its old value
    // while the position stays where the body stopped.
    auto option = std::make_shared<ASTAlterPartitionOption>();
    if (!parseBody(pos, expected, *option, type))
        return false;
    // The type comes from the caller, because its phrase was read before this call.
    option->_partition_type = type;
    node = std::move(option);
    return true;
}

}
