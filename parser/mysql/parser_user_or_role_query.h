#pragma once

#include "parser/iparser_base.h"

namespace vexo::sql::myparser
{

/// One user or role name, as every account statement writes it:
///     'name' | name | `name`  [ '@' 'host' ]
/// into an ASTUserOrRole carrying `_is_role`.
class ParserUserOrRoleQuery : public IParserBase
{
public:
    explicit ParserUserOrRoleQuery(bool is_role) : _is_role(is_role) { }

    const char * getName() const override { return "parse user or role query"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;

private:
    bool _is_role;
};

}
