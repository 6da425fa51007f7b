/*
 * Parses CREATE, ALTER and DROP SEQUENCE statements into their AST nodes and gives those nodes
 * deep clone methods. The create and alter rules share ParserSequenceDefinition, which fills a
 * SequenceDefinition from optional option words read in one fixed order. Only the create rule
 * takes a data type, OWNED BY or table options. Only the alter rule accepts RESTART, which
 * ParserSequenceDefinition rejects for create. ParserSequenceQuery tries create, alter and drop in
 * turn and keeps the first that matches.
 */
#include "parser/parser_sequence_query.h"

#include "parser/ast_clone_helpers.h"
#include "parser/expression_element_parsers.h"
#include "parser/mysql/parser_declare_table_options.h"
#include "parser/mysql/parser_definition_helpers.h"
#include "parser/parser_data_type.h"
#include "parser/statement_clauses.h"

namespace vexo::sql
{

namespace
{

/// The integer of a clause, after an optional "=" (read only when `equals` holds).
bool parseClauseNumber(IParser::Pos & pos, Expected & expected, Int64 & value, bool equals = true)
{
    // The equals sign is optional, so CACHE 10 and CACHE = 10 read the same.
    if (equals)
        token(TokenType::Equals, pos, expected);
    return myparser::parseSignedInteger(pos, expected, value);
}

/// MINVALUE [=] n | NO MINVALUE | NOMINVALUE, and the same for MAXVALUE.
bool parseBound(IParser::Pos & pos, Expected & expected, StaticText word, StaticText no_word, StaticText noword,
                Int64 & value)
{
    // Only the plain word takes a number. NO MINVALUE or NOMINVALUE are consumed but leave the
    // value as it was, and having none of the three also succeeds.
    if (keyword(word, pos, expected))
        return parseClauseNumber(pos, expected, value);
    if (!keyword(no_word, pos, expected))
        keyword(noword, pos, expected);
    return true;
}

/// START [=] [WITH] n
bool parseStart(IParser::Pos & pos, Expected & expected, Int64 & value)
{
    if (!keyword("START", pos, expected))
        return true;
    // START = WITH 5, START WITH 5 and START 5 all parse; the equals comes before WITH, and no
    // equals is read after WITH.
    token(TokenType::Equals, pos, expected);
    keyword("WITH", pos, expected);
    return parseClauseNumber(pos, expected, value, false);
}

/// [INCREMENT [BY] [=] n] [MINVALUE ...] [MAXVALUE ...] [START ...] [CACHE [=] n] [NOCACHE] [CYCLE] [NOCYCLE]
/// [RESTART [=] [WITH] n], each at most once and in this order; RESTART only when altering.
bool ParserSequenceDefinition(IParser::Pos & pos, SequenceDefinition & seq_def, Expected & expected, bool is_create)
{
    if (keyword("INCREMENT", pos, expected))
    {
        // BY is optional, so INCREMENT 2 and INCREMENT BY = 2 both set the step.
        keyword("BY", pos, expected);
        if (!parseClauseNumber(pos, expected, seq_def._increment))
            return false;
    }
    if (!parseBound(pos, expected, "MINVALUE", "NO MINVALUE", "NOMINVALUE", seq_def._min_value)
        || !parseBound(pos, expected, "MAXVALUE", "NO MAXVALUE", "NOMAXVALUE", seq_def._max_value)
        || !parseStart(pos, expected, seq_def._start))
        return false;
    if (keyword("CACHE", pos, expected) && !parseClauseNumber(pos, expected, seq_def._cache))
        return false;
    // NOCACHE and NOCYCLE are read after CACHE and CYCLE, so CACHE 10 NOCACHE ends with cache 0
    // and CYCLE NOCYCLE with cycle off.
    if (keyword("NOCACHE", pos, expected))
        seq_def._cache = 0;
    if (keyword("CYCLE", pos, expected))
        seq_def._cycle = true;
    if (keyword("NOCYCLE", pos, expected))
        seq_def._cycle = false;

    if (!keyword("RESTART", pos, expected))
        return true;
    // RESTART inside CREATE fails the whole rule rather than being left unread.
    if (is_create)
        return false;
    token(TokenType::Equals, pos, expected);
    keyword("WITH", pos, expected);
    return parseClauseNumber(pos, expected, seq_def._restart, false);
}

}

ASTPtr ASTCreateSequence::clone() const
{
    // The node is copied first and then each child pointer is replaced by its own clone, so the
    // copy shares none of these subtrees with the original.
    auto res = std::make_shared<ASTCreateSequence>(*this);
    res->_seq_name = cloneIfSet(_seq_name);
    res->_data_type = cloneIfSet(_data_type);
    res->_table_options = cloneIfSet(_table_options);
    res->_owned_by = cloneIfSet(_owned_by);
    return res;
}

ASTPtr ASTAlterSequence::clone() const
{
    auto res = std::make_shared<ASTAlterSequence>(*this);
    res->_seq_name = cloneIfSet(_seq_name);
    return res;
}

ASTPtr ASTDropSequence::clone() const
{
    auto res = std::make_shared<ASTDropSequence>(*this);
    res->_seq_names = cloneIfSet(_seq_names);
    return res;
}

/// create_sequence | alter_sequence | drop_sequence
bool ParserSequenceQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    // The three alternatives start with different keywords, so at most one of them can match at a
    // given position.
    return ParserCreateSequenceQuery().parse(pos, node, expected)
        || ParserAlterSequenceQuery().parse(pos, node, expected)
        || ParserDropSequenceQuery().parse(pos, node, expected);
}

/// CREATE [OR REPLACE] [TEMPORARY | TEMP] [UNLOGGED] SEQUENCE [IF NOT EXISTS] name [AS type]
///     sequence_options [OWNED BY owner | table_options]
bool ParserCreateSequenceQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!keyword("CREATE", pos, expected))
        return false;
    auto sequence = std::make_shared<ASTCreateSequence>();
    sequence->_is_replace = keyword("OR REPLACE", pos, expected);
    // TEMPORARY is tried first, and TEMP only when it is absent; either sets the same flag.
    sequence->_is_temporary = keyword("TEMPORARY", pos, expected) || keyword("TEMP", pos, expected);
    sequence->_is_unlogged = keyword("UNLOGGED", pos, expected);
    if (!keyword("SEQUENCE", pos, expected))
        return false;
    sequence->_if_not_exists = keyword("IF NOT EXISTS", pos, expected);
    if (!ParserCompoundIdentifier(false).parse(pos, sequence->_seq_name, expected))
        return false;
    if (keyword("AS", pos, expected) && !ParserDataType().parse(pos, sequence->_data_type, expected))
        return false;
    if (!ParserSequenceDefinition(pos, sequence->_seq_def, expected, true))
        return false;

    // OWNED BY and table options exclude each other. The table options result is ignored, so their
    // absence does not fail the statement.
    if (keyword("OWNED BY", pos, expected))
    {
        if (!ParserCompoundIdentifier(false).parse(pos, sequence->_owned_by, expected))
            return false;
    }
    else
        myparser::ParserDeclareTableOptions().parse(pos, sequence->_table_options, expected);

    node = std::move(sequence);
    return true;
}

/// ALTER SEQUENCE [IF EXISTS] name sequence_options
bool ParserAlterSequenceQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!keyword("ALTER SEQUENCE", pos, expected))
        return false;
    auto sequence = std::make_shared<ASTAlterSequence>();
    sequence->_if_exists = keyword("IF EXISTS", pos, expected);
    if (!ParserCompoundIdentifier(false).parse(pos, sequence->_seq_name, expected)
        || !ParserSequenceDefinition(pos, sequence->_seq_def, expected, false))
        return false;
    node = std::move(sequence);
    return true;
}

/// DROP [TEMPORARY] SEQUENCE [IF EXISTS] name, ...
bool ParserDropSequenceQuery::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!keyword("DROP", pos, expected))
        return false;
    // TEMPORARY is held in a local because the node is only made once SEQUENCE has matched.
    const bool is_temporary = keyword("TEMPORARY", pos, expected);
    if (!keyword("SEQUENCE", pos, expected))
        return false;
    auto sequence = std::make_shared<ASTDropSequence>();
    sequence->_is_temporary = is_temporary;
    sequence->_if_exists = keyword("IF EXISTS", pos, expected);
    // Each name is read as a compound identifier, and the comma-separated names share one IF
    // EXISTS.
    if (!parseCommaSeparatedList(std::make_unique<ParserCompoundIdentifier>(false), pos, sequence->_seq_names,
                                 expected))
        return false;
    node = std::move(sequence);
    return true;
}

}
