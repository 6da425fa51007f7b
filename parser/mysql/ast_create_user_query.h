#pragma once

#include <cstdint>

#include "base/types.h"
#include "parser/iast.h"

/// Nodes of CREATE USER and ALTER USER and of the clauses only they have:
/// TLS requirements, password and account-lock options.

namespace vexo::sql::myparser
{

/// One requirement after REQUIRE (or the word AND between two).
class ASTTlsOption : public IAST
{
public:
    static constexpr QueryKind KIND = T_TlsOption;

    enum TlsType : uint8_t
    {
        T_Ssl = 0,
        T_X509 = 1,
        T_Cipher = 2,
        T_Issuer = 3,
        T_Subject = 4,
        T_Unknown = 5, /// the word AND between requirements
    };

    TlsType _type = T_Unknown;
    String _cipher;
    String _issuer;
    String _subject;

    ASTTlsOption() : IAST(KIND) { }
    ASTPtr clone() const override;
};

/// One password or account-lock option. Each number is set only by the
/// option that carries it and is 0 otherwise.
class ASTPwdLockOption : public IAST
{
public:
    static constexpr QueryKind KIND = T_PwdLockOption;

    enum PwdOptionType : uint8_t
    {
        P_Expire = 0,
        P_ExpireNever = 1,
        P_ExpireInterval = 2,
        P_History = 3,
        P_ReuseInterval = 4,
        P_RequireCurrent = 5,
        P_RequireCurrentOptional = 6,
        P_LockTime = 7,
        P_LockTimeUnbounded = 8,
        P_Unknown = 9,
    };

    enum LockType : uint8_t
    {
        L_Lock = 0,
        L_Unlock = 1,
        L_Unknown = 2,
    };

    PwdOptionType _pwd_option = P_Unknown;
    int32_t _password_expire_interval = 0; /// days
    int32_t _password_history = 0;
    int32_t _password_reuse_interval = 0; /// days
    LockType _lock_option = L_Unknown;
    int32_t _failed_lock_attempts = 0;
    int32_t _password_lock_time = 0; /// days

    ASTPwdLockOption() : IAST(KIND) { }
    ASTPtr clone() const override;
};

class ASTCreateUserQuery : public IAST
{
public:
    static constexpr QueryKind KIND = T_CreateUser;

    bool _if_not_exists = false;
    ASTPtr _user_auth_list; /// list of ASTUserAuthQuery
    ASTPtr _role_list;      /// DEFAULT ROLE roles
    bool _require_none = false;
    ASTPtr _tls_options;      /// list of ASTTlsOption, only when one was read
    ASTPtr _request_options;  /// ASTDeclareOptions of the resource limits
    ASTPtr _pwd_lock_options; /// list of ASTPwdLockOption, only when one was read
    String _comment;
    String _attribute;

    ASTCreateUserQuery() : IAST(KIND) { }
    ASTPtr clone() const override;
};

class ASTAlterUserQuery : public IAST
{
public:
    static constexpr QueryKind KIND = T_AlterUser;

    enum RegistrationType : uint8_t
    {
        R_2InitialReg = 0,
        R_3InitialReg = 1,
        R_2FinishReg = 2,
        R_3FinishReg = 3,
        R_2Unregister = 4,
        R_3Unregister = 5,
        R_NoRegistration = 6, /// no registration clause was given
    };

    enum RoleType : uint8_t
    {
        R_None = 0,
        R_All = 1,
        R_Other = 2,
        R_NoDefaultRole = 3, /// no DEFAULT ROLE clause was given
    };

    bool _if_exists = false;
    ASTPtr _user_auth_list;         /// list of ASTUserAuthQuery
    ASTPtr _user;                   /// the single user of the DEFAULT ROLE and registration forms
    bool _is_user_function = false; /// ALTER USER USER() ...
    String _user_func_auth_string;
    String _user_func_current_auth_string;
    bool _user_func_retain_current_pwd = false;
    bool _user_func_discard_old_pwd = false;
    RegistrationType _reg_type = R_NoRegistration;
    String _reg_auth_string;
    RoleType _role_type = R_NoDefaultRole;
    ASTPtr _role_list;
    bool _require_none = false;
    ASTPtr _tls_options;
    ASTPtr _request_options;
    ASTPtr _pwd_lock_options;
    String _comment;
    String _attribute;

    ASTAlterUserQuery() : IAST(KIND) { }
    ASTPtr clone() const override;
};

}
