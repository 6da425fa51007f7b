/*
 * Writes the corvane text for MySQL column declarations: a column's type, unsigned flag, NULL
 * option and DEFAULT; the CREATE TYPE ... AS ENUM statements that a table's ENUM columns need; and
 * the ALTER statement for an ON UPDATE column. toCorvaneDialectTypeDesc switches on the logical
 * type id to one append helper per type family, and each helper reads the type's extra info
 * through typeInfo. A ColumnContext supplies the table name, its quoted qualified name, its
 * charset and collation, and the tag flavour. An ENUM column's type is named table_column: the
 * CREATE TYPE path records that name in GeneratedNames, and the column path checks it with
 * checkGeneratedName. ON UPDATE CURRENT_TIMESTAMP is reported only through the on_update flag.
 */
#include "handler/rewrite/column_writer.h"

#include "common/sql_types.h"
#include "common/string_util.h"
#include "handler/rewrite/column_default.h"
#include "handler/node_access.h"
#include "parser/ast_data_type.h"
#include "parser/ast_expression_list.h"
#include "parser/ast_literal.h"
#include "parser/mysql/parser_create_defines.h"
#include "parser/mysql/parser_declare_column.h"
#include "parser/mysql/parser_declare_option.h"

namespace corvane
{

using namespace vexo::sql;
using namespace std::string_view_literals;
using myparser::ASTCreateDefines;
using myparser::ASTDeclareColumn;
using myparser::ASTDeclareOptions;

namespace
{

/// The type name as stored by the grammar, in capitals.
void appendStored(String & out, const ASTDataType & data_type)
{
    // The start position is kept so that only the appended name is upper-cased and text already in
    // out is left alone.
    const size_t at = out.size();
    out.append(data_type._type_name);
    // The pointers are taken after the append, because the append may reallocate the buffer.
    for (char *c = out.data() + at, *end = out.data() + out.size(); c != end; ++c)
        if (isAsciiLower(*c))
            *c = static_cast<char>(*c - ('a' - 'A'));
}

/// "(width)", or nothing for a width of 0.
void appendWidth(String & out, unsigned width)
{
    if (width)
        append(out, "(", Decimal(width), ")");
}

/// " COLLATE name" for a string type with its own character set and collation.
void appendCollation(String & out, std::string_view own_collate, std::string_view own_charset,
                     const ColumnContext & context)
{
    // The order is the column's own COLLATE, then the context collation, then the default
    // collation of the column's charset, then that of the context charset. So a column with only
    // its own charset, in a context with a collation, gets the context collation. With none of
    // these, nothing is written.
    std::string_view name;
    if (!own_collate.empty())
        name = own_collate;
    else if (!context.collation.empty())
        name = context.collation;
    else if (!own_charset.empty())
        name = defaultCollationOf(own_charset);
    else if (!context.charset.empty())
        name = defaultCollationOf(context.charset);
    /// MySQL reads a collation name without regard to case and names its
    /// collations in lower case: corvane is given the lower-case name, bare
    /// only where it reads the name as written.
    if (!name.empty())
        append(out, " COLLATE ", bareOrQuoted(toLower(name)));
}

void appendTimeType(String & out, const ASTDataType & data_type, const ColumnContext & context)
{
    const LogicalType & type = data_type._field_type;
    // In the tag flavour a TIMESTAMP becomes DATETIME(6) and a TIME keeps its stored name; neither
    // gets a width.
    if (context.tag_flavour && type._id == LogicalTypeId::TIMESTAMP)
        out += "DATETIME(6)";
    else
        appendStored(out, data_type);
    if (context.tag_flavour)
        return;
    // The width is read from IntegerTypeInfo; without that info, no width is written.
    const auto * info = typeInfo<IntegerTypeInfo>(type, ExtraTypeInfoType::INTEGER_TYPE_INFO);
    appendWidth(out, info ? info->_width : 0);
}

void appendDecimalType(String & out, const ASTDataType & data_type)
{
    appendStored(out, data_type);
    const auto * info = typeInfo<DecimalTypeInfo>(data_type._field_type, ExtraTypeInfoType::DECIMAL_TYPE_INFO);
    // Without info or with width 0 only the name is written. Scale 0 gives (width), as in
    // DECIMAL(10); any other scale gives (width,scale), as in DECIMAL(10,2).
    if (!info || info->_width == 0)
        return;
    if (info->_scale == 0)
        append(out, "(", Decimal(info->_width), ")");
    else
        append(out, "(", Decimal(info->_width), ",", Decimal(info->_scale), ")");
}

void appendStringType(String & out, const ASTDataType & data_type, const ColumnContext & context)
{
    const LogicalType & type = data_type._field_type;
    const auto * info = typeInfo<StringTypeInfo>(type, ExtraTypeInfoType::STRING_TYPE_INFO);
    const unsigned width = info ? info->_width : 0;
    // In the tag flavour a string with _is_binary set and width 16 gives varchar(16) collate
    // `binary`; any other string gives char(width). Without info the width is written as 0, and no
    // charset collation is added.
    if (context.tag_flavour)
    {
        const bool binary = info && info->_is_binary;
        append(out, binary ? "varchar(" : "char(", Decimal(width), binary ? ") collate `binary`" : ")");
        return;
    }
    // VARCHAR is written in lower case instead of its stored name; without info, neither a width
    // nor a collation follows.
    if (type._id == LogicalTypeId::VARCHAR)
        out += "varchar";
    else
        appendStored(out, data_type);
    if (!info)
        return;
    appendWidth(out, width);
    appendCollation(out, info->_collate, info->_charset, context);
}

void appendTextType(String & out, const ASTDataType & data_type, const ColumnContext & context)
{
    const auto * info = typeInfo<TextTypeInfo>(data_type._field_type, ExtraTypeInfoType::TEXT_TYPE_INFO);
    // TINYTEXT is written as TEXT, and other text types keep their stored name. The collation is
    // skipped in the tag flavour or when there is no info.
    if (info && info->_ttype == TextTypeInfo::T_Tiny)
        out += "TEXT";
    else
        appendStored(out, data_type);
    if (info && !context.tag_flavour)
        appendCollation(out, info->_collate, info->_charset, context);
}

/// The members of an ENUM or SET, each quoted, joined by ",".
void appendMembers(String & out, const EnumTypeInfo & info)
{
    // The separator is empty only before the first member, so members a and b give 'a','b'.
    for (size_t i = 0; i < info._values.size(); ++i)
        append(out, i ? "," : "", stringLiteral(info._values[i]));
}

void appendSetType(String & out, const ASTDataType & data_type)
{
    appendStored(out, data_type);
    const auto * info = typeInfo<EnumTypeInfo>(data_type._field_type, ExtraTypeInfoType::ENUM_TYPE_INFO);
    // A SET with no member info, or with no members, is written by its stored name alone, without
    // parentheses.
    if (!info || info->_values.empty())
        return;
    out.push_back('(');
    appendMembers(out, *info);
    out.push_back(')');
}

void appendDatetimeType(String & out, const LogicalType & type)
{
    const auto * info = typeInfo<IntegerTypeInfo>(type, ExtraTypeInfoType::INTEGER_TYPE_INFO);
    // DATETIME becomes TIMESTAMP WITHOUT TIME ZONE; a nonzero width goes in parentheses, so width
    // 3 gives TIMESTAMP (3) WITHOUT TIME ZONE.
    if (!info || info->_width == 0)
    {
        out += "TIMESTAMP WITHOUT TIME ZONE";
        return;
    }
    append(out, "TIMESTAMP (", Decimal(info->_width), ") WITHOUT TIME ZONE");
}

/// What the enumeration types are called in log lines.
constexpr std::string_view ENUM_TYPE = "enum type";

/// The quoted name of the enumeration type of `column` in the table of
/// `context`: the table name, "_" and the column name, already checked.
void appendCheckedEnumTypeName(String & out, const ColumnContext & context, std::string_view column)
{
    /// The table name ends with its closing backquote; "_column" joins it inside.
    append(out, withoutLastChar(context.qualified_name), "_", escaped(column), "`");
}

/// The quoted name of the enumeration type of `column`, checked by checkGeneratedName.
void appendEnumTypeName(String & out, const ColumnContext & context, std::string_view column)
{
    // This path only checks the name, while the CREATE TYPE path records it; both build the text
    // from the same table and column parts through appendCheckedEnumTypeName.
    checkGeneratedName(ENUM_TYPE, context.table, "_", column);
    appendCheckedEnumTypeName(out, context, column);
}

/// The corvane type of one column, without its unsigned flag.
void appendTypeText(String & out, const ASTDeclareColumn & column, const ASTDataType & data_type,
                    const ColumnContext & context)
{
    const LogicalType & type = data_type._field_type;
    // Type ids not listed here keep their stored name in capitals, with no width or other details.
    switch (type._id)
    {
        case LogicalTypeId::TIME:
        case LogicalTypeId::TIMESTAMP:
            return appendTimeType(out, data_type, context);
        case LogicalTypeId::DECIMAL:
        case LogicalTypeId::FLOAT:
        case LogicalTypeId::DOUBLE:
            return appendDecimalType(out, data_type);
        case LogicalTypeId::CHAR:
        case LogicalTypeId::VARCHAR:
            return appendStringType(out, data_type, context);
        case LogicalTypeId::BIT:
        {
            appendStored(out, data_type);
            const auto * info = typeInfo<BitTypeInfo>(type, ExtraTypeInfoType::BIT_TYPE_INFO);
            return appendWidth(out, info ? info->_width : 0);
        }
        case LogicalTypeId::YEAR:
            out += "smallint";
            return;
        case LogicalTypeId::DATETIME:
            return appendDatetimeType(out, type);
        case LogicalTypeId::TEXT:
            return appendTextType(out, data_type, context);
        case LogicalTypeId::SET:
            return appendSetType(out, data_type);
        case LogicalTypeId::JSON:
            out += "jsonb";
            return;
        case LogicalTypeId::ENUM:
            // An ENUM column's type is the name of the type created by toCorvaneDialectEnumType,
            // not its member list.
            return appendEnumTypeName(out, context, column._name);
        default:
            return appendStored(out, data_type);
    }
}

const ASTDataType & dataTypeOf(const ASTDeclareColumn & column)
{
    // A column without a data type raises the same cast error as a node of another class.
    if (!column._data_type)
        IAST::throwCastError();
    return column._data_type->Cast<ASTDataType>();
}

std::string_view nullText(const ASTPtr & value)
{
    const auto & literal = value->Cast<ASTLiteral>();
    // Only a UInt64 or Bool literal is accepted; any other type of value throws NotConvertible.
    if (literal._value.getType() != FieldVal::Types::UInt64 && literal._value.getType() != FieldVal::Types::Bool)
        throw NotConvertible("unexpected NULL option");
    return literal._value.get<UInt64>() ? "NULL" : "NOT NULL";
}

}

void appendOnUpdateStatement(String & out, std::string_view qualified, std::string_view column)
{
    // The column name is quoted here through identifier, while the table name is expected to be
    // already qualified and quoted.
    append(out, "ALTER TABLE ", qualified, " ALTER COLUMN ", identifier(column),
           " SET (on_update_current_timestamp = true);\n");
}

void toCorvaneDialectTypeDesc(const ASTPtr & column_node, bool with_name, const ColumnContext & context,
                              bool & on_update, bool add_comma, String & out)
{
    // A null node raises the cast error before any text is written.
    if (!column_node)
        IAST::throwCastError();
    const auto & column = column_node->Cast<ASTDeclareColumn>();
    const auto & data_type = dataTypeOf(column);

    if (with_name)
        append(out, identifier(column._name), " ");
    appendTypeText(out, column, data_type, context);
    const auto & info = data_type._field_type._type_info;
    // The unsigned flag is stored on the type's info, so a type without info is never written as
    // unsigned.
    const bool is_unsigned = info && info->_is_unsigned;

    std::string_view null_text;
    const ASTPtr * default_value = nullptr;
    if (column._column_options)
    {
        // All options are collected in one pass. For a repeated key, the last non-null value wins.
        // on_update is only ever set to true here, so a flag that is already true stays true.
        for (const auto & [key, value] : column._column_options->Cast<ASTDeclareOptions>()._changes)
        {
            if (!value)
                continue;
            if (key == "is_null"sv)
                null_text = nullText(value);
            else if (key == "default"sv)
                default_value = &value;
            else if (key == "on_update"sv && isCurrentTimestamp(value))
                on_update = true;
        }
    }
    // The spacing is fixed: a signed type is followed by "  NOT NULL ", an unsigned one by "
    // unsigned  NOT NULL ", and with no NULL option only the spaces remain. If the DEFAULT then
    // throws NotConvertible, out keeps the partial column text.
    append(out, is_unsigned ? " unsigned  " : "  ", null_text, " ");
    if (default_value)
        appendDefaultText(out, *default_value);
    // The comma comes after the whole column, DEFAULT included.
    if (add_comma)
        out.push_back(',');
}

void toCorvaneDialectEnumType(const ColumnContext & context, const ASTPtr & column_node, GeneratedNames & generated,
                              String & out)
{
    if (!column_node)
        IAST::throwCastError();
    const auto & column = column_node->Cast<ASTDeclareColumn>();
    const auto & type = dataTypeOf(column)._field_type;
    // Columns that are not ENUM write nothing, so the caller can pass every column.
    if (type._id != LogicalTypeId::ENUM)
        return;
    generated.add(ENUM_TYPE, TYPE_NAME, context.table, "_", column._name);
    out += "CREATE TYPE ";
    appendCheckedEnumTypeName(out, context, column._name);
    out += " AS ENUM (";
    // Without member info the type is still created, with an empty list: AS ENUM ();
    if (const auto * info = typeInfo<EnumTypeInfo>(type, ExtraTypeInfoType::ENUM_TYPE_INFO))
        appendMembers(out, *info);
    out += ");\n";
}

void toCorvaneDialectCreateType(const ColumnContext & context, const ASTPtr & columns_list, GeneratedNames & generated,
                                String & out)
{
    if (!columns_list)
        IAST::throwCastError();
    const auto & defines = columns_list->Cast<ASTCreateDefines>();
    // A table with no column list writes nothing. Otherwise the columns are visited in order, so
    // the CREATE TYPE statements follow the column order.
    if (!defines._columns)
        return;
    for (const auto & node : defines._columns->_children)
        toCorvaneDialectEnumType(context, node, generated, out);
}

}
