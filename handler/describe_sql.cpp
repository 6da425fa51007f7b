/*
 * Builds the JSON answer that parserSql sends for one parsed statement. describe dispatches on the
 * node kind to a describer that writes the event template (need_event, event_type, parse_result)
 * and then the names and columns of that kind; column declarations go through writeColumn, which
 * classifies each column by its options and type. The JsonWriter methods write a member straight
 * into rapidjson's buffer when its value needs no escaping and fall back to the writer's own
 * String otherwise, after replacing malformed UTF-8. serializeParser frames the finished text with
 * a four-byte length in the output buffer.
 */
#include "handler/describe_sql.h"

#include <array>

#include "common/extra_type_info.h"
#include "handler/rewrite/corvane_text.h"
#include "handler/node_access.h"
#include "handler/sql_handler.h"
#include "parser/ast_data_type.h"
#include "parser/ast_expression_list.h"
#include "parser/ast_identifier.h"
#include "parser/mysql/ast_alter_table.h"
#include "parser/mysql/ast_create_table.h"
#include "parser/mysql/parser_create_defines.h"
#include "parser/mysql/parser_create_query.h"
#include "parser/mysql/parser_declare_column.h"
#include "parser/mysql/parser_declare_option.h"
#include "parser/mysql/parser_drop_query.h"
#include "parser/mysql/parser_rename_table.h"
#include "parser/mysql/parser_truncate_query.h"
#include "parser/parser_sequence_query.h"

/// The JSON description of one statement: whether it is an event the client
/// acts on, its kind, and the database, tables, columns and sequences it names.

namespace
{

namespace sql = vexo::sql;
namespace my = vexo::sql::myparser;
using corvane::JsonWriter;
using corvane::nodeAs;
using namespace std::string_view_literals;

/// An object holding only the name pair of `node`.
void writeNamePair(JsonWriter & json, const sql::ASTPtr & node)
{
    json.StartObject();
    // A node that is not an identifier yields an empty object, because packParserDbTable writes
    // nothing for it.
    SqlHandler::packParserDbTable(json, node);
    json.EndObject();
}

/// "tables": one name pair per element of a list of names.
void writeNamePairs(JsonWriter & json, const sql::ASTPtr & names)
{
    json.key("tables");
    json.StartArray();
    // Each element gives one object, so the array keeps the order of names in the statement.
    for (const auto & name : nodeAs<sql::ASTExpressionList>(names)._children)
        writeNamePair(json, name);
    json.EndArray();
}

/// What the column type reads of a column's options, found in one pass.
struct TypeOptions
{
    // Set when a generated option is present at all; its value is not read.
    bool generated = false;
    /// The DEFAULT value, else the ON UPDATE value; empty when neither is set.
    const sql::ASTPtr * current_value = nullptr;
};

TypeOptions typeOptions(const sql::ASTPtr & column_options)
{
    // current_value points into the options node, so it is valid only while that node lives.
    TypeOptions res;
    if (!column_options)
        return res;
    const sql::ASTPtr * on_update = nullptr;
    // A repeated option keeps its last occurrence.
    for (const auto & [key, value] : nodeAs<my::ASTDeclareOptions>(column_options)._changes)
    {
        if (key == "generated"sv)
            res.generated = true;
        else if (key == "default"sv)
            res.current_value = &value;
        else if (key == "on_update"sv)
            on_update = &value;
    }
    // ON UPDATE counts only when no DEFAULT was given.
    if (!res.current_value)
        res.current_value = on_update;
    return res;
}

/// DEFAULT CURRENT_TIMESTAMP, or without a default ON UPDATE CURRENT_TIMESTAMP.
bool isCurrentTimestamp(const sql::ASTPtr * value)
{
    // Only a bare identifier counts, in any letter case; a call such as NOW() or
    // CURRENT_TIMESTAMP(6) gives false.
    if (!value || !*value || (*value)->_kind != sql::T_Identifier)
        return false;
    return corvane::equalsUpper((*value)->Cast<sql::ASTIdentifier>().name(), "CURRENT_TIMESTAMP");
}

/// "col_type": 0 plain, 1 CURRENT_TIMESTAMP default, 2 generated, 3 binary
/// string. The columns of ALTER items weigh generation above the default.
int columnType(const my::ASTDeclareColumn & column, bool in_alter)
{
    const TypeOptions options = typeOptions(column._column_options);
    const bool generated = options.generated;
    const bool current_timestamp = isCurrentTimestamp(options.current_value);
    int type = 0;
    // Example: a generated column whose DEFAULT is CURRENT_TIMESTAMP gives 2 in an ALTER item but
    // 1 in CREATE TABLE.
    if (in_alter)
    {
        type = current_timestamp ? 1 : 0;
        type = generated ? 2 : type;
    }
    else
    {
        type = generated ? 2 : 0;
        type = current_timestamp ? 1 : type;
    }
    // A binary CHAR or VARCHAR gives 3 whatever its options.
    if (column._data_type && IsBinaryType(column._data_type))
        type = 3;
    return type;
}

/// "col_defs" (SET columns), "col_name" and "col_type" of one column.
void writeColumn(JsonWriter & json, const my::ASTDeclareColumn & column, bool in_alter)
{
    sql::String defs;
    // getSetTypeDefs leaves a comma after each member, e.g. "a,b,", and the last one is dropped
    // here; a SET with no members gives an empty col_defs, and other types write no col_defs at
    // all.
    if (column._data_type && getSetTypeDefs(column._data_type, defs))
    {
        if (!defs.empty())
            defs.pop_back();
        json.textMember("col_defs", defs);
    }
    json.textMember("col_name", column._name);
    json.intMember("col_type", columnType(column, in_alter));
}

/// "columns": one object per column declaration.
void writeColumnList(JsonWriter & json, const sql::ASTPtrs & columns, bool in_alter)
{
    json.key("columns");
    json.StartArray();
    for (const auto & node : columns)
    {
        json.StartObject();
        writeColumn(json, nodeAs<my::ASTDeclareColumn>(node), in_alter);
        json.EndObject();
    }
    json.EndArray();
}

void describeCreateDatabase(JsonWriter & json, const sql::ASTPtr & ast)
{
    const auto & create = ast->Cast<sql::ASTCreateDatabase>();
    SqlHandler::packParserTemplate(true, T_CreateDB, json);
    json.textMember("db_name", create._db_name);
    // is_exist carries IF NOT EXISTS for the create statements and IF EXISTS for the drops.
    json.intMember("is_exist", create._is_not_exists);
}

void describeCreateTable(JsonWriter & json, const sql::ASTPtr & ast)
{
    const auto & create = ast->Cast<my::ASTCreateTable>();
    SqlHandler::packParserTemplate(true, T_CreateTable, json);
    json.textMember("db_name", create._database);
    json.textMember("table_name", create._table);
    if (create._columns_list)
    {
        const auto & defines = nodeAs<my::ASTCreateDefines>(create._columns_list);
        // A table without column declarations writes no columns key.
        if (defines._columns)
            writeColumnList(json, defines._columns->_children, false);
    }
    json.intMember("is_exist", create._if_not_exists);
}

/// "pos" and "pos_name" of an added, modified or changed column.
void writePosition(JsonWriter & json, const my::ASTAlterColumnOption & option)
{
    // Only FIRST and AFTER write a position; in every other case pos is left out.
    if (option._add_column_type == my::ASTAlterColumnOption::A_First)
        json.intMember("pos", 0);
    else if (option._add_column_type == my::ASTAlterColumnOption::A_After)
    {
        json.intMember("pos", 1);
        json.textMember("pos_name", option._add_column_name);
    }
}

/// Whether a column item of ALTER TABLE gives an object in "options".
bool isDescribedColumnItem(const my::ASTAlterColumnOption & option)
{
    switch (option._column_mode)
    {
        case my::C_Add:
        case my::C_Modify:
        case my::C_Drop:
        case my::C_Change:
        case my::C_Rename:
            return true;
        default:
            return false;
    }
}

/// The members of the object of one described column item of ALTER TABLE.
void describeColumnItem(JsonWriter & json, const my::ASTAlterColumnOption & option)
{
    // mode is 0 for ADD and MODIFY, 1 for DROP, 2 for CHANGE and 3 for RENAME; the default branch
    // is reached only by RENAME because isDescribedColumnItem filters out the other modes.
    switch (option._column_mode)
    {
        case my::C_Add:
        case my::C_Modify:
            json.intMember("mode", 0);
            // A list of added columns becomes a columns array and carries no position.
            if (option._column_option && option._column_option->_kind == sql::T_ExpressionList)
            {
                writeColumnList(json, option._column_option->Cast<sql::ASTExpressionList>()._children, true);
                return;
            }
            writeColumn(json, nodeAs<my::ASTDeclareColumn>(option._column_option), true);
            writePosition(json, option);
            return;
        case my::C_Drop:
            json.intMember("mode", 1);
            json.textMember("col_name", option._column_name);
            return;
        case my::C_Change:
            json.intMember("mode", 2);
            json.textMember("old_name", option._column_name);
            writeColumn(json, nodeAs<my::ASTDeclareColumn>(option._column_option), true);
            writePosition(json, option);
            return;
        default: /// RENAME COLUMN
            json.intMember("mode", 3);
            json.textMember("old_name", option._column_name);
            json.textMember("col_name", option._new_column_name);
            return;
    }
}

/// The column item of one ALTER TABLE item when it is described; else none.
const my::ASTAlterColumnOption * describedColumnItem(const sql::ASTPtr & item)
{
    const auto & option = nodeAs<my::ASTAlterOption>(item)._option;
    // Items that are not column items are skipped.
    if (!option || option->_kind != sql::T_AlterColumnOption)
        return nullptr;
    const auto & column_item = option->Cast<my::ASTAlterColumnOption>();
    return isDescribedColumnItem(column_item) ? &column_item : nullptr;
}

/// "options": one object per described column item; left out when there is none.
void writeAlterOptions(JsonWriter & json, const sql::ASTPtr & alter_options)
{
    // The key and array open at the first described item, so a statement without one writes no
    // options key.
    bool opened = false;
    for (const auto & item : corvane::listChildren(alter_options))
    {
        const auto * column_item = describedColumnItem(item);
        if (!column_item)
            continue;
        if (!opened)
        {
            json.key("options");
            json.StartArray();
            opened = true;
        }
        json.StartObject();
        describeColumnItem(json, *column_item);
        json.EndObject();
    }
    if (opened)
        json.EndArray();
}

void describeAlterTable(JsonWriter & json, const sql::ASTPtr & ast)
{
    const auto & alter = ast->Cast<my::ASTAlterTable>();
    SqlHandler::packParserTemplate(true, T_AlterTable, json);
    SqlHandler::packParserDbTable(json, alter._tbl_name);
    writeAlterOptions(json, alter._alter_options);
}

void describeDropDatabase(JsonWriter & json, const sql::ASTPtr & ast)
{
    const auto & drop = ast->Cast<my::ASTDropDatabase>();
    SqlHandler::packParserTemplate(true, T_DropDB, json);
    json.textMember("db_name", drop._db_name);
    json.intMember("is_exist", drop._if_exists);
}

void describeDropTable(JsonWriter & json, const sql::ASTPtr & ast)
{
    const auto & drop = ast->Cast<my::ASTDropTable>();
    // A DROP TABLE node without its drop details raises the parser's cast error before any member
    // is written.
    if (!drop._drop_info)
        sql::IAST::throwCastError();
    SqlHandler::packParserTemplate(true, T_DropTable, json);
    json.intMember("is_temporary", drop._drop_info->_is_temporary);
    json.intMember("is_exist", drop._drop_info->_if_exists);
    writeNamePairs(json, drop._drop_info->_tbl_names);
}

void describeRenameTable(JsonWriter & json, const sql::ASTPtr & ast)
{
    const auto & rename = ast->Cast<my::ASTRenameTable>();
    SqlHandler::packParserTemplate(true, T_RenameTable, json);
    json.key("tables");
    json.StartArray();
    // Each renamed pair gives an object with old and new, each holding db_name and table_name.
    for (const auto & node : nodeAs<sql::ASTExpressionList>(rename._rt_options)._children)
    {
        const auto & pair = nodeAs<my::ASTRTOption>(node);
        json.StartObject();
        json.key("old");
        writeNamePair(json, pair._old_name);
        json.key("new");
        writeNamePair(json, pair._new_name);
        json.EndObject();
    }
    json.EndArray();
}

/// Statements described by the template and the name pair of one node.
void describeNamed(JsonWriter & json, ParserEventType type, const sql::ASTPtr & name)
{
    SqlHandler::packParserTemplate(true, type, json);
    SqlHandler::packParserDbTable(json, name);
}

void describeSequence(JsonWriter & json, const sql::ASTPtr & ast)
{
    // Reached only for the three sequence kinds, so the default branch is DROP SEQUENCE.
    switch (ast->_kind)
    {
        case sql::T_CreateSequence:
        {
            const auto & create = ast->Cast<sql::ASTCreateSequence>();
            SqlHandler::packParserTemplate(true, T_CreateSequence, json);
            json.intMember("is_exist", create._if_not_exists);
            // CREATE and ALTER name one sequence as a top-level pair, while DROP lists its names
            // under tables.
            SqlHandler::packParserDbTable(json, create._seq_name);
            return;
        }
        case sql::T_AlterSequence:
        {
            const auto & alter = ast->Cast<sql::ASTAlterSequence>();
            SqlHandler::packParserTemplate(true, T_AlterSequence, json);
            json.intMember("is_exist", alter._if_exists);
            SqlHandler::packParserDbTable(json, alter._seq_name);
            return;
        }
        default:
        {
            const auto & drop = ast->Cast<sql::ASTDropSequence>();
            SqlHandler::packParserTemplate(true, T_DropSequence, json);
            json.intMember("is_exist", drop._if_exists);
            json.intMember("is_temporary", drop._is_temporary);
            writeNamePairs(json, drop._seq_names);
            return;
        }
    }
}

/// Writes the members of the description of the statement `ast`.
void describe(JsonWriter & json, const sql::ASTPtr & ast)
{
    switch (ast->_kind)
    {
        case sql::T_CreateDatabase:
            return describeCreateDatabase(json, ast);
        case sql::T_CreateTable:
            return describeCreateTable(json, ast);
        // CREATE INDEX, DROP INDEX and TRUNCATE report only the table they name.
        case sql::T_CreateIndex:
            return describeNamed(json, T_CreateIndex, ast->Cast<my::ASTCreateIndex>()._tbl_name);
        case sql::T_AlterTable:
            return describeAlterTable(json, ast);
        case sql::T_DropDatabase:
            return describeDropDatabase(json, ast);
        case sql::T_DropTable:
            return describeDropTable(json, ast);
        case sql::T_DropIndex:
            return describeNamed(json, T_DropIndex, ast->Cast<my::ASTDropIndex>()._tbl_name);
        case sql::T_RenameTable:
            return describeRenameTable(json, ast);
        case sql::T_TruncateTable:
            return describeNamed(json, T_TruncateTable, ast->Cast<my::ASTTruncateTable>()._tbl_name);
        case sql::T_CreateSequence:
        case sql::T_AlterSequence:
        case sql::T_DropSequence:
            return describeSequence(json, ast);
        // GRANT and REVOKE write no members, leaving an empty object.
        case sql::T_Grant:
        case sql::T_Revoke:
            return;
        default:
            // Every other statement is reported with need_event 0 and event type T_Unknown.
            SqlHandler::packParserTemplate(false, T_Unknown, json);
    }
}

const sql::ASTDataType & dataType(const sql::ASTPtr & data_type)
{
    return nodeAs<sql::ASTDataType>(data_type);
}

}

bool getSetTypeDefs(const sql::ASTPtr & data_type, sql::String & defs)
{
    const sql::LogicalType & type = dataType(data_type)._field_type;
    // Returns true for every SET, even one without details, which then adds nothing to defs.
    if (type.GetLogicalTypeId() != sql::LogicalTypeId::SET)
        return false;
    if (const auto * info = corvane::typeInfo<sql::EnumTypeInfo>(type, sql::ExtraTypeInfoType::ENUM_TYPE_INFO))
        for (const auto & member : info->_values)
            corvane::append(defs, member, ",");
    return true;
}

bool IsBinaryType(const sql::ASTPtr & data_type)
{
    const sql::LogicalType & type = dataType(data_type)._field_type;
    const auto id = type.GetLogicalTypeId();
    if (id != sql::LogicalTypeId::CHAR && id != sql::LogicalTypeId::VARCHAR)
        return false;
    const auto * info = corvane::typeInfo<sql::StringTypeInfo>(type, sql::ExtraTypeInfoType::STRING_TYPE_INFO);
    // Only CHAR or VARCHAR with the binary flag counts; other type ids give false without reading
    // details.
    return info && info->_is_binary;
}

namespace corvane
{

namespace
{

/// The bytes rapidjson's writer escapes in a string.
constexpr std::array<bool, 256> ESCAPED = [] {
    // Built at compile time; bytes from 0x80 up are not marked, so UTF-8 sequences pass through
    // unchanged.
    std::array<bool, 256> res{};
    for (int c = 0; c < 256; ++c)
        res[static_cast<size_t>(c)] = c < 0x20 || c == '"' || c == '\\';
    return res;
}();

}

// One marked byte is enough to send the value through rapidjson's String.
bool JsonWriter::needsNoEscape(std::string_view value)
{
    for (const char c : value)
        if (ESCAPED[static_cast<unsigned char>(c)])
            return false;
    return true;
}

std::string_view JsonWriter::validUtf8(std::string_view value, std::string & repaired)
{
    // firstInvalidUtf8Byte returns the size when every byte is well formed, and the input is then
    // returned without a copy.
    size_t at = firstInvalidUtf8Byte(value);
    if (at == value.size())
        return value;
    constexpr std::string_view replacement = "\xEF\xBF\xBD";
    repaired.assign(value.substr(0, at));
    while (at < value.size())
    {
        // A zero length marks a byte that starts no well-formed sequence: it is replaced by U+FFFD
        // and the scan moves on one byte, so each bad byte gives one replacement.
        const size_t length = wellFormedUtf8Length(value.substr(at));
        if (length == 0)
        {
            repaired += replacement;
            ++at;
            continue;
        }
        repaired += value.substr(at, length);
        at += length;
    }
    // The returned view points into repaired, so the caller keeps that string alive while it
    // writes.
    return repaired;
}

void JsonWriter::writeMember(const JsonKey & key, std::string_view value, bool quoted)
{
    const char separator = memberSeparator();
    const std::string_view name = key.quoted();
    const size_t quotes = quoted ? 2 : 0;
    // One Push reserves the whole member: the separator if memberSeparator gave one, the quoted
    // key, the colon, the value and, for text, its two quotes. The bytes are then copied in
    // without escaping, so a quoted value must need none.
    char * at = os_->Push((separator ? 1 : 0) + name.size() + 1 + value.size() + quotes);
    if (separator)
        *at++ = separator;
    at += name.copy(at, name.size());
    *at++ = ':';
    if (quoted)
        *at++ = '"';
    at += value.copy(at, value.size());
    if (quoted)
        *at = '"';
}

void JsonWriter::key(const JsonKey & key)
{
    // Prefix lets rapidjson's writer count a value at this level and write the separator, so the
    // value written next becomes this key's member.
    Prefix(rapidjson::kStringType);
    const std::string_view name = key.quoted();
    name.copy(os_->Push(name.size()), name.size());
}

void JsonWriter::textMember(const JsonKey & key, std::string_view value)
{
    std::string repaired;
    const std::string_view text = validUtf8(value, repaired);
    // Text with a quote, backslash or control byte goes through rapidjson's String, which escapes
    // it; other text is copied directly.
    if (!needsNoEscape(text))
    {
        this->key(key);
        String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
        return;
    }
    writeMember(key, text, true);
}

void JsonWriter::intMember(const JsonKey & key, int value)
{
    // Twelve bytes hold the longest int, "-2147483648"; i32toa returns the end of the digits.
    char digits[12];
    const char * end = rapidjson::internal::i32toa(value, digits);
    writeMember(key, std::string_view(digits, static_cast<size_t>(end - digits)), false);
}

}

void SqlHandler::packParserTemplate(bool need_event, uint16_t event_type, JsonWriter & json)
{
    json.intMember("need_event", need_event ? 1 : 0);
    json.intMember("event_type", event_type);
    // parse_result is 1 for every event.
    json.intMember("parse_result", 1);
}

void SqlHandler::packParserDbTable(JsonWriter & json, const ASTPtr & node)
{
    if (!node || node->_kind != sql::T_Identifier)
        return;
    const auto & parts = node->Cast<sql::ASTIdentifier>()._name_parts;
    if (parts.empty())
        return;
    // One name part is a bare table with an empty db_name; with two or more, the first two are
    // database and table. A node that is not an identifier, or has no parts, writes nothing.
    json.textMember("db_name", parts.size() == 1 ? std::string_view() : std::string_view(parts[0]));
    json.textMember("table_name", parts.size() == 1 ? parts[0] : parts[1]);
}

void SqlHandler::serializeParser(std::string_view json, corvane::Buffer & res)
{
    // The frame is a four-byte length in host byte order followed by the JSON bytes, with no
    // terminator.
    const auto length = static_cast<uint32_t>(json.size());
    res.Write(&length, sizeof(length));
    res.Write(json.data(), json.size());
}

bool SqlHandler::parserSql(ASTPtr & ast, corvane::Buffer & res)
{
    /// Room for the description of a typical table without regrowing.
    constexpr size_t initial_capacity = 4096;
    rapidjson::StringBuffer text(nullptr, initial_capacity);
    corvane::JsonWriter json(text);
    json.StartObject();
    // A null tree is answered as an unknown statement rather than as an empty object.
    if (ast)
        describe(json, ast);
    else
        SqlHandler::packParserTemplate(false, T_Unknown, json);
    json.EndObject();
    serializeParser(std::string_view(text.GetString(), text.GetSize()), res);
    // Returns false on every path, after the description has been written.
    return false;
}
