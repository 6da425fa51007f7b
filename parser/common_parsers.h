#pragma once

#include <string_view>
#include <vector>

#include "base/types.h"
#include "parser/iparser_base.h"

/// The two leaf rules of every grammar: keywords and single tokens; and the
/// table of MySQL privilege names.

namespace vexo::sql
{

/// ASCII lower case of `c`; other bytes as they are.
inline char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// strncasecmp(a, b, n) == 0 in the C locale, without the library call.
inline bool equalIgnoringAsciiCase(const char * a, const char * b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i] && lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

/// One keyword, or several separated by single blanks ("ORDER BY"), each
/// word matching one bare-word token, ignoring ASCII case. Builds no node.
class ParserKeyword : public IParserBase
{
public:
    /// The text must be a literal (see StaticText): it is kept by address and
    /// is the description that syntax errors list.
    ParserKeyword(StaticText s) : _s(s.view()) { }

    const char * getName() const override { return _s.data(); }

    /// Whether `token` is the first word of the keyword text `s`: when it is
    /// not, the rule fails at once, having recorded only `s`.
    static bool firstWordIs(const Token & token, std::string_view s) { return matchWord(token, s) != 0; }

    /// The rule's work without the rule: the words of `s` at `pos`, moving
    /// past them on success, recording what the rule records after its
    /// first word; on failure `pos` is left as it was.
    static bool matchWords(Pos & pos, std::string_view s, Expected & expected);

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;

private:
    /// The length of the word of `s` that `token` spells (any letter case)
    /// when that word ends at a blank or at the end of `s`; 0 otherwise. A
    /// bare word holds no blank, so matching its letters already proves that
    /// the word of `s` runs as long as the token. Inline: rules that try many
    /// keywords decide most misses here.
    static size_t matchWord(const Token & token, std::string_view s)
    {
        const size_t length = token.size();
        if (token._type != TokenType::BareWord || length == 0 || length > s.size())
            return 0;
        if (length < s.size() && s[length] != ' ')
            return 0;
        return equalIgnoringAsciiCase(token._begin, s.data(), length) ? length : 0;
    }

    std::string_view _s;
};

/// ParserKeyword(text).ignore(pos, expected), recording the same, without
/// building and calling the rule.
bool parseKeyword(IParser::Pos & pos, StaticText text, Expected & expected);

/// parseKeyword for a keyword whose absence is never listed in a syntax error.
bool parseKeywordSilently(IParser::Pos & pos, StaticText text);

/// One token of the given type. Builds no node.
class ParserToken : public IParserBase
{
public:
    explicit ParserToken(TokenType token_type) : _token_type(token_type) { }

    const char * getName() const override { return "token"; }

protected:
    bool parseImpl(Pos & pos, ASTPtr & node, Expected & expected) override;

private:
    TokenType _token_type;
};

/// ParserToken(type).ignore(pos, expected): the token reader the statement
/// rules share.
inline bool token(TokenType type, IParser::Pos & pos, Expected & expected)
{
    return ParserToken(type).ignore(pos, expected);
}

/// MySQL privilege names, in this fixed order.
enum class PrivilegeKeyword : UInt32
{
    ALL,
    ALL_PRIVILEGE,
    ALTER,
    ALTER_ROUTINE,
    CREATE,
    CREATE_ROLE,
    CREATE_ROUTINE,
    CREATE_TABLESPACE,
    CREATE_TEMPORARY_TABLES,
    CREATE_USER,
    CREATE_VIEW,
    DELETE,
    DROP,
    DROP_ROLE,
    EVENT,
    EXECUTE,
    FILE,
    GRANT_OPTION,
    INDEX,
    INSERT,
    LOCK_TABLES,
    PROCESS,
    PROXY,
    REFERENCES,
    RELOAD,
    REPLICATION_CLIENT,
    REPLICATION_SLAVE,
    SELECT,
    SHOW_DATABASES,
    SHOW_VIEW,
    SHUTDOWN,
    SUPER,
    TRIGGER,
    UPDATE,
    USAGE,
    APPLICATION_PASSWORD_ADMIN,
    AUDIT_ABORT_EXEMPT,
    AUDIT_ADMIN,
    AUTHENTICATION_POLICY_ADMIN,
    BACKUP_ADMIN,
    BINLOG_ADMIN,
    BINLOG_ENCRYPTION_ADMIN,
    CLONE_ADMIN,
    CONNECTION_ADMIN,
    ENCRYPTION_KEY_ADMIN,
    FIREWALL_ADMIN,
    FIREWALL_EXEMPT,
    FIREWALL_USER,
    FLUSH_OPTIMIZER_COSTS,
    FLUSH_STATUS,
    FLUSH_TABLES,
    FLUSH_USER_RESOURCES,
    GROUP_REPLICATION_ADMIN,
    INNODB_REDO_LOG_ENABLE,
    INNODB_REDO_LOG_ARCHIVE,
    NDB_STORED_USER,
    PASSWORDLESS_USER_ADMIN,
    PERSIST_RO_VARIABLES_ADMIN,
    REPLICATION_APPLIER,
    REPLICATION_SLAVE_ADMIN,
    RESOURCE_GROUP_ADMIN,
    RESOURCE_GROUP_USER,
    ROLE_ADMIN,
    SESSION_VARIABLES_ADMIN,
    SET_USER_ID,
    SHOW_ROUTINE,
    SYSTEM_USER,
    SYSTEM_VARIABLES_ADMIN,
    TABLE_ENCRYPTION_ADMIN,
    VERSION_TOKEN_ADMIN,
    XA_RECOVER_ADMIN,
};

/// The text of each privilege as GRANT and REVOKE read it ("LOCK TABLES",
/// "ALL PRIVILEGES", "BACKUP_ADMIN" ...). Built once, on first use.
class PrivilegeKeywordToStringConverter
{
public:
    static const PrivilegeKeywordToStringConverter & instance();

    bool isPrivilegeKeyword(std::string_view text) const;

    std::vector<String> mapping;

private:
    PrivilegeKeywordToStringConverter();
    void addToMapping(PrivilegeKeyword keyword, const String & text);
};

/// True when `text` is one of the privilege texts exactly (case matters).
bool isPrivilegeKeyword(std::string_view text);

}
