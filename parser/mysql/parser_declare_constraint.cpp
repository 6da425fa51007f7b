/*
 * Parses a CHECK constraint, optionally named through CONSTRAINT and optionally marked ENFORCED or
 * NOT ENFORCED, into an ASTDeclareConstraint whose clone passes the check expression to
 * cloneChild.
 */
#include "parser/mysql/parser_declare_constraint.h"

#include "parser/ast_clone_helpers.h"
#include "parser/ast_identifier.h"
#include "parser/common_parsers.h"
#include "parser/expression_element_parsers.h"
#include "parser/expression_list_parsers.h"
#include "parser/mysql/parser_definition_helpers.h"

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
    // After CONSTRAINT a name is required unless CHECK follows at once, so CONSTRAINT CHECK (a >
    // 0) gives an unnamed constraint.
    if (keyword("CONSTRAINT", pos, expected) && !keywordAhead("CHECK", pos, expected)
        && !ParserIdentifier(false, false).parse(pos, name, expected))
        return false;

    if (!keyword("CHECK", pos, expected))
        return false;
    auto constraint = std::make_shared<ASTDeclareConstraint>();
    if (!ParserExpression(false).parse(pos, constraint->_check_expression, expected))
        return false;

    // NOT must be followed by ENFORCED or the whole constraint fails; a bare ENFORCED, or neither
    // word, leaves _enforced true.
    if (keyword("NOT", pos, expected))
    {
        if (!keyword("ENFORCED", pos, expected))
            return false;
        constraint->_enforced = false;
    }
    else
        keyword("ENFORCED", pos, expected);

    tryGetIdentifierNameInto(name, constraint->_constraint_name);
    node = std::move(constraint);
    return true;
}

}
