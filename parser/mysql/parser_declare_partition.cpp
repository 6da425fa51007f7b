/*
 * Reads one PARTITION definition into an ASTDeclarePartition: a required name, an optional VALUES
 * bound, the partition options and an optional bracketed subpartition list. The options come from
 * one static row table that parsePartitionOptions reads in place.
 */
#include "parser/mysql/parser_declare_partition.h"

#include "parser/ast_clone_helpers.h"
#include "parser/ast_identifier.h"
#include "parser/expression_element_parsers.h"
#include "parser/expression_list_parsers.h"
#include "parser/mysql/parser_declare_option.h"
#include "parser/mysql/parser_declare_subpartition.h"
#include "parser/mysql/parser_definition_helpers.h"
#include "parser/statement_clauses.h"

namespace vexo::sql::myparser
{

ASTPtr ASTDeclarePartition::clone() const
{
    // The copy constructor brings the name and the child pointers across. Each child field is then
    // rewritten from this node's child by a clone helper.
    auto res = std::make_shared<ASTDeclarePartition>(*this);
    cloneChild(res->_less_than, _less_than);
    cloneChild(res->_in_expression, _in_expression);
    res->_options = cloneIfSet(_options);
    res->_subpartitions = cloneIfSet(_subpartitions);
    return res;
}

namespace
{

/// Built once: the rows and their value parsers keep no state between calls.
const OptionDescribes & partitionOptionRows()
{
    // A function-local static, built on the first call and read by every later parse. ENGINE and
    // STORAGE ENGINE store under one key, and the list keeps the first one written, so ENGINE = a
    // STORAGE ENGINE = b leaves engine mapped to a.
    static const OptionDescribes rows = {
        {"ENGINE", "engine", std::make_shared<ParserIdentifier>()},
        {"STORAGE ENGINE", "engine", std::make_shared<ParserIdentifier>()},
        {"COMMENT", "comment", std::make_shared<ParserStringLiteral>()},
        {"DATA DIRECTORY", "data_directory", std::make_shared<ParserStringLiteral>()},
        {"INDEX DIRECTORY", "index_directory", std::make_shared<ParserStringLiteral>()},
        {"MAX_ROWS", "max_rows", std::make_shared<ParserLiteral>()},
        {"MIN_ROWS", "min_rows", std::make_shared<ParserLiteral>()},
        {"TABLESPACE", "tablespace", std::make_shared<ParserIdentifier>()},
    };
    return rows;
}

}

bool parsePartitionOptions(IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    // Commas are left in place. In (PARTITION p0 ENGINE = x, PARTITION p1) the comma after x must
    // stay so that the partition list can find its next item.
    return ParserDeclareOptionImpl<true>(&partitionOptionRows(), OptionCommas::Left).parse(pos, node, expected);
}

/// PARTITION name [VALUES {IN values | LESS THAN bound}] [options] [(SUBPARTITION ..., ...)]
bool ParserDeclarePartition::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    ASTPtr name;
    if (!keyword("PARTITION", pos, expected) || !ParserIdentifier().parse(pos, name, expected))
        return false;
    auto partition = std::make_shared<ASTDeclarePartition>();
    partition->_partition_name = getIdentifierName(name);

    // VALUES followed by neither IN nor LESS THAN fails nothing here; parsing goes on with the
    // options.
    if (keyword("VALUES", pos, expected))
    {
        if (keyword("IN", pos, expected))
        {
            if (!ParserExpression().parse(pos, partition->_in_expression, expected))
                return false;
        }
        else if (keyword("LESS THAN", pos, expected) && !ParserExpression().parse(pos, partition->_less_than, expected))
            return false;
    }

    // The result is ignored because the options are optional; when none is written, _options stays
    // empty.
    parsePartitionOptions(pos, partition->_options, expected);

    // A bracket commits to the subpartition list: after it, a refused item or a missing closing
    // bracket fails the whole partition.
    if (token(TokenType::OpeningRoundBracket, pos, expected)
        && (!parseCommaSeparatedList(std::make_unique<ParserDeclareSubPartition>(), pos, partition->_subpartitions,
                                     expected)
            || !token(TokenType::ClosingRoundBracket, pos, expected)))
        return false;

    node = std::move(partition);
    return true;
}

}
