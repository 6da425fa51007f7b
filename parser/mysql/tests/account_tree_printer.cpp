/*
 * Renders account-management syntax trees as compact text for test comparisons: grants, revokes,
 * user and role DDL, authentication, TLS and password options, and SET ROLE and SET PASSWORD.
 * printAccount is the entry point. It handles null and lists itself, sends the main kinds to
 * helpers, and passes the remaining account kinds to printShort, which falls back to the generic
 * printTree. Helpers recurse into children through printAccount. The builders clause, flag and
 * optionalChild add a leading space only when their part is present, so absent parts leave no
 * trace. parseAccount runs a parser over text and appends " | rest" when input was left over.
 */
#include "parser/mysql/tests/account_tree_printer.h"

#include <algorithm>
#include <vector>

#include "parser/ast_expression_list.h"
#include "parser/mysql/ast_create_user_query.h"
#include "parser/mysql/ast_grant_query.h"
#include "parser/mysql/ast_role_query.h"
#include "parser/mysql/ast_user_auth_query.h"
#include "parser/tests/rule_outcome.h"
#include "parser/tests/tree_printer.h"

namespace vexo::sql::testing
{

namespace
{

using namespace vexo::sql::myparser;

std::string quoted(const String & text)
{
    return "'" + text + "'";
}

/// " WORD text" when `text` is not empty.
std::string clause(const char * word, const std::string & text)
{
    // For example, clause("FOR", "u") gives " FOR u"; empty text yields "", so callers pass "" for
    // absent values.
    return text.empty() ? "" : std::string(" ") + word + " " + text;
}

std::string flag(bool set, const char * text)
{
    return set ? std::string(" ") + text : "";
}

// A null child prints nothing at all, not even its keyword.
std::string optionalChild(const char * word, const ASTPtr & child)
{
    return child ? clause(word, printAccount(child)) : "";
}

std::string printUser(const ASTUserOrRole & u)
{
    // Roles get a "role " prefix, and the host appears as "@host" only when set, e.g. "u@%".
    return (u._is_role ? "role " : "") + u._user_name + (u._host_name.empty() ? "" : "@" + u._host_name);
}

std::string printLevel(const ASTPrivLevel & l)
{
    // A star database prints "*" whatever _dt_name holds. The table part prints only for two-part
    // levels, so "db.*" keeps both parts and a bare name stays one part.
    std::string out = l._db_star ? "*" : l._dt_name;
    if (l._name_size == 2)
        out += "." + (l._tr_star ? std::string("*") : l._tr_name);
    return out;
}

std::string printPrivilege(const ASTPrivColumn & p)
{
    std::string out = p._privilege;
    // A privilege without columns prints its bare name; with columns it prints e.g. "SELECT(a,
    // b)".
    if (p._column_names.empty())
        return out;
    out += "(";
    for (size_t i = 0; i < p._column_names.size(); ++i)
        out += (i ? ", " : "") + p._column_names[i];
    return out + ")";
}

std::string objectType(AccountObjectType type)
{
    // Indexed by the object type value. The empty last entry means a plain object prints no type
    // word before the level.
    static const char * names[] = {"TABLE ", "FUNCTION ", "PROCEDURE ", ""};
    return names[type];
}

std::string printGrantAs(const ASTGrantQuery & g)
{
    // Without an AS user, no WITH ROLE part prints, whatever _as_role_type holds.
    if (g._as_user.empty())
        return "";
    std::string out = " AS " + g._as_user;
    switch (g._as_role_type)
    {
        case ASTGrantQuery::R_None:
            return out;
        case ASTGrantQuery::R_Default:
            return out + " WITH ROLE DEFAULT";
        case ASTGrantQuery::R_All:
            // ALL may carry an EXCEPT list, printed only when that list is present.
            return out + " WITH ROLE ALL" + optionalChild("EXCEPT", g._as_role_list);
        case ASTGrantQuery::R_Name:
            return out + " WITH ROLE " + printAccount(g._as_role_list);
    }
    // Reached only for a role type outside the listed cases.
    return out;
}

std::string printGrant(const ASTGrantQuery & g)
{
    std::string head;
    // The grant type decides what comes before TO: PROXY and role grants print the role list,
    // while other grants print privileges, object type and level, e.g. "GRANT PRIVILEGES [SELECT]
    // ON db.* TO [u]".
    if (g._type == ASTGrantQuery::G_Proxy)
        head = "GRANT PROXY ON " + printAccount(g._role_list);
    else if (g._type == ASTGrantQuery::G_Role)
        head = "GRANT ROLES " + printAccount(g._role_list);
    else
        head = "GRANT PRIVILEGES " + printAccount(g._priv_list) + " ON " + objectType(g._object_type)
            + printAccount(g._priv_level);
    return head + " TO " + printAccount(g._user_or_role) + flag(g._with_grant_option, "WITH GRANT OPTION")
        + printGrantAs(g);
}

std::string printRevoke(const ASTRevokeQuery & r)
{
    std::string head;
    // As with grants, the revoke type picks the role list or the privilege list; for privileges,
    // the ON part appears only when a level is present.
    if (r._revoke_type == ASTRevokeQuery::R_Proxy)
        head = "REVOKE PROXY ON " + printAccount(r._role_list);
    else if (r._revoke_type == ASTRevokeQuery::R_Role)
        head = "REVOKE ROLES " + printAccount(r._role_list);
    else
        head = "REVOKE PRIVILEGES " + printAccount(r._priv_list)
            + (r._priv_level ? " ON " + objectType(r._object_type) + printAccount(r._priv_level) : "");
    return head + " FROM " + printAccount(r._user_or_role);
}

std::string printMethod(const AuthOption & m)
{
    // Parts are collected in a fixed order and joined with single spaces inside braces. For
    // example, an auth string x gives "{'x'}", and a method with nothing set gives "{}".
    std::vector<std::string> parts;
    if (!m._auth_plugin.empty())
        parts.push_back("WITH " + m._auth_plugin);
    if (!m._init_auth_plugin.empty())
        parts.push_back("INITIAL " + m._init_auth_plugin);
    if (m._randow_pwd)
        parts.push_back("RANDOM PASSWORD");
    if (!m._auth_string.empty())
        parts.push_back(quoted(m._auth_string));
    if (!m._current_auth_string.empty())
        parts.push_back("REPLACE " + quoted(m._current_auth_string));
    if (m._retain_current_pwd)
        parts.push_back("RETAIN");
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i ? " " : "") + parts[i];
    return "{" + out + "}";
}

/// " WORD {m1} WORD {m2} ...", the word between methods given by `joiner`.
std::string printMethods(const char * word, const char * joiner, const AuthOptions & methods)
{
    std::string out;
    for (size_t i = 0; i < methods.size(); ++i)
        out += std::string(" ") + (i ? joiner : word) + " " + printMethod(methods[i]);
    return out;
}

std::string printUserAuth(const ASTUserAuthQuery & a)
{
    std::string out = printAccount(a._user) + printMethods("IDENTIFIED", "AND", a._auth_options)
        + printMethods("ADD", "ADD", a._add_factor_auth_option)
        + printMethods("MODIFY", "MODIFY", a._modify_factor_auth_option);
    // Each dropped factor number prints as its own DROP clause.
    for (int32_t factor : a._drop_factor)
        out += " DROP " + std::to_string(factor);
    return out + flag(a._discard_old_pwd, "DISCARD OLD PASSWORD");
}

std::string printTls(const ASTTlsOption & t)
{
    switch (t._type)
    {
        case ASTTlsOption::T_Ssl:
            return "SSL";
        case ASTTlsOption::T_X509:
            return "X509";
        case ASTTlsOption::T_Cipher:
            return "CIPHER " + quoted(t._cipher);
        case ASTTlsOption::T_Issuer:
            return "ISSUER " + quoted(t._issuer);
        case ASTTlsOption::T_Subject:
            return "SUBJECT " + quoted(t._subject);
        case ASTTlsOption::T_Unknown:
            return "AND";
    }
    // Reached only for a TLS type outside the listed cases.
    return "?";
}

std::string printPasswordPart(const ASTPwdLockOption & o)
{
    using P = ASTPwdLockOption;
    switch (o._pwd_option)
    {
        case P::P_Expire:
            return "PASSWORD EXPIRE";
        case P::P_ExpireNever:
            return "PASSWORD EXPIRE NEVER";
        case P::P_ExpireInterval:
            return "PASSWORD EXPIRE INTERVAL " + std::to_string(o._password_expire_interval) + " DAY";
        case P::P_History:
            return "PASSWORD HISTORY " + std::to_string(o._password_history);
        case P::P_ReuseInterval:
            return "PASSWORD REUSE INTERVAL " + std::to_string(o._password_reuse_interval) + " DAY";
        case P::P_RequireCurrent:
            return "PASSWORD REQUIRE CURRENT DEFAULT";
        case P::P_RequireCurrentOptional:
            return "PASSWORD REQUIRE CURRENT OPTIONAL";
        case P::P_LockTime:
            return "PASSWORD_LOCK_TIME " + std::to_string(o._password_lock_time);
        case P::P_LockTimeUnbounded:
            return "PASSWORD_LOCK_TIME UNBOUNDED";
        case P::P_Unknown:
            break;
    }
    // P_Unknown and unlisted values give empty text, which lets printPwdLock move on to the lock
    // or login-attempts part.
    return "";
}

std::string printPwdLock(const ASTPwdLockOption & o)
{
    std::string out = printPasswordPart(o);
    if (o._lock_option != ASTPwdLockOption::L_Unknown)
        out += o._lock_option == ASTPwdLockOption::L_Lock ? "ACCOUNT LOCK" : "ACCOUNT UNLOCK";
    // When neither a password nor a lock setting is present, the node prints its failed-attempts
    // count, e.g. 3 gives "FAILED_LOGIN_ATTEMPTS 3".
    if (out.empty())
        out = "FAILED_LOGIN_ATTEMPTS " + std::to_string(o._failed_lock_attempts);
    return out;
}

/// REQUIRE, WITH, password and lock options, COMMENT and ATTRIBUTE.
template <typename Node>
std::string printAccountClauses(const Node & n)
{
    // Shared by the create-user and alter-user nodes, which both supply these clause fields.
    std::string out;
    // REQUIRE prints when NONE is set or TLS options exist, e.g. " REQUIRE SSL" or " REQUIRE
    // NONE".
    if (n._require_none || n._tls_options)
        out += " REQUIRE" + flag(n._require_none, "NONE") + (n._tls_options ? " " + printAccount(n._tls_options) : "");
    out += optionalChild("WITH", n._request_options);
    if (n._pwd_lock_options)
        out += " " + printAccount(n._pwd_lock_options);
    if (!n._comment.empty())
        out += " COMMENT " + quoted(n._comment);
    if (!n._attribute.empty())
        out += " ATTRIBUTE " + quoted(n._attribute);
    return out;
}

std::string printCreateUser(const ASTCreateUserQuery & c)
{
    // Default roles print after the user list, followed by the shared account clauses.
    return "CREATE USER" + flag(c._if_not_exists, "IF NOT EXISTS") + " " + printAccount(c._user_auth_list)
        + optionalChild("DEFAULT ROLE", c._role_list) + printAccountClauses(c);
}

std::string printRegistration(const ASTAlterUserQuery & a)
{
    using A = ASTAlterUserQuery;
    if (a._reg_type == A::R_NoRegistration)
        return "";
    // Each registration kind pairs a factor (2 or 3) with an action; second picks the factor
    // digit, then the action is chosen below.
    const bool second
        = a._reg_type == A::R_2InitialReg || a._reg_type == A::R_2FinishReg || a._reg_type == A::R_2Unregister;
    std::string out = std::string(" ") + (second ? "2" : "3") + " FACTOR ";
    if (a._reg_type == A::R_2InitialReg || a._reg_type == A::R_3InitialReg)
        return out + "INITIATE REGISTRATION";
    if (a._reg_type == A::R_2FinishReg || a._reg_type == A::R_3FinishReg)
        return out + "FINISH REGISTRATION " + quoted(a._reg_auth_string);
    // Any other registration kind prints as UNREGISTER.
    return out + "UNREGISTER";
}

std::string printAlterDefaultRole(const ASTAlterUserQuery & a)
{
    switch (a._role_type)
    {
        case ASTAlterUserQuery::R_None:
            return " DEFAULT ROLE NONE";
        case ASTAlterUserQuery::R_All:
            return " DEFAULT ROLE ALL";
        case ASTAlterUserQuery::R_Other:
            return " DEFAULT ROLE " + printAccount(a._role_list);
        case ASTAlterUserQuery::R_NoDefaultRole:
            break;
    }
    // With no default-role clause, nothing prints.
    return "";
}

std::string printUserFunction(const ASTAlterUserQuery & a)
{
    // Each string is quoted only when non-empty before reaching clause, so an absent value stays
    // empty and its keyword is dropped.
    return " USER()" + clause("IDENTIFIED BY", a._user_func_auth_string.empty() ? "" : quoted(a._user_func_auth_string))
        + clause("REPLACE", a._user_func_current_auth_string.empty() ? "" : quoted(a._user_func_current_auth_string))
        + flag(a._user_func_retain_current_pwd, "RETAIN CURRENT PASSWORD")
        + flag(a._user_func_discard_old_pwd, "DISCARD OLD PASSWORD");
}

std::string printAlterUser(const ASTAlterUserQuery & a)
{
    std::string out = "ALTER USER" + flag(a._if_exists, "IF EXISTS");
    // The USER() form and a named user each add their own part.
    if (a._is_user_function)
        out += printUserFunction(a);
    if (a._user)
        out += " user:" + printAccount(a._user);
    out += printAlterDefaultRole(a) + printRegistration(a);
    // The shared account clauses print only when an auth list is present; without a list, none of
    // them appear.
    if (a._user_auth_list)
        out += " " + printAccount(a._user_auth_list) + printAccountClauses(a);
    return out;
}

std::string printSetDefaultRole(const ASTSetDefaultRoleQuery & s)
{
    static const char * kinds[] = {"NONE", "ALL", ""};
    // NONE and ALL come from the table by _type; R_Other prints the role list instead.
    std::string roles = s._type == ASTSetDefaultRoleQuery::R_Other ? printAccount(s._role_list) : kinds[s._type];
    return "SET DEFAULT ROLE " + roles + " TO " + printAccount(s._user_list);
}

std::string printSetRole(const ASTSetRoleQuery & s)
{
    static const char * kinds[] = {"DEFAULT", "NONE", "ALL", "ALL EXCEPT ", ""};
    // "ALL EXCEPT " keeps a trailing space so the role list follows directly, e.g. "SET ROLE ALL
    // EXCEPT [r1]".
    std::string out = std::string("SET ROLE ") + kinds[s._type];
    if (s._type == ASTSetRoleQuery::R_AllExcept || s._type == ASTSetRoleQuery::R_Other)
        out += printAccount(s._role_list);
    return out;
}

std::string printSetPassword(const ASTSetPasswordQuery & s)
{
    // FOR, =, TO RANDOM, REPLACE and RETAIN each appear only when set, e.g. "SET PASSWORD FOR u =
    // 'x'".
    return "SET PASSWORD" + optionalChild("FOR", s._user)
        + clause("=", s._auth_string.empty() ? "" : quoted(s._auth_string)) + flag(s._is_random, "TO RANDOM")
        + clause("REPLACE", s._current_auth_string.empty() ? "" : quoted(s._current_auth_string))
        + flag(s._retain_current_pwd, "RETAIN CURRENT PASSWORD");
}

std::string printAccountList(const ASTExpressionList & list)
{
    std::string out;
    // Children are joined with ", " inside brackets; an empty list prints "[]".
    for (size_t i = 0; i < list._children.size(); ++i)
        out += (i ? ", " : "") + printAccount(list._children[i]);
    return "[" + out + "]";
}

std::string printShort(const IAST & n)
{
    switch (n._kind)
    {
        case T_DropUser:
        {
            const auto & d = n.Cast<ASTDropUserQuery>();
            return "DROP USER" + flag(d._if_exists, "IF EXISTS") + " " + printAccount(d._user_list);
        }
        case T_RenameUser:
            return "RENAME USER " + printAccount(n.Cast<ASTRenameUserQuery>()._rename_list);
        case T_RnUser:
        {
            const auto & r = n.Cast<ASTRenameUser>();
            return printAccount(r._old_user) + " TO " + printAccount(r._new_user);
        }
        case T_CreateRole:
        {
            const auto & c = n.Cast<ASTCreateRoleQuery>();
            return "CREATE ROLE" + flag(c._if_not_exists, "IF NOT EXISTS") + " " + printAccount(c._role_list);
        }
        case T_DropRole:
        {
            const auto & d = n.Cast<ASTDropRoleQuery>();
            return "DROP ROLE" + flag(d._if_exists, "IF EXISTS") + " " + printAccount(d._role_list);
        }
        case T_SetDefaultRole:
            return printSetDefaultRole(n.Cast<ASTSetDefaultRoleQuery>());
        case T_SetRole:
            return printSetRole(n.Cast<ASTSetRoleQuery>());
        case T_SetPassword:
            return printSetPassword(n.Cast<ASTSetPasswordQuery>());
        default:
            // Kinds this printer does not know go to the generic tree printer.
            return printTree(n);
    }
}

}

std::string printAccount(const ASTPtr & node)
{
    // A null pointer prints as "<null>" instead of being dereferenced.
    if (!node)
        return "<null>";
    const IAST & n = *node;
    switch (n._kind)
    {
        case T_ExpressionList:
            return printAccountList(n.Cast<ASTExpressionList>());
        case T_UserRole:
            return printUser(n.Cast<ASTUserOrRole>());
        case T_PrivColumn:
            return printPrivilege(n.Cast<ASTPrivColumn>());
        case T_PrivLevel:
            return printLevel(n.Cast<ASTPrivLevel>());
        case T_Grant:
            return printGrant(n.Cast<ASTGrantQuery>());
        case T_Revoke:
            return printRevoke(n.Cast<ASTRevokeQuery>());
        case T_UserAuth:
            return printUserAuth(n.Cast<ASTUserAuthQuery>());
        case T_TlsOption:
            return printTls(n.Cast<ASTTlsOption>());
        case T_PwdLockOption:
            return printPwdLock(n.Cast<ASTPwdLockOption>());
        case T_CreateUser:
            return printCreateUser(n.Cast<ASTCreateUserQuery>());
        case T_AlterUser:
            return printAlterUser(n.Cast<ASTAlterUserQuery>());
        default:
            return printShort(n);
    }
}

std::string parseAccount(IParser & parser, std::string_view text)
{
    const RuleOutcome outcome = runRule(parser, text);
    // A failed rule prints "<failed>". A partial match appends " | " and the unread text, so tests
    // can see where parsing stopped.
    if (!outcome.matched)
        return "<failed>";
    return printAccount(outcome.node) + (outcome.consumed_all ? "" : " | " + outcome.rest);
}

}
