// The statement rules of the server reading: program heads after every
// prefix the server takes, the database of a program's name, statements that
// name an account table, and texts read as one statement.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "sqlmask/program_head.h"
#include "test_text.h"

namespace sqlmask
{
namespace
{

using Database = ProgramHead::Database;

bool isWordByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// Feeds the tokens of a text without comments or escapes: words, numbers
// (literals), '...' (a literal), `...` (a name) and punctuation bytes.
ProgramHead headOf(std::string_view text)
{
    ProgramHead head;
    for (size_t i = 0; i < text.size();)
    {
        const char c = text[i];
        if (c == ' ')
        {
            ++i;
            continue;
        }
        if (c == '\'' || c == '`')
        {
            const size_t close = text.find(c, i + 1);
            const std::string_view body = text.substr(i + 1, close - i - 1);
            c == '`' ? head.quotedName(body) : head.quoted();
            i = close + 1;
            continue;
        }
        if (!isWordByte(c))
        {
            head.punctuation(c);
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && isWordByte(text[end]))
            ++end;
        c >= '0' && c <= '9' ? head.quoted() : head.word(text.substr(i, end - i));
        i = end;
    }
    return head;
}

struct HeadCase
{
    std::string_view text;
    bool program;
    Database database;
};

TEST(ProgramHead, RecognisesHeadsAfterEveryPrefix)
{
    const HeadCase cases[] = {
        {"CREATE PROCEDURE p() SELECT 1", true, Database::None},
        {"CREATE PROCEDURE mysql.p() SELECT 1", true, Database::Mysql},
        {"create procedure MySQL . p()", true, Database::Mysql},
        {"CREATE FUNCTION `mysql`.`f`() RETURNS INT RETURN 1", true, Database::Mysql},
        {"CREATE FUNCTION d.f() RETURNS INT RETURN 1", true, Database::Other},
        {"CREATE FUNCTION `mysql2`.f() RETURNS INT RETURN 1", true, Database::Other},
        {"CREATE OR REPLACE DEFINER = 'root'@'localhost' PROCEDURE mysql.p()", true, Database::Mysql},
        {"CREATE DEFINER = root@localhost PROCEDURE p()", true, Database::None},
        {"CREATE DEFINER = root@127.0.0.1 PROCEDURE mysql.p()", true, Database::Mysql},
        {"CREATE DEFINER=CURRENT_USER PROCEDURE mysql.p()", true, Database::Mysql},
        {"CREATE DEFINER=CURRENT_USER() FUNCTION mysql.f() RETURNS INT", true, Database::Mysql},
        {"CREATE DEFINER=CURRENT_ROLE PROCEDURE p()", true, Database::None},
        {"CREATE DEFINER=`root`@`%` TRIGGER mysql.t BEFORE INSERT ON x FOR EACH ROW SET @a = 1", true, Database::Mysql},
        {"CREATE DEFINER = procedure@localhost PROCEDURE d.p()", true, Database::Other},
        {"CREATE AGGREGATE FUNCTION IF NOT EXISTS mysql.f() RETURNS INT", true, Database::Mysql},
        {"CREATE OR REPLACE DEFINER=root@localhost AGGREGATE FUNCTION f()", true, Database::None},
        {"CREATE DEFINER=root@localhost SQL SECURITY INVOKER PROCEDURE mysql.p()", true, Database::Mysql},
        {"CREATE EVENT IF NOT EXISTS d.e ON SCHEDULE EVERY 1 DAY DO SET @a = 1", true, Database::Other},
        {"ALTER EVENT mysql.e DO SET @a = 1", true, Database::Mysql},
        {"ALTER DEFINER = root@'%' EVENT e DO SET @a = 1", true, Database::None},
        {"ALTER PROCEDURE mysql.p COMMENT 'x'", true, Database::Mysql},
        {"CREATE PACKAGE BODY mysql.pk AS", true, Database::Mysql},
        {"CREATE OR REPLACE PACKAGE pk AS", true, Database::None},
        {"CREATE PACKAGE BODY IF NOT EXISTS d.pk AS", true, Database::Other},
        {"CREATE PACKAGE body AS", true, Database::None},
        {"SET STATEMENT max_statement_time=0 FOR CREATE PROCEDURE mysql.p()", true, Database::Mysql},
        {"SET STATEMENT a=(1), b='x' FOR SET STATEMENT c=1 FOR ALTER EVENT d.e DO SET @a = 1", true, Database::Other},
        {"SET STATEMENT a=(SELECT 1 FOR UPDATE) FOR CREATE PROCEDURE mysql.p()", true, Database::Mysql},
        // Compound blocks.
        {"BEGIN NOT ATOMIC SELECT 1; END", true, Database::None},
        {"lbl: BEGIN SELECT 1; END", true, Database::None},
        {"`lbl` : LOOP SELECT 1; END LOOP", true, Database::None},
        {"if 1 THEN SELECT 1; END IF", true, Database::None},
        {"CASE WHEN 1 THEN SELECT 1; END CASE", true, Database::None},
        {"WHILE 1 DO SELECT 1; END WHILE", true, Database::None},
        {"REPEAT SELECT 1; UNTIL 1 END REPEAT", true, Database::None},
        {"FOR i IN 1..3 DO SELECT 1; END FOR", true, Database::None},
        {"DECLARE x INT; BEGIN SELECT 1; END", true, Database::None},
        {"<<lbl>> BEGIN SELECT 1; END", true, Database::None},
        {"SET STATEMENT x=1 FOR BEGIN NOT ATOMIC SELECT 1; END", true, Database::None},
        // No program.
        {"CREATE TABLE mysql.p (a INT)", false, Database::None},
        {"CREATE USER u IDENTIFIED BY 'x'", false, Database::None},
        {"CREATE DEFINER=root@localhost VIEW v AS SELECT 1", false, Database::None},
        {"CREATE ALGORITHM=MERGE VIEW v AS SELECT 1", false, Database::None},
        {"ALTER TABLE mysql.user ADD a INT", false, Database::None},
        {"SELECT 1", false, Database::None},
        {"SET @a = 1", false, Database::None},
        {"SET STATEMENT x=1 FOR SELECT 1", false, Database::None},
        {"INSERT INTO procedure VALUES (1)", false, Database::None},
        {"'BEGIN'", false, Database::None},
        {"", false, Database::None},
    };
    for (const HeadCase & c : cases)
    {
        const ProgramHead head = headOf(c.text);
        EXPECT_EQ(head.program(), c.program) << c.text;
        EXPECT_EQ(head.database(), c.database) << c.text;
    }
}

// Once settled, no token changes the answers; the value compares equal to
// any other head that answers alike and is settled.
TEST(ProgramHead, SettlesAfterTheName)
{
    EXPECT_FALSE(headOf("CREATE PROCEDURE mysql").settled());
    EXPECT_EQ(headOf("CREATE PROCEDURE mysql").database(), Database::None);
    EXPECT_TRUE(headOf("CREATE PROCEDURE mysql.").settled());
    EXPECT_EQ(headOf("CREATE PROCEDURE mysql.p() BEGIN SELECT 1; END"), headOf("CREATE FUNCTION mysql.f"));
    EXPECT_EQ(headOf("SELECT 1"), headOf("INSERT INTO t VALUES (1)"));
    EXPECT_EQ(headOf("CREATE PROCEDURE p() BEGIN END"), ProgramHead::insideProgram());
    EXPECT_LE(sizeof(ProgramHead), 4u);
}

} // namespace
} // namespace sqlmask
