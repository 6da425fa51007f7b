#pragma once
// A second test of whether a statement's literals are all secret, that no
// tokenising can fool: the server's reading (server_reading.h) decides where
// words, names, qualifiers and program heads begin and end, and one quirk it
// reads otherwise than the server (a byte the statement's character set
// takes as blank, a lone dot before a name, a definer's host with dots, a
// program's database after RENAME TO) can hide a head or an account table.
//
// The text's bytes are cut into ASCII words at every byte that is not an
// ASCII letter, digit, '_' or '$': bytes above 0x7F, dots, quotes, blanks,
// comment marks and backslashes all end a word. A word's leading digits are
// dropped before it is compared with a keyword (`/*!50003CREATE`), letter
// case aside. Every literal of the text is secret where these words hold
// - an account table's name (kAccountTables) and the word `mysql` (not right
//   before a quote: `'mysql'` ends a text, and no name of the server's is
//   spelt with one), or such a name where the default database is mysql
//   (UnqualifiedAccountTables::Always). Where the database is unknown or
//   another and no word `mysql` stands, the exact reading alone decides;
// - PROC or EVENT (mysql's tables of stored programs: a row written into
//   mysql.proc is a procedure that CALL runs, defined without CREATE)
//   - right after the word `mysql` (the word before, or the word before
//     outside what may be a comment: `mysql /* x */ . proc`), or after the
//     word `mysql` and then a dot that is not a number's (`1.2`): a comment
//     marked inside an earlier text (`'/*'`), or one nested in a version
//     comment the server skips (`/*!999999 /* */ x */`), is read otherwise
//     by the presumed comments, and the server takes any words between;
//   - anywhere where the default database is mysql, or in a text where
//     `mysql` follows a program's kind word, TO, USE, EXISTS or BODY
//     (`CREATE PROCEDURE [IF NOT EXISTS] mysql.p() ... proc`, `PACKAGE BODY
//     mysql.k`, `RENAME TO mysql.e`, a request `USE mysql; ... proc`);
//   - where the default database is unknown (WhenWriting: a session may have
//     made it mysql), where a written table's name stands, as the bytes
//     right before the word show read backwards (blanks, quote marks, a lone
//     dot and a version comment's opening passed over): after INTO, INSERT,
//     REPLACE, UPDATE, TABLE, JOIN, STRAIGHT_JOIN, IGNORE, DELAYED,
//     LOW_PRIORITY, HIGH_PRIORITY, RENAME, TO, AS or EXISTS, right after what
//     may end a comment (`*/`, a line end after '#' or "--"), or after ','
//     or '(' in a text that holds UPDATE (a joined update's table list); but
//     not right after CREATE, ALTER, DROP or CREATE OR REPLACE with only
//     blanks between (the statement's keyword: `CREATE OR REPLACE EVENT`).
//   These two are common words (a dump's "-- MySQL dump" comment, a column
//   named event), so the word mysql elsewhere in the text does not make them
//   count;
//   USER right after CREATE, ALTER, DROP or CREATE OR REPLACE, with only
//   blanks between, is the account statement's keyword and does not count
//   (USER right after RENAME does: ALTER TABLE's RENAME names a table);
// - the word BINLOG: the BINLOG statement (what mariadb-binlog prints to
//   replay a row-based log) writes rows given in base64 into any table,
//   mysql.global_priv and mysql.proc too, and no word of theirs shows;
// - the word OUTFILE or DUMPFILE and the letters TRG (each maybe after a
//   backslash: `t.T\RG`): SELECT ... INTO DUMPFILE (or OUTFILE, ESCAPED BY
//   '') writes any bytes to a new file, a table's trigger file (d/t.TRG)
//   too, whose trigger the server runs at the table's next write: a trigger
//   defined without CREATE, its text in a hexadecimal value;
// - a secret word (as HoldsSecretWord judges a word: one that holds one
//   counts, `x_password`; also a run of word bytes and bytes above 0x7F, for
//   an accented letter) and
//   - a program's kind word (PROCEDURE, FUNCTION, TRIGGER, EVENT, PACKAGE)
//     and CREATE or ALTER: the server knows no stored program's definition
//     without one of them; or
//   - a compound block's first word (BEGIN, DECLARE, LOOP, WHILE, REPEAT,
//     FOR; IF or CASE only with THEN, which each of their blocks holds) and a
//     word that begins with END: every compound block the server runs ends
//     with END (the word may run on into a client's delimiter, `END$$`).
//     A label (`lbl:`, `<<lbl>>`) comes before one of these words.
//
// Each narrowing (a kind word only with CREATE or ALTER, a block's word only
// with END, IF and CASE only with THEN, `mysql'`, USER after an account
// statement's verb, PROC and EVENT only where named so) is run against the
// server in
// sqlmask/server_tests/coarse_words_server_test.cpp: every statement the
// server runs that defines a program, runs a block or writes an account
// table has its words.
//
// The words are looked at one pass over the bytes, without allocating; no
// word holds a secret word or an account table's name that the quick look
// (MayHoldSecret) does not find, but BINLOG, OUTFILE and DUMPFILE: the
// quick look has to find them too for such a statement to be masked where
// it holds no other suspect (a hexadecimal value is one). A program's body written into
// mysql.proc holds a secret word, an account table's name, or a
// hexadecimal, bit or wide-unit value where it stores a credential, and the
// quick look finds each of them.

#include <string_view>

#include "sqlmask/server_reading.h"

namespace sqlmask
{

// Whether the coarse words of `text` ask for every literal of it to be
// masked, `accountTables` saying whether its default database is mysql.
bool CoarseWordsMaskAll(std::string_view text, UnqualifiedAccountTables accountTables);

} // namespace sqlmask
