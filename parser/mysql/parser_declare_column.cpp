/*
 * Parses one column declaration, an identifier, a data type and then any run of column options,
 * into an ASTDeclareColumn. The options are read by ParserDeclareOptionImpl against one static
 * table whose rows each pair a keyword with an option key and a parser for its value. Flag options
 * such as NULL and NOT NULL share one key and differ only in their value parser, ParserAlwaysTrue
 * or ParserAlwaysFalse. clone and the destructor both deal with the same two child subtrees: the
 * data type and the options.
 */
#include "parser/mysql/parser_declare_column.h"

#include <memory>

#include "parser/ast_clone_helpers.h"
#include "parser/ast_identifier.h"
#include "parser/expression_element_parsers.h"
#include "parser/expression_list_parsers.h"
#include "parser/mysql/parser_declare_constraint.h"
#include "parser/mysql/parser_declare_option.h"
#include "parser/mysql/parser_declare_reference.h"
#include "parser/mysql/parser_declare_table_options.h"
#include "parser/parser_data_type.h"

namespace vexo::sql::myparser
{

ASTDeclareColumn::~ASTDeclareColumn()
{
    releaseSubtree(std::move(_data_type));
    releaseSubtree(std::move(_column_options));
}

ASTPtr ASTDeclareColumn::clone() const
{
    // The member-wise copy leaves both nodes holding the same child pointers; each child field of
    // the copy is then passed to cloneChild together with the original's.
    auto res = std::make_shared<ASTDeclareColumn>(*this);
    cloneChild(res->_data_type, _data_type);
    cloneChild(res->_column_options, _column_options);
    return res;
}

namespace
{

std::shared_ptr<IParser> yes()
{
    return std::make_shared<ParserAlwaysTrue>();
}

std::shared_ptr<IParser> no()
{
    return std::make_shared<ParserAlwaysFalse>();
}

std::shared_ptr<IParser> expression()
{
    return std::make_shared<ParserExpression>(false);
}

std::shared_ptr<IParser> charsetName()
{
    return std::make_shared<ParserCharsetOrCollateName>();
}

std::shared_ptr<IParser> name()
{
    return std::make_shared<ParserIdentifier>(false, false);
}

/// The two-word keywords stand before their one-word prefixes (UNIQUE KEY
/// before UNIQUE, PRIMARY KEY before KEY); the keyword-less rows come last.
/// Built once: the rows and their value parsers keep no state between calls.
const OptionDescribes & columnOptionRows()
{
    // Several keywords write the same key: UNIQUE and UNIQUE KEY both give unique_key, AS and
    // GENERATED ALWAYS AS both give generated, and STORED and VIRTUAL set is_stored through the
    // always-true and always-false parsers; CHARACTER SET and CHARSET, by contrast, land under
    // different keys, charset_name and charset.
    static const OptionDescribes rows = {
        {"NULL", "is_null", yes()},
        {"NOT NULL", "is_null", no()},
        {"DEFAULT", "default", expression()},
        {"ON UPDATE", "on_update", expression()},
        {"AUTO_INCREMENT", "auto_increment", yes()},
        {"UNIQUE KEY", "unique_key", yes()},
        {"PRIMARY KEY", "primary_key", yes()},
        {"UNIQUE", "unique_key", yes()},
        {"KEY", "primary_key", yes()},
        {"COMMENT", "comment", std::make_shared<ParserStringLiteral>()},
        {"CHARACTER SET", "charset_name", charsetName()},
        {"CHARSET", "charset", charsetName()},
        {"COLLATE", "collate", charsetName()},
        {"COLUMN_FORMAT", "column_format", name()},
        {"STORAGE", "storage", name()},
        {"AS", "generated", expression()},
        {"GENERATED ALWAYS AS", "generated", expression()},
        {"STORED", "is_stored", yes()},
        {"VIRTUAL", "is_stored", no()},
        {"INVISIBLE", "invisible", yes()},
        {"", "reference", std::make_shared<ParserDeclareReference>()},
        {"", "constraint", std::make_shared<ParserDeclareConstraint>()},
    };
    return rows;
}

/// column_options := column_option { column_option }; a "," after them is left to the enclosing list
bool parseColumnDeclareOptions(IParser::Pos & pos, ASTPtr & node, Expected & expected)
{
    return ParserDeclareOptionImpl<true>(&columnOptionRows(), OptionCommas::Left).parse(pos, node, expected);
}

}

/// column := identifier data_type [column_options]
bool ParserDeclareColumn::parseImpl(Pos & pos, ASTPtr & node, Expected & expected)
{
    ASTPtr name;
    ASTPtr data_type;
    // Both the name and the type are required; if either fails, no node is built.
    if (!ParserIdentifier(false, false).parse(pos, name, expected) || !ParserDataType().parse(pos, data_type, expected))
        return false;

    auto column = std::make_shared<ASTDeclareColumn>();
    // The result is ignored, so a column with no options still parses and its _column_options
    // stays empty.
    parseColumnDeclareOptions(pos, column->_column_options, expected);
    column->_name = getIdentifierName(name);
    column->_data_type = std::move(data_type);
    node = std::move(column);
    return true;
}

}
