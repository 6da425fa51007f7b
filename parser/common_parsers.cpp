/*
 * Implements the keyword and single-token leaf rules and the table of privilege texts. A keyword
 * of several words is matched word by word against bare-word tokens by matchWords. parseKeyword
 * calls matchWords directly when the depth allows, after recording the same text the keyword rule
 * would record. The privilege table is a vector indexed by each enum value's number, built once in
 * a function-local static and searched by exact text.
 */
#include "parser/common_parsers.h"


namespace vexo::sql
{

bool ParserKeyword::matchWords(Pos & pos, std::string_view s, Expected & expected)
{
    /// Most attempts fail at the first word: that is decided before anything is copied.
    size_t length = matchWord(*pos, s);
    // A miss on the first word returns without moving the position.
    if (length == 0)
        return false;
    // The keyword is a single word.
    if (length == s.size())
    {
        ++pos;
        return true;
    }
    // The start position is kept so that a partial match can be undone.
    const Pos begin = pos;
    size_t offset = 0;
    while (true)
    {
        ++pos;
        // For "ORDER BY" with tokens ORDER and BY: length 5 gives offset 5, the blank makes it 6,
        // and the rest is "BY". matchWord then gives 2, offset reaches 8, which equals the size,
        // and the match succeeds.
        offset += length;
        if (offset == s.size())
            return true;
        /// A blank that ends the text ends the keyword too.
        if (++offset == s.size())
            return true;
        const std::string_view rest = s.substr(offset);
        /// The rest of the keyword text from this word on is what was expected
        /// here; the whole text is recorded at the first word.
        expected.add(pos, StaticText::fromStaticStorage(rest.data()));
        length = matchWord(*pos, rest);
        if (length == 0)
        {
            // A later word did not match: the position goes back to the first word, and the rule
            // fails.
            pos = begin;
            return false;
        }
    }
}

bool parseKeyword(IParser::Pos & pos, StaticText text, Expected & expected)
{
    /// The rule raises the depth by one, which throws at the limit: only
    /// within the limit is the rule's work done here.
    if (pos._max_depth != 0 && pos._depth >= pos._max_depth)
        return ParserKeyword(text).ignore(pos, expected);
    // The whole text is recorded before matching, as the rule does at its first word.
    expected.add(pos, text);
    return ParserKeyword::matchWords(pos, text.view(), expected);
}

bool parseKeywordSilently(IParser::Pos & pos, StaticText text)
{
    // A silent Expected collects nothing, so this keyword never appears in syntax errors.
    Expected unused = Expected::silent();
    return parseKeyword(pos, text, unused);
}

/// keyword := word { ' ' word }, each word one bare-word token, any letter case
bool ParserKeyword::parseImpl(Pos & pos, ASTPtr & /*node*/, Expected & expected)
{
    // Returns what matchWords returns, including its rewind on failure.
    return matchWords(pos, _s, expected);
}

/// token := one token of `_token_type`
bool ParserToken::parseImpl(Pos & pos, ASTPtr & /*node*/, Expected & expected)
{
    // On a mismatch the token's name is recorded and the position stays where it was.
    if (pos->_type != _token_type)
    {
        expected.add(pos, StaticText::fromStaticStorage(getTokenName(_token_type)));
        return false;
    }
    ++pos;
    return true;
}

PrivilegeKeywordToStringConverter::PrivilegeKeywordToStringConverter()
{
    using P = PrivilegeKeyword;
    /// The first group is matched as words joined by blanks; the dynamic
    /// privileges keep their underscores.
    addToMapping(P::ALL, "ALL");
    addToMapping(P::ALL_PRIVILEGE, "ALL PRIVILEGES");
    addToMapping(P::ALTER, "ALTER");
    addToMapping(P::ALTER_ROUTINE, "ALTER ROUTINE");
    addToMapping(P::CREATE, "CREATE");
    addToMapping(P::CREATE_ROLE, "CREATE ROLE");
    addToMapping(P::CREATE_ROUTINE, "CREATE ROUTINE");
    addToMapping(P::CREATE_TABLESPACE, "CREATE TABLESPACE");
    addToMapping(P::CREATE_TEMPORARY_TABLES, "CREATE TEMPORARY TABLES");
    addToMapping(P::CREATE_USER, "CREATE USER");
    addToMapping(P::CREATE_VIEW, "CREATE VIEW");
    addToMapping(P::DELETE, "DELETE");
    addToMapping(P::DROP, "DROP");
    addToMapping(P::DROP_ROLE, "DROP ROLE");
    addToMapping(P::EVENT, "EVENT");
    addToMapping(P::EXECUTE, "EXECUTE");
    addToMapping(P::FILE, "FILE");
    addToMapping(P::GRANT_OPTION, "GRANT OPTION");
    addToMapping(P::INDEX, "INDEX");
    addToMapping(P::INSERT, "INSERT");
    addToMapping(P::LOCK_TABLES, "LOCK TABLES");
    addToMapping(P::PROCESS, "PROCESS");
    addToMapping(P::PROXY, "PROXY");
    addToMapping(P::REFERENCES, "REFERENCES");
    addToMapping(P::RELOAD, "RELOAD");
    addToMapping(P::REPLICATION_CLIENT, "REPLICATION CLIENT");
    addToMapping(P::REPLICATION_SLAVE, "REPLICATION SLAVE");
    addToMapping(P::SELECT, "SELECT");
    addToMapping(P::SHOW_DATABASES, "SHOW DATABASES");
    addToMapping(P::SHOW_VIEW, "SHOW VIEW");
    addToMapping(P::SHUTDOWN, "SHUTDOWN");
    addToMapping(P::SUPER, "SUPER");
    addToMapping(P::TRIGGER, "TRIGGER");
    addToMapping(P::UPDATE, "UPDATE");
    addToMapping(P::USAGE, "USAGE");
    // From here on the names are single bare words with underscores. Matching is exact, so
    // lower-case "backup_admin" does not match.
    addToMapping(P::APPLICATION_PASSWORD_ADMIN, "APPLICATION_PASSWORD_ADMIN");
    addToMapping(P::AUDIT_ABORT_EXEMPT, "AUDIT_ABORT_EXEMPT");
    addToMapping(P::AUDIT_ADMIN, "AUDIT_ADMIN");
    addToMapping(P::AUTHENTICATION_POLICY_ADMIN, "AUTHENTICATION_POLICY_ADMIN");
    addToMapping(P::BACKUP_ADMIN, "BACKUP_ADMIN");
    addToMapping(P::BINLOG_ADMIN, "BINLOG_ADMIN");
    addToMapping(P::BINLOG_ENCRYPTION_ADMIN, "BINLOG_ENCRYPTION_ADMIN");
    addToMapping(P::CLONE_ADMIN, "CLONE_ADMIN");
    addToMapping(P::CONNECTION_ADMIN, "CONNECTION_ADMIN");
    addToMapping(P::ENCRYPTION_KEY_ADMIN, "ENCRYPTION_KEY_ADMIN");
    addToMapping(P::FIREWALL_ADMIN, "FIREWALL_ADMIN");
    addToMapping(P::FIREWALL_EXEMPT, "FIREWALL_EXEMPT");
    addToMapping(P::FIREWALL_USER, "FIREWALL_USER");
    addToMapping(P::FLUSH_OPTIMIZER_COSTS, "FLUSH_OPTIMIZER_COSTS");
    addToMapping(P::FLUSH_STATUS, "FLUSH_STATUS");
    addToMapping(P::FLUSH_TABLES, "FLUSH_TABLES");
    addToMapping(P::FLUSH_USER_RESOURCES, "FLUSH_USER_RESOURCES");
    addToMapping(P::GROUP_REPLICATION_ADMIN, "GROUP_REPLICATION_ADMIN");
    addToMapping(P::INNODB_REDO_LOG_ENABLE, "INNODB_REDO_LOG_ENABLE");
    addToMapping(P::INNODB_REDO_LOG_ARCHIVE, "INNODB_REDO_LOG_ARCHIVE");
    addToMapping(P::NDB_STORED_USER, "NDB_STORED_USER");
    addToMapping(P::PASSWORDLESS_USER_ADMIN, "PASSWORDLESS_USER_ADMIN");
    addToMapping(P::PERSIST_RO_VARIABLES_ADMIN, "PERSIST_RO_VARIABLES_ADMIN");
    addToMapping(P::REPLICATION_APPLIER, "REPLICATION_APPLIER");
    addToMapping(P::REPLICATION_SLAVE_ADMIN, "REPLICATION_SLAVE_ADMIN");
    addToMapping(P::RESOURCE_GROUP_ADMIN, "RESOURCE_GROUP_ADMIN");
    addToMapping(P::RESOURCE_GROUP_USER, "RESOURCE_GROUP_USER");
    addToMapping(P::ROLE_ADMIN, "ROLE_ADMIN");
    addToMapping(P::SESSION_VARIABLES_ADMIN, "SESSION_VARIABLES_ADMIN");
    addToMapping(P::SET_USER_ID, "SET_USER_ID");
    addToMapping(P::SHOW_ROUTINE, "SHOW_ROUTINE");
    addToMapping(P::SYSTEM_USER, "SYSTEM_USER");
    addToMapping(P::SYSTEM_VARIABLES_ADMIN, "SYSTEM_VARIABLES_ADMIN");
    addToMapping(P::TABLE_ENCRYPTION_ADMIN, "TABLE_ENCRYPTION_ADMIN");
    addToMapping(P::VERSION_TOKEN_ADMIN, "VERSION_TOKEN_ADMIN");
    addToMapping(P::XA_RECOVER_ADMIN, "XA_RECOVER_ADMIN");
}

void PrivilegeKeywordToStringConverter::addToMapping(PrivilegeKeyword keyword, const String & text)
{
    // The vector grows to fit the index, so entries may be added in any order; adding a keyword
    // again overwrites its text.
    const auto index = static_cast<size_t>(keyword);
    if (mapping.size() <= index)
        mapping.resize(index + 1);
    mapping[index] = text;
}

const PrivilegeKeywordToStringConverter & PrivilegeKeywordToStringConverter::instance()
{
    // A function-local static is initialised once, on first call, and C++ guarantees that
    // initialisation is thread-safe.
    static const PrivilegeKeywordToStringConverter converter;
    return converter;
}

bool PrivilegeKeywordToStringConverter::isPrivilegeKeyword(std::string_view text) const
{
    // A linear scan with case-sensitive string equality.
    for (const auto & entry : mapping)
        if (entry == text)
            return true;
    return false;
}

bool isPrivilegeKeyword(std::string_view text)
{
    // Uses the single shared table.
    return PrivilegeKeywordToStringConverter::instance().isPrivilegeKeyword(text);
}

}
