/*
 * Checks the MySQL CREATE INDEX, CREATE DATABASE and ALTER DATABASE rules by parsing sample
 * statements and comparing each printed tree with an expected string. In these strings, text after
 * ' | ' is input left unread and '<failed>' marks no match. Unsupported ALGORITHM or LOCK words
 * are checked to throw an internal error rather than simply not match. One test checks that
 * copying a database node shares its option subtree while clone duplicates it.
 */
#include <gtest/gtest.h>

#include "parser/mysql/parser_alter_query.h"
#include "parser/mysql/parser_create_query.h"
#include "parser/tests/query_parse_helper.h"

using namespace vexo::sql;
using namespace vexo::sql::myparser;
using namespace vexo::sql::testing;

namespace
{

TEST(CreateIndex, Forms)
{
    // Key parts print in brackets without ASC or DESC, a second USING replaces the first, an empty
    // column list is accepted, and ALGORITHM and LOCK print DEFAULT when absent. LOCK written
    // before ALGORITHM leaves the ALGORITHM clause unread. KEY is not accepted in place of INDEX,
    // and a missing name, a missing column list or an ALGORITHM with no value fails.
    const PrintCase cases[] = {
        {"CREATE UNIQUE INDEX i USING HASH ON db.t (a(10) DESC, b) KEY_BLOCK_SIZE = 8 ALGORITHM = inplace LOCK NONE",
         "CREATE UNIQUE INDEX i USING HASH ON db.t [a(10), b] {key_block_size: 8} ALGORITHM INPLACE LOCK NONE"},
        {"CREATE INDEX i ON t (a)", "CREATE INDEX i ON t [a] ALGORITHM DEFAULT LOCK DEFAULT"},
        {"CREATE FULLTEXT INDEX i ON t (a) COMMENT 'c', INVISIBLE",
         "CREATE FULLTEXT INDEX i ON t [a] {comment: 'c', visible: 0} ALGORITHM DEFAULT LOCK DEFAULT"},
        {"CREATE SPATIAL INDEX i USING BTREE ON t (g) LOCK = EXCLUSIVE",
         "CREATE SPATIAL INDEX i USING BTREE ON t [g] ALGORITHM DEFAULT LOCK EXCLUSIVE"},
        {"CREATE INDEX i USING BTREE USING HASH ON t (a)",
         "CREATE INDEX i USING HASH ON t [a] ALGORITHM DEFAULT LOCK DEFAULT"},
        {"CREATE INDEX i ON t ()", "CREATE INDEX i ON t [] ALGORITHM DEFAULT LOCK DEFAULT"},
        {"CREATE INDEX i ON t (a) ALGORITHM COPY", "CREATE INDEX i ON t [a] ALGORITHM COPY LOCK DEFAULT"},
        {"CREATE INDEX i ON t (a) LOCK = NONE ALGORITHM = COPY",
         "CREATE INDEX i ON t [a] ALGORITHM DEFAULT LOCK NONE | ALGORITHM = COPY"},
        {"CREATE INDEX i ON t", "<failed>"},
        {"CREATE INDEX ON t (a)", "<failed>"},
        {"CREATE UNIQUE KEY i ON t (a)", "<failed>"},
        {"CREATE INDEX i ON t (a) ALGORITHM =", "<failed>"},
    };
    expectPrinted(printWithRule<ParserCreateIndexQuery>, cases);
}

TEST(CreateIndex, UnsupportedWordsThrow)
{
    // The message names the word in upper case, so 'weird' is reported as WEIRD, and each message
    // ends in a newline.
    EXPECT_EQ(internalErrorOfRule<ParserCreateIndexQuery>("CREATE INDEX i ON t (a) ALGORITHM = FAST"),
              "Input algorithm option: FAST is not supported\n");
    EXPECT_EQ(internalErrorOfRule<ParserCreateIndexQuery>("CREATE INDEX i ON t (a) LOCK = weird"),
              "Input lock option: WEIRD is not supported\n");
}

TEST(CreateDatabase, Forms)
{
    // CHARACTER SET is accepted with or without DEFAULT and '=', and a quoted charset prints
    // unquoted, but a bare CHARSET is left unread. ENCRYPTION needs a quoted value, so ENCRYPTION
    // N stops before it. A back-quoted empty name prints as nothing.
    const PrintCase cases[] = {
        {"CREATE SCHEMA IF NOT EXISTS s DEFAULT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin",
         "CREATE SCHEMA IF NOT EXISTS s {character_set: utf8mb4, collate: utf8mb4_bin}"},
        {"CREATE DATABASE d", "CREATE DATABASE d"},
        {"CREATE DATABASE d CHARSET utf8", "CREATE DATABASE d | CHARSET utf8"},
        {"CREATE DATABASE d CHARACTER SET = 'latin1', DEFAULT COLLATE latin1_bin, ENCRYPTION 'Y'",
         "CREATE DATABASE d {character_set: latin1, collate: latin1_bin, encryption: 'Y'}"},
        {"CREATE DATABASE d DEFAULT ENCRYPTION = 'N'", "CREATE DATABASE d {encryption: 'N'}"},
        {"CREATE DATABASE d ENCRYPTION N", "CREATE DATABASE d | ENCRYPTION N"},
        {"CREATE DATABASE ``", "CREATE DATABASE "},
        {"CREATE DATABASE", "<failed>"},
    };
    expectPrinted(printWithRule<ParserCreateDatabaseQuery>, cases);
}

TEST(AlterDatabase, Forms)
{
    // With no name given, ALTER DATABASE takes CHARACTER itself as the database name and leaves
    // SET utf8 unread.
    const PrintCase cases[] = {
        {"ALTER DATABASE d CHARACTER SET = utf8mb4 COLLATE utf8mb4_bin",
         "ALTER DATABASE d {character_set: utf8mb4, collate: utf8mb4_bin}"},
        {"ALTER SCHEMA d READ ONLY = 1", "ALTER SCHEMA d {read_only: 1}"},
        {"ALTER DATABASE d", "ALTER DATABASE d"},
        {"ALTER DATABASE", "<failed>"},
        {"ALTER DATABASE CHARACTER SET utf8", "ALTER DATABASE CHARACTER | SET utf8"},
        {"ALTER DATABASE d ENCRYPTION 'Y'", "ALTER DATABASE d {encryption: 'Y'}"},
        {"ALTER DATABASE d ENCRYPTION Y", "ALTER DATABASE d | ENCRYPTION Y"},
    };
    expectPrinted(printWithRule<ParserAlterDatabaseQuery>, cases);
}

TEST(CreateDatabase, CopySharesAndCloneCopies)
{
    ASTPtr node;
    ParserCreateDatabaseQuery rule;
    ASSERT_TRUE(parsesWhole(rule, "CREATE DATABASE d CHARACTER SET utf8", &node));
    const auto & source = node->Cast<ASTCreateDatabase>();
    // The copy constructor keeps the very same _create_option pointer as the source.
    ASTCreateDatabase copy(source);
    EXPECT_EQ(copy._create_option.get(), source._create_option.get());
    // clone gives a distinct option subtree that still prints exactly like the source.
    auto clone = node->clone();
    EXPECT_NE(clone->Cast<ASTCreateDatabase>()._create_option.get(), source._create_option.get());
    EXPECT_EQ(printTree(clone), printTree(node));
}

}
