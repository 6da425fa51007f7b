/*
 * Parses the TLS requirement and the password and lock options of account statements into
 * ASTTlsOption and ASTPwdLockOption nodes. ParserPwdLockOption hands a fresh node to
 * parseOneOption, which dispatches on the leading keyword to a helper that sets `_pwd_option` and
 * reads the number or keyword that follows. Each call builds one option, and `node` is set only
 * when the whole option was read.
 */
#include "parser/common_parsers.h"
#include "parser/mysql/account_parse_helpers.h"
#include "parser/mysql/parser_create_user_query.h"

namespace vexo::sql::myparser
{

namespace
{

using Pwd = ASTPwdLockOption;

/// (after PASSWORD EXPIRE) [DEFAULT | NEVER | INTERVAL n DAY]
bool parseExpire(IParser::Pos & pos, Expected & expected, Pwd & option)
{
    // Set before the optional tail, so a bare EXPIRE or EXPIRE DEFAULT leaves P_Expire; "EXPIRE
    // INTERVAL 90 DAY" ends as P_ExpireInterval with 90 stored.
    option._pwd_option = Pwd::P_Expire;
    if (ParserKeyword("DEFAULT").ignore(pos, expected))
        return true;
    if (ParserKeyword("NEVER").ignore(pos, expected))
    {
        option._pwd_option = Pwd::P_ExpireNever;
        return true;
    }
    // A missing INTERVAL is not an error: the option stays P_Expire and the next token is left for
    // the caller.
    if (!ParserKeyword("INTERVAL").ignore(pos, expected))
        return true;
    option._pwd_option = Pwd::P_ExpireInterval;
    // Once INTERVAL is read, both the number and DAY are required; the number may already be
    // stored when DAY is missing.
    return parseInt32Value(pos, expected, option._password_expire_interval)
        && ParserKeyword("DAY").ignore(pos, expected);
}

/// DEFAULT | n [DAY]: DAY is required after the number when `day_follows`
bool parseDefaultOrNumber(IParser::Pos & pos, Expected & expected, int32_t & number, bool day_follows)
{
    // DEFAULT leaves `number` untouched, so the field keeps the value it already had.
    if (ParserKeyword("DEFAULT").ignore(pos, expected))
        return true;
    if (!parseInt32Value(pos, expected, number))
        return false;
    // When `day_follows` is false, a DAY after the number is not consumed.
    return !day_follows || ParserKeyword("DAY").ignore(pos, expected);
}

/// PASSWORD (EXPIRE ... | HISTORY ... | REUSE INTERVAL ... | REQUIRE CURRENT (DEFAULT | OPTIONAL))
bool parsePasswordOption(IParser::Pos & pos, Expected & expected, Pwd & option)
{
    if (ParserKeyword("EXPIRE").ignore(pos, expected))
        return parseExpire(pos, expected, option);
    if (ParserKeyword("HISTORY").ignore(pos, expected))
    {
        option._pwd_option = Pwd::P_History;
        // HISTORY takes a bare count, while REUSE INTERVAL below needs a number followed by DAY.
        return parseDefaultOrNumber(pos, expected, option._password_history, false);
    }
    if (ParserKeyword("REUSE INTERVAL").ignore(pos, expected))
    {
        option._pwd_option = Pwd::P_ReuseInterval;
        return parseDefaultOrNumber(pos, expected, option._password_reuse_interval, true);
    }
    // This is the last form tried, so any other word after PASSWORD fails here.
    if (!ParserKeyword("REQUIRE CURRENT").ignore(pos, expected))
        return false;
    // After REQUIRE CURRENT only DEFAULT or OPTIONAL is accepted; anything else fails with those
    // words already read.
    if (ParserKeyword("DEFAULT").ignore(pos, expected))
        option._pwd_option = Pwd::P_RequireCurrent;
    else if (ParserKeyword("OPTIONAL").ignore(pos, expected))
        option._pwd_option = Pwd::P_RequireCurrentOptional;
    else
        return false;
    return true;
}

/// PASSWORD_LOCK_TIME (UNBOUNDED | n), the keyword already read
bool parseLockTime(IParser::Pos & pos, Expected & expected, Pwd & option)
{
    // UNBOUNDED is tried first; otherwise a number is required and P_LockTime is set before it is
    // read.
    if (ParserKeyword("UNBOUNDED").ignore(pos, expected))
    {
        option._pwd_option = Pwd::P_LockTimeUnbounded;
        return true;
    }
    option._pwd_option = Pwd::P_LockTime;
    return parseInt32Value(pos, expected, option._password_lock_time);
}

/// Sets `field` to `value` and succeeds.
template <typename T>
bool setTo(T & field, T value)
{
    // Returning true lets an assignment sit inside a && chain or a return statement, as the option
    // parsers use it.
    field = value;
    return true;
}

// Tries the leading keywords in a fixed order and fails without touching `option` when none
// matches.
bool parseOneOption(IParser::Pos & pos, Expected & expected, Pwd & option)
{
    if (ParserKeyword("PASSWORD").ignore(pos, expected))
        return parsePasswordOption(pos, expected, option);
    // Only the count is stored here; `_pwd_option` is left as it was.
    if (ParserKeyword("FAILED_LOGIN_ATTEMPTS").ignore(pos, expected))
        return parseInt32Value(pos, expected, option._failed_lock_attempts);
    if (ParserKeyword("PASSWORD_LOCK_TIME").ignore(pos, expected))
        return parseLockTime(pos, expected, option);
    // The ACCOUNT forms set `_lock_option` instead of `_pwd_option`.
    if (ParserKeyword("ACCOUNT LOCK").ignore(pos, expected))
        return setTo(option._lock_option, Pwd::L_Lock);
    if (ParserKeyword("ACCOUNT UNLOCK").ignore(pos, expected))
        return setTo(option._lock_option, Pwd::L_Unlock);
    return false;
}

}

/// SSL | X509 | CIPHER string | ISSUER string | SUBJECT string | AND
bool ParserTlsOption::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    using Tls = ASTTlsOption;
    // `matched` stays false when no keyword matches or when the string after CIPHER, ISSUER or
    // SUBJECT cannot be read.
    auto option = std::make_shared<Tls>();
    bool matched = false;
    if (ParserKeyword("SSL").ignore(pos, expected))
        matched = setTo(option->_type, Tls::T_Ssl);
    else if (ParserKeyword("X509").ignore(pos, expected))
        matched = setTo(option->_type, Tls::T_X509);
    else if (ParserKeyword("CIPHER").ignore(pos, expected))
        matched = setTo(option->_type, Tls::T_Cipher) && parseStringValue(pos, expected, option->_cipher);
    else if (ParserKeyword("ISSUER").ignore(pos, expected))
        matched = setTo(option->_type, Tls::T_Issuer) && parseStringValue(pos, expected, option->_issuer);
    else if (ParserKeyword("SUBJECT").ignore(pos, expected))
        matched = setTo(option->_type, Tls::T_Subject) && parseStringValue(pos, expected, option->_subject);
    else if (ParserKeyword("AND").ignore(pos, expected))
        matched = setTo(option->_type, Tls::T_Unknown);
    if (!matched)
        return false;
    node = std::move(option);
    return true;
}

/// PASSWORD ... | FAILED_LOGIN_ATTEMPTS n | PASSWORD_LOCK_TIME ... | ACCOUNT (LOCK | UNLOCK)
bool ParserPwdLockOption::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    // The option is built on a node of its own and handed out only when parseOneOption succeeds.
    auto option = std::make_shared<Pwd>();
    if (!parseOneOption(pos, expected, *option))
        return false;
    node = std::move(option);
    return true;
}

}
