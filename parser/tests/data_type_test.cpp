/*
 * Tests ParserDataType on MySQL-style column type text. describe() reduces the parsed LogicalType
 * to its id plus the extra type info fields that matter for that id: width, scale, unsigned and
 * zerofill, binary, charset and collation, size kind, enum values or spatial kind. checkTypes runs
 * a table of cases, checking the description, that a failed parse leaves no node, and that any
 * unread text appears in the printed outcome. Further tests cover numeric, time, character, blob,
 * text, enum, set, serial and spatial types, lengths too long for their field, the spelling kept
 * as the type name, and clones sharing the type info.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/extra_type_info.h"
#include "parser/ast_data_type.h"
#include "parser/parser_data_type.h"
#include "parser/tests/rule_outcome.h"
#include "parser/tests/tree_printer.h"

namespace vexo::sql
{
namespace
{

using Id = LogicalTypeId;

// Appends " unsigned" and then " zerofill" for each flag set, and nothing when neither is.
std::string flags(const ExtraTypeInfo & info)
{
    return std::string(info._is_unsigned ? " unsigned" : "") + (info._is_zerofill ? " zerofill" : "");
}

std::string charsetAndCollate(const String & charset, const String & collate)
{
    // An empty charset or collation is left out, so a type with neither adds no text.
    return (charset.empty() ? "" : " cs=" + charset) + (collate.empty() ? "" : " co=" + collate);
}

/// A type as short text: its id and, per id, the details the rewrite reads.
std::string describe(const LogicalType & type)
{
    // Info may be null. with_info then prints the name with " <no info>" instead of calling the
    // describer, which would dereference it.
    const auto * info = type.GetExtraTypeInfo().get();
    auto with_info = [&](const char * name, auto describe_info) {
        return info ? name + describe_info() : name + std::string(" <no info>");
    };
    switch (type.GetLogicalTypeId())
    {
        case Id::TINYINT:
        case Id::SMALLINT:
        case Id::MEDIUMINT:
        case Id::INTEGER:
        case Id::BIGINT:
        {
            static const char * names[] = {"TINYINT", "SMALLINT", "INTEGER", "BIGINT"};
            // MEDIUMINT is named apart; the other four are looked up by their offset from TINYINT,
            // which requires TINYINT, SMALLINT, INTEGER and BIGINT to have consecutive ids in that
            // order.
            const char * name = type.GetLogicalTypeId() == Id::MEDIUMINT
                ? "MEDIUMINT"
                : names[static_cast<int>(type.GetLogicalTypeId()) - static_cast<int>(Id::TINYINT)];
            return with_info(
                name, [&] { return "(" + std::to_string(info->Cast<IntegerTypeInfo>()._width) + ")" + flags(*info); });
        }
        case Id::TIME:
        case Id::DATETIME:
        case Id::TIMESTAMP:
        case Id::SERIAL:
        {
            // Time types and SERIAL also carry an IntegerTypeInfo width; for example SMALLSERIAL
            // is expected to describe as SERIAL(2).
            const char * name = type.GetLogicalTypeId() == Id::TIME ? "TIME"
                : type.GetLogicalTypeId() == Id::DATETIME           ? "DATETIME"
                : type.GetLogicalTypeId() == Id::TIMESTAMP          ? "TIMESTAMP"
                                                                    : "SERIAL";
            return with_info(
                name, [&] { return "(" + std::to_string(info->Cast<IntegerTypeInfo>()._width) + ")" + flags(*info); });
        }
        case Id::DECIMAL:
        case Id::FLOAT:
        case Id::DOUBLE:
        {
            const char * name = type.GetLogicalTypeId() == Id::DECIMAL ? "DECIMAL"
                : type.GetLogicalTypeId() == Id::FLOAT                 ? "FLOAT"
                                                                       : "DOUBLE";
            return with_info(name, [&] {
                const auto & d = info->Cast<DecimalTypeInfo>();
                // Width and scale are both printed, so DECIMAL(10) shows as "(10,0)".
                return "(" + std::to_string(d._width) + "," + std::to_string(d._scale) + ")" + flags(*info);
            });
        }
        case Id::CHAR:
        case Id::VARCHAR:
            return with_info(type.GetLogicalTypeId() == Id::CHAR ? "CHAR" : "VARCHAR", [&] {
                const auto & s = info->Cast<StringTypeInfo>();
                return "(" + std::to_string(s._width) + ")" + (s._is_binary ? " binary" : "")
                    + charsetAndCollate(s._charset, s._collate);
            });
        case Id::BIT:
            return with_info("BIT", [&] { return "(" + std::to_string(info->Cast<BitTypeInfo>()._width) + ")"; });
        case Id::BLOB:
            return with_info("BLOB", [&] {
                const auto & b = info->Cast<BlobTypeInfo>();
                return " kind " + std::to_string(b._btype) + " (" + std::to_string(b._width) + ")";
            });
        case Id::TEXT:
            return with_info("TEXT", [&] {
                const auto & t = info->Cast<TextTypeInfo>();
                return " kind " + std::to_string(t._ttype) + " (" + std::to_string(t._width) + ")"
                    + charsetAndCollate(t._charset, t._collate);
            });
        case Id::ENUM:
        case Id::SET:
            return with_info(type.GetLogicalTypeId() == Id::ENUM ? "ENUM" : "SET", [&] {
                const auto & e = info->Cast<EnumTypeInfo>();
                std::string values;
                for (const auto & v : e._values)
                    values += (values.empty() ? "" : ",") + v;
                return "[" + values + "]" + charsetAndCollate(e._charset, e._collate);
            });
        case Id::SPATIAL:
            return with_info("SPATIAL",
                             [&] { return " kind " + std::to_string(info->Cast<SpatialTypeInfo>()._stype); });
        // These ids expect no details, so any info that is attached shows as "<info>" and makes a
        // case that expects the bare name fail.
        case Id::BOOLEAN:
            return info ? "BOOLEAN <info>" : "BOOLEAN";
        case Id::DATE:
            return info ? "DATE <info>" : "DATE";
        case Id::YEAR:
            return info ? "YEAR <info>" : "YEAR";
        case Id::JSON:
            return info ? "JSON <info>" : "JSON";
        case Id::INVALID:
            return "INVALID";
        default:
            // An id with no case here prints as its number.
            return "<id " + std::to_string(static_cast<int>(type.GetLogicalTypeId())) + ">";
    }
}

struct TypeCase
{
    const char * input;
    const char * type;      /// describe() of the type; null: the rule fails
    // Empty means the whole input must be read.
    const char * rest = ""; /// text left unread
};

void checkTypes(const TypeCase * begin, const TypeCase * end)
{
    for (const auto * c = begin; c != end; ++c)
    {
        ParserDataType parser;
        auto outcome = testing::runRule(parser, c->input);
        if (!c->type)
        {
            // A failed parse must also leave no node behind.
            EXPECT_FALSE(outcome.matched) << c->input;
            EXPECT_FALSE(outcome.node) << c->input;
            continue;
        }
        ASSERT_TRUE(outcome.matched) << c->input;
        EXPECT_EQ(describe(outcome.node->Cast<ASTDataType>()._field_type), c->type) << c->input;
        // With text left over, parseAndPrint must report exactly that remainder; otherwise its
        // output must equal the printed tree.
        EXPECT_EQ(testing::parseAndPrint(parser, c->input),
                  *c->rest ? "<stopped at: " + std::string(c->rest) + ">" : testing::printTree(outcome.node))
            << c->input;
    }
}

TEST(DataTypeTest, NumericTypes)
{
    // A missing width gives 0. UNSIGNED must come before ZEROFILL, and a later SIGNED is read and
    // drops the unsigned flag. INT(1,2) and DECIMAL or FLOAT with three numbers are read but reset
    // to zero, while DOUBLE and REAL keep the first two. BIT(5,2) gives width 1, and BOOL takes no
    // length.
    const TypeCase cases[] = {
        {"int(11) unsigned zerofill", "INTEGER(11) unsigned zerofill"},
        {"INT ZEROFILL UNSIGNED", "INTEGER(0) zerofill", "UNSIGNED"},
        {"INT UNSIGNED SIGNED", "INTEGER(0)"},
        {"integer", "INTEGER(0)"},
        {"TINYINT(1)", "TINYINT(1)"},
        {"SMALLINT unsigned", "SMALLINT(0) unsigned"},
        {"MEDIUMINT(8)", "MEDIUMINT(8)"},
        {"BIGINT(20) UNSIGNED", "BIGINT(20) unsigned"},
        {"INT(1,2)", "INTEGER(0)"},
        {"INT(", nullptr},
        {"INT()", nullptr},
        {"INT(x)", nullptr},
        {"INT(-1)", nullptr},
        {"DECIMAL(10,2)", "DECIMAL(10,2)"},
        {"DECIMAL(10)", "DECIMAL(10,0)"},
        {"DECIMAL", "DECIMAL(0,0)"},
        {"DECIMAL(1,2,3)", "DECIMAL(0,0)"},
        {"dec(5,1) unsigned", "DECIMAL(5,1) unsigned"},
        {"NUMERIC(4)", "DECIMAL(4,0)"},
        {"FIXED(4,2)", "DECIMAL(4,2)"},
        {"DOUBLE PRECISION(8,3)", "DOUBLE(8,3)"},
        {"DOUBLE(8)", "DOUBLE(8,0)"},
        {"DOUBLE(8,3,1)", "DOUBLE(8,3)"},
        {"double", "DOUBLE(0,0)"},
        {"REAL(8,3,1) zerofill", "DOUBLE(8,3) zerofill"},
        {"REAL PRECISION", "DOUBLE(0,0)", "PRECISION"},
        {"FLOAT(8,3,1)", "FLOAT(0,0)"},
        {"FLOAT(7)", "FLOAT(7,0)"},
        {"FLOAT(7,2) UNSIGNED", "FLOAT(7,2) unsigned"},
        {"BIT", "BIT(0)"},
        {"BIT(5)", "BIT(5)"},
        {"BIT(5,2)", "BIT(1)"},
        {"BIT unsigned", "BIT(0)", "unsigned"},
        {"BOOL", "BOOLEAN"},
        {"boolean", "BOOLEAN"},
        {"BOOL(1)", "BOOLEAN", "(1)"},
    };
    checkTypes(std::begin(cases), std::end(cases));
}

TEST(DataTypeTest, TimeTypes)
{
    // YEAR reads a length but keeps no info, and TIME keeps only the first of two numbers.
    const TypeCase cases[] = {
        {"DATE", "DATE"},
        {"TIMESTAMP(6)", "TIMESTAMP(6)"},
        {"DATETIME", "DATETIME(0)"},
        {"TIME(3,1)", "TIME(3)"},
        {"YEAR(4)", "YEAR"},
        {"YEAR", "YEAR"},
        {"YEAR(", nullptr},
    };
    checkTypes(std::begin(cases), std::end(cases));
}

TEST(DataTypeTest, CharacterTypes)
{
    // Charset and collation names must be identifiers, not strings. NCHAR gives VARCHAR, and
    // CHARACTER, BINARY and their varying forms set the binary flag. VARCHAR allows at most 65535,
    // and TEXT and BLOB kinds run 0 to 3 from TINY to LONG. BLOB does not take a charset, so it
    // stops before CHARACTER SET.
    const TypeCase cases[] = {
        {"VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin", "VARCHAR(255) cs=utf8mb4 co=utf8mb4_bin"},
        {"VARCHAR(255) COLLATE utf8mb4_bin", "VARCHAR(255) co=utf8mb4_bin"},
        {"CHAR(10,2)", nullptr},
        {"VARCHAR CHARSET utf8", "VARCHAR(0)", "CHARSET utf8"},
        {"VARCHAR(10) CHARACTER SET 'utf8'", nullptr},
        {"VARCHAR(10) COLLATE", nullptr},
        {"CHAR", "CHAR(0)"},
        {"char(1)", "CHAR(1)"},
        {"NCHAR(10)", "VARCHAR(10)"},
        {"NATIONAL CHAR(10)", "CHAR(10)"},
        {"NATIONAL CHAR VARCHAR(10)", "VARCHAR(10)"},
        {"NATIONAL CHAR VARYING(10)", "VARCHAR(10)"},
        {"NATIONAL CHARACTER(10)", "CHAR(10)"},
        {"NATIONAL CHARACTER VARYING(10)", "VARCHAR(10)"},
        {"NATIONAL VARCHAR(10)", "VARCHAR(10)"},
        {"NATIONAL", nullptr},
        {"NATIONAL TEXT", nullptr},
        {"CHARACTER(10)", "CHAR(10) binary"},
        {"CHARACTER VARYING(10)", "VARCHAR(10) binary"},
        {"BINARY(16)", "CHAR(16) binary"},
        {"VARBINARY(16)", "VARCHAR(16) binary"},
        {"VARCHAR(65535)", "VARCHAR(65535)"},
        {"VARCHAR(65536)", nullptr},
        {"TINYTEXT CHARACTER SET latin1", "TEXT kind 0 (0) cs=latin1"},
        {"TEXT", "TEXT kind 1 (0)"},
        {"TEXT(100)", "TEXT kind 1 (100)"},
        {"MEDIUMTEXT COLLATE x", "TEXT kind 2 (0) co=x"},
        {"LONGTEXT", "TEXT kind 3 (0)"},
        {"TEXT CHARACTER SET", nullptr},
        {"TINYBLOB", "BLOB kind 0 (0)"},
        {"BLOB(10)", "BLOB kind 1 (10)"},
        {"MEDIUMBLOB", "BLOB kind 2 (0)"},
        {"LONGBLOB(1,2)", "BLOB kind 3 (0)"},
        {"BLOB CHARACTER SET x", "BLOB kind 1 (0)", "CHARACTER SET x"},
    };
    checkTypes(std::begin(cases), std::end(cases));
}

TEST(DataTypeTest, LengthsTooLongForTheirFieldAreNotCutDown)
{
    const TypeCase cases[] = {
        {"INT(256)", nullptr},
        {"INT(255)", "INTEGER(255)"},
        {"DECIMAL(300,2)", nullptr},
        {"TIMESTAMP(1000)", nullptr},
        {"BIT(256)", nullptr},
        /// BLOB and TEXT take the size class MySQL picks for the length.
        {"TEXT(1000)", "TEXT kind 1 (0)"},
        {"TINYTEXT(1000)", "TEXT kind 1 (0)"},
        {"TEXT(70000)", "TEXT kind 2 (0)"},
        {"BLOB(70000)", "BLOB kind 2 (0)"},
        {"BLOB(16777216)", "BLOB kind 3 (0)"},
        {"LONGBLOB(1000)", "BLOB kind 3 (0)"},
        {"BLOB(18446744073709551615)", "BLOB kind 3 (0)"},
        {"INT(18446744073709551616)", nullptr},
        /// Numbers a type reads and then ignores need not fit.
        {"TIME(6,300)", "TIME(6)"},
        {"BIT(5,300)", "BIT(1)"},
        {"INT(300,1)", "INTEGER(0)"},
        {"DECIMAL(1,2,300)", "DECIMAL(0,0)"},
        {"REAL(8,3,300)", "DOUBLE(8,3)"},
        {"REAL(8,300,1)", nullptr},
    };
    checkTypes(std::begin(cases), std::end(cases));
}

TEST(DataTypeTest, EnumSetJsonSerialSpatialAndUnknown)
{
    // ENUM needs a non-empty parenthesised list of strings and rejects a string mixed with a name,
    // while SET takes identifiers too. SMALLSERIAL and SERIAL give width 2 and BIGSERIAL width 8,
    // and each spatial name maps to its own kind. A backquoted name is read as the type, but a
    // quoted string is not.
    const TypeCase cases[] = {
        {"ENUM('a','b') CHARACTER SET utf8", "ENUM[a,b] cs=utf8"},
        {"SET(x, y)", "SET[x,y]"},
        {"set('x') collate c", "SET[x] co=c"},
        {"ENUM", nullptr},
        {"ENUM('a'", nullptr},
        {"ENUM()", nullptr},
        {"ENUM('a', b)", nullptr},
        {"ENUM('a') CHARACTER SET", nullptr},
        {"JSON", "JSON"},
        {"SERIAL", "SERIAL(2)"},
        {"SMALLSERIAL", "SERIAL(2)"},
        {"BIGSERIAL", "SERIAL(8)"},
        {"Point", "SPATIAL kind 2"},
        {"GEOMETRY", "SPATIAL kind 0"},
        {"GEOMETRYCOLLECTION", "SPATIAL kind 1"},
        {"MULTIPOINT", "SPATIAL kind 3"},
        {"linestring", "SPATIAL kind 4"},
        {"MultiLineString", "SPATIAL kind 5"},
        {"POLYGON", "SPATIAL kind 6"},
        {"MULTIPOLYGON", "SPATIAL kind 7"},
        {"POINT(1)", "SPATIAL kind 2", "(1)"},
        {"UUID", nullptr},
        {"`int`", "INTEGER(0)"},
        {"'int'", nullptr},
        {"", nullptr},
    };
    checkTypes(std::begin(cases), std::end(cases));
}

TEST(DataTypeTest, TypeNameKeptAsWritten)
{
    for (const char * input : {"int", "Varchar(3)", "Point", "`int`"})
    {
        ParserDataType parser;
        auto outcome = testing::runRule(parser, input);
        ASSERT_TRUE(outcome.matched) << input;
        // The expected name is the input up to any '(' and keeps its case, with the backquotes
        // removed for `int`.
        const String expected = input[0] == '`' ? "int" : String(input).substr(0, String(input).find('('));
        EXPECT_EQ(outcome.node->Cast<ASTDataType>()._type_name, expected);
    }
}

TEST(DataTypeTest, CloneSharesTheDetails)
{
    ParserDataType parser;
    auto outcome = testing::runRule(parser, "VARCHAR(10) CHARACTER SET utf8");
    ASSERT_TRUE(outcome.matched);
    auto copy = outcome.node->clone();
    ASSERT_NE(copy, outcome.node);
    const auto & source = outcome.node->Cast<ASTDataType>();
    const auto & cloned = copy->Cast<ASTDataType>();
    EXPECT_EQ(cloned._type_name, "VARCHAR");
    EXPECT_EQ(cloned._field_type.GetLogicalTypeId(), Id::VARCHAR);
    // The clone is a new node but points at the very same ExtraTypeInfo as the source.
    EXPECT_EQ(cloned._field_type.GetExtraTypeInfo(), source._field_type.GetExtraTypeInfo());
}

}
}
