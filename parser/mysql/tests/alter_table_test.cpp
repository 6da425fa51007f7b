/*
 * Checks the ALTER TABLE rule by printing parsed trees as text. printAlter parses one statement
 * with ParserAlterTableQuery and prints it through printAlterTree, adding any unread text after "
 * | ". printItems puts "ALTER TABLE t " in front of the item text and strips it from the result
 * again, so item cases show only the braces. Each item prints in braces with its clauses separated
 * by "; ". Tests cover the statement head, each item family, clauses without commas between them,
 * table options, partitioning, statements in the form tools write, the request entry, cloning, cut
 * and deeply nested input, and a list of ten thousand items.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parser/ast_expression_list.h"
#include "parser/mysql/ast_alter_table.h"
#include "parser/mysql/parser_alter_query.h"
#include "parser/mysql/tests/alter_tree_printer.h"
#include "parser/parse_query.h"
#include "parser/tests/expression_test_support.h"
#include "parser/tests/query_parse_helper.h"

using namespace vexo::sql;
using namespace vexo::sql::myparser;
using namespace vexo::sql::testing;

namespace
{

/// The statement's tree, then " | " and the text left unread; "<failed>" when it does not parse.
std::string printAlter(std::string_view text)
{
    // A new rule is made for each text, so no case depends on the one before it.
    ParserAlterTableQuery rule;
    auto result = parseWithRule(rule, text);
    // Only a text the rule does not match prints "<failed>". A match that stops early still prints
    // its tree followed by the rest.
    if (!result.matched)
        return "<failed>";
    return printAlterTree(result.node) + (result.rest.empty() ? "" : " | " + result.rest);
}

/// The items of ALTER TABLE t followed by `items`, printed as above without the statement head.
std::string printItems(std::string_view items)
{
    // The head ends in a blank because the printed statement separates the table name from the
    // first brace with one blank.
    const std::string head = "ALTER TABLE t ";
    std::string printed = printAlter(head + std::string(items));
    // rfind(head, 0) == 0 checks whether the result starts with the head. "DROP c" gives "ALTER
    // TABLE t {DROP COLUMN c}" and is cut to "{DROP COLUMN c}", while "<failed>" does not start
    // with the head and is returned whole.
    return printed.rfind(head, 0) == 0 ? printed.substr(head.size()) : printed;
}

TEST(AlterTable, Statement)
{
    // Keywords are matched in any case and backquotes are dropped. No items at all print as one
    // empty item "{}", and a lone comma gives two empty items.
    const PrintCase cases[] = {
        {"ALTER TABLE t", "ALTER TABLE t {}"},
        {"alter table t", "ALTER TABLE t {}"},
        {"ALTER TABLE db.t DROP COLUMN a", "ALTER TABLE db.t {DROP COLUMN a}"},
        {"ALTER TABLE `db`.`t` DROP a", "ALTER TABLE db.t {DROP COLUMN a}"},
        {"ALTER TABLE t ,", "ALTER TABLE t {} {}"},
        {"ALTER TABLE t DROP a, DROP b", "ALTER TABLE t {DROP COLUMN a} {DROP COLUMN b}"},
        /// A later item that fails ends the list before its comma.
        {"ALTER TABLE t DROP COLUMN a, DROP", "ALTER TABLE t {DROP COLUMN a} | , DROP"},
        {"ALTER TABLE t DROP COLUMN a, DROP PARTITION, DROP b",
         "ALTER TABLE t {DROP COLUMN a} | , DROP PARTITION, DROP b"},
        {"ALTER TABLE", "<failed>"},
        {"ALTER t", "<failed>"},
        {"ALTER TABLE t DROP", "<failed>"},
        {"ALTER VIEW v", "<failed>"},
    };
    expectPrinted(printAlter, cases);
}

TEST(AlterTable, DropRenameAndAlterItems)
{
    // DROP with no kind word drops a column. With "RENAME AS a TO db.b" only the later name is
    // kept. Without TO or AS, RENAME matches an empty item and leaves "t2" unread. A function call
    // as a default needs its own parentheses: "(now())" parses and "now()" fails. When a flag is
    // written twice, the later one wins, so "NOT ENFORCED ENFORCED" prints plainly. VISIBLE, being
    // the default, prints nothing.
    const PrintCase cases[] = {
        {"DROP c", "{DROP COLUMN c}"},
        {"DROP COLUMN `c`", "{DROP COLUMN c}"},
        {"DROP CHECK c", "{DROP CHECK c}"},
        {"DROP CONSTRAINT c", "{DROP CONSTRAINT c}"},
        {"DROP INDEX db.i", "{DROP INDEX db.i}"},
        {"DROP KEY i", "{DROP KEY i}"},
        {"DROP PRIMARY KEY", "{DROP PRIMARY_KEY}"},
        {"DROP FOREIGN KEY fk", "{DROP FOREIGN_KEY FK fk}"},
        {"DROP FOREIGN KEY", "<failed>"},
        {"DROP CHECK", "<failed>"},
        {"RENAME TO t2", "{RENAME TO t2}"},
        {"RENAME AS t2", "{RENAME AS t2}"},
        {"RENAME AS a TO db.b", "{RENAME TO db.b}"},
        {"RENAME t2", "{} | t2"},
        {"RENAME TO", "<failed>"},
        {"RENAME COLUMN a TO b", "{RENAME COLUMN a TO b}"},
        {"RENAME INDEX a TO b", "{RENAME INDEX a TO b}"},
        {"RENAME KEY a TO b", "{RENAME KEY a TO b}"},
        {"RENAME COLUMN a b", "<failed>"},
        {"ALTER COLUMN c SET DEFAULT 5", "{ALTER COLUMN c SET DEFAULT 5}"},
        {"ALTER c SET DEFAULT 'x'", "{ALTER COLUMN c SET DEFAULT 'x'}"},
        {"ALTER c SET DEFAULT (now())", "{ALTER COLUMN c SET DEFAULT now()}"},
        {"ALTER c DROP DEFAULT", "{ALTER COLUMN c DROP DEFAULT}"},
        {"ALTER c SET INVISIBLE", "{ALTER COLUMN c INVISIBLE}"},
        {"ALTER c SET INVISIBLE SET VISIBLE", "{ALTER COLUMN c INVISIBLE} | SET VISIBLE"},
        {"ALTER c SET DEFAULT now()", "<failed>"},
        {"ALTER COLUMN", "<failed>"},
        {"ALTER INDEX i INVISIBLE", "{ALTER INDEX i INVISIBLE}"},
        {"ALTER INDEX db.i VISIBLE", "{ALTER INDEX db.i}"},
        {"ALTER CHECK c NOT ENFORCED", "{ALTER CHECK c NOT ENFORCED}"},
        {"ALTER CONSTRAINT c NOT ENFORCED ENFORCED", "{ALTER CONSTRAINT c}"},
        {"ALTER CONSTRAINT c NOT ENFORCED", "{ALTER CONSTRAINT c NOT ENFORCED}"},
        {"ALTER CHECK", "<failed>"},
    };
    expectPrinted(printItems, cases);
}

TEST(AlterTable, ItemFlags)
{
    // Values equal to their default print nothing: LOCK = NONE, ALGORITHM DEFAULT, DISABLE KEYS
    // and DISCARD TABLESPACE all give "{}". A repeated flag keeps the later value. LOCK is read
    // before ALGORITHM, so in the other order LOCK is left unread. ORDER BY takes only literals,
    // so a bare column name fails.
    const PrintCase cases[] = {
        {"LOCK = NONE", "{}"},
        {"LOCK DEFAULT", "{LOCK DEFAULT}"},
        {"LOCK EXCLUSIVE", "{LOCK EXCLUSIVE}"},
        {"LOCK = SHARED EXCLUSIVE", "{LOCK EXCLUSIVE}"},
        {"ALGORITHM = INPLACE", "{ALGORITHM INPLACE}"},
        {"ALGORITHM DEFAULT", "{}"},
        {"ALGORITHM INSTANT COPY", "{ALGORITHM COPY}"},
        {"LOCK = EXCLUSIVE ALGORITHM = COPY", "{LOCK EXCLUSIVE; ALGORITHM COPY}"},
        {"ALGORITHM = COPY LOCK = EXCLUSIVE", "{ALGORITHM COPY} | LOCK = EXCLUSIVE"},
        {"WITH VALIDATION", "{WITH VALIDATION}"},
        {"WITHOUT VALIDATION", "{WITHOUT VALIDATION}"},
        {"WITHOUT VALIDATION WITH VALIDATION", "{WITH VALIDATION}"},
        {"ORDER BY 'a', 'b'", "{ORDER BY a, b}"},
        {"ORDER BY 1, NULL, TRUE", "{ORDER BY 1, NULL, true}"},
        {"ORDER BY a", "<failed>"},
        {"FORCE", "{FORCE}"},
        {"FORCE CHARACTER SET = latin1", "{FORCE; CHARACTER SET latin1}"},
        {"FORCE DEFAULT CHARACTER SET latin1 COLLATE = latin1_bin",
         "{FORCE; CHARACTER SET latin1; COLLATE latin1_bin}"},
        {"CONVERT TO CHARACTER SET utf8mb4 COLLATE utf8mb4_bin",
         "{CONVERT; CHARACTER SET utf8mb4; COLLATE utf8mb4_bin}"},
        {"CONVERT TO CHARACTER SET", "<failed>"},
        {"CONVERT TO CHARACTER SET utf8mb4 COLLATE", "<failed>"},
        {"FORCE CHARACTER SET", "<failed>"},
        {"ENABLE KEYS", "{ENABLE KEYS}"},
        {"DISABLE KEYS", "{}"},
        {"DISCARD TABLESPACE", "{}"},
        {"IMPORT TABLESPACE", "{IMPORT TABLESPACE}"},
        {"DISABLE KEYS ENABLE KEYS DISCARD TABLESPACE IMPORT TABLESPACE", "{ENABLE KEYS; IMPORT TABLESPACE}"},
        {"IMPORT TABLESPACE ENABLE KEYS", "{IMPORT TABLESPACE} | ENABLE KEYS"},
    };
    expectPrinted(printItems, cases);
}

TEST(AlterTable, PartitionItems)
{
    // ALL prints no name list, while named partitions print in parentheses. DISCARD and IMPORT
    // need TABLESPACE after the names, REORGANIZE needs INTO followed by definitions, and COALESCE
    // needs a non-negative whole number.
    const PrintCase cases[] = {
        {"ADD PARTITION PARTITIONS 4", "{ADD PARTITION 4}"},
        {"ADD PARTITION", "{ADD PARTITION}"},
        {"ADD PARTITION ()", "<failed>"},
        {"ADD PARTITION PARTITIONS", "<failed>"},
        {"DROP PARTITION p1, p2", "{DROP PARTITION (p1, p2)}"},
        {"DROP PARTITION", "<failed>"},
        {"TRUNCATE PARTITION ALL", "{TRUNCATE PARTITION}"},
        {"OPTIMIZE PARTITION ALL", "{OPTIMIZE PARTITION}"},
        {"ANALYZE PARTITION p1, p2", "{ANALYZE PARTITION (p1, p2)}"},
        {"CHECK PARTITION p1", "{CHECK PARTITION (p1)}"},
        {"REBUILD PARTITION p1, p2", "{REBUILD PARTITION (p1, p2)}"},
        {"REPAIR PARTITION ALL", "{REPAIR PARTITION}"},
        {"TRUNCATE PARTITION", "<failed>"},
        {"DISCARD PARTITION p1 TABLESPACE", "{DISCARD PARTITION (p1)}"},
        {"IMPORT PARTITION ALL TABLESPACE", "{IMPORT PARTITION}"},
        {"DISCARD PARTITION p1", "<failed>"},
        {"COALESCE PARTITION 2", "{COALESCE PARTITION 2}"},
        {"COALESCE PARTITION", "<failed>"},
        /// A count that is no non-negative integer is refused.
        {"COALESCE PARTITION -1", "<failed>"},
        {"COALESCE PARTITION 1.5", "<failed>"},
        {"REORGANIZE PARTITION p1", "<failed>"},
        {"REORGANIZE PARTITION p1 INTO", "<failed>"},
        {"EXCHANGE PARTITION p WITH TABLE db.t2 WITHOUT VALIDATION",
         "{EXCHANGE PARTITION (p) WITH TABLE db.t2 WITHOUT VALIDATION}"},
        {"EXCHANGE PARTITION p WITH TABLE t2 WITH VALIDATION",
         "{EXCHANGE PARTITION (p) WITH TABLE t2 WITH VALIDATION}"},
        {"EXCHANGE PARTITION p WITH TABLE t2", "{EXCHANGE PARTITION (p) WITH TABLE t2}"},
        {"EXCHANGE PARTITION p t2", "<failed>"},
        {"REMOVE PARTITIONING", "{REMOVE PARTITION}"},
        {"REMOVE PARTITIONING, DROP c", "{REMOVE PARTITION} {DROP COLUMN c}"},
    };
    expectPrinted(printItems, cases);
}

TEST(AlterTable, ColumnItems)
{
    // NOT NULL and NULL show as is_null 0 and 1, and types print without their length or UNSIGNED.
    // A column list in parentheses takes no FIRST or AFTER. A bare ADD, or CHANGE with only the
    // old name, yields an empty item. Written with commas, LOCK = NONE becomes an item of its own
    // and prints "{}".
    const PrintCase cases[] = {
        {"ADD c INT", "{ADD COLUMN c INT}"},
        {"ADD COLUMN c INT FIRST", "{ADD COLUMN c INT FIRST}"},
        {"ADD COLUMN c INT NOT NULL AFTER b", "{ADD COLUMN c INT {is_null: 0} AFTER b}"},
        {"ADD COLUMN (a INT, b INT)", "{ADD COLUMN [a INT, b INT]}"},
        {"ADD (a INT, b INT NULL)", "{ADD COLUMN [a INT, b INT {is_null: 1}]}"},
        {"ADD COLUMN ()", "{ADD COLUMN []}"},
        {"ADD COLUMN (a INT) FIRST", "{ADD COLUMN [a INT]} | FIRST"},
        {"ADD COLUMN c INT AFTER", "<failed>"},
        {"ADD COLUMN (a INT", "<failed>"},
        {"ADD COLUMN c", "<failed>"},
        {"ADD", "{}"},
        {"ADD, DROP c", "{} {DROP COLUMN c}"},
        {"CHANGE a b BIGINT", "{CHANGE COLUMN a b BIGINT}"},
        {"CHANGE COLUMN a b BIGINT UNSIGNED DEFAULT 1 FIRST", "{CHANGE COLUMN a b BIGINT {default: 1} FIRST}"},
        {"CHANGE a", "{}"},
        /// CHANGE needs the old name; only then may the definition be missing.
        {"CHANGE", "<failed>"},
        {"CHANGE a b", "<failed>"},
        {"MODIFY c BIGINT", "{MODIFY COLUMN c BIGINT}"},
        {"MODIFY COLUMN c VARCHAR(10) COMMENT 'x' AFTER a", "{MODIFY COLUMN c VARCHAR {comment: 'x'} AFTER a}"},
        {"MODIFY c", "<failed>"},
        /// After a clause that built a node, ADD reads no second column:
        /// LOCK and ALGORITHM are the item's own clauses.
        {"ADD COLUMN c INT LOCK = NONE ALGORITHM = COPY", "{ADD COLUMN c INT; ALGORITHM COPY}"},
        {"ADD c INT LOCK = EXCLUSIVE", "{ADD COLUMN c INT; LOCK EXCLUSIVE}"},
        {"ADD INDEX i (a) ALGORITHM = INPLACE", "{ADD INDEX i [a]; ALGORITHM INPLACE}"},
        {"ADD PARTITION PARTITIONS 2 ALGORITHM = INPLACE", "{ADD PARTITION 2; ALGORITHM INPLACE}"},
        {"ADD COLUMN c INT, LOCK = NONE, ALGORITHM = COPY", "{ADD COLUMN c INT} {} {ALGORITHM COPY}"},
    };
    expectPrinted(printItems, cases);
}

TEST(AlterTable, TableOptions)
{
    // In these cases the option keys appear in the order they were written. A comma after table
    // options does not end the item: "ENGINE = InnoDB, ADD COLUMN c INT" is one item, while in the
    // fifth case the comma after DROP c starts a new item for COMMENT.
    const PrintCase cases[] = {
        {"ENGINE = InnoDB, COMMENT = 'x'", "{options [{engine: InnoDB, comment: 'x'}]}"},
        {"ENGINE = InnoDB, ADD COLUMN c INT", "{options [{engine: InnoDB}]; ADD COLUMN c INT}"},
        {"CHARACTER SET = latin1", "{options [{character_set: latin1}]}"},
        {"DEFAULT CHARSET utf8mb4 COLLATE utf8mb4_bin ENGINE InnoDB",
         "{options [{character_set: utf8mb4, collate: utf8mb4_bin, engine: InnoDB}]}"},
        {"ENGINE = InnoDB, DROP c, COMMENT 'y'",
         "{options [{engine: InnoDB}]; DROP COLUMN c} {options [{comment: 'y'}]}"},
        /// A table option whose value does not parse is no option: the statement stops there.
        {"ENGINE = 'InnoDB'", "{} | ENGINE = 'InnoDB'"},
    };
    expectPrinted(printItems, cases);
}

/// Two clauses that each build the item's node, written without the comma
/// between them, fail the item: keeping only the later one would lose the
/// earlier change. A clause that does not come later in the chain ends the
/// statement before it instead. Table options, LOCK, ALGORITHM and the other
/// flags still stand beside one clause, and table options follow one another
/// without commas.
TEST(AlterTable, ClausesWithoutComma)
{
    // Each case has two node-building clauses with no comma between them, and each one fails the
    // whole item, whichever clause comes first.
    const PrintCase cases[] = {
        {"ADD COLUMN c INT DROP COLUMN d", "<failed>"},
        {"ADD c INT DROP d", "<failed>"},
        {"ADD COLUMN c INT MODIFY d BIGINT", "<failed>"},
        {"ADD COLUMN c INT CHANGE a b INT", "<failed>"},
        {"ADD COLUMN c INT ALTER d SET DEFAULT 1", "<failed>"},
        {"ADD COLUMN c INT RENAME COLUMN a TO b", "<failed>"},
        {"ADD COLUMN c INT RENAME INDEX a TO b", "<failed>"},
        {"ADD COLUMN c INT INDEX i (c)", "<failed>"},
        {"ADD COLUMN (a INT) CHECK (a > 0)", "<failed>"},
        {"ADD COLUMN c INT PARTITION (PARTITION p3 VALUES LESS THAN (30))", "<failed>"},
        {"ADD COLUMN c INT TRUNCATE PARTITION p1", "<failed>"},
        {"ADD INDEX i (a) KEY k (b)", "<failed>"},
        {"ADD INDEX i (a) FULLTEXT f (b)", "<failed>"},
        {"ADD INDEX i (a) PRIMARY KEY (b)", "<failed>"},
        {"ADD INDEX i (a) UNIQUE (b)", "<failed>"},
        {"ADD UNIQUE (a) FOREIGN KEY (b) REFERENCES p (c)", "<failed>"},
        {"ADD PRIMARY KEY (a) CONSTRAINT c CHECK (a > 0)", "<failed>"},
        {"ADD INDEX i (a) DROP INDEX j", "<failed>"},
        {"DROP COLUMN a MODIFY b INT", "<failed>"},
        {"DROP a RENAME COLUMN b TO c", "<failed>"},
        {"DROP INDEX i ALTER INDEX j INVISIBLE", "<failed>"},
        {"DROP PARTITION p1 TRUNCATE PARTITION p2", "<failed>"},
        {"MODIFY a INT CHANGE b c INT", "<failed>"},
        {"CHANGE a b INT ALTER c DROP DEFAULT", "<failed>"},
        {"RENAME COLUMN a TO b MODIFY b INT", "<failed>"},
        {"TRUNCATE PARTITION p1 ANALYZE PARTITION p2", "<failed>"},
        {"ANALYZE PARTITION p1 REMOVE PARTITIONING", "<failed>"},
        /// A clause earlier in the chain is not read again: the statement ends before it.
        {"DROP a DROP b", "{DROP COLUMN a} | DROP b"},
        {"DROP COLUMN d ADD COLUMN c INT", "{DROP COLUMN d} | ADD COLUMN c INT"},
        {"MODIFY a INT MODIFY b INT", "{MODIFY COLUMN a INT} | MODIFY b INT"},
        {"ADD COLUMN c INT ENGINE = InnoDB", "{ADD COLUMN c INT} | ENGINE = InnoDB"},
        /// What stands beside one clause stays one item.
        {"ENGINE=InnoDB DEFAULT CHARSET=utf8 ADD COLUMN c INT",
         "{options [{engine: InnoDB, character_set: utf8}]; ADD COLUMN c INT}"},
        {"ADD COLUMN c INT LOCK = EXCLUSIVE ALGORITHM = INPLACE",
         "{ADD COLUMN c INT; LOCK EXCLUSIVE; ALGORITHM INPLACE}"},
        {"ADD COLUMN c INT KEY COMMENT 'x'", "{ADD COLUMN c INT {primary_key: 1, comment: 'x'}}"},
        {"ADD COLUMN c INT CHECK (c > 0)", "{ADD COLUMN c INT {constraint: CHECK greater(c, 0)}}"},
        {"ALTER c SET DEFAULT 1 DROP DEFAULT", "{ALTER COLUMN c SET DEFAULT 1 DROP DEFAULT}"},
    };
    // Then come the cases that end early and the cases that stay one item, all printed without the
    // statement head.
    expectPrinted(printItems, cases);
    // The same rule seen at statement level: when a later item fails, the statement stops before
    // that item's comma. With the comma written, the two clauses are two items.
    const PrintCase statements[] = {
        {"ALTER TABLE t DROP a, ADD COLUMN c INT DROP COLUMN d",
         "ALTER TABLE t {DROP COLUMN a} | , ADD COLUMN c INT DROP COLUMN d"},
        {"ALTER TABLE t ADD COLUMN c INT, DROP COLUMN d", "ALTER TABLE t {ADD COLUMN c INT} {DROP COLUMN d}"},
    };
    expectPrinted(printAlter, statements);
}

TEST(AlterTable, KeyItems)
{
    // The kind name follows the keywords used (INDEX, KEY, FULLTEXT_INDEX, UNIQUE_KEY, ...). USING
    // before the column list stays in the head, but after it goes into OPTIONS as index_type. A
    // CONSTRAINT name prints as SYMBOL. ON UPDATE prints before ON DELETE whichever order they
    // were written in. An empty backquoted name prints as no name. Prefix lengths such as a(10)
    // are kept, and DESC is dropped.
    const PrintCase cases[] = {
        {"ADD INDEX (a)", "{ADD INDEX [a]}"},
        {"ADD INDEX USING BTREE (a)", "{ADD INDEX USING BTREE [a]}"},
        {"ADD KEY k USING HASH (a) COMMENT 'x' INVISIBLE",
         "{ADD KEY k USING HASH [a] OPTIONS {comment: 'x', visible: 0}}"},
        {"ADD INDEX k (a(10) DESC, (a + b)) USING BTREE KEY_BLOCK_SIZE 8",
         "{ADD INDEX k [a(10), plus(a, b)] OPTIONS {index_type: BTREE, key_block_size: 8}}"},
        {"ADD INDEX k", "{ADD INDEX k}"},
        {"ADD INDEX `` (a)", "{ADD INDEX [a]}"},
        {"ADD INDEX", "<failed>"},
        {"ADD INDEX k (a", "<failed>"},
        {"ADD FULLTEXT KEY f (a)", "{ADD FULLTEXT_KEY f [a]}"},
        {"ADD FULLTEXT INDEX f (a)", "{ADD FULLTEXT_INDEX f [a]}"},
        {"ADD FULLTEXT (a)", "{ADD FULLTEXT [a]}"},
        {"ADD SPATIAL KEY s (g)", "{ADD SPATIAL_KEY s [g]}"},
        {"ADD SPATIAL (g)", "{ADD SPATIAL [g]}"},
        {"ADD UNIQUE (a)", "{ADD UNIQUE [a]}"},
        {"ADD UNIQUE INDEX u (a)", "{ADD UNIQUE_INDEX u [a]}"},
        {"ADD UNIQUE KEY u (a)", "{ADD UNIQUE_KEY u [a]}"},
        {"ADD CONSTRAINT u UNIQUE KEY (a)", "{ADD UNIQUE_KEY [a] SYMBOL u}"},
        {"ADD CONSTRAINT pk PRIMARY KEY (a)", "{ADD PRIMARY_KEY [a] SYMBOL pk}"},
        {"ADD CONSTRAINT PRIMARY KEY (a)", "{ADD PRIMARY_KEY [a]}"},
        {"ADD PRIMARY KEY USING BTREE (a, b)", "{ADD PRIMARY_KEY USING BTREE [a, b]}"},
        {"ADD CONSTRAINT fk FOREIGN KEY (a) REFERENCES p (b) ON DELETE CASCADE ON UPDATE SET NULL",
         "{ADD FOREIGN_KEY SYMBOL fk (a) REFERENCES p (b) ON UPDATE SET NULL ON DELETE CASCADE}"},
        {"ADD CONSTRAINT fk FOREIGN KEY (a) REFERENCES p (b) ON UPDATE SET NULL ON DELETE CASCADE",
         "{ADD FOREIGN_KEY SYMBOL fk (a) REFERENCES p (b) ON UPDATE SET NULL ON DELETE CASCADE}"},
        {"ADD FOREIGN KEY (a, b) REFERENCES db.p (x, y) MATCH SIMPLE ON DELETE",
         "{ADD FOREIGN_KEY (a, b) REFERENCES db.p (x, y) MATCH SIMPLE}"},
        {"ADD FOREIGN KEY fk_idx (a)", "{ADD FOREIGN_KEY fk_idx (a)}"},
        {"ADD FOREIGN KEY (a) REFERENCES", "<failed>"},
        {"ADD FOREIGN KEY", "<failed>"},
        {"ADD CONSTRAINT c CHECK (a > 0) NOT ENFORCED", "{ADD CHECK c greater(a, 0) NOT ENFORCED}"},
        {"ADD CHECK (a > 0)", "{ADD CHECK greater(a, 0)}"},
        {"ADD CONSTRAINT CHECK (a > 0) ENFORCED", "{ADD CHECK greater(a, 0)}"},
        {"ADD CHECK", "<failed>"},
        {"ADD CONSTRAINT (a)", "<failed>"},
        {"ADD CONSTRAINT c", "<failed>"},
        /// The index options take no comma: the comma stays for the item list.
        {"ADD INDEX i (a) COMMENT 'x', DROP COLUMN b", "{ADD INDEX i [a] OPTIONS {comment: 'x'}} {DROP COLUMN b}"},
    };
    expectPrinted(printItems, cases);
}

TEST(AlterTable, PartitionDefinitions)
{
    // Definitions print as "PARTITION name LESS THAN value" inside brackets. A definition list
    // that is not closed fails the item.
    const PrintCase cases[] = {
        {"ADD PARTITION (PARTITION p3 VALUES LESS THAN (30))", "{ADD PARTITION INTO [PARTITION p3 LESS THAN 30]}"},
        {"REORGANIZE PARTITION p1 INTO (PARTITION a VALUES LESS THAN (10), PARTITION b VALUES LESS THAN (20))",
         "{REORGANIZE PARTITION (p1) INTO [PARTITION a LESS THAN 10, PARTITION b LESS THAN 20]}"},
        {"ADD PARTITION (PARTITION p3 VALUES LESS THAN (30)", "<failed>"},
    };
    expectPrinted(printItems, cases);
    // PARTITION BY is read after the item list and prints outside the braces. When it is left
    // unfinished, the rule stops before it and leaves it unread.
    const PrintCase statements[] = {
        {"ALTER TABLE t ADD COLUMN c INT PARTITION BY HASH(c) PARTITIONS 4",
         "ALTER TABLE t {ADD COLUMN c INT} PARTITION BY HASH c PARTITIONS 4"},
        {"ALTER TABLE t PARTITION BY HASH(c)", "ALTER TABLE t {} PARTITION BY HASH c"},
        {"ALTER TABLE t DROP c PARTITION BY", "ALTER TABLE t {DROP COLUMN c} | PARTITION BY"},
    };
    expectPrinted(printAlter, statements);
}

/// Statements as dump tools, migration tools and schema changes write them.
TEST(AlterTable, RealWorldStatements)
{
    // Column attributes collect into one map, in the order is_null, default, comment in these
    // cases. Types lose their length and sign words, so varchar(255) prints as varchar and int(11)
    // unsigned as int. LOCK=NONE, as an item of its own, prints "{}".
    const PrintCase cases[] = {
        {"ALTER TABLE `orders` ADD COLUMN `note` varchar(255) NOT NULL DEFAULT '' COMMENT 'note' AFTER `id`, "
         "ADD INDEX `idx_note` (`note`), ALGORITHM=INPLACE, LOCK=NONE",
         "ALTER TABLE orders {ADD COLUMN note varchar {is_null: 0, default: '', comment: 'note'} AFTER id} {ADD INDEX "
         "idx_note [note]} {ALGORITHM INPLACE} {}"},
        {"ALTER TABLE `t` DISABLE KEYS", "ALTER TABLE t {}"},
        {"ALTER TABLE t ENGINE=InnoDB", "ALTER TABLE t {options [{engine: InnoDB}]}"},
        {"ALTER TABLE t AUTO_INCREMENT = 1000", "ALTER TABLE t {options [{auto_increment: 1000}]}"},
        {"ALTER TABLE t CONVERT TO CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci",
         "ALTER TABLE t {CONVERT; CHARACTER SET utf8mb4; COLLATE utf8mb4_unicode_ci}"},
        {"ALTER TABLE t MODIFY COLUMN `created_at` datetime NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE "
         "CURRENT_TIMESTAMP",
         "ALTER TABLE t {MODIFY COLUMN created_at datetime {is_null: 0, default: CURRENT_TIMESTAMP, on_update: "
         "CURRENT_TIMESTAMP}}"},
        {"ALTER TABLE t ADD CONSTRAINT `fk_user` FOREIGN KEY (`user_id`) REFERENCES `users` (`id`) ON DELETE CASCADE",
         "ALTER TABLE t {ADD FOREIGN_KEY SYMBOL fk_user (user_id) REFERENCES users (id) ON DELETE CASCADE}"},
        {"ALTER TABLE t DROP FOREIGN KEY `fk_user`, DROP INDEX `fk_user`",
         "ALTER TABLE t {DROP FOREIGN_KEY FK fk_user} {DROP INDEX fk_user}"},
        {"ALTER TABLE t CHANGE `old` `new` int(11) unsigned NOT NULL AUTO_INCREMENT",
         "ALTER TABLE t {CHANGE COLUMN old new int {is_null: 0, auto_increment: 1}}"},
        {"ALTER TABLE `t` ADD PRIMARY KEY (`id`), ADD UNIQUE KEY `uk` (`a`,`b`), ADD KEY `k` (`c`)",
         "ALTER TABLE t {ADD PRIMARY_KEY [id]} {ADD UNIQUE_KEY uk [a, b]} {ADD KEY k [c]}"},
        {"ALTER TABLE t ROW_FORMAT=COMPRESSED KEY_BLOCK_SIZE=8",
         "ALTER TABLE t {options [{row_format: COMPRESSED, key_block_size: 8}]}"},
        {"ALTER TABLE t ALTER COLUMN status SET DEFAULT 'active'",
         "ALTER TABLE t {ALTER COLUMN status SET DEFAULT 'active'}"},
        {"ALTER TABLE t PARTITION BY RANGE (id) (PARTITION p0 VALUES LESS THAN (100), PARTITION p1 VALUES LESS THAN "
         "MAXVALUE)",
         "ALTER TABLE t {} PARTITION BY RANGE id [PARTITION p0 LESS THAN 100, PARTITION p1 LESS THAN MAXVALUE]"},
        {"ALTER TABLE t ADD COLUMN j JSON, ALGORITHM=INSTANT", "ALTER TABLE t {ADD COLUMN j JSON} {ALGORITHM INSTANT}"},
        {"ALTER TABLE t FORCE", "ALTER TABLE t {FORCE}"},
        {"ALTER TABLE t ADD FULLTEXT INDEX ft (title, body) WITH PARSER ngram",
         "ALTER TABLE t {ADD FULLTEXT_INDEX ft [title, body] OPTIONS {index_parser: ngram}}"},
        {"ALTER TABLE t DROP PRIMARY KEY, ADD PRIMARY KEY (id, created_at)",
         "ALTER TABLE t {DROP PRIMARY_KEY} {ADD PRIMARY_KEY [id, created_at]}"},
        {"ALTER TABLE t ADD COLUMN g INT GENERATED ALWAYS AS (a + b) VIRTUAL",
         "ALTER TABLE t {ADD COLUMN g INT {generated: plus(a, b), is_stored: 0}}"},
        {"ALTER TABLE t COMMENT = 'orders table'", "ALTER TABLE t {options [{comment: 'orders table'}]}"},
        {"ALTER TABLE db.t RENAME TO db.t_old", "ALTER TABLE db.t {RENAME TO db.t_old}"},
    };
    expectPrinted(printAlter, cases);
}

/// A statement whose later item fails is not parsed through the request entry;
/// one whose items all parse is, and the next statement follows it.
TEST(AlterTable, ThroughTheRequestEntry)
{
    // Each case holds a request and the parsed flag expected for each statement entry, in order.
    struct Case
    {
        const char * request;
        std::vector<bool> parsed;
    };
    // A statement that fails takes the rest of the request into its one failed entry. That is why
    // the second case, with two statements, expects a single false.
    const Case cases[] = {
        {"ALTER TABLE t DROP COLUMN a, DROP", {false}},
        {"ALTER TABLE t DROP COLUMN a, DROP; ALTER TABLE u DROP b", {false}},
        {"ALTER TABLE t DROP COLUMN a, DROP b; ALTER TABLE u DROP c", {true, true}},
        {"ALTER TABLE t RENAME t2", {false}},
        {"ALTER TABLE t LOCK = NONE ALGORITHM = COPY;", {true}},
        /// Items without the comma between them are not parsed, whatever their order.
        {"ALTER TABLE t ADD COLUMN c INT DROP COLUMN d", {false}},
        {"ALTER TABLE t DROP COLUMN d ADD COLUMN c INT", {false}},
        {"ALTER TABLE t DROP a, MODIFY b INT CHANGE c d INT; ALTER TABLE u DROP c", {false}},
    };
    for (const auto & c : cases)
    {
        ParserAlterTableQuery rule;
        std::vector<ParserResType> res;
        const String request = c.request;
        // The ALTER TABLE rule is used directly as the request's statement rule, so only ALTER
        // TABLE statements can parse here.
        parseMultiQueryForCorvane(rule, request, request.size(), res);
        std::vector<bool> parsed;
        parsed.reserve(res.size());
        for (const auto & entry : res)
            parsed.push_back(std::get<2>(entry));
        EXPECT_EQ(parsed, c.parsed) << c.request;
    }
}

TEST(AlterTable, CloneAndCopy)
{
    // Five items: DROP INDEX, RENAME TO, ALTER c, EXCHANGE PARTITION, and ORDER BY, which takes
    // LOCK SHARED as a clause of its own item.
    const char * text = "ALTER TABLE db.t DROP INDEX i, RENAME TO u, ALTER c SET DEFAULT (1 + 2), "
                        "EXCHANGE PARTITION p WITH TABLE t2, ORDER BY 'a' LOCK SHARED";
    ParserAlterTableQuery rule;
    auto result = parseWithRule(rule, text);
    ASSERT_TRUE(result.matched);
    const ASTPtr copy = result.node->clone();
    // The clone must print exactly like the original, so no field is lost in copying.
    EXPECT_EQ(printAlterTree(copy), printAlterTree(result.node));

    const auto & items = result.node->Cast<ASTAlterTable>()._alter_options->Cast<ASTExpressionList>()._children;
    const auto & copied = copy->Cast<ASTAlterTable>()._alter_options->Cast<ASTExpressionList>()._children;
    ASSERT_EQ(items.size(), 5u);
    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto & item = items[i]->Cast<ASTAlterOption>();
        const auto & twin = copied[i]->Cast<ASTAlterOption>();
        // Every item, and each of its option and table-name nodes that exists, must be a different
        // object in the copy, which shows that clone copies the whole tree and not just its top.
        // Null children are skipped by the `!item._option` test.
        EXPECT_NE(items[i], copied[i]);
        EXPECT_TRUE(!item._option || item._option != twin._option);
        EXPECT_TRUE(!item._tbl_name || item._tbl_name != twin._tbl_name);
    }
    // Item 2 is ALTER c SET DEFAULT (1 + 2). Its default expression must also be a separate object
    // in the clone.
    const auto & column = items[2]->Cast<ASTAlterOption>()._option->Cast<ASTAlterColumnOption>();
    const auto & cloned_column = copied[2]->Cast<ASTAlterOption>()._option->Cast<ASTAlterColumnOption>();
    EXPECT_NE(column._expr, cloned_column._expr);

    /// The copy constructor shares the children.
    ASTAlterOption shallow(items[1]->Cast<ASTAlterOption>());
    // items[1] is RENAME TO u, so the shallow copy keeps the same table-name pointer and the R_To
    // type.
    EXPECT_EQ(shallow._tbl_name, items[1]->Cast<ASTAlterOption>()._tbl_name);
    EXPECT_EQ(shallow._table_type, ASTAlterOption::R_To);
}

/// Every cut of a statement between tokens ends as a parsed or a failed statement, never as
/// a crash or an over-read; nesting beyond the entry's depth limit fails.
TEST(AlterTable, CutAndDeepStatements)
{
    // Two long statements that use most item families, so each cut can end inside a different
    // clause.
    const std::string statements[] = {
        "ALTER TABLE `db`.`t` ADD COLUMN `c` varchar(20) NOT NULL DEFAULT 'x' AFTER `b`, ADD UNIQUE INDEX u (a(10) "
        "DESC) COMMENT 'u', DROP FOREIGN KEY fk, RENAME INDEX a TO b, LOCK = SHARED, ALGORITHM = INPLACE",
        "ALTER TABLE t ADD CONSTRAINT fk FOREIGN KEY (a) REFERENCES p (b) MATCH FULL ON DELETE SET NULL, "
        "REORGANIZE PARTITION p1 INTO (PARTITION a VALUES LESS THAN (10)), EXCHANGE PARTITION p WITH TABLE t2 "
        "WITHOUT VALIDATION, ALTER c SET DEFAULT (now()), ORDER BY 'a', CONVERT TO CHARACTER SET utf8mb4 COLLATE x",
    };
    for (const auto & statement : statements)
        for (size_t length = 0; length <= statement.size(); ++length)
        {
            /// Cuts between tokens: before each blank, bracket, comma or dot.
            if (length < statement.size() && std::string_view(" (),.").find(statement[length]) == std::string::npos)
                continue;
            ParserAlterTableQuery rule;
            std::vector<ParserResType> res;
            const String request = statement.substr(0, length);
            parseMultiQueryForCorvane(rule, request, request.size(), res);
            // Each cut is a single statement, so the request entry may give back one entry or
            // none, but never more.
            EXPECT_LE(res.size(), 1u) << request;
        }

    // 5000 nested parentheses go beyond the entry's depth limit, so the whole request must come
    // back as not parsed.
    const std::string deep
        = "ALTER TABLE t ALTER c SET DEFAULT " + std::string(5000, '(') + "1" + std::string(5000, ')');
    ParserAlterTableQuery rule;
    std::vector<ParserResType> res;
    EXPECT_FALSE(parseMultiQueryForCorvane(rule, deep, deep.size(), res));
}

/// Ten thousand items are read by a loop and freed without deep recursion,
/// also through the request entry with its depth limit.
TEST(AlterTable, LongItemList)
{
    // The items are c0 to c9999, each a DROP COLUMN, joined with ", ".
    constexpr size_t count = 10000;
    std::string text = "ALTER TABLE t ";
    for (size_t i = 0; i < count; ++i)
        text += (i ? ", DROP COLUMN c" : "DROP COLUMN c") + std::to_string(i);

    ParserAlterTableQuery rule;
    std::vector<ParserResType> res;
    ASSERT_TRUE(parseMultiQueryForCorvane(rule, text, text.size(), res));
    ASSERT_EQ(res.size(), 1u);
    // Element 0 of the single entry is the statement tree.
    ASTPtr tree = std::get<0>(res[0]);
    const auto & items = tree->Cast<ASTAlterTable>()._alter_options->Cast<ASTExpressionList>()._children;
    ASSERT_EQ(items.size(), count);
    // The last item must be the last column written, c9999, which shows that the list kept its
    // order and lost nothing.
    EXPECT_EQ(items.back()->Cast<ASTAlterOption>()._option->Cast<ASTAlterColumnOption>()._column_name, "c9999");
    // Both the original and the clone are released explicitly. Freeing two ten-thousand-item trees
    // is part of what this test exercises.
    ASTPtr copy = tree->clone();
    res.clear();
    tree.reset();
    copy.reset();
}

}
