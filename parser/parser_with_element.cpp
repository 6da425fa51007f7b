/*
 * Parses one WITH list element. It first tries the name AS (subquery) form and, if any step of
 * that fails, rewinds and reads the same text again as an expression with an optional alias.
 */
#include "parser/parser_with_element.h"

#include "parser/ast_identifier.h"
#include "parser/ast_with_element.h"
#include "parser/common_parsers.h"
#include "parser/expression_element_parsers.h"
#include "parser/expression_list_parsers.h"

namespace vexo::sql
{

const char * ParserWithElement::getName() const
{
    return "with element";
}

/// name AS (subquery) | expression [AS alias]
bool ParserWithElement::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    const Pos begin = pos;

    ASTPtr name;
    ASTPtr subquery;
    if (ParserIdentifier(false, false).parse(pos, name, expected) && ParserKeyword("AS").ignore(pos, expected)
        && ParserSubquery().parse(pos, subquery, expected))
    {
        auto element = std::make_shared<ASTWithElement>();
        element->_name = name->Cast<ASTIdentifier>().name();
        element->_subquery = std::move(subquery);
        node = std::move(element);
        return true;
    }

    // The first attempt may already have consumed a name and AS before the subquery failed. For
    // example, x AS y reaches this point and is then read as expression x with alias y.
    pos = begin;
    return ParserExpressionWithOptionalAlias(false, false, false).parse(pos, node, expected);
}

}
