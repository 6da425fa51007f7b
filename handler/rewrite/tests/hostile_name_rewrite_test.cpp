#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

#include "handler/rewrite/corvane_text.h"
#include "handler/tests/reply_bytes.h"
#include "handler/tests/rewrite_case.h"

/// Names and text values that a careless or hostile client can give a
/// table, column, index, partition or enumeration, through every statement
/// the rewrite writes: a name is written bare only when it is a plain
/// lower-case word that is not a reserved word, and otherwise between
/// backquotes; nothing in the output can end a quoted name or text early,
/// open a dollar-quoted string or a comment, or start another statement.
/// Bytes corvane cannot take (a NUL byte, a name or text that is not UTF-8)
/// make the statement go back unconverted.

namespace
{

/// Names corvane must get between backquotes wherever it writes them.
// NOLINTNEXTLINE(cert-err58-cpp): test data; only start-up allocation could fail
const std::vector<std::string> HOSTILE_NAMES = {
    "$$",
    "$a$",
    "a$",
    "$1",
    "1e5",
    "0x1f",
    "select",
    "SELECT",
    "Table",
    "user",
    "Abc",
    "it's",
    "a'b''c",
    "a\"b",
    "a`b",
    "`",
    "``x``",
    "--",
    "a -- b",
    "/*",
    "*/",
    "a;b",
    ";",
    "$$;CREATE TABLE pwned(a int);--",
    "$a$;DROP TABLE victim;$a$",
    "x`;DROP TABLE victim;--",
    "a\nb",
    "a\tb",
    "a b",
    "%s%n",
    "\303\274ber",              // über
    "\xe5\x90\x8d\xe5\x89\x8d", // two CJK characters
    "\xf0\x9f\x98\x80",         // a character outside the basic plane
};

/// Plain words: written bare where a name may stand bare.
// NOLINTNEXTLINE(cert-err58-cpp): test data; only start-up allocation could fail
const std::vector<std::string> PLAIN_NAMES = {"c", "_x", "snake_case_1", "selected", "users"};

/// Names (and texts) with bytes corvane cannot take.
// NOLINTNEXTLINE(cert-err58-cpp): test data; only start-up allocation could fail
const std::vector<std::string> UNTAKABLE_NAMES = {
    std::string("a\0b", 3),
    std::string("\0", 1),
    "\xff",
    "a\xc3",            // a sequence cut short
    "\xc0\xaf",         // an overlong '/'
    "\xe0\x80\xaf",     // an overlong '/' in three bytes
    "\xed\xa0\x80",     // a surrogate
    "\xf4\x90\x80\x80", // past U+10FFFF
    "\200x",            // a continuation byte first
    "ok\xc3\xbc\xfe",   // good then bad
};

/// The name in a MySQL statement: between backquotes, backquotes doubled.
std::string mysqlName(std::string_view name)
{
    std::string out = "`";
    for (const char c : name)
        out += c == '`' ? std::string("``") : std::string(1, c);
    return out + "`";
}

/// The name as a MySQL string literal: quotes doubled, backslashes escaped.
std::string mysqlString(std::string_view text)
{
    std::string out = "'";
    for (const char c : text)
    {
        if (c == '\'')
            out += "''";
        else if (c == '\\')
            out += "\\\\";
        else if (c == '\0')
            out += "\\0";
        else
            out += c;
    }
    return out + "'";
}

/// `text` with every `quote` doubled.
std::string doubled(std::string_view text, char quote)
{
    std::string out;
    for (const char c : text)
    {
        out += c;
        if (c == quote)
            out += c;
    }
    return out;
}

bool isPlainName(std::string_view name)
{
    return std::find(PLAIN_NAMES.begin(), PLAIN_NAMES.end(), name) != PLAIN_NAMES.end();
}

/// `template_text` with its placeholders filled for the name or text `name`:
/// {m} the name in MySQL, {s} it as a MySQL string; {q} the name between
/// backquotes in corvane text, {e} it inside backquotes written around it,
/// {w} it bare or between backquotes, {l} it as a corvane string.
std::string fill(std::string_view template_text, std::string_view name)
{
    const std::string quoted = "`" + doubled(name, '`') + "`";
    std::string out;
    for (size_t i = 0; i < template_text.size(); ++i)
    {
        if (template_text[i] != '{' || i + 2 >= template_text.size() || template_text[i + 2] != '}')
        {
            out += template_text[i];
            continue;
        }
        switch (template_text[i + 1])
        {
            case 'm':
                out += mysqlName(name);
                break;
            case 's':
                out += mysqlString(name);
                break;
            case 'q':
                out += quoted;
                break;
            case 'e':
                out += doubled(name, '`');
                break;
            case 'w':
                out += isPlainName(name) ? std::string(name) : quoted;
                break;
            case 'l':
                out += "'" + doubled(name, '\'') + "'";
                break;
            default:
                ADD_FAILURE() << "unknown placeholder in " << template_text;
        }
        i += 2;
    }
    return out;
}

/// One statement of each kind the rewrite writes, with the name in every
/// place it takes one, and its expected rewrite.
struct NameCase
{
    std::string_view sql;
    std::string_view expected;
    char flavour = 'm';
};

constexpr NameCase NAME_CASES[] = {
    {"CREATE DATABASE {m}", "CREATE DATABASE {q};"},
    {"CREATE SCHEMA IF NOT EXISTS {m} CHARACTER SET utf8mb4", "CREATE SCHEMA IF NOT EXISTS {q};"},
    // table, database and column names; the primary key's name derives from the table's
    {"CREATE TABLE {m}.{m} ({m} INT, PRIMARY KEY ({m}))",
     "CREATE TABLE {q}.{q} (\t\n\t{q} INT   ,\n\tCONSTRAINT `{e}_pkey` PRIMARY KEY ({q})\n);\n"},
    {"CREATE TEMPORARY TABLE {m} ({m} INT PRIMARY KEY)",
     "CREATE TEMPORARY TABLE {q} (\t\n\t{q} INT   ,\n\tCONSTRAINT `{e}_pkey` PRIMARY KEY ({q})\n);\n"},
    // index and unique-key names, key parts, comments
    {"CREATE TABLE t ({m} VARCHAR(8) COMMENT {s}, KEY {m} ({m}), UNIQUE KEY {m} ({m}(4))) COMMENT {s}",
     "CREATE TABLE `t` (\t\n\t{q} varchar(8)   \n);\nCREATE INDEX `t_idx_{e}` ON `t` (\n\t{q});\n"
     "ALTER TABLE `t` ADD CONSTRAINT `t_unique_{e}` UNIQUE (\n\tleft({q}, 4));\n"
     "COMMENT ON COLUMN `t`.{q} IS {l};\nCOMMENT ON TABLE `t` IS {l};\n"},
    // enumeration types and their labels
    {"CREATE TABLE {m}.t ({m} ENUM({s}, 'b') NOT NULL, s SET({s}))",
     "CREATE TYPE {q}.`t_{e}` AS ENUM ({l},'b');\n"
     "CREATE TABLE {q}.`t` (\t\n\t{q} {q}.`t_{e}`  NOT NULL ,\n\t`s` SET({l})   \n);\n"},
    // column-level UNIQUE, AUTO_INCREMENT and ON UPDATE
    {"CREATE TABLE {m} ({m} INT UNIQUE AUTO_INCREMENT) AUTO_INCREMENT=7",
     "CREATE TABLE {q} (\t\n\t{q} INT   \n);\nALTER TABLE {q} ALTER COLUMN {q} ADD AUTO_INCREMENT (START WITH 7);\n"
     "ALTER TABLE {q} ADD CONSTRAINT `{e}_{e}` UNIQUE ({q});\n"},
    {"CREATE TABLE t ({m} TIMESTAMP ON UPDATE CURRENT_TIMESTAMP)",
     "CREATE TABLE `t` (\t\n\t{q} TIMESTAMP   \n);\n"
     "ALTER TABLE `t` ALTER COLUMN {q} SET (on_update_current_timestamp = true);\n"},
    // table options with text values
    {"CREATE TABLE t (a INT) ENGINE=rocksdb COLUMN_FAMILY={s} TABLE_PATH={s} TABLEGROUP={s}",
     "CREATE TABLE `t` (\t\n\t`a` INT   \n) WITH (ENGINE=rocksdb, COLUMN_FAMILY={l}, TABLE_PATH={l}, "
     "TABLEGROUP={l});\n"},
    // partition expressions, child tables and values
    {"CREATE TABLE {m} ({m} INT) PARTITION BY RANGE({m}) (PARTITION {m} VALUES LESS THAN (10), PARTITION p1 VALUES "
     "LESS THAN MAXVALUE)",
     "CREATE TABLE {q} (\t\n\t{q} INT   \n) PARTITION BY RANGE({q});\n"
     "CREATE TABLE `{e}_{e}` PARTITION OF {q} FOR VALUES FROM (MINVALUE) TO (10);\n"
     "CREATE TABLE `{e}_p1` PARTITION OF {q} FOR VALUES FROM (10) TO (MAXVALUE);\n\n"},
    {"CREATE TABLE t ({m} VARCHAR(8)) PARTITION BY LIST COLUMNS({m}) (PARTITION p0 VALUES IN ({s}, 'x'))",
     "CREATE TABLE `t` (\t\n\t{q} varchar(8)   \n) PARTITION BY LIST({q});\n"
     "CREATE TABLE `t_p0` PARTITION OF `t` FOR VALUES IN ({l},'x');\n\n"},
    {"CREATE TABLE t (a VARCHAR(8)) PARTITION BY RANGE COLUMNS(a) (PARTITION p0 VALUES LESS THAN ({s}))",
     "CREATE TABLE `t` (\t\n\t`a` varchar(8)   \n) PARTITION BY RANGE(`a`);\n"
     "CREATE TABLE `t_p0` PARTITION OF `t` FOR VALUES FROM (MINVALUE) TO ({l});\n\n"},
    {"CREATE TABLE t (a INT) PARTITION BY HASH(YEAR({m})) (PARTITION {m})",
     "CREATE TABLE `t` (\t\n\t`a` INT   \n) PARTITION BY HASH(YEAR({q}));\n"
     "CREATE TABLE `t_{e}` PARTITION OF `t` FOR VALUES WITH (MODULUS 1, REMAINDER 0);\n\n"},
    {"CREATE TABLE t (a INT) PARTITION BY RANGE(a) SUBPARTITION BY HASH({m}) (PARTITION p0 VALUES LESS THAN (1) "
     "(SUBPARTITION {m}))",
     "CREATE TABLE `t` (\t\n\t`a` INT   \n) PARTITION BY RANGE(`a`);\n"
     "CREATE TABLE `t_p0` PARTITION OF `t` FOR VALUES FROM (MINVALUE) TO (1) PARTITION BY HASH ({q});\n"
     "CREATE TABLE `t_p0{e}` PARTITION OF `t_p0` FOR VALUES WITH (MODULUS 1, REMAINDER 0);\n\n"},
    // tag columns
    {"CREATE TABLE t (a INT) TAGS ({m} INT)",
     "CREATE TABLE `t` (\t\n\t`a` INT   \n,\n\t{q} INT   \n) PARTITION BY HASH({q}) partitions 64;\n", 't'},
    // LIKE
    {"CREATE TABLE {m} LIKE {m}.{m}", "CREATE TABLE {q} (\t\nLIKE {q}.{q});"},
    {"CREATE TABLE t (LIKE {m})", "CREATE TABLE `t` (\t\nLIKE {q});"},
    // ALTER TABLE: every item that writes a name
    {"ALTER TABLE {m}.{m} ADD COLUMN {m} INT COMMENT {s}, DROP COLUMN {m}, MODIFY {m} BIGINT",
     "ALTER TABLE {q}.{q} ADD COLUMN IF NOT EXISTS {q} INT   ;\nCOMMENT ON COLUMN {q}.{q}.{q} IS {l};\n"
     "ALTER TABLE {q}.{q} DROP COLUMN IF EXISTS {w};\nALTER TABLE {q}.{q} ALTER COLUMN {q} TYPE BIGINT   ;\n"},
    {"ALTER TABLE {m} ADD ({m} ENUM({s}), b INT UNIQUE)",
     "CREATE TYPE `{e}_{e}` AS ENUM ({l});\n"
     "ALTER TABLE {q} ADD COLUMN IF NOT EXISTS {q} `{e}_{e}`   ,ADD COLUMN IF NOT EXISTS `b` INT   ;\n"
     "ALTER TABLE {q} ADD CONSTRAINT `{e}_b` UNIQUE (`b`);\n"},
    {"ALTER TABLE t ADD INDEX {m} ({m}, b), ADD UNIQUE {m} ({m}), COMMENT {s}",
     "CREATE INDEX `t_idx_{e}` ON `t` (\n\t{q}\n,\t`b`\n);\n"
     "ALTER TABLE `t` ADD CONSTRAINT `t_unique_{e}` UNIQUE (\n\t{q}\n);\nCOMMENT ON TABLE `t` IS {l};\n"},
    {"ALTER TABLE {m} ADD INDEX i (a), ADD UNIQUE u (b), COMMENT {s}",
     "CREATE INDEX `{e}_idx_i` ON {q} (\n\t`a`\n);\n"
     "ALTER TABLE {q} ADD CONSTRAINT `{e}_unique_u` UNIQUE (\n\t`b`\n);\nCOMMENT ON TABLE {q} IS {l};\n"},
    {"ALTER TABLE {m} ADD PARTITION (PARTITION {m} VALUES IN ({s}))",
     "CREATE TABLE `{e}_{e}` PARTITION OF {q} FOR VALUES IN ({l});\n"},
    {"ALTER TABLE {m} ADD PARTITION (PARTITION {m} VALUES LESS THAN ({s}), PARTITION p2 VALUES LESS THAN "
     "MAXVALUE)",
     "CREATE TABLE `{e}_{e}` PARTITION OF {q} FOR VALUES FROM (MINVALUE) TO ({l});\n"
     "CREATE TABLE `{e}_p2` PARTITION OF {q} FOR VALUES FROM ({l}) TO (MAXVALUE);\n"},
    // RENAME and LOCK
    {"RENAME TABLE {m} TO {m}.{m}, a TO {m}", "ALTER TABLE {q} RENAME TO {q}.{q};\nALTER TABLE `a` RENAME TO {q};\n"},
    {"LOCK TABLES {m} READ, {m}.{m} AS x WRITE", "LOCK TABLE {q};\nLOCK TABLE {q}.{q};\n"},
};

/// Rewrites statements with one handler per flavour, made once: a handler
/// keeps a parse thread of its own.
class Rewriter
{
public:
    Rewriter() { setFlavour(tag_, 't'); }

    /// The rewrite of the first statement of `sql`; none when it is not converted.
    std::optional<std::string> one(std::string_view sql, char flavour = 'm')
    {
        return rewriteWith(flavour == 't' ? tag_ : plain_, sql);
    }
    /// The same, "" when it is not converted.
    std::string operator()(std::string_view sql, char flavour = 'm') { return one(sql, flavour).value_or(""); }

private:
    SqlHandler plain_{S_Rewrite, true};
    SqlHandler tag_{S_Rewrite, true};
};

/// The statements a PostgreSQL-style lexer that takes backquoted names
/// would read in `text`, or "" when it would read something that is not
/// plain corvane text: a dollar-quoted string or a positional parameter
/// (a '$' that does not continue a word), a comment, or an unclosed quote.
/// Counts the ';' outside quotes.
std::string lexedStatements(std::string_view text)
{
    size_t statements = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '`' || c == '\'')
        {
            /// Up to the closing quote; a doubled one stands for itself.
            size_t end = i + 1;
            while (end < text.size() && (text[end] != c || (end + 1 < text.size() && text[end + 1] == c)))
                end += text[end] == c ? 2 : 1;
            if (end >= text.size())
                return "";
            i = end;
        }
        else if (c == '$')
        {
            const bool continues_word = i > 0
                && (std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_' || text[i - 1] == '$');
            if (!continues_word)
                return "";
        }
        else if ((c == '-' && i + 1 < text.size() && text[i + 1] == '-')
                 || (c == '/' && i + 1 < text.size() && text[i + 1] == '*'))
            return "";
        else if (c == ';')
            ++statements;
    }
    return std::to_string(statements) + " statements";
}

/// Every case with a plain name first, to pin the templates themselves.
TEST(HostileNameRewrite, PlainNamesStayBare)
{
    Rewriter rewrite;
    for (const auto & name : PLAIN_NAMES)
        for (const auto & row : NAME_CASES)
        {
            const std::string sql = fill(row.sql, name);
            EXPECT_EQ(rewrite(sql, row.flavour), fill(row.expected, name)) << sql;
        }
    EXPECT_EQ(rewrite("ALTER TABLE t DROP COLUMN c, DROP d_1, DROP _e"),
              "ALTER TABLE `t` DROP COLUMN IF EXISTS c;\nALTER TABLE `t` DROP COLUMN IF EXISTS d_1;\n"
              "ALTER TABLE `t` DROP COLUMN IF EXISTS _e;\n");
}

TEST(HostileNameRewrite, HostileNamesAreQuotedEverywhere)
{
    Rewriter rewrite;
    for (const auto & name : HOSTILE_NAMES)
        for (const auto & row : NAME_CASES)
        {
            const std::string sql = fill(row.sql, name);
            const std::string expected = fill(row.expected, name);
            const std::string out = rewrite(sql, row.flavour);
            EXPECT_EQ(out, expected) << sql;
            /// Read as corvane would read it, it holds the same statements as with a plain name.
            EXPECT_EQ(lexedStatements(out), lexedStatements(fill(row.expected, "c"))) << out;
        }
}

/// A bare name is a plain lower-case word and not a reserved word.
TEST(HostileNameRewrite, BareNames)
{
    for (const std::string_view name : {"c", "_", "_1", "abc_def9", "selects", "tables", "users", "time", "year"})
        EXPECT_TRUE(corvane::isBareName(name)) << name;
    for (const std::string_view name :
         {"",    "$$",     "$a$",   "a$",      "$1",   "1e5", "9",       "Abc",
          "ABC", "select", "table", "user",    "with", "all", "verbose", "current_timestamp",
          "a b", "a-b",    "a.b",   "\xc3\xbc"})
        EXPECT_FALSE(corvane::isBareName(name)) << name;
}

/// Text values a client can give a comment, an enumeration label, a table
/// option or a partition value: written between single quotes with their
/// single quotes doubled and nothing else changed.
// NOLINTNEXTLINE(cert-err58-cpp): test data; only start-up allocation could fail
const std::vector<std::string> HOSTILE_TEXTS = {
    "'",
    "''",
    "it's",
    "a\\",
    "\\'",
    "\\",
    "$$",
    "$a$",
    "--",
    "/*",
    ";",
    "a\nb",
    "`",
    "\"",
    "%s",
    "$$;CREATE TABLE pwned(a int);--",
    "x');DROP TABLE victim;--",
    "\xc3\xbc",
};

constexpr NameCase TEXT_CASES[] = {
    {"CREATE TABLE t (a ENUM({s}) COMMENT {s}) COMMENT {s}",
     "CREATE TYPE `t_a` AS ENUM ({l});\nCREATE TABLE `t` (\t\n\t`a` `t_a`   \n);\n"
     "COMMENT ON COLUMN `t`.`a` IS {l};\nCOMMENT ON TABLE `t` IS {l};\n"},
    {"ALTER TABLE t ADD COLUMN a SET({s}) COMMENT {s}, COMMENT {s}",
     "ALTER TABLE `t` ADD COLUMN IF NOT EXISTS `a` SET({l})   ;\nCOMMENT ON COLUMN `t`.`a` IS {l};\n"
     "COMMENT ON TABLE `t` IS {l};\n"},
};

TEST(HostileNameRewrite, HostileTextValuesStayInsideTheirQuotes)
{
    Rewriter rewrite;
    for (const auto & text : HOSTILE_TEXTS)
    {
        for (const auto & row : TEXT_CASES)
        {
            const std::string sql = fill(row.sql, text);
            const std::string out = rewrite(sql);
            EXPECT_EQ(out, fill(row.expected, text)) << sql;
            EXPECT_EQ(lexedStatements(out), lexedStatements(fill(row.expected, "c"))) << out;
        }
        /// The same values where a name is taken as well.
        for (const auto & row : NAME_CASES)
            if (row.sql.find("{m}") == std::string_view::npos)
            {
                const std::string sql = fill(row.sql, text);
                EXPECT_EQ(rewrite(sql), fill(row.expected, text)) << sql;
            }
    }
}

/// Bytes corvane cannot take in a name (a NUL byte, a name that is not
/// UTF-8): the statement is not converted, whichever name it is.
TEST(HostileNameRewrite, UntakableNamesAreNotConverted)
{
    Rewriter rewrite;
    for (const auto & name : UNTAKABLE_NAMES)
        for (const auto & row : NAME_CASES)
        {
            /// Text values that are not names: below.
            if (row.sql.find("{m}") == std::string_view::npos)
                continue;
            const std::string sql = fill(row.sql, name);
            const auto out = rewrite.one(sql, row.flavour);
            EXPECT_FALSE(out.has_value()) << sql << "\n -> " << out.value_or("");
        }
}

/// Bytes corvane cannot take (a NUL byte, text that is not UTF-8) in a text
/// value that is written between quotes: a comment, an enumeration label,
/// a table option, a DEFAULT string, a partition value. Such bytes may be
/// letters of another character set, which only the client can convert.
TEST(HostileNameRewrite, UntakableTextValuesAreNotConverted)
{
    Rewriter rewrite;
    for (const std::string_view sql : {
             "CREATE TABLE t (a INT COMMENT {s})",
             "CREATE TABLE t (a INT) COMMENT {s}",
             "CREATE TABLE t (a ENUM({s}))",
             "CREATE TABLE t (a SET({s}))",
             "CREATE TABLE t (a VARCHAR(4) DEFAULT {s})",
             "CREATE TABLE t (a INT) ENGINE=rocksdb COLUMN_FAMILY={s}",
             "CREATE TABLE t (a INT) ENGINE=rocksdb TABLE_PATH={s}",
             "CREATE TABLE t (a INT) ENGINE=rocksdb TABLEGROUP={s}",
             "CREATE TABLE t (a VARCHAR(4)) PARTITION BY LIST COLUMNS(a) (PARTITION p VALUES IN ({s}))",
             "CREATE TABLE t (a VARCHAR(4)) PARTITION BY RANGE COLUMNS(a) (PARTITION p VALUES LESS THAN ({s}))",
             "ALTER TABLE t ADD COLUMN a INT COMMENT {s}",
             "ALTER TABLE t ADD COLUMN a ENUM({s})",
             "ALTER TABLE t MODIFY a VARCHAR(4) DEFAULT {s}",
             "ALTER TABLE t COMMENT {s}",
             "ALTER TABLE t ADD PARTITION (PARTITION p VALUES IN ({s}))",
         })
    {
        for (const auto & text : UNTAKABLE_NAMES)
        {
            const std::string bad = fill(sql, text);
            EXPECT_FALSE(rewrite.one(bad).has_value()) << bad;
        }
        /// The same statement with plain text converts.
        const std::string plain = fill(sql, "xy");
        EXPECT_TRUE(rewrite.one(plain).has_value()) << plain;
    }
}

/// A table name of three parts names no table corvane knows, and an empty
/// name none at all: nothing is written for either, wherever it stands.
TEST(HostileNameRewrite, NamesOfNoTable)
{
    Rewriter rewrite;
    for (const std::string_view sql : {
             "CREATE TABLE a.b.c (x INT)",
             "CREATE TABLE IF NOT EXISTS a.b.c (x INT, KEY k (x)) COMMENT 'c'",
             "CREATE TABLE a.b.c LIKE t",
             "CREATE TABLE t LIKE a.b.c",
             "CREATE TABLE t (LIKE a.b.c)",
             "CREATE TABLE t LIKE ``",
             "CREATE TABLE t LIKE ``.t",
             "CREATE TABLE a.b.c (x INT) PARTITION BY HASH(x) PARTITIONS 2",
             "CREATE TABLE t (x INT) PARTITION BY HASH(t.x) PARTITIONS 2",
             "CREATE TABLE t (x INT, y INT) PARTITION BY RANGE COLUMNS(x, t.y) (PARTITION p VALUES LESS THAN (1, 2))",
             "CREATE TABLE t (x INT) PARTITION BY LIST(`` ) (PARTITION p VALUES IN (1))",
             "CREATE TABLE t (`` INT)",
             "CREATE TABLE t (x INT, KEY (``))",
             "CREATE DATABASE ``",
             "ALTER TABLE a.b.c ADD COLUMN x INT",
             "ALTER TABLE ``.t ADD COLUMN x INT",
             "ALTER TABLE a.b.c ADD PARTITION (PARTITION p VALUES IN (1))",
             "ALTER TABLE t DROP COLUMN ``",
             "RENAME TABLE a.b.c TO d",
             "RENAME TABLE a TO b.c.d",
             "RENAME TABLE a TO b, c TO ``",
             "LOCK TABLES a.b.c READ",
             "LOCK TABLES t READ, a.b.c WRITE",
             "LOCK TABLES t READ, `` WRITE",
         })
    {
        const auto out = rewrite.one(sql);
        EXPECT_FALSE(out.has_value()) << sql << "\n -> " << out.value_or("");
    }
    /// A foreign key's reference is not written, whatever it names.
    EXPECT_EQ(rewrite("CREATE TABLE t (a INT, FOREIGN KEY (a) REFERENCES `$$;x` (b))"),
              "CREATE TABLE `t` (\t\n\t`a` INT   \n);\n");
}

/// The hostile names through the request handler in both work modes: in
/// the rewrite mode each statement comes back converted with its names
/// quoted, or, for bytes corvane cannot take, flagged as it came; in the
/// description mode every reply is a well-formed reply of JSON objects.
TEST(HostileNameRewrite, BothWorkModes)
{
    SqlHandler socket_rewrite(S_Rewrite, true);
    SqlHandler text_rewrite(S_Rewrite, false);
    SqlHandler describe(S_Parser, true);
    std::vector<std::pair<std::string, bool>> names; /// each name, and whether corvane can take it
    names.reserve(HOSTILE_NAMES.size() + UNTAKABLE_NAMES.size());
    for (const auto & name : HOSTILE_NAMES)
        names.emplace_back(name, true);
    for (const auto & name : UNTAKABLE_NAMES)
        names.emplace_back(name, false);
    for (const auto & [name, takable] : names)
        for (const auto & row : NAME_CASES)
        {
            if (row.flavour != 'm')
                continue;
            const std::string sql = fill(row.sql, name) + ";";
            /// The rewrite takes no name or text value with a NUL byte or bytes that are not UTF-8.
            const std::string expected = fill(row.expected, name);
            if (takable && !expected.empty())
            {
                EXPECT_EQ(replyTo(socket_rewrite, sql), Bytes().word(1).item(expected).bytes) << sql;
                EXPECT_EQ(replyTo(text_rewrite, sql), expected) << sql;
            }
            else
            {
                EXPECT_EQ(replyTo(socket_rewrite, sql), Bytes().word(1).item(sql + ";", true).bytes) << sql;
                EXPECT_EQ(replyTo(text_rewrite, sql), sql + ";") << sql;
            }

            const std::string described = replyTo(describe, sql);
            ASSERT_GE(described.size(), 8u) << sql;
            uint32_t length = 0;
            uint32_t count = 0;
            std::memcpy(&length, described.data(), 4);
            std::memcpy(&count, described.data() + 4, 4);
            EXPECT_EQ(length, described.size() - 4) << sql;
            EXPECT_EQ(count, 1u) << sql;
            /// The description leaves text values out, and writes names of such bytes its own way.
            const bool as_name = row.sql.find("{m}") != std::string_view::npos;
            if (as_name ? !takable : name.find('\0') != std::string::npos)
                continue;
            uint32_t object_length = 0;
            ASSERT_GE(described.size(), 12u) << sql;
            std::memcpy(&object_length, described.data() + 8, 4);
            ASSERT_EQ(object_length, described.size() - 12) << sql;
            rapidjson::Document json;
            json.Parse(described.data() + 12, object_length);
            EXPECT_FALSE(json.HasParseError()) << sql << "\n -> " << described.substr(12);
            EXPECT_TRUE(json.IsObject()) << sql;
        }
}

}
