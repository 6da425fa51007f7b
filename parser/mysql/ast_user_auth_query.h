#pragma once

#include <cstdint>
#include <vector>

#include "base/types.h"
#include "parser/iast.h"

/// One user of CREATE USER or ALTER USER with its authentication clause.

namespace vexo::sql::myparser
{

/// One authentication method: BY 'secret', WITH plugin [BY|AS ...] ...
struct AuthOption
{
    String _auth_string;              /// the string after BY, or after AS
    bool _randow_pwd = false;         /// BY RANDOM PASSWORD
    String _auth_plugin;              /// the plugin after WITH
    String _init_auth_plugin;         /// the plugin after INITIAL AUTHENTICATION IDENTIFIED WITH
    String _current_auth_string;      /// the string after REPLACE
    bool _retain_current_pwd = false; /// RETAIN CURRENT PASSWORD
};

using AuthOptions = std::vector<AuthOption>;

class ASTUserAuthQuery : public IAST
{
public:
    static constexpr QueryKind KIND = T_UserAuth;

    ASTPtr _user;                           /// ASTUserOrRole
    AuthOptions _auth_options;              /// after IDENTIFIED, one per AND-joined method
    AuthOptions _add_factor_auth_option;    /// the ADD n FACTOR clauses, in order
    AuthOptions _modify_factor_auth_option; /// the MODIFY n FACTOR clauses, in order
    std::vector<int32_t> _drop_factor;      /// the factor numbers of DROP n FACTOR
    bool _discard_old_pwd = false;          /// DISCARD OLD PASSWORD

    ASTUserAuthQuery() : IAST(KIND) { }
    ASTPtr clone() const override;
};

}
