/*
 * Table-driven tests of how a single column definition in a MySQL-style CREATE TABLE is rewritten.
 * Each row gives a column clause, optional table options and the expected column line. The test
 * builds the statement, wraps the expected line in a fixed `CREATE TABLE \`t\`` frame and compares
 * the two through rewriteOrEmpty. An empty expected line means the statement is not converted, and
 * rewriteOrEmpty must then return "". The first table covers types and collations; the second
 * covers NULL and DEFAULT forms without table options.
 */
#include <gtest/gtest.h>

#include <string>

#include "handler/tests/rewrite_case.h"

/// Column text of every column type, NULL, DEFAULT and collation form: the
/// column is declared alone in `CREATE TABLE t (... ) options` and the
/// column line of the rewrite is compared.

namespace
{

// One test row, shared by both tables so that the two loops build their expectations the same way.
struct ColumnCase
{
    // Clause placed alone between the parentheses of `CREATE TABLE t (...)`.
    std::string_view column;
    // Text appended after the closing parenthesis, and may be empty. A table charset or collation
    // here can set the column's COLLATE: with column latin1, "CHARSET=utf8mb4" gives
    // latin1_swedish_ci, while "COLLATE utf8mb4_bin" gives utf8mb4_bin.
    std::string_view table_options;
    // Holds only the column line, trailing spaces included, because the comparison is exact.
    std::string_view line; /// "" when the statement is not converted
};

// Collation names come out lower-cased and bare, such as `ABC` to abc. They stay backquoted when
// they contain a space or a backquote, or are a keyword such as `select` or `binary`.
constexpr ColumnCase COLUMN_CASES[] = {
    {"a INT NOT NULL DEFAULT 5", "", "`a` INT  NOT NULL DEFAULT 5"},
    {"a int(11) unsigned zerofill", "", "`a` INT unsigned   "},
    {"a TINYINT(1)", "", "`a` TINYINT   "},
    {"a smallint", "", "`a` SMALLINT   "},
    {"a MEDIUMINT UNSIGNED", "", "`a` MEDIUMINT unsigned   "},
    {"a BIGINT(20) UNSIGNED NOT NULL", "", "`a` BIGINT unsigned  NOT NULL "},
    {"a TIME", "", "`a` TIME   "},
    {"a time(3)", "", "`a` TIME(3)   "},
    {"a TIMESTAMP", "", "`a` TIMESTAMP   "},
    {"a TIMESTAMP(3)", "", "`a` TIMESTAMP(3)   "},
    {"a DECIMAL(10,2) UNSIGNED", "", "`a` DECIMAL(10,2) unsigned   "},
    {"a decimal(10)", "", "`a` DECIMAL(10)   "},
    {"a DECIMAL", "", "`a` DECIMAL   "},
    {"a FLOAT(7,3)", "", "`a` FLOAT(7,3)   "},
    {"a DOUBLE", "", "`a` DOUBLE   "},
    {"a CHAR(4)", "", "`a` CHAR(4)   "},
    {"a char", "", "`a` CHAR   "},
    {"b VARCHAR(20)", "DEFAULT CHARSET=utf8mb4", "`b` varchar(20) COLLATE utf8mb4_0900_ai_ci   "},
    {"b VARCHAR(20) CHARACTER SET latin1", "COLLATE utf8mb4_bin", "`b` varchar(20) COLLATE utf8mb4_bin   "},
    {"b VARCHAR(20) CHARACTER SET latin1 COLLATE latin1_bin", "COLLATE utf8mb4_bin",
     "`b` varchar(20) COLLATE latin1_bin   "},
    {"b VARCHAR(20) CHARACTER SET latin1", "CHARSET=utf8mb4", "`b` varchar(20) COLLATE latin1_swedish_ci   "},
    // a collation name with a 0 in it, on the column and on the table
    {"b VARCHAR(20) COLLATE utf8mb4_0900_ai_ci", "", "`b` varchar(20) COLLATE utf8mb4_0900_ai_ci   "},
    {"b VARCHAR(20)", "COLLATE=utf8mb4_0900_ai_ci", "`b` varchar(20) COLLATE utf8mb4_0900_ai_ci   "},
    // a collation is a name like any other, read without regard to case: bare only when
    // corvane reads its lower-case form as written
    {"b VARCHAR(20)", "COLLATE='x y'", "`b` varchar(20) COLLATE `x y`   "},
    {"b VARCHAR(20) COLLATE `x y`", "", "`b` varchar(20) COLLATE `x y`   "},
    {"b VARCHAR(20) COLLATE 'x y'", "", ""}, /// the column grammar takes no string here
    {"a INT", "COLLATE='x y'", "`a` INT   "},
    {"b VARCHAR(20) COLLATE latin1_bin", "COLLATE='x y'", "`b` varchar(20) COLLATE latin1_bin   "},
    {"b VARCHAR(20) COLLATE `ABC`", "", "`b` varchar(20) COLLATE abc   "},
    {"b CHAR(2) COLLATE `select`", "", "`b` CHAR(2) COLLATE `select`   "},
    {"b TEXT COLLATE Latin1_Bin", "", "`b` TEXT COLLATE latin1_bin   "},
    {"b TEXT COLLATE `a``b`", "", "`b` TEXT COLLATE `a``b`   "},
    {"b TEXT", "COLLATE=`Utf8mb4_bin`", "`b` TEXT COLLATE utf8mb4_bin   "},
    {"b TEXT", "CHARSET=binary", "`b` TEXT COLLATE `binary`   "},
    {"b VARCHAR(20) COLLATE `\xc3\xbc`", "", "`b` varchar(20) COLLATE `\xc3\xbc`   "},
    {"b VARCHAR(20) COLLATE `\xff`", "", ""},
    {"b VARCHAR(20) CHARACTER SET LATIN1", "CHARSET=utf8mb4", "`b` varchar(20)   "},
    {"b VARCHAR(20)", "", "`b` varchar(20)   "},
    {"a BIT(3)", "", "`a` BIT(3)   "},
    {"a BIT", "", "`a` BIT   "},
    {"a YEAR", "", "`a` smallint   "},
    {"a DATETIME(3)", "", "`a` TIMESTAMP (3) WITHOUT TIME ZONE   "},
    {"a datetime", "", "`a` TIMESTAMP WITHOUT TIME ZONE   "},
    {"a TINYTEXT", "", "`a` TEXT   "},
    {"a TEXT", "CHARSET=latin1", "`a` TEXT COLLATE latin1_swedish_ci   "},
    {"a mediumtext", "", "`a` MEDIUMTEXT   "},
    {"a LONGTEXT", "", "`a` LONGTEXT   "},
    {"a SET('x','y')", "", "`a` SET('x','y')   "},
    {"a SET('it''s')", "", "`a` SET('it''s')   "},
    {"a JSON", "", "`a` jsonb   "},
    {"a DATE", "", "`a` DATE   "},
    {"a BLOB", "", "`a` BLOB   "},
    {"a VARBINARY(16)", "", "`a` varchar(16)   "},
};

TEST(ColumnTypeRewrite, EveryTypeRow)
{
    for (const auto & row : COLUMN_CASES)
    {
        // Builds the statement with a space before ";" even when the options are empty: "a DOUBLE"
        // gives "CREATE TABLE t (a DOUBLE) ;".
        const std::string sql
            = "CREATE TABLE t (" + std::string(row.column) + ") " + std::string(row.table_options) + ";";
        // An empty line must stay "" rather than become an empty frame. Otherwise "a DOUBLE"
        // expects "CREATE TABLE `t` (\t\n\t`a` DOUBLE   \n);\n".
        const std::string expected
            = row.line.empty() ? "" : "CREATE TABLE `t` (\t\n\t" + std::string(row.line) + "\n);\n";
        // Streaming sql into the failure names the failing row. Because EXPECT_EQ does not stop
        // the test, the loop still checks every remaining row.
        EXPECT_EQ(rewriteOrEmpty(sql), expected) << sql;
    }
}

// Defaults are normalised. A backslash-escaped quote becomes a doubled quote, double-quoted text
// becomes single-quoted, NOW() becomes CURRENT_TIMESTAMP, b'101' becomes 5 and +3 becomes 3. A
// parenthesised expression is not converted.
constexpr ColumnCase DEFAULT_CASES[] = {
    {"a INT NULL", "", "`a` INT  NULL "},
    {"a INT DEFAULT NULL", "", "`a` INT   DEFAULT NULL"},
    {"a INT DEFAULT -1", "", "`a` INT   DEFAULT -1"},
    {"a DECIMAL(5,2) DEFAULT 0.50", "", "`a` DECIMAL(5,2)   DEFAULT 0.50"},
    {"a VARCHAR(5) DEFAULT 'abc'", "", "`a` varchar(5)   DEFAULT 'abc'"},
    {"a VARCHAR(5) DEFAULT 'it''s'", "", "`a` varchar(5)   DEFAULT 'it''s'"},
    {"a VARCHAR(5) DEFAULT 'a\\'b'", "", "`a` varchar(5)   DEFAULT 'a''b'"},
    {"a VARCHAR(5) DEFAULT 'a\\\\'", "", "`a` varchar(5)   DEFAULT 'a\\'"},
    {"a VARCHAR(5) DEFAULT \"abc\"", "", "`a` varchar(5)   DEFAULT 'abc'"},
    {"a BOOL DEFAULT TRUE", "", "`a` BOOL   DEFAULT TRUE"},
    {"a TIMESTAMP DEFAULT current_timestamp", "", "`a` TIMESTAMP   DEFAULT CURRENT_TIMESTAMP"},
    {"a TIMESTAMP(6) DEFAULT CURRENT_TIMESTAMP(6)", "", "`a` TIMESTAMP(6)   DEFAULT CURRENT_TIMESTAMP(6)"},
    {"a DATETIME DEFAULT NOW()", "", "`a` TIMESTAMP WITHOUT TIME ZONE   DEFAULT CURRENT_TIMESTAMP"},
    {"a BIT(8) NOT NULL DEFAULT b'101'", "", "`a` BIT(8)  NOT NULL DEFAULT 5"},
    {"a INT DEFAULT +3", "", "`a` INT   DEFAULT 3"},
    {"a DOUBLE DEFAULT 1e3", "", "`a` DOUBLE   DEFAULT 1e3"},
    {"a INT DEFAULT (1 + 2)", "", ""},
    {"a VARCHAR(5) COLLATE `x;DROP`", "", "`a` varchar(5) COLLATE `x;drop`   "},
};

TEST(ColumnTypeRewrite, NullAndDefaultForms)
{
    for (const auto & row : DEFAULT_CASES)
    {
        // Unlike the first loop, there are no table options and no space before ";".
        const std::string sql = "CREATE TABLE t (" + std::string(row.column) + ");";
        const std::string expected
            = row.line.empty() ? "" : "CREATE TABLE `t` (\t\n\t" + std::string(row.line) + "\n);\n";
        EXPECT_EQ(rewriteOrEmpty(sql), expected) << sql;
    }
}

}
