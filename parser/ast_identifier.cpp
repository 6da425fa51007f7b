/*
 * Builds, copies and reads identifier nodes. The constructors fill the parts and the full name,
 * and clone gives the copy its own copies of the parameters. The name helpers check for null
 * before the cast.
 */
#include "parser/ast_identifier.h"

#include "parser/ast_expression_list.h"

namespace vexo::sql
{

ASTIdentifier::ASTIdentifier(const String & short_name, ASTPtr && name_param)
    : IAST(KIND)
    , _full_name(short_name)
    , _name_parts{short_name}
{
    if (name_param)
        _name_params.push_back(std::move(name_param));
}

ASTIdentifier::ASTIdentifier(std::vector<String> && name_parts, bool /*special*/, ASTPtrs && name_params)
    : IAST(KIND)
    , _name_parts(std::move(name_parts))
{
    if (name_params.empty())
        resetFullName();
    else
        _name_params = std::move(name_params);
}

ASTPtr ASTIdentifier::getParam() const
{
    return _name_params.front()->clone();
}

void ASTIdentifier::resetFullName()
{
    _full_name.clear();
    // For the parts {"db", "t"} the loop yields "db.t"; with no parts the name is empty.
    for (size_t i = 0; i < _name_parts.size(); ++i)
    {
        if (i != 0)
            _full_name += '.';
        _full_name += _name_parts[i];
    }
}

ASTPtr ASTIdentifier::clone() const
{
    auto res = std::make_shared<ASTIdentifier>(*this);
    // The copy constructor shared the parameter nodes. Clearing them before cloneChildren, which
    // appends, leaves only deep copies.
    res->_name_params.clear();
    cloneChildren(_name_params, res->_name_params);
    return res;
}

String getIdentifierName(const IAST * ast)
{
    if (!ast)
        throw InternalException("AST node is nullptr");
    return ast->Cast<ASTIdentifier>().name();
}

std::optional<String> tryGetIdentifierName(const IAST * ast)
{
    if (!ast)
        return {};
    return ast->Cast<ASTIdentifier>().name();
}

bool tryGetIdentifierNameInto(const IAST * ast, String & name)
{
    if (!ast)
        return false;
    // The name is assigned only after the cast succeeds, so a wrong kind leaves `name` untouched.
    name = ast->Cast<ASTIdentifier>().name();
    return true;
}

}
