/*
 * Reads the key clauses of an ALTER TABLE item into ASTAlterKeyOption nodes: plain, full-text and
 * spatial keys, and primary and foreign keys. parseConstraintPrefix reads an optional CONSTRAINT
 * symbol and reports whether the definition phrase followed, rewinding when it did not, so each
 * ADD form can test for itself without consuming input. Keyed forms then share
 * ParserAlterAddKeyCommonOptions for the name, index type, key parts and index options, while the
 * foreign key reads its own column list and REFERENCES tail. Each reader returns true without a
 * node when its form is absent, and false when a form began but could not be finished.
 */
#include "parser/ast_expression_list.h"
#include "parser/ast_identifier.h"
#include "parser/common_parsers.h"
#include "parser/expression_element_parsers.h"
#include "parser/expression_list_parsers.h"
#include "parser/mysql/parser_alter_readers.h"
#include "parser/mysql/parser_declare_index.h"
#include "parser/mysql/parser_declare_option.h"

/// The key clauses of an ALTER TABLE item: ADD of plain, full-text,
/// spatial, primary, unique and foreign keys, and the CONSTRAINT prefix.

namespace vexo::sql::myparser::alter_items
{

namespace
{

using KeyType = ASTAlterKeyOption::AlterKeyType;

/// ( name, ... ) with an empty list allowed; appends each name.
bool parseBracketedIdentifiers(Pos & pos, Expected & expected, std::vector<String> & names)
{
    // The list accepts an empty list, so () gives no names; the caller has already consumed the
    // opening bracket.
    ParserList list(std::make_unique<ParserIdentifier>(), std::make_unique<ParserToken>(TokenType::Comma), true);
    ASTPtr node;
    if (!list.parse(pos, node, expected) || !token(TokenType::ClosingRoundBracket, pos, expected))
        return false;
    // Each name goes into a fresh string appended to names, keeping the written order: (a, b)
    // appends a, then b.
    for (const auto & child : node->Cast<ASTExpressionList>()._children)
        tryGetIdentifierNameInto(child, names.emplace_back());
    return true;
}

/// [KEY_BLOCK_SIZE v] [USING t] [WITH PARSER p] [COMMENT 's'] [VISIBLE] [INVISIBLE], no commas
void parseKeyIndexOptions(Pos & pos, ASTPtr & node, Expected & expected)
{
    /// Built once: the rows and their value parsers keep no state between calls.
    static const OptionDescribes rows{
        {"KEY_BLOCK_SIZE", "key_block_size", std::make_shared<ParserLiteral>()},
        {"USING", "index_type", std::make_shared<ParserIdentifier>()},
        {"WITH PARSER", "index_parser", std::make_shared<ParserIdentifier>()},
        {"COMMENT", "comment", std::make_shared<ParserStringLiteral>()},
        {"VISIBLE", "visible", std::make_shared<ParserAlwaysTrue>()},
        {"INVISIBLE", "visible", std::make_shared<ParserAlwaysFalse>()},
    };
    // The result is discarded, so a key body with no index options, or one the option parser
    // rejects, still succeeds.
    ParserDeclareOptionImpl<true>(&rows, OptionCommas::Left).parse(pos, node, expected);
}

/// ON UPDATE action / ON DELETE action, into the node when written.
void parseReferenceAction(Pos & pos, Expected & expected, StaticText phrase, ASTAlterKeyOption::FkOptionType & action)
{
    // The action is overwritten only when the phrase is read, so an earlier value or the node's
    // default stays otherwise.
    if (keyword(phrase, pos, expected))
        action = ParserReferenceDefinitionOption(pos, expected);
}

/// REFERENCES name [( col, ... )] [MATCH ...] [ON UPDATE a] [ON DELETE a] [ON DELETE a] [ON UPDATE a]
bool parseReferences(Pos & pos, Expected & expected, ASTAlterKeyOption & key)
{
    if (!keyword("REFERENCES", pos, expected))
        return true;
    if (!parseDottedName(pos, key._reference_tbl, expected))
        return false;
    if (token(TokenType::OpeningRoundBracket, pos, expected)
        && !parseBracketedIdentifiers(pos, expected, key._reference_col_names))
        return false;
    // Only the last MATCH phrase read counts; a negative result means none was written and the
    // field is left unchanged.
    const int match = lastMatchingKeyword(pos, expected, {"MATCH FULL", "MATCH PARTIAL", "MATCH SIMPLE"});
    // The index is shifted by one: MATCH FULL, index 0, is stored as 1 and MATCH SIMPLE, index 2,
    // as 3.
    if (match >= 0)
        key._reference_match_type = static_cast<ASTAlterKeyOption::ReferenceMatchType>(match + 1);
    // ON UPDATE and ON DELETE are each tried before and after the other, so both orders are
    // accepted; ON UPDATE a ON UPDATE b keeps b.
    parseReferenceAction(pos, expected, "ON UPDATE", key._fk_update_option);
    parseReferenceAction(pos, expected, "ON DELETE", key._fk_delete_option);
    parseReferenceAction(pos, expected, "ON DELETE", key._fk_delete_option);
    parseReferenceAction(pos, expected, "ON UPDATE", key._fk_update_option);
    return true;
}

}

bool parseConstraintPrefix(Pos & pos, Expected & expected, StaticText definition, String & symbol, bool & present)
{
    // The start is kept so that, when the definition does not follow, the next reader sees
    // CONSTRAINT again.
    const Pos begin = pos;
    present = false;
    // A symbol is read only when the definition does not directly follow CONSTRAINT: CONSTRAINT
    // PRIMARY KEY reads none, CONSTRAINT pk PRIMARY KEY reads pk. A failed symbol read returns
    // false without rewinding.
    if (keyword("CONSTRAINT", pos, expected) && !keywordAhead(definition, pos, expected)
        && !ParserSqlCommonName(pos, expected, symbol))
        return false;
    // present is true only when the definition phrase is consumed, with or without a CONSTRAINT
    // before it.
    present = keyword(definition, pos, expected);
    if (!present)
    {
        // Rewinding also drops a symbol read for another definition, such as CONSTRAINT c FOREIGN
        // KEY met while looking for PRIMARY KEY, so the foreign key reader can read c itself.
        pos = begin;
        symbol.clear();
    }
    return true;
}

/// INDEX | KEY | FULLTEXT INDEX | FULLTEXT KEY | SPATIAL INDEX | SPATIAL KEY | FULLTEXT | SPATIAL, each with a key body
bool ParserAlterAddIndexOptions(Pos & pos, ASTPtr & node, Expected & expected)
{
    // Every phrase is tried in this order, not just the first match; the two-word forms come
    // before bare FULLTEXT and SPATIAL, so FULLTEXT INDEX is matched as one phrase.
    static constexpr PhraseValue<KeyType> forms[] = {
        {"INDEX", ASTAlterKeyOption::A_Index},
        {"KEY", ASTAlterKeyOption::A_Key},
        {"FULLTEXT INDEX", ASTAlterKeyOption::A_FulltextIndex},
        {"FULLTEXT KEY", ASTAlterKeyOption::A_FulltextKey},
        {"SPATIAL INDEX", ASTAlterKeyOption::A_SpatialIndex},
        {"SPATIAL KEY", ASTAlterKeyOption::A_SpatialKey},
        {"FULLTEXT", ASTAlterKeyOption::A_Fulltext},
        {"SPATIAL", ASTAlterKeyOption::A_Spatial},
    };
    // A phrase that is read but whose key body fails, or that readOneClause rejects, makes the
    // whole reader fail.
    for (const auto & [phrase, type] : forms)
        if (keyword(phrase, pos, expected)
            && !readOneClause(node, ParserAlterAddKeyCommonOptions, pos, node, expected, type))
            return false;
    // With no form written, node is untouched and the caller moves on to the next definition.
    return true;
}

/// [CONSTRAINT [symbol]] PRIMARY KEY key body
bool ParserAlterAddPrimaryKey(Pos & pos, ASTPtr & node, Expected & expected)
{
    String symbol;
    bool present = false;
    // A CONSTRAINT prefix followed by anything but PRIMARY KEY is rewound, leaving it for the
    // other definition readers.
    if (!parseConstraintPrefix(pos, expected, "PRIMARY KEY", symbol, present))
        return false;
    if (!present)
        return true;
    if (!ParserAlterAddKeyCommonOptions(pos, node, expected, ASTAlterKeyOption::A_PrimaryKey))
        return false;
    // The symbol is attached after the shared body builds the node; it is empty when CONSTRAINT
    // was absent or written without a name.
    node->Cast<ASTAlterKeyOption>()._constraint_symbol = std::move(symbol);
    return true;
}

/// [name] [USING BTREE | USING HASH] [( key_part, ... )] [index options]
bool ParserAlterAddKeyCommonOptions(Pos & pos, ASTPtr & node, Expected & expected, KeyType key_type)
{
    auto key = std::make_shared<ASTAlterKeyOption>(C_Add, key_type);
    // A ( straight away means no name and no index type: ADD INDEX (a) goes straight to the key
    // parts.
    if (!ParserToken(TokenType::OpeningRoundBracket).checkWithoutMoving(pos, expected))
    {
        // With neither USING form ahead a name must be read: ADD INDEX idx USING HASH (a) reads
        // idx, while ADD INDEX USING HASH (a) reads none.
        if (!keywordAhead("USING BTREE", pos, expected) && !keywordAhead("USING HASH", pos, expected)
            && !ParserSqlCommonName(pos, expected, key->_index_name, true))
            return false;
        if (keyword("USING BTREE", pos, expected))
            key->_index_type = ASTAlterKeyOption::I_Btree;
        else if (keyword("USING HASH", pos, expected))
            key->_index_type = ASTAlterKeyOption::I_Hash;
    }
    // Key parts are optional, but once ( is read, the list and the closing ) must both follow.
    if (token(TokenType::OpeningRoundBracket, pos, expected))
    {
        ParserList parts(std::make_unique<ParserIndexKeyPart>(), std::make_unique<ParserToken>(TokenType::Comma), true);
        if (!parts.parse(pos, key->_key_parts, expected) || !token(TokenType::ClosingRoundBracket, pos, expected))
            return false;
    }
    // Index options come after the key parts and never fail the body.
    parseKeyIndexOptions(pos, key->_index_option, expected);
    node = std::move(key);
    return true;
}

/// [CONSTRAINT [symbol]] FOREIGN KEY [name] [( col, ... )] [REFERENCES ...]
bool ParserAlterAddForeignKey(Pos & pos, ASTPtr & node, Expected & expected)
{
    String symbol;
    bool present = false;
    if (!parseConstraintPrefix(pos, expected, "FOREIGN KEY", symbol, present))
        return false;
    if (!present)
        return true;
    auto key = std::make_shared<ASTAlterKeyOption>(C_Add, ASTAlterKeyOption::A_ForeignKey);
    key->_constraint_symbol = std::move(symbol);
    // An index name must come before the column list unless ( follows at once: FOREIGN KEY fk (a)
    // reads fk, FOREIGN KEY (a) reads none.
    if (!ParserToken(TokenType::OpeningRoundBracket).checkWithoutMoving(pos, expected)
        && !ParserSqlCommonName(pos, expected, key->_index_name))
        return false;
    // The column list and the REFERENCES tail are both optional, so FOREIGN KEY fk alone yields a
    // node with no columns.
    if (token(TokenType::OpeningRoundBracket, pos, expected)
        && !parseBracketedIdentifiers(pos, expected, key->_col_names))
        return false;
    if (!parseReferences(pos, expected, *key))
        return false;
    node = std::move(key);
    return true;
}

/// [RESTRICT] [CASCADE] [SET NULL] [NO ACTION] [SET DEFAULT]: the last one read
ASTAlterKeyOption::FkOptionType ParserReferenceDefinitionOption(Pos & pos, Expected & expected)
{
    // The result is -1 when none of the actions is written.
    const int action
        = lastMatchingKeyword(pos, expected, {"RESTRICT", "CASCADE", "SET NULL", "NO ACTION", "SET DEFAULT"});
    // Adding one maps the index onto the stored value: RESTRICT, index 0, gives 1, SET DEFAULT,
    // index 4, gives 5, and no action written gives 0.
    return static_cast<ASTAlterKeyOption::FkOptionType>(action + 1);
}

}
