/*
 * Turns one MySQL column declaration from the parser into corvane column text. typeText picks the
 * corvane type by logical type id, and toCorvaneDialectTypeDesc adds the unsigned flag, the NULL
 * or NOT NULL text and the DEFAULT text from the column's options. An ENUM column refers to a
 * named type: toCorvaneDialectCreateType emits one CREATE TYPE per ENUM column, named by
 * enumTypeName, the same name typeText writes, so those statements have to come before the table
 * text that names the type. ON UPDATE CURRENT_TIMESTAMP is not written inline; it is reported
 * through the on_update flag, and onUpdateStatement builds the ALTER TABLE statement that sets it.
 */
#include "handler/column_writer.h"

#include <fmt/format.h>

#include "common/sql_types.h"
#include "common/string_util.h"
#include "handler/column_default.h"
#include "parser/ast_data_type.h"
#include "parser/ast_expression_list.h"
#include "parser/ast_literal.h"
#include "parser/mysql/parser_create_defines.h"
#include "parser/mysql/parser_declare_column.h"
#include "parser/mysql/parser_declare_option.h"

namespace corvane
{

using namespace vexo::sql;
using myparser::ASTCreateDefines;
using myparser::ASTDeclareColumn;
using myparser::ASTDeclareOptions;

namespace
{

/// The type's details as `T`, when the type has details of kind `kind`.
template <typename T>
const T * typeInfo(const LogicalType & type, ExtraTypeInfoType kind)
{
    // Returns null both when the type has no details and when its details are of another kind, so
    // a caller can ask for one kind without knowing which one the parser attached.
    const auto & info = type._type_info;
    if (!info || info->_type != kind)
        return nullptr;
    return &info->Cast<T>();
}

// A zero width means none was given and yields no suffix; a width of 3 gives "(3)".
String widthSuffix(unsigned width)
{
    return width ? concat("(", std::to_string(width), ")") : String();
}

/// " COLLATE name" for a string type with its own character set and collation.
String collationSuffix(const String & own_collate, const String & own_charset, const ColumnContext & context)
{
    // The first non-empty source wins: the column's collation, the table's collation, the default
    // of the column's character set, then the default of the table's set. A column character set
    // missing from the table gives an empty name and no suffix; it does not fall back to the
    // table's set. The chosen name is checked, so a character other than a letter, digit or '_'
    // throws NotConvertible.
    String name;
    if (!own_collate.empty())
        name = own_collate;
    else if (!context.collation.empty())
        name = context.collation;
    else if (!own_charset.empty())
        name = defaultCollationOf(own_charset);
    else if (!context.charset.empty())
        name = defaultCollationOf(context.charset);
    if (name.empty())
        return {};
    return " COLLATE " + checkedCharsetName(name);
}

String timeType(const String & stored, const LogicalType & type, const ColumnContext & context)
{
    // With tag_flavour, TIMESTAMP becomes DATETIME(6) whatever its precision and TIME keeps its
    // bare name. Otherwise any precision follows the name, e.g. TIME with width 3 gives "TIME(3)".
    if (context.tag_flavour)
        return type._id == LogicalTypeId::TIMESTAMP ? String("DATETIME(6)") : stored;
    const auto * info = typeInfo<IntegerTypeInfo>(type, ExtraTypeInfoType::INTEGER_TYPE_INFO);
    return stored + widthSuffix(info ? info->_width : 0);
}

String decimalType(const String & stored, const LogicalType & type)
{
    const auto * info = typeInfo<DecimalTypeInfo>(type, ExtraTypeInfoType::DECIMAL_TYPE_INFO);
    // Without details or with zero width the bare name is kept; width 10 and scale 2 give
    // "DECIMAL(10,2)", width 10 and scale 0 give "DECIMAL(10)".
    if (!info || info->_width == 0)
        return stored;
    if (info->_scale == 0)
        return concat(stored, "(", std::to_string(info->_width), ")");
    return concat(stored, "(", std::to_string(info->_width), ",", std::to_string(info->_scale), ")");
}

String stringType(const String & stored, const LogicalType & type, const ColumnContext & context)
{
    const auto * info = typeInfo<StringTypeInfo>(type, ExtraTypeInfoType::STRING_TYPE_INFO);
    const unsigned width = info ? info->_width : 0;
    // Under tag_flavour every CHAR or VARCHAR becomes a fixed char(n) unless it is binary, which
    // stays varchar(n) with the binary collation; a missing width is written as 0.
    if (context.tag_flavour)
    {
        if (info && info->_is_binary)
            return concat("varchar(", std::to_string(width), ") collate `binary`");
        return concat("char(", std::to_string(width), ")");
    }
    // VARCHAR is written in lower case, other string types keep the upper-cased parsed name;
    // without details neither width nor collation is added.
    String head = type._id == LogicalTypeId::VARCHAR ? String("varchar") : stored;
    if (!info)
        return head;
    return head + widthSuffix(width) + collationSuffix(info->_collate, info->_charset, context);
}

String textType(const String & stored, const LogicalType & type, const ColumnContext & context)
{
    const auto * info = typeInfo<TextTypeInfo>(type, ExtraTypeInfoType::TEXT_TYPE_INFO);
    if (!info)
        return stored;
    // TINYTEXT is widened to TEXT, and under tag_flavour no collation is written.
    String head = info->_ttype == TextTypeInfo::T_Tiny ? String("TEXT") : stored;
    if (context.tag_flavour)
        return head;
    return head + collationSuffix(info->_collate, info->_charset, context);
}

String setType(const String & stored, const LogicalType & type)
{
    const auto * info = typeInfo<EnumTypeInfo>(type, ExtraTypeInfoType::ENUM_TYPE_INFO);
    // Members are single-quoted and joined without spaces, e.g. members a and b give
    // "SET('a','b')"; a SET with no members keeps its bare name.
    if (!info || info->_values.empty())
        return stored;
    String res = stored + "(";
    for (size_t i = 0; i < info->_values.size(); ++i)
        res += (i ? "," : "") + quoteString(info->_values[i]);
    return res + ")";
}

String datetimeType(const LogicalType & type)
{
    const auto * info = typeInfo<IntegerTypeInfo>(type, ExtraTypeInfoType::INTEGER_TYPE_INFO);
    // Precision 3 gives "TIMESTAMP (3) WITHOUT TIME ZONE"; no precision gives the type without
    // one.
    if (!info || info->_width == 0)
        return "TIMESTAMP WITHOUT TIME ZONE";
    return concat("TIMESTAMP (", std::to_string(info->_width), ") WITHOUT TIME ZONE");
}

/// The corvane type of one column, without its unsigned flag.
String typeText(const ASTDeclareColumn & column, const ASTDataType & data_type, const ColumnContext & context)
{
    // stored is the parsed type name in capitals and is the result for every type id not handled
    // below.
    const LogicalType & type = data_type._field_type;
    String stored = ToUpper(data_type._type_name);
    switch (type._id)
    {
        case LogicalTypeId::TIME:
        case LogicalTypeId::TIMESTAMP:
            return timeType(stored, type, context);
        case LogicalTypeId::DECIMAL:
        case LogicalTypeId::FLOAT:
        case LogicalTypeId::DOUBLE:
            return decimalType(stored, type);
        case LogicalTypeId::CHAR:
        case LogicalTypeId::VARCHAR:
            return stringType(stored, type, context);
        case LogicalTypeId::BIT:
        {
            const auto * info = typeInfo<BitTypeInfo>(type, ExtraTypeInfoType::BIT_TYPE_INFO);
            return stored + widthSuffix(info ? info->_width : 0);
        }
        // YEAR and JSON map to fixed corvane names with no width.
        case LogicalTypeId::YEAR:
            return "smallint";
        case LogicalTypeId::DATETIME:
            return datetimeType(type);
        case LogicalTypeId::TEXT:
            return textType(stored, type, context);
        case LogicalTypeId::SET:
            return setType(stored, type);
        case LogicalTypeId::JSON:
            return "jsonb";
        // The column refers to the type toCorvaneDialectEnumType creates, so both build the name
        // through enumTypeName.
        case LogicalTypeId::ENUM:
            return enumTypeName(context.qualified_name, column._name);
        default:
            return stored;
    }
}

const ASTDataType & dataTypeOf(const ASTDeclareColumn & column)
{
    // A column without a data type is treated as a malformed node and raises the parser's cast
    // error.
    if (!column._data_type)
        IAST::throwCastError();
    return column._data_type->Cast<ASTDataType>();
}

String nullText(const ASTPtr & value)
{
    const auto & literal = value->Cast<ASTLiteral>();
    // The is_null option holds a number or a boolean, and nonzero means the column allows NULL;
    // any other value type throws NotConvertible.
    if (literal._value.getType() != FieldVal::Types::UInt64 && literal._value.getType() != FieldVal::Types::Bool)
        throw NotConvertible("unexpected NULL option");
    return literal._value.get<UInt64>() ? "NULL" : "NOT NULL";
}

}

String enumTypeName(const String & qualified_name, const String & column)
{
    /// The table name ends with its closing backquote; the column joins it inside.
    String stem = qualified_name.substr(0, qualified_name.empty() ? 0 : qualified_name.size() - 1);
    // Example: qualified name `db`.`t` and column c give `db`.`t_c`. A backquote in the column
    // name is doubled by quoteIdentifier, so it stays inside the name.
    String suffix = quoteIdentifier("_" + column);
    return stem + suffix.substr(1);
}

String onUpdateStatement(const String & qualified, const String & column)
{
    return concat("ALTER TABLE ", qualified, " ALTER COLUMN ", quoteIdentifier(column),
                  " SET (on_update_current_timestamp = true);\n");
}

String toCorvaneDialectTypeDesc(const ASTPtr & column_node, bool with_name, const ColumnContext & context,
                                bool & on_update, bool add_comma)
{
    // A null node raises the parser's cast error instead of being read.
    if (!column_node)
        IAST::throwCastError();
    const auto & column = column_node->Cast<ASTDeclareColumn>();
    const auto & data_type = dataTypeOf(column);

    String type = typeText(column, data_type, context);
    const auto & info = data_type._field_type._type_info;
    // The unsigned flag is read from the type details for every type id and follows whatever
    // typeText produced.
    if (info && info->_is_unsigned)
        type += " unsigned";

    String null_text;
    String default_text;
    if (column._column_options)
    {
        // Options are read in stored order, so a later is_null or default replaces an earlier one;
        // options with a null value are skipped.
        for (const auto & [key, value] : column._column_options->Cast<ASTDeclareOptions>()._changes)
        {
            if (!value)
                continue;
            if (key == "is_null")
                null_text = nullText(value);
            else if (key == "default")
                default_text = defaultText(value);
            else if (key == "on_update" && isCurrentTimestamp(value))
                on_update = true;
        }
    }

    // The pieces are joined with fixed blanks even when the null or default text is empty, e.g. an
    // INT column with no options and a comma gives "INT   ,".
    const std::string_view comma = add_comma ? "," : "";
    if (with_name)
        return concat(quoteIdentifier(column._name), " ", type, "  ", null_text, " ", default_text, comma);
    return concat(type, "  ", null_text, " ", default_text, comma);
}

String toCorvaneDialectEnumType(const String & qualified_name, const ASTPtr & column_node)
{
    if (!column_node)
        IAST::throwCastError();
    const auto & column = column_node->Cast<ASTDeclareColumn>();
    const auto & type = dataTypeOf(column)._field_type;
    // Columns of other types give an empty text, so toCorvaneDialectCreateType can concatenate
    // over every column.
    if (type._id != LogicalTypeId::ENUM)
        return {};
    const auto * info = typeInfo<EnumTypeInfo>(type, ExtraTypeInfoType::ENUM_TYPE_INFO);
    String res = concat("CREATE TYPE ", enumTypeName(qualified_name, column._name), " AS ENUM (");
    // Without enum details the type is still created, with an empty member list.
    if (info)
        for (size_t i = 0; i < info->_values.size(); ++i)
            res += (i ? "," : "") + quoteString(info->_values[i]);
    return res + ");\n";
}

String toCorvaneDialectCreateType(const String & qualified_name, const ASTPtr & columns_list)
{
    if (!columns_list)
        IAST::throwCastError();
    const auto & defines = columns_list->Cast<ASTCreateDefines>();
    String res;
    // A definition list without columns yields no statements.
    if (!defines._columns)
        return res;
    for (const auto & node : defines._columns->_children)
        res += toCorvaneDialectEnumType(qualified_name, node);
    return res;
}

}
