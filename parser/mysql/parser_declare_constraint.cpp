#include "parser/mysql/parser_declare_constraint.h"

#include "parser/ast_clone_helpers.h"
#include "parser/ast_identifier.h"
#include "parser/common_parsers.h"
#include "parser/expression_element_parsers.h"
#include "parser/expression_list_parsers.h"

namespace vexo::sql::myparser
{

ASTPtr ASTDeclareConstraint::clone() const
{
    auto res = std::make_shared<ASTDeclareConstraint>(*this);
    cloneChild(res->_check_expression, _check_expression);
    return res;
}

/// constraint := [CONSTRAINT [name]] CHECK expression [NOT ENFORCED | ENFORCED]
bool ParserDeclareConstraint::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    ASTPtr name;
    if (ParserKeyword("CONSTRAINT").ignore(pos, expected) && !ParserKeyword("CHECK").checkWithoutMoving(pos, expected)
        && !ParserIdentifier(false, false).parse(pos, name, expected))
        return false;

    auto constraint = std::make_shared<ASTDeclareConstraint>();
    if (!ParserKeyword("CHECK").ignore(pos, expected)
        || !ParserExpression(false).parse(pos, constraint->_check_expression, expected))
        return false;

    if (ParserKeyword("NOT").ignore(pos, expected))
    {
        if (!ParserKeyword("ENFORCED").ignore(pos, expected))
            return false;
        constraint->_enforced = false;
    }
    else
        ParserKeyword("ENFORCED").ignore(pos, expected);

    tryGetIdentifierNameInto(name, constraint->_constraint_name);
    node = std::move(constraint);
    return true;
}

}
