#include "handler/describe_sql.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "common/extra_type_info.h"
#include "handler/corvane_text.h"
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
using corvane::nodeAs;
using rapidjson::Document;
using rapidjson::Value;
using namespace std::string_view_literals;

Value text(Document & doc, const sql::String & value)
{
    return Value(value.data(), static_cast<rapidjson::SizeType>(value.size()), doc.GetAllocator());
}

void addText(Document & doc, Value & object, const char * key, const sql::String & value)
{
    object.AddMember(rapidjson::StringRef(key), text(doc, value), doc.GetAllocator());
}

void addInt(Document & doc, Value & object, const char * key, int value)
{
    object.AddMember(rapidjson::StringRef(key), Value(value), doc.GetAllocator());
}

/// An object holding only the name pair of `node`.
Value namePair(Document & doc, const sql::ASTPtr & node)
{
    Value object(rapidjson::kObjectType);
    SqlHandler::packParserDbTable(doc, object, node);
    return object;
}

/// One name pair per element of a list of names.
Value namePairs(Document & doc, const sql::ASTPtr & names)
{
    Value tables(rapidjson::kArrayType);
    for (const auto & name : nodeAs<sql::ASTExpressionList>(names)._children)
        tables.PushBack(namePair(doc, name), doc.GetAllocator());
    return tables;
}

/// What the column type reads of a column's options, found in one pass.
struct TypeOptions
{
    bool generated = false;
    /// The DEFAULT value, else the ON UPDATE value; empty when neither is set.
    const sql::ASTPtr * current_value = nullptr;
};

TypeOptions typeOptions(const sql::ASTPtr & column_options)
{
    TypeOptions res;
    if (!column_options)
        return res;
    const sql::ASTPtr * on_update = nullptr;
    for (const auto & [key, value] : nodeAs<my::ASTDeclareOptions>(column_options)._changes)
    {
        if (key == "generated"sv)
            res.generated = true;
        else if (key == "default"sv)
            res.current_value = &value;
        else if (key == "on_update"sv)
            on_update = &value;
    }
    if (!res.current_value)
        res.current_value = on_update;
    return res;
}

/// DEFAULT CURRENT_TIMESTAMP, or without a default ON UPDATE CURRENT_TIMESTAMP.
bool isCurrentTimestamp(const sql::ASTPtr * value)
{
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
    if (column._data_type && IsBinaryType(column._data_type))
        type = 3;
    return type;
}

/// "col_defs" (SET columns), "col_name" and "col_type" of one column.
void addColumn(Document & doc, Value & object, const my::ASTDeclareColumn & column, bool in_alter)
{
    sql::String defs;
    if (column._data_type && getSetTypeDefs(column._data_type, defs))
        addText(doc, object, "col_defs", defs.empty() ? defs : defs.substr(0, defs.size() - 1));
    addText(doc, object, "col_name", column._name);
    addInt(doc, object, "col_type", columnType(column, in_alter));
}

Value columnList(Document & doc, const sql::ASTPtrs & columns, bool in_alter)
{
    Value array(rapidjson::kArrayType);
    for (const auto & node : columns)
    {
        Value object(rapidjson::kObjectType);
        addColumn(doc, object, nodeAs<my::ASTDeclareColumn>(node), in_alter);
        array.PushBack(object, doc.GetAllocator());
    }
    return array;
}

void describeCreateDatabase(Document & doc, Value & root, const sql::ASTPtr & ast)
{
    const auto & create = ast->Cast<sql::ASTCreateDatabase>();
    SqlHandler::packParserTemplate(true, T_CreateDB, doc, root);
    addText(doc, root, "db_name", create._db_name);
    addInt(doc, root, "is_exist", create._is_not_exists);
}

void describeCreateTable(Document & doc, Value & root, const sql::ASTPtr & ast)
{
    const auto & create = ast->Cast<my::ASTCreateTable>();
    SqlHandler::packParserTemplate(true, T_CreateTable, doc, root);
    addText(doc, root, "db_name", create._database);
    addText(doc, root, "table_name", create._table);
    if (create._columns_list)
    {
        const auto & defines = nodeAs<my::ASTCreateDefines>(create._columns_list);
        if (defines._columns)
            root.AddMember("columns", columnList(doc, defines._columns->_children, false), doc.GetAllocator());
    }
    addInt(doc, root, "is_exist", create._if_not_exists);
}

/// "pos" and "pos_name" of an added, modified or changed column.
void addPosition(Document & doc, Value & object, const my::ASTAlterColumnOption & option)
{
    if (option._add_column_type == my::ASTAlterColumnOption::A_First)
        addInt(doc, object, "pos", 0);
    else if (option._add_column_type == my::ASTAlterColumnOption::A_After)
    {
        addInt(doc, object, "pos", 1);
        addText(doc, object, "pos_name", option._add_column_name);
    }
}

/// The object of one column item of ALTER TABLE; false when it gives none.
bool describeColumnItem(Document & doc, Value & object, const my::ASTAlterColumnOption & option)
{
    switch (option._column_mode)
    {
        case my::C_Add:
        case my::C_Modify:
            addInt(doc, object, "mode", 0);
            if (option._column_option && option._column_option->_kind == sql::T_ExpressionList)
            {
                const auto & columns = option._column_option->Cast<sql::ASTExpressionList>()._children;
                object.AddMember("columns", columnList(doc, columns, true), doc.GetAllocator());
                return true;
            }
            addColumn(doc, object, nodeAs<my::ASTDeclareColumn>(option._column_option), true);
            addPosition(doc, object, option);
            return true;
        case my::C_Drop:
            addInt(doc, object, "mode", 1);
            addText(doc, object, "col_name", option._column_name);
            return true;
        case my::C_Change:
            addInt(doc, object, "mode", 2);
            addText(doc, object, "old_name", option._column_name);
            addColumn(doc, object, nodeAs<my::ASTDeclareColumn>(option._column_option), true);
            addPosition(doc, object, option);
            return true;
        case my::C_Rename:
            addInt(doc, object, "mode", 3);
            addText(doc, object, "old_name", option._column_name);
            addText(doc, object, "col_name", option._new_column_name);
            return true;
        default:
            return false;
    }
}

void describeAlterTable(Document & doc, Value & root, const sql::ASTPtr & ast)
{
    const auto & alter = ast->Cast<my::ASTAlterTable>();
    SqlHandler::packParserTemplate(true, T_AlterTable, doc, root);
    SqlHandler::packParserDbTable(doc, root, alter._tbl_name);
    Value options(rapidjson::kArrayType);
    if (alter._alter_options)
        for (const auto & item : nodeAs<sql::ASTExpressionList>(alter._alter_options)._children)
        {
            const auto & option = nodeAs<my::ASTAlterOption>(item)._option;
            if (!option || option->_kind != sql::T_AlterColumnOption)
                continue;
            Value object(rapidjson::kObjectType);
            if (describeColumnItem(doc, object, option->Cast<my::ASTAlterColumnOption>()))
                options.PushBack(object, doc.GetAllocator());
        }
    if (!options.Empty())
        root.AddMember("options", options, doc.GetAllocator());
}

void describeDropDatabase(Document & doc, Value & root, const sql::ASTPtr & ast)
{
    const auto & drop = ast->Cast<my::ASTDropDatabase>();
    SqlHandler::packParserTemplate(true, T_DropDB, doc, root);
    addText(doc, root, "db_name", drop._db_name);
    addInt(doc, root, "is_exist", drop._if_exists);
}

void describeDropTable(Document & doc, Value & root, const sql::ASTPtr & ast)
{
    const auto & drop = ast->Cast<my::ASTDropTable>();
    if (!drop._drop_info)
        sql::IAST::throwCastError();
    SqlHandler::packParserTemplate(true, T_DropTable, doc, root);
    addInt(doc, root, "is_temporary", drop._drop_info->_is_temporary);
    addInt(doc, root, "is_exist", drop._drop_info->_if_exists);
    root.AddMember("tables", namePairs(doc, drop._drop_info->_tbl_names), doc.GetAllocator());
}

void describeRenameTable(Document & doc, Value & root, const sql::ASTPtr & ast)
{
    const auto & rename = ast->Cast<my::ASTRenameTable>();
    SqlHandler::packParserTemplate(true, T_RenameTable, doc, root);
    Value tables(rapidjson::kArrayType);
    for (const auto & node : nodeAs<sql::ASTExpressionList>(rename._rt_options)._children)
    {
        const auto & pair = nodeAs<my::ASTRTOption>(node);
        Value object(rapidjson::kObjectType);
        object.AddMember("old", namePair(doc, pair._old_name), doc.GetAllocator());
        object.AddMember("new", namePair(doc, pair._new_name), doc.GetAllocator());
        tables.PushBack(object, doc.GetAllocator());
    }
    root.AddMember("tables", tables, doc.GetAllocator());
}

/// Statements described by the template and the name pair of one node.
void describeNamed(Document & doc, Value & root, ParserEventType type, const sql::ASTPtr & name)
{
    SqlHandler::packParserTemplate(true, type, doc, root);
    SqlHandler::packParserDbTable(doc, root, name);
}

void describeSequence(Document & doc, Value & root, const sql::ASTPtr & ast)
{
    switch (ast->_kind)
    {
        case sql::T_CreateSequence:
        {
            const auto & create = ast->Cast<sql::ASTCreateSequence>();
            SqlHandler::packParserTemplate(true, T_CreateSequence, doc, root);
            addInt(doc, root, "is_exist", create._if_not_exists);
            SqlHandler::packParserDbTable(doc, root, create._seq_name);
            return;
        }
        case sql::T_AlterSequence:
        {
            const auto & alter = ast->Cast<sql::ASTAlterSequence>();
            SqlHandler::packParserTemplate(true, T_AlterSequence, doc, root);
            addInt(doc, root, "is_exist", alter._if_exists);
            SqlHandler::packParserDbTable(doc, root, alter._seq_name);
            return;
        }
        default:
        {
            const auto & drop = ast->Cast<sql::ASTDropSequence>();
            SqlHandler::packParserTemplate(true, T_DropSequence, doc, root);
            addInt(doc, root, "is_exist", drop._if_exists);
            addInt(doc, root, "is_temporary", drop._is_temporary);
            root.AddMember("tables", namePairs(doc, drop._seq_names), doc.GetAllocator());
            return;
        }
    }
}

/// Fills `root` with the description of the statement `ast`.
void describe(Document & doc, Value & root, const sql::ASTPtr & ast)
{
    switch (ast->_kind)
    {
        case sql::T_CreateDatabase:
            return describeCreateDatabase(doc, root, ast);
        case sql::T_CreateTable:
            return describeCreateTable(doc, root, ast);
        case sql::T_CreateIndex:
            return describeNamed(doc, root, T_CreateIndex, ast->Cast<my::ASTCreateIndex>()._tbl_name);
        case sql::T_AlterTable:
            return describeAlterTable(doc, root, ast);
        case sql::T_DropDatabase:
            return describeDropDatabase(doc, root, ast);
        case sql::T_DropTable:
            return describeDropTable(doc, root, ast);
        case sql::T_DropIndex:
            return describeNamed(doc, root, T_DropIndex, ast->Cast<my::ASTDropIndex>()._tbl_name);
        case sql::T_RenameTable:
            return describeRenameTable(doc, root, ast);
        case sql::T_TruncateTable:
            return describeNamed(doc, root, T_TruncateTable, ast->Cast<my::ASTTruncateTable>()._tbl_name);
        case sql::T_CreateSequence:
        case sql::T_AlterSequence:
        case sql::T_DropSequence:
            return describeSequence(doc, root, ast);
        case sql::T_Grant:
        case sql::T_Revoke:
            return;
        default:
            SqlHandler::packParserTemplate(false, T_Unknown, doc, root);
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
    if (type.GetLogicalTypeId() != sql::LogicalTypeId::SET)
        return false;
    if (const auto * info = dynamic_cast<const sql::EnumTypeInfo *>(type.GetExtraTypeInfo().get()))
        for (const auto & member : info->_values)
            defs += member + ",";
    return true;
}

bool IsBinaryType(const sql::ASTPtr & data_type)
{
    const sql::LogicalType & type = dataType(data_type)._field_type;
    const auto id = type.GetLogicalTypeId();
    if (id != sql::LogicalTypeId::CHAR && id != sql::LogicalTypeId::VARCHAR)
        return false;
    const auto * info = dynamic_cast<const sql::StringTypeInfo *>(type.GetExtraTypeInfo().get());
    return info && info->_is_binary;
}

void SqlHandler::packParserTemplate(bool need_event, uint16_t event_type, Document & doc, Value & root)
{
    addInt(doc, root, "need_event", need_event ? 1 : 0);
    addInt(doc, root, "event_type", event_type);
    addInt(doc, root, "parse_result", 1);
}

void SqlHandler::packParserDbTable(Document & doc, Value & table, const ASTPtr & node)
{
    if (!node || node->_kind != sql::T_Identifier)
        return;
    const auto & parts = node->Cast<sql::ASTIdentifier>()._name_parts;
    if (parts.empty())
        return;
    addText(doc, table, "db_name", parts.size() == 1 ? sql::String() : parts[0]);
    addText(doc, table, "table_name", parts.size() == 1 ? parts[0] : parts[1]);
}

void SqlHandler::serializeParser(const Value & root, corvane::Buffer & res)
{
    /// Room for the description of a typical table without regrowing.
    constexpr size_t initial_capacity = 4096;
    rapidjson::StringBuffer json(nullptr, initial_capacity);
    rapidjson::Writer<rapidjson::StringBuffer> writer(json);
    root.Accept(writer);
    const auto length = static_cast<uint32_t>(json.GetSize());
    res.Write(&length, sizeof(length));
    res.Write(json.GetString(), json.GetSize());
}

bool SqlHandler::parserSql(ASTPtr & ast, corvane::Buffer & res)
{
    Document doc;
    doc.SetObject();
    if (ast)
        describe(doc, doc, ast);
    else
        packParserTemplate(false, T_Unknown, doc, doc);
    serializeParser(doc, res);
    return false;
}
