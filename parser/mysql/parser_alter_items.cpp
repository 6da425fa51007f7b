#include "common/field_val_visitor_to_string.h"
#include "parser/ast_expression_list.h"
#include "parser/ast_identifier.h"
#include "parser/ast_literal.h"
#include "parser/common_parsers.h"
#include "parser/expression_element_parsers.h"
#include "parser/expression_list_parsers.h"
#include "parser/mysql/parser_alter_query.h"
#include "parser/mysql/parser_alter_readers.h"
#include "parser/mysql/parser_declare_column.h"
#include "parser/mysql/parser_declare_table_options.h"

/// One ALTER TABLE item: a fixed chain of optional clauses, each read where
/// the previous one stopped. A clause whose leading keywords are present
/// must be read to its end, or the item fails. Only one clause may build the
/// item's node (a column, key, check, constraint or partition change): a
/// second one means a missing comma, and the item fails rather than lose one.

namespace vexo::sql::myparser
{

namespace alter_items
{

bool parseDottedName(Pos & pos, ASTPtr & node, Expected & expected)
{
    return ParserCompoundIdentifier(false).parse(pos, node, expected);
}

bool parseDottedNameText(Pos & pos, Expected & expected, String & name)
{
    ASTPtr node;
    if (!parseDottedName(pos, node, expected))
        return false;
    name = node->Cast<ASTIdentifier>()._full_name;
    return true;
}

/// ( column, ... ) | [old_name] column_declaration [FIRST | AFTER name]
bool ParserAlterColumnOptions(Pos & pos, ASTPtr & node, Expected & expected, AlterMode mode)
{
    auto column = std::make_shared<ASTAlterColumnOption>(mode);
    if (token(TokenType::OpeningRoundBracket, pos, expected))
    {
        ParserList list(std::make_unique<ParserDeclareColumn>(), std::make_unique<ParserToken>(TokenType::Comma), true);
        if (!list.parse(pos, column->_column_option, expected) || !token(TokenType::ClosingRoundBracket, pos, expected))
            return false;
        node = std::move(column);
        return true;
    }
    if (mode == C_Change && !ParserSqlCommonName(pos, expected, column->_column_name))
        return false;
    if (!ParserIdentifier().checkWithoutMoving(pos, expected))
        return true;
    if (!ParserDeclareColumn().parse(pos, column->_column_option, expected))
        return false;
    if (keyword("FIRST", pos, expected))
        column->_add_column_type = ASTAlterColumnOption::A_First;
    else if (keyword("AFTER", pos, expected))
    {
        column->_add_column_type = ASTAlterColumnOption::A_After;
        if (!ParserSqlCommonName(pos, expected, column->_add_column_name))
            return false;
    }
    node = std::move(column);
    return true;
}

/// old TO new
bool ParserAlterRenameTo(Pos & pos, Expected & expected, String & old_name, String & new_name)
{
    return ParserSqlCommonName(pos, expected, old_name) && keyword("TO", pos, expected)
        && ParserSqlCommonName(pos, expected, new_name);
}

}

namespace
{

using namespace alter_items;

/// [NOT ENFORCED] [ENFORCED]
void parseEnforced(Pos & pos, Expected & expected, bool & enforced)
{
    if (keyword("NOT ENFORCED", pos, expected))
        enforced = false;
    if (keyword("ENFORCED", pos, expected))
        enforced = true;
}

/// [CONSTRAINT [symbol]] UNIQUE [INDEX] [KEY] key body
bool parseAddUnique(Pos & pos, ASTPtr & node, Expected & expected)
{
    String symbol;
    bool present = false;
    if (!parseConstraintPrefix(pos, expected, "UNIQUE", symbol, present))
        return false;
    if (!present)
        return true;
    auto type = keyword("INDEX", pos, expected) ? ASTAlterKeyOption::A_UniqueIndex : ASTAlterKeyOption::A_Unique;
    if (keyword("KEY", pos, expected))
        type = ASTAlterKeyOption::A_UniqueKey;
    if (!ParserAlterAddKeyCommonOptions(pos, node, expected, type))
        return false;
    node->Cast<ASTAlterKeyOption>()._constraint_symbol = std::move(symbol);
    return true;
}

/// [CONSTRAINT [symbol]] CHECK expression [NOT ENFORCED] [ENFORCED]
bool parseAddCheck(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto check = std::make_shared<ASTAlterCheckOption>(C_Add);
    bool present = false;
    if (!parseConstraintPrefix(pos, expected, "CHECK", check->_constraint_symbol, present))
        return false;
    if (!present)
        return true;
    if (!ParserExpression(false).parse(pos, check->_check_expr, expected))
        return false;
    parseEnforced(pos, expected, check->_is_enforced);
    node = std::move(check);
    return true;
}

/// ADD [COLUMN ...] | index | primary key | unique | foreign key | check | PARTITION ... | column
bool parseAddClause(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!keyword("ADD", pos, expected))
        return true;
    if (keyword("COLUMN", pos, expected) && !ParserAlterColumnOptions(pos, node, expected, C_Add))
        return false;
    using Definition = bool (*)(Pos &, ASTPtr &, Expected &);
    static constexpr Definition definitions[] = {ParserAlterAddIndexOptions, ParserAlterAddPrimaryKey, parseAddUnique,
                                                 ParserAlterAddForeignKey, parseAddCheck};
    for (const Definition read : definitions)
        if (!readOneClause(node, read, pos, node, expected))
            return false;
    /// PARTITION BY after an added column or key is the statement's partitioning clause.
    if (!keywordAhead("PARTITION BY", pos, expected) && keyword("PARTITION", pos, expected)
        && !readOneClause(node, ParserAlterPartitionOption, pos, node, ASTAlterPartitionOption::P_Add, expected))
        return false;
    /// ADD c INT without COLUMN. Only when nothing above was read: after a
    /// clause, a word such as LOCK or ALGORITHM is no column name.
    return node || ParserAlterColumnOptions(pos, node, expected, C_Add);
}

/// DROP INDEX name / DROP KEY name: the dotted name's full text
bool parseDropKey(Pos & pos, ASTPtr & node, Expected & expected, ASTAlterKeyOption::AlterKeyType type)
{
    auto key = std::make_shared<ASTAlterKeyOption>(C_Drop, type);
    if (!parseDottedNameText(pos, expected, key->_index_name))
        return false;
    node = std::move(key);
    return true;
}

/// DROP CHECK s | CONSTRAINT s | INDEX n | KEY n | PRIMARY KEY | FOREIGN KEY s | PARTITION ... | [COLUMN] c
bool parseDropClause(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!keyword("DROP", pos, expected))
        return true;
    if (keyword("CHECK", pos, expected))
    {
        auto check = std::make_shared<ASTAlterCheckOption>(C_Drop);
        node = check;
        return ParserSqlCommonName(pos, expected, check->_constraint_symbol);
    }
    if (keyword("CONSTRAINT", pos, expected))
    {
        auto constraint = std::make_shared<ASTAlterConstraintOption>(C_Drop);
        node = constraint;
        return ParserSqlCommonName(pos, expected, constraint->_symbol_name);
    }
    if (keyword("INDEX", pos, expected))
        return parseDropKey(pos, node, expected, ASTAlterKeyOption::A_Index);
    if (keyword("KEY", pos, expected))
        return parseDropKey(pos, node, expected, ASTAlterKeyOption::A_Key);
    if (keyword("PRIMARY KEY", pos, expected))
    {
        node = std::make_shared<ASTAlterKeyOption>(C_Drop, ASTAlterKeyOption::A_PrimaryKey);
        return true;
    }
    if (keyword("FOREIGN KEY", pos, expected))
    {
        auto key = std::make_shared<ASTAlterKeyOption>(C_Drop, ASTAlterKeyOption::A_ForeignKey);
        node = key;
        return ParserSqlCommonName(pos, expected, key->_fk_symbol);
    }
    if (keyword("PARTITION", pos, expected))
        return ParserAlterPartitionOption(pos, node, ASTAlterPartitionOption::P_Drop, expected);
    keyword("COLUMN", pos, expected);
    auto column = std::make_shared<ASTAlterColumnOption>(C_Drop);
    node = column;
    return ParserSqlCommonName(pos, expected, column->_column_name);
}

/// TO name | AS name [TO name]: the new table name
bool parseRenameTable(Pos & pos, Expected & expected, ASTAlterOption & item)
{
    if (keyword("AS", pos, expected))
    {
        if (!parseDottedName(pos, item._tbl_name, expected))
            return false;
        item._table_type = ASTAlterOption::R_As;
    }
    if (keyword("TO", pos, expected))
    {
        if (!parseDottedName(pos, item._tbl_name, expected))
            return false;
        item._table_type = ASTAlterOption::R_To;
    }
    return true;
}

/// RENAME COLUMN a TO b | INDEX a TO b | KEY a TO b | [AS name] [TO name]
bool parseRenameClause(Pos & pos, Expected & expected, ASTAlterOption & item)
{
    if (!keyword("RENAME", pos, expected))
        return true;
    if (keyword("COLUMN", pos, expected))
    {
        auto column = std::make_shared<ASTAlterColumnOption>(C_Rename);
        item._option = column;
        return ParserAlterRenameTo(pos, expected, column->_column_name, column->_new_column_name);
    }
    static constexpr PhraseValue<ASTAlterKeyOption::AlterKeyType> keys[] = {
        {"INDEX", ASTAlterKeyOption::A_Index},
        {"KEY", ASTAlterKeyOption::A_Key},
    };
    for (const auto & [word, type] : keys)
    {
        if (!keyword(word, pos, expected))
            continue;
        auto key = std::make_shared<ASTAlterKeyOption>(C_Rename, type);
        item._option = key;
        return ParserAlterRenameTo(pos, expected, key->_index_name, key->_new_index_name);
    }
    return parseRenameTable(pos, expected, item);
}

/// MODIFY [COLUMN] ... / CHANGE [COLUMN] old ...
bool parseColumnVerb(Pos & pos, ASTPtr & node, Expected & expected, StaticText verb, AlterMode mode)
{
    if (!keyword(verb, pos, expected))
        return true;
    keyword("COLUMN", pos, expected);
    return ParserAlterColumnOptions(pos, node, expected, mode);
}

/// [SET DEFAULT (expression) | SET DEFAULT literal] [SET VISIBLE] [SET INVISIBLE] [DROP DEFAULT]
bool parseAlterColumnActions(Pos & pos, Expected & expected, ASTAlterColumnOption & column)
{
    if (keyword("SET DEFAULT", pos, expected))
    {
        const bool bracketed = ParserToken(TokenType::OpeningRoundBracket).checkWithoutMoving(pos, expected);
        if (bracketed ? !ParserExpression(false).parse(pos, column._expr, expected)
                      : !ParserLiteral().parse(pos, column._default_literal, expected))
            return false;
    }
    if (keyword("SET VISIBLE", pos, expected))
        column._is_visible = true;
    if (keyword("SET INVISIBLE", pos, expected))
        column._is_visible = false;
    if (keyword("DROP DEFAULT", pos, expected))
        column._drop_default = true;
    return true;
}

/// ALTER CHECK s [..ENFORCED] | CONSTRAINT s [..ENFORCED] | INDEX n [VISIBLE] [INVISIBLE] | [COLUMN] c actions
bool parseAlterClause(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!keyword("ALTER", pos, expected))
        return true;
    if (keyword("CHECK", pos, expected))
    {
        auto check = std::make_shared<ASTAlterCheckOption>(C_Alter);
        node = check;
        if (!ParserSqlCommonName(pos, expected, check->_constraint_symbol))
            return false;
        parseEnforced(pos, expected, check->_is_enforced);
        return true;
    }
    if (keyword("CONSTRAINT", pos, expected))
    {
        auto constraint = std::make_shared<ASTAlterConstraintOption>(C_Alter);
        node = constraint;
        if (!ParserSqlCommonName(pos, expected, constraint->_symbol_name))
            return false;
        parseEnforced(pos, expected, constraint->_is_enforced);
        return true;
    }
    if (keyword("INDEX", pos, expected))
    {
        auto key = std::make_shared<ASTAlterKeyOption>(C_Alter);
        node = key;
        if (!parseDottedNameText(pos, expected, key->_index_name))
            return false;
        if (keyword("VISIBLE", pos, expected))
            key->_is_visible = true;
        if (keyword("INVISIBLE", pos, expected))
            key->_is_visible = false;
        return true;
    }
    keyword("COLUMN", pos, expected);
    auto column = std::make_shared<ASTAlterColumnOption>(C_Alter);
    node = column;
    return ParserSqlCommonName(pos, expected, column->_column_name) && parseAlterColumnActions(pos, expected, *column);
}

/// DISCARD PARTITION ... | IMPORT PARTITION ... | ... | REMOVE PARTITIONING, each at most once, in this order
bool parsePartitionMaintenance(Pos & pos, ASTPtr & node, Expected & expected)
{
    using P = ASTAlterPartitionOption;
    static constexpr PhraseValue<P::PartitionType> phrases[] = {
        {"DISCARD PARTITION", P::P_Discard},       {"IMPORT PARTITION", P::P_Import},
        {"TRUNCATE PARTITION", P::P_Truncate},     {"COALESCE PARTITION", P::P_Coalesce},
        {"REORGANIZE PARTITION", P::P_Reorganize}, {"EXCHANGE PARTITION", P::P_Exchange},
        {"ANALYZE PARTITION", P::P_Analyze},       {"CHECK PARTITION", P::P_Check},
        {"OPTIMIZE PARTITION", P::P_Optimize},     {"REBUILD PARTITION", P::P_Rebuild},
        {"REPAIR PARTITION", P::P_Repair},         {"REMOVE PARTITIONING", P::P_Remove},
    };
    for (const auto & [phrase, type] : phrases)
        if (keyword(phrase, pos, expected)
            && !readOneClause(node, ParserAlterPartitionOption, pos, node, type, expected))
            return false;
    return true;
}

/// [WITHOUT VALIDATION] [WITH VALIDATION]
void parseValidation(Pos & pos, Expected & expected, ASTAlterOption & item)
{
    const bool without = keyword("WITHOUT VALIDATION", pos, expected);
    const bool with = keyword("WITH VALIDATION", pos, expected);
    item._is_validation = with ? 2 : (without ? 1 : 0);
}

/// ORDER BY literal, ...: each literal's text (a string's value as it is)
bool parseOrderBy(Pos & pos, Expected & expected, ASTAlterOption & item)
{
    if (!keyword("ORDER BY", pos, expected))
        return true;
    ParserList list(std::make_unique<ParserLiteral>(), std::make_unique<ParserToken>(TokenType::Comma), false);
    ASTPtr literals;
    if (!list.parse(pos, literals, expected))
        return false;
    for (const auto & child : literals->Cast<ASTExpressionList>()._children)
    {
        const FieldVal & value = child->Cast<ASTLiteral>()._value;
        item._col_names.push_back(value.getType() == FieldVal::Types::String
                                      ? value.get<String>()
                                      : applyVisitor(FieldVisitorToString(), value));
    }
    return true;
}

/// LOCK [=] [DEFAULT] [NONE] [SHARED] [EXCLUSIVE], then ALGORITHM [=] [DEFAULT] [INSTANT] [INPLACE] [COPY]:
/// the last word read wins
void parseLockAndAlgorithm(Pos & pos, Expected & expected, ASTAlterOption & item)
{
    if (keyword("LOCK", pos, expected))
    {
        token(TokenType::Equals, pos, expected);
        const int lock = lastMatchingKeyword(pos, expected, {"DEFAULT", "NONE", "SHARED", "EXCLUSIVE"});
        if (lock >= 0)
            item._lock_type = static_cast<ASTAlterOption::LockType>(lock);
    }
    if (keyword("ALGORITHM", pos, expected))
    {
        token(TokenType::Equals, pos, expected);
        const int algorithm = lastMatchingKeyword(pos, expected, {"DEFAULT", "INSTANT", "INPLACE", "COPY"});
        if (algorithm >= 0)
            item._algorith_type = static_cast<ASTAlterOption::AlgorithmType>(algorithm);
    }
}

/// [=] charset [COLLATE [=] collation]
bool parseCharsetValue(Pos & pos, Expected & expected, ASTAlterOption & item)
{
    token(TokenType::Equals, pos, expected);
    if (!ParserSqlCommonName(pos, expected, item._charset))
        return false;
    if (!keyword("COLLATE", pos, expected))
        return true;
    token(TokenType::Equals, pos, expected);
    return ParserSqlCommonName(pos, expected, item._collate);
}

/// [FORCE] [CONVERT TO CHARACTER SET cs [COLLATE c]] [DEFAULT CHARACTER SET ...] [CHARACTER SET ...]
bool parseCharsetClauses(Pos & pos, Expected & expected, ASTAlterOption & item)
{
    item._is_force = keyword("FORCE", pos, expected);
    if (keyword("CONVERT TO CHARACTER SET", pos, expected))
    {
        item._is_convert = true;
        if (!ParserSqlCommonName(pos, expected, item._charset))
            return false;
        if (keyword("COLLATE", pos, expected) && !ParserSqlCommonName(pos, expected, item._collate))
            return false;
    }
    if (keyword("DEFAULT CHARACTER SET", pos, expected) && !parseCharsetValue(pos, expected, item))
        return false;
    return !keyword("CHARACTER SET", pos, expected) || parseCharsetValue(pos, expected, item);
}

/// [DISABLE KEYS] [ENABLE KEYS] [DISCARD TABLESPACE] [IMPORT TABLESPACE]
void parseKeysAndTablespace(Pos & pos, Expected & expected, ASTAlterOption & item)
{
    keyword("DISABLE KEYS", pos, expected);
    item._is_enable_keys = keyword("ENABLE KEYS", pos, expected);
    keyword("DISCARD TABLESPACE", pos, expected);
    item._is_import_tablespace = keyword("IMPORT TABLESPACE", pos, expected);
}

}

const char * ParserAlterOption::getName() const
{
    return "alter option";
}

/// [table_option, ...] [ADD ...] [DROP ...] [RENAME ...] [MODIFY ...] [CHANGE ...] [ALTER ...]
/// [partition maintenance] [validation] [ORDER BY ...] [LOCK ...] [ALGORITHM ...] [FORCE]
/// [CONVERT TO CHARACTER SET ...] [DEFAULT CHARACTER SET ...] [CHARACTER SET ...] [keys and tablespace],
/// of which at most one clause builds the item's node.
bool ParserAlterOption::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    auto item = std::make_shared<ASTAlterOption>();
    ParserList table_options(std::make_unique<ParserDeclareTableOptions>(),
                             std::make_unique<ParserToken>(TokenType::Comma), true);
    table_options.parse(pos, item->_table_option, expected);

    ASTPtr & option = item->_option;
    if (!parseAddClause(pos, option, expected) || !readOneClause(option, parseDropClause, pos, option, expected)
        || !readOneClause(option, parseRenameClause, pos, expected, *item)
        || !readOneClause(option, parseColumnVerb, pos, option, expected, StaticText("MODIFY"), C_Modify)
        || !readOneClause(option, parseColumnVerb, pos, option, expected, StaticText("CHANGE"), C_Change)
        || !readOneClause(option, parseAlterClause, pos, option, expected)
        || !readOneClause(option, parsePartitionMaintenance, pos, option, expected))
        return false;
    parseValidation(pos, expected, *item);
    if (!parseOrderBy(pos, expected, *item))
        return false;
    parseLockAndAlgorithm(pos, expected, *item);
    if (!parseCharsetClauses(pos, expected, *item))
        return false;
    parseKeysAndTablespace(pos, expected, *item);

    node = std::move(item);
    return true;
}

}
