#pragma once

#include <cstdint>

#include "base/types.h"
#include "parser/iast.h"

/// Nodes of the short account statements: DROP USER, RENAME USER, CREATE
/// ROLE, DROP ROLE, SET DEFAULT ROLE, SET ROLE and SET PASSWORD.

namespace vexo::sql::myparser
{

class ASTDropUserQuery : public IAST
{
public:
    static constexpr QueryKind KIND = T_DropUser;

    bool _if_exists = false;
    ASTPtr _user_list;

    ASTDropUserQuery() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// One pair of RENAME USER: old TO new.
class ASTRenameUser : public IAST
{
public:
    static constexpr QueryKind KIND = T_RnUser;

    ASTPtr _old_user;
    ASTPtr _new_user;

    ASTRenameUser() : IAST(KIND) { }
    ASTPtr clone() const override;
};

class ASTRenameUserQuery : public IAST
{
public:
    static constexpr QueryKind KIND = T_RenameUser;

    bool _if_exists = false; /// no clause sets it
    ASTPtr _rename_list;     /// list of ASTRenameUser

    ASTRenameUserQuery() : IAST(KIND) { }
    ASTPtr clone() const override;
};

class ASTCreateRoleQuery : public IAST
{
public:
    static constexpr QueryKind KIND = T_CreateRole;

    bool _if_not_exists = false;
    ASTPtr _role_list;

    ASTCreateRoleQuery() : IAST(KIND) { }
    ASTPtr clone() const override;
};

class ASTDropRoleQuery : public IAST
{
public:
    static constexpr QueryKind KIND = T_DropRole;

    bool _if_exists = false;
    ASTPtr _role_list;

    ASTDropRoleQuery() : IAST(KIND) { }
    ASTPtr clone() const override;
};

class ASTSetDefaultRoleQuery : public IAST
{
public:
    static constexpr QueryKind KIND = T_SetDefaultRole;

    enum RoleType : uint8_t
    {
        R_None = 0,
        R_All = 1,
        R_Other = 2,
    };

    RoleType _type = R_None;
    ASTPtr _role_list; /// the roles of R_Other
    ASTPtr _user_list; /// the users after TO

    ASTSetDefaultRoleQuery() : IAST(KIND) { }
    ASTPtr clone() const override;
};

class ASTSetRoleQuery : public IAST
{
public:
    static constexpr QueryKind KIND = T_SetRole;

    enum RoleType : uint8_t
    {
        R_Default = 0,
        R_None = 1,
        R_All = 2,
        R_AllExcept = 3,
        R_Other = 4,
    };

    RoleType _type = R_Default;
    ASTPtr _role_list; /// the roles of R_AllExcept and R_Other

    ASTSetRoleQuery() : IAST(KIND) { }
    ASTPtr clone() const override;
};

class ASTSetPasswordQuery : public IAST
{
public:
    static constexpr QueryKind KIND = T_SetPassword;

    ASTPtr _user;                /// the FOR user
    String _auth_string;         /// the string after '='
    String _current_auth_string; /// the REPLACE string
    bool _is_random = false;     /// TO RANDOM
    bool _retain_current_pwd = false;

    ASTSetPasswordQuery() : IAST(KIND) { }
    ASTPtr clone() const override;
};

}
