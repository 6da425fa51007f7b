/*
 * Parses the REFERENCES clause of a foreign key into an ASTDeclareReference: the referenced table,
 * the expression after it, an optional MATCH kind and any number of ON DELETE and ON UPDATE
 * actions. Each helper maps one set of keywords to an enum value and returns false when none fits.
 * The caller turns that false into a failure of the whole clause.
 */
#include "parser/mysql/parser_declare_reference.h"

#include "parser/ast_clone_helpers.h"
#include "parser/ast_identifier.h"
#include "parser/common_parsers.h"
#include "parser/expression_element_parsers.h"
#include "parser/expression_list_parsers.h"
#include "parser/mysql/parser_definition_helpers.h"

namespace vexo::sql::myparser
{

ASTPtr ASTDeclareReference::clone() const
{
    // Only _reference_expression is a child node. The table name and the enum fields come across
    // with the copy constructor.
    auto res = std::make_shared<ASTDeclareReference>(*this);
    cloneChild(res->_reference_expression, _reference_expression);
    return res;
}

namespace
{

using Reference = ASTDeclareReference;

/// match := FULL | SIMPLE | PARTIAL
bool parseMatchKind(IParser::Pos & pos, Reference::MatchKind & kind, Expected & expected)
{
    // Once MATCH is read, a kind is required, so MATCH followed by any other word makes the whole
    // reference fail.
    if (keyword("FULL", pos, expected))
        kind = Reference::MATCH_FULL;
    else if (keyword("SIMPLE", pos, expected))
        kind = Reference::MATCH_SIMPLE;
    else if (keyword("PARTIAL", pos, expected))
        kind = Reference::MATCH_PARTIAL;
    else
        return false;
    return true;
}

/// action := RESTRICT | CASCADE | SET NULL | NO ACTION | SET DEFAULT
bool parseReferenceOption(IParser::Pos & pos, Reference::ReferenceOption & action, Expected & expected)
{
    if (keyword("RESTRICT", pos, expected))
        action = Reference::RESTRICT;
    else if (keyword("CASCADE", pos, expected))
        action = Reference::CASCADE;
    else if (keyword("SET NULL", pos, expected))
        action = Reference::SET_NULL;
    else if (keyword("NO ACTION", pos, expected))
        action = Reference::NO_ACTION;
    else if (keyword("SET DEFAULT", pos, expected))
        action = Reference::SET_DEFAULT;
    else
        return false;
    return true;
}

/// actions := { ON DELETE action | ON UPDATE action }; the last of each kind wins
bool parseReferenceActions(IParser::Pos & pos, Reference & reference, Expected & expected)
{
    // The loop runs until a token starts neither action, so a clause with no actions is accepted.
    // ON DELETE CASCADE ON DELETE RESTRICT leaves _on_delete_option at RESTRICT, and an unknown
    // action after ON DELETE fails the clause.
    while (true)
    {
        if (keyword("ON DELETE", pos, expected))
        {
            if (!parseReferenceOption(pos, reference._on_delete_option, expected))
                return false;
        }
        else if (keyword("ON UPDATE", pos, expected))
        {
            if (!parseReferenceOption(pos, reference._on_update_option, expected))
                return false;
        }
        else
            return true;
    }
}

}

/// reference := REFERENCES table expression [MATCH match] actions
bool ParserDeclareReference::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!keyword("REFERENCES", pos, expected))
        return false;
    ASTPtr table;
    auto reference = std::make_shared<ASTDeclareReference>();
    if (!ParserIdentifier(false, false).parse(pos, table, expected)
        || !ParserExpression(false).parse(pos, reference->_reference_expression, expected))
        return false;
    if (keyword("MATCH", pos, expected) && !parseMatchKind(pos, reference->_kind, expected))
        return false;
    if (!parseReferenceActions(pos, *reference, expected))
        return false;
    // The table name is stored only after every part has parsed. On any earlier failure, node is
    // left unchanged and the partly filled reference is dropped.
    reference->_reference_table_name = getIdentifierName(table);
    node = std::move(reference);
    return true;
}

}
