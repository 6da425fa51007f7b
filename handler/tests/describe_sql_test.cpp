/*
 * Tests the JSON the SQL handler gives to describe each statement: describeReply(sql) must equal
 * descriptions of the expected objects, one per statement, byte for byte. Each DDL kind has its
 * own event_type with need_event 1, other statements give need_event 0, and GRANT and REVOKE give
 * an empty object. Names and SET members are repaired to well-formed UTF-8 and escaped. A
 * statement that fails to parse, or a tree of unexpected shape, replaces the whole reply with
 * word(22) + word(1) and the failure object.
 */
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "handler/sql_handler.h"
#include "parser/ast_expression_list.h"
#include "parser/ast_identifier.h"
#include "parser/mysql/ast_create_table.h"
#include "parser/mysql/parser_create_defines.h"
#include "parser/mysql/parser_create_query.h"
#include "parser/mysql/parser_declare_column.h"
#include "parser/mysql/parser_drop_query.h"
#include "parser/mysql/parser_rename_table.h"
#include "handler/tests/rewrite_case.h"
#include "handler/tests/socket_client.h"

using quistor_testing::descriptions;
using quistor_testing::word;

namespace
{

// NOLINTNEXTLINE(cert-err58-cpp): a short literal; only start-up allocation could fail
const std::string TEMPLATE_CREATE_TABLE = R"("need_event":1,"event_type":3,"parse_result":1,)";

TEST(DescribeSql, OneObjectPerStatementKind)
{
    // The rows pin the event_type numbers: 1 and 2 for creating and dropping a database, 3 for
    // CREATE TABLE, 4 for DROP TABLE, 5 and 7 for creating and dropping an index, 6 for ALTER
    // TABLE, ADD INDEX included, 8 for RENAME, 9 for TRUNCATE, and 10 to 12 for creating, altering
    // and dropping a sequence. col_type is 1 for w and for g INT AS (1) DEFAULT CURRENT_TIMESTAMP,
    // 3 for the VARBINARY v, and 0 for u, whose default is 0. Only SET columns carry col_defs,
    // with members joined by commas.
    const struct
    {
        std::string sql;
        std::string json;
    } cases[] = {
        {"CREATE DATABASE IF NOT EXISTS d;",
         R"({"need_event":1,"event_type":1,"parse_result":1,"db_name":"d","is_exist":1})"},
        {"CREATE SCHEMA d", R"({"need_event":1,"event_type":1,"parse_result":1,"db_name":"d","is_exist":0})"},
        {"CREATE TABLE IF NOT EXISTS d.t (a INT, b SET('x','y'))",
         "{" + TEMPLATE_CREATE_TABLE
             + R"("db_name":"d","table_name":"t","columns":[{"col_name":"a","col_type":0},{"col_defs":"x,y","col_name":"b","col_type":0}],"is_exist":1})"},
        {"CREATE TABLE t (e ENUM('a','b'), v VARBINARY(3) DEFAULT CURRENT_TIMESTAMP, "
         "ts TIMESTAMP DEFAULT current_timestamp, u TIMESTAMP DEFAULT 0 ON UPDATE CURRENT_TIMESTAMP, "
         "w TIMESTAMP ON UPDATE CURRENT_TIMESTAMP, g INT AS (1) DEFAULT CURRENT_TIMESTAMP)",
         "{" + TEMPLATE_CREATE_TABLE
             + R"("db_name":"","table_name":"t","columns":[{"col_name":"e","col_type":0},{"col_name":"v","col_type":3},)"
               R"({"col_name":"ts","col_type":1},{"col_name":"u","col_type":0},{"col_name":"w","col_type":1},)"
               R"({"col_name":"g","col_type":1}],"is_exist":0})"},
        {"CREATE TABLE t2 LIKE t1", "{" + TEMPLATE_CREATE_TABLE + R"("db_name":"","table_name":"t2","is_exist":0})"},
        /// Without column definitions the definition list holds no column list.
        {"CREATE TABLE t3 (PRIMARY KEY (a))",
         "{" + TEMPLATE_CREATE_TABLE + R"("db_name":"","table_name":"t3","is_exist":0})"},
        {"CREATE INDEX i ON d.t (a)",
         R"({"need_event":1,"event_type":5,"parse_result":1,"db_name":"d","table_name":"t"})"},
        {"DROP INDEX i ON t", R"({"need_event":1,"event_type":7,"parse_result":1,"db_name":"","table_name":"t"})"},
        {"ALTER TABLE t ADD INDEX i (a)",
         R"({"need_event":1,"event_type":6,"parse_result":1,"db_name":"","table_name":"t"})"},
        {"ALTER TABLE d.t ADD COLUMN c INT AFTER b, ADD COLUMN f INT FIRST, MODIFY c INT, DROP COLUMN x, "
         "CHANGE a a2 SET('p') AFTER c, RENAME COLUMN a TO b, ALTER COLUMN c SET DEFAULT 1, "
         "ADD COLUMN (m INT, n TIMESTAMP DEFAULT CURRENT_TIMESTAMP)",
         R"({"need_event":1,"event_type":6,"parse_result":1,"db_name":"d","table_name":"t","options":[)"
         R"({"mode":0,"col_name":"c","col_type":0,"pos":1,"pos_name":"b"},)"
         R"({"mode":0,"col_name":"f","col_type":0,"pos":0},)"
         R"({"mode":0,"col_name":"c","col_type":0},)"
         R"({"mode":1,"col_name":"x"},)"
         R"({"mode":2,"old_name":"a","col_defs":"p","col_name":"a2","col_type":0,"pos":1,"pos_name":"c"},)"
         R"({"mode":3,"old_name":"a","col_name":"b"},)"
         R"({"mode":0,"columns":[{"col_name":"m","col_type":0},{"col_name":"n","col_type":1}]}]})"},
        {"DROP DATABASE IF EXISTS d", R"({"need_event":1,"event_type":2,"parse_result":1,"db_name":"d","is_exist":1})"},
        {"DROP TABLE IF EXISTS a, db.b",
         R"({"need_event":1,"event_type":4,"parse_result":1,"is_temporary":0,"is_exist":1,"tables":[)"
         R"({"db_name":"","table_name":"a"},{"db_name":"db","table_name":"b"}]})"},
        {"DROP TEMPORARY TABLE a",
         R"({"need_event":1,"event_type":4,"parse_result":1,"is_temporary":1,"is_exist":0,"tables":[{"db_name":"","table_name":"a"}]})"},
        {"RENAME TABLE a TO db.b",
         R"({"need_event":1,"event_type":8,"parse_result":1,"tables":[{"old":{"db_name":"","table_name":"a"},)"
         R"("new":{"db_name":"db","table_name":"b"}}]})"},
        {"TRUNCATE TABLE d.t", R"({"need_event":1,"event_type":9,"parse_result":1,"db_name":"d","table_name":"t"})"},
        {"CREATE SEQUENCE IF NOT EXISTS d.s",
         R"({"need_event":1,"event_type":10,"parse_result":1,"is_exist":1,"db_name":"d","table_name":"s"})"},
        {"ALTER SEQUENCE s INCREMENT BY 2",
         R"({"need_event":1,"event_type":11,"parse_result":1,"is_exist":0,"db_name":"","table_name":"s"})"},
        {"DROP SEQUENCE IF EXISTS s, d.s2",
         R"({"need_event":1,"event_type":12,"parse_result":1,"is_exist":1,"is_temporary":0,"tables":[)"
         R"({"db_name":"","table_name":"s"},{"db_name":"d","table_name":"s2"}]})"},
        {"GRANT SELECT ON d.* TO u", "{}"},
        {"REVOKE SELECT ON d.* FROM u", "{}"},
        {"SELECT 1", R"({"need_event":0,"event_type":0,"parse_result":1})"},
        {"INSERT INTO t VALUES (1)", R"({"need_event":0,"event_type":0,"parse_result":1})"},
        {"CREATE TABLE `a\"b\\c` (`é` INT)",
         "{" + TEMPLATE_CREATE_TABLE
             + R"("db_name":"","table_name":"a\"b\\c","columns":[{"col_name":"é","col_type":0}],"is_exist":0})"},
    };
    // Whole replies are compared, so a change of key order or spacing fails too; the SQL is
    // printed on failure. In the ALTER row, ADD and MODIFY both give mode 0, DROP gives 1, CHANGE
    // gives 2 and RENAME COLUMN gives 3; FIRST gives pos 0 and AFTER gives pos 1 with pos_name.
    // ALTER COLUMN SET DEFAULT gives no option, so eight clauses give seven options.
    for (const auto & c : cases)
        EXPECT_EQ(describeReply(c.sql), descriptions({c.json})) << c.sql;
}

/// Names and SET members are whatever bytes the client sent: each byte that
/// begins no well-formed UTF-8 sequence becomes U+FFFD and control bytes are
/// escaped, so that every object is JSON for a strict reader.
TEST(DescribeSql, ObjectsStayJsonWhateverTheNameBytes)
{
    const std::string r = "\xef\xbf\xbd"; /// U+FFFD
    const std::string sql = "CREATE TABLE `d\xff`.`t\xc3` (`a\x01\x80` SET('\xe2\x82', 'x\\0y'), `\xc3\xa9` INT);"
                            "ALTER TABLE `t\xed\xa0\x80` ADD COLUMN `c\xc0\xaf` INT AFTER `\xf5`;"
                            "RENAME TABLE `\x1f\xfe` TO `ok`";
    // The expected objects count one U+FFFD for each byte that begins no well-formed sequence,
    // while the well-formed two-byte column name passes unchanged.
    const std::vector<std::string> objects = {
        "{" + TEMPLATE_CREATE_TABLE + R"("db_name":"d)" + r + R"(","table_name":"t)" + r + R"(","columns":[)"
            + R"({"col_defs":")" + r + r + R"(,x\u0000y","col_name":"a\u0001)" + r + R"(","col_type":0},)"
            + "{\"col_name\":\"\xc3\xa9\",\"col_type\":0}],\"is_exist\":0}",
        R"({"need_event":1,"event_type":6,"parse_result":1,"db_name":"","table_name":"t)" + r + r + r
            + R"(","options":[{"mode":0,"col_name":"c)" + r + r + R"(","col_type":0,"pos":1,"pos_name":")" + r
            + R"("}]})",
        R"({"need_event":1,"event_type":8,"parse_result":1,"tables":[{"old":{"db_name":"","table_name":"\u001F)" + r
            + R"("},"new":{"db_name":"","table_name":"ok"}}]})",
    };
    for (const auto & object : objects)
    {
        rapidjson::Document document;
        // The flag makes the reader reject ill-formed UTF-8, so this proves the expected objects
        // themselves are strict JSON before the reply is held to them.
        document.Parse<rapidjson::kParseValidateEncodingFlag>(object.data(), object.size());
        EXPECT_FALSE(document.HasParseError()) << object;
    }
    // All three objects must come back, in statement order.
    EXPECT_EQ(describeReply(sql), descriptions(objects));
}

TEST(DescribeSql, SeveralStatementsGiveOneItemEach)
{
    // Neither database statement uses IF [NOT] EXISTS, so is_exist is 0 in both.
    EXPECT_EQ(describeReply("CREATE DATABASE d; DROP DATABASE d; SELECT 1;"),
              descriptions({R"({"need_event":1,"event_type":1,"parse_result":1,"db_name":"d","is_exist":0})",
                            R"({"need_event":1,"event_type":2,"parse_result":1,"db_name":"d","is_exist":0})",
                            R"({"need_event":0,"event_type":0,"parse_result":1})"}));
    /// A statement that does not parse leaves only the failure object.
    EXPECT_EQ(describeReply("CREATE DATABASE d; SHOW TABLES"), word(22) + word(1) + R"({"parse_result":0})");
}

}

namespace
{

/// Trees the grammar does not build, as a changed grammar might: the whole
/// request is answered with the failure object.
TEST(DescribeSql, UnexpectedTreeGivesTheFailureReply)
{
    using namespace vexo::sql;
    // A drop with no fields set, a rename whose options are a bare identifier, and a create table
    // whose only set field is its column list.
    auto drop = std::make_shared<myparser::ASTDropTable>();
    auto rename = std::make_shared<myparser::ASTRenameTable>();
    rename->_rt_options = std::make_shared<ASTIdentifier>("t");
    auto column = std::make_shared<myparser::ASTDeclareColumn>();
    column->_name = "c";
    column->_data_type = std::make_shared<ASTIdentifier>("INT");
    auto defines = std::make_shared<myparser::ASTCreateDefines>();
    defines->_columns = std::make_shared<ASTExpressionList>();
    defines->_columns->_children.push_back(column);
    auto create = std::make_shared<myparser::ASTCreateTable>();
    create->_columns_list = defines;

    for (const ASTPtr & tree : std::vector<ASTPtr>{drop, rename, create})
    {
        // Each tree gets its own handler, so each reply checked belongs to that tree alone.
        SqlHandler handler(S_Parser, true);
        std::vector<SqlHandler::ParserResType> entries;
        // A well-formed first entry shows that one bad entry discards what was already described:
        // only the failure object remains.
        entries.emplace_back(std::make_shared<ASTCreateDatabase>(), "CREATE DATABASE d;", true);
        entries.emplace_back(tree, "statement;", true);
        // Called directly with (tree, text, flag) entries, so no SQL is parsed and the hand-built
        // trees reach the describing code as they are.
        handler.buildDescriptionReply(entries, true);
        EXPECT_EQ(std::string(handler.result().data(), handler.result().readable()),
                  word(22) + word(1) + R"({"parse_result":0})");
    }
}

}
