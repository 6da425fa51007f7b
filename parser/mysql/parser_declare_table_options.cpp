/*
 * Parses the option list that follows a table definition by handing a fixed table of rows
 * (keyword, key, value parser) to the shared option-list reader, and supplies the value parsers
 * those rows need. Several keywords map to one key, so CHARSET, DEFAULT CHARSET, CHARACTER SET and
 * DEFAULT CHARACTER SET all yield character_set. The charset, bool and tablespace parsers
 * normalise or check a value before the row takes it.
 */
#include "parser/mysql/parser_declare_table_options.h"

#include <memory>

#include "parser/ast_identifier.h"
#include "parser/ast_literal.h"
#include "parser/common_parsers.h"
#include "parser/expression_element_parsers.h"
#include "parser/expression_list_parsers.h"
#include "parser/mysql/parser_definition_helpers.h"
#include "parser/mysql/parser_declare_option.h"

namespace vexo::sql::myparser
{

namespace
{

// Each factory builds a new parser per call; they run only inside the static row table, so every
// row holds its own instance.
std::shared_ptr<IParser> literal()
{
    return std::make_shared<ParserLiteral>();
}

std::shared_ptr<IParser> text()
{
    return std::make_shared<ParserStringLiteral>();
}

std::shared_ptr<IParser> name()
{
    return std::make_shared<ParserIdentifier>(false, false);
}

std::shared_ptr<IParser> charsetName()
{
    return std::make_shared<ParserCharsetOrCollateName>();
}

template <bool allow_default>
std::shared_ptr<IParser> flag()
{
    return std::make_shared<ParserBoolOption<allow_default>>();
}

/// Built once: the rows and their value parsers keep no state between calls.
const OptionDescribes & tableOptionRows()
{
    // The middle column is the key the value is stored under, which is how synonyms such as
    // COLLATE and DEFAULT COLLATE end up under the one key collate.
    static const OptionDescribes rows = {
        {"AUTOEXTEND_SIZE", "autoextend_size", literal()},
        {"AUTO_INCREMENT", "auto_increment", literal()},
        {"AVG_ROW_LENGTH", "avg_row_length", literal()},
        {"CHARSET", "character_set", charsetName()},
        {"DEFAULT CHARSET", "character_set", charsetName()},
        {"CHARACTER SET", "character_set", charsetName()},
        {"DEFAULT CHARACTER SET", "character_set", charsetName()},
        {"CHECKSUM", "checksum", flag<false>()},
        {"COLLATE", "collate", charsetName()},
        {"DEFAULT COLLATE", "collate", charsetName()},
        {"COMMENT", "comment", text()},
        {"COMPRESSION", "compression", text()},
        {"CONNECTION", "connection", text()},
        {"DATA DIRECTORY", "data_directory", text()},
        {"INDEX DIRECTORY", "index_directory", text()},
        {"DELAY_KEY_WRITE", "delay_key_write", flag<false>()},
        {"ENCRYPTION", "encryption", text()},
        {"ENGINE", "engine", name()},
        {"INSERT_METHOD", "insert_method", name()},
        {"KEY_BLOCK_SIZE", "key_block_size", literal()},
        {"MAX_ROWS", "max_rows", literal()},
        {"MIN_ROWS", "min_rows", literal()},
        {"PACK_KEYS", "pack_keys", flag<true>()},
        {"PASSWORD", "password", text()},
        {"ROW_FORMAT", "row_format", name()},
        {"STATS_AUTO_RECALC", "stats_auto_recalc", flag<true>()},
        {"STATS_PERSISTENT", "stats_persistent", flag<true>()},
        {"STATS_SAMPLE_PAGES", "stats_sample_pages", literal()},
        {"TABLESPACE", "tablespace", std::make_shared<ParserTablespaceName>()},
        {"COLUMN_FAMILY", "column_family", text()},
        {"TABLE_PATH", "table_path", text()},
        {"TABLEGROUP", "tablegroup", text()},
        {"SHARD", "shard", literal()},
        {"UNION", "union", std::make_shared<ParserExpression>(false)},
    };
    return rows;
}

}

/// table_options := table_option { [,] table_option }
bool ParserDeclareTableOptions::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    return ParserDeclareOptionImpl<true>(&tableOptionRows(), OptionCommas::Consumed).parse(pos, node, expected);
}

/// name := identifier | 'string'
bool ParserCharsetOrCollateName::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (ParserIdentifier(false, false).parse(pos, node, expected))
        return true;
    // A quoted string is accepted too and rewritten as an identifier with the same text, so
    // COLLATE 'latin1_bin' and COLLATE latin1_bin give the same node.
    if (!ParserStringLiteral().parse(pos, node, expected))
        return false;
    const String value = node->Cast<ASTLiteral>()._value.safeGet<String>();
    node = std::make_shared<ASTIdentifier>(value);
    return true;
}

/// bool_option := [DEFAULT] | 0 | 1
template <bool allow_default>
bool ParserBoolOption<allow_default>::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    // DEFAULT is only tried in the allow_default instantiation, so PACK_KEYS DEFAULT parses while
    // CHECKSUM DEFAULT does not.
    if (allow_default && keyword("DEFAULT", pos, expected))
    {
        node = std::make_shared<ASTIdentifier>("DEFAULT");
        return true;
    }
    if (!ParserLiteral().parse(pos, node, expected) || node->_kind != T_Literal)
        return false;
    const UInt64 value = node->Cast<ASTLiteral>()._value.safeGet<UInt64>();
    // The literal has already been consumed, but any value other than 0 or 1 fails the rule, e.g.
    // CHECKSUM 2.
    return value == 0 || value == 1;
}

// These instantiations match the extern declarations in the header: parseImpl is defined only
// here, and the row table uses both forms.
template class ParserBoolOption<true>;
template class ParserBoolOption<false>;

/// tablespace := identifier [STORAGE {DISK | MEMORY}]
bool ParserTablespaceName::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    if (!ParserIdentifier(false, false).parse(pos, node, expected))
        return false;
    if (!keyword("STORAGE", pos, expected))
        return true;
    // After STORAGE one of DISK or MEMORY must follow, else the rule fails; neither word is
    // stored, so the node is just the identifier.
    return keyword("DISK", pos, expected) || keyword("MEMORY", pos, expected);
}

}
