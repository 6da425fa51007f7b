#pragma once

#include <cstdint>
#include <vector>

#include "base/types.h"
#include "parser/iast.h"

/// Nodes of the account statements GRANT and REVOKE, and the user or role
/// name that every account statement is made of.

namespace vexo::sql::myparser
{

/// The object kind named after ON in GRANT and REVOKE.
enum AccountObjectType : uint8_t
{
    P_Table = 0,
    P_Function = 1,
    P_Procedure = 2,
    P_Unknown = 3,
};

/// One user or role name: 'name'@'host', name, `name` ...
class ASTUserOrRole : public IAST
{
public:
    static constexpr QueryKind KIND = T_UserRole;

    bool _is_role = false; /// stood where the statement expects a role
    String _user_name;     /// a string literal's value or an identifier's name
    String _host_name;     /// the quoted host after '@'; empty when none was given

    ASTUserOrRole() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// One privilege of a GRANT or REVOKE list, with its optional column list.
class ASTPrivColumn : public IAST
{
public:
    static constexpr QueryKind KIND = T_PrivColumn;

    String _privilege; /// the privilege's tokens as written, joined by single blanks
    std::vector<String> _column_names;

    ASTPrivColumn() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// The object after ON: *, name, *.*, db.*, db.name.
class ASTPrivLevel : public IAST
{
public:
    static constexpr QueryKind KIND = T_PrivLevel;

    bool _db_star = false;
    String _dt_name; /// the first part (a database, or a table when alone)
    bool _tr_star = false;
    String _tr_name;        /// the second part
    int32_t _name_size = 0; /// parts given: 1 or 2

    ASTPrivLevel() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// GRANT in its privilege, role and PROXY forms.
class ASTGrantQuery : public IAST
{
public:
    static constexpr QueryKind KIND = T_Grant;

    enum GrantType : uint8_t
    {
        G_Proxy = 0,
        G_Role = 1,
        G_Privilege = 2,
    };

    enum AsRoleType : uint8_t
    {
        R_None = 0,
        R_All = 1,
        R_Default = 2,
        R_Name = 3,
    };

    GrantType _type = G_Privilege;
    bool _with_grant_option = false;
    bool _with_admin_option = false; /// no clause of the grammar sets it
    ASTPtr _priv_list;               /// privilege form: list of ASTPrivColumn
    ASTPtr _role_list;               /// role form: list of roles; PROXY form: the proxied ASTUserOrRole
    AccountObjectType _object_type = P_Unknown;
    ASTPtr _priv_level;   /// ASTPrivLevel
    String _as_user;      /// the name after AS
    ASTPtr _user_or_role; /// the grantees after TO
    AsRoleType _as_role_type = R_None;
    ASTPtr _as_role_list; /// the roles after WITH ROLE

    ASTGrantQuery() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// REVOKE in its privilege, role and PROXY forms.
class ASTRevokeQuery : public IAST
{
public:
    static constexpr QueryKind KIND = T_Revoke;

    enum RevokeType : uint8_t
    {
        R_Proxy = 0,
        R_Role = 1,
        R_Privilege = 2,
    };

    RevokeType _revoke_type = R_Privilege;
    ASTPtr _priv_list; /// privilege form: list of ASTPrivColumn
    ASTPtr _role_list; /// role form: list of roles; PROXY form: the proxied ASTUserOrRole
    AccountObjectType _object_type = P_Unknown;
    ASTPtr _priv_level;   /// ASTPrivLevel, when ON was given
    ASTPtr _user_or_role; /// the users after FROM

    ASTRevokeQuery() : IAST(KIND) { }
    ASTPtr clone() const override;
};

}
