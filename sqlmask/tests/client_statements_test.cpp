// Where a client ends the statements of a script: the mariadb client's
// reading (quotes, comments, the delimiter and its commands), stored
// programs and compound blocks whole while the delimiter is ';', the same
// ends however the script is cut, bounded state on hostile input.

#include "sqlmask/client_statements.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "sqlmask/fuzz/client_statements_entry.h"
#include "sqlmask/tests/test_text.h"

namespace sqlmask
{
namespace
{

using Ends = std::vector<std::uint64_t>;

// A script cut into the statements a client sends: each ends where the next
// begins; `rest` ends none (what finish() ends when it is not blank).
struct ScriptCase
{
    // Used only as the SCOPED_TRACE label, so a failure names the case it came from.
    const char * name;
    // Each string is one statement as the client sends it, its terminator included; endsOf turns
    // their lengths into the offsets where read must report an end.
    std::vector<std::string> statements;
    // Trailing bytes after the last end; blank text here means finish adds nothing, any other byte
    // means finish closes the script at its size.
    std::string rest;
};

// The reader sees exactly the concatenation of the statements followed by rest, so the expected
// ends line up with byte offsets of this string.
std::string scriptOf(const ScriptCase & c)
{
    std::string script;
    for (const std::string & s : c.statements)
        script += s;
    return script + c.rest;
}

// Offsets are cumulative: for {";", ";", " SELECT 1;"} the ends are 1, 2 and 12, each the byte
// just after a statement's last byte.
Ends endsOf(const ScriptCase & c)
{
    Ends ends;
    // Running total of the lengths seen so far; after each push it is both the end just recorded
    // and the start of the next statement.
    std::uint64_t at = 0;
    for (const std::string & s : c.statements)
        ends.push_back(at += s.size());
    return ends;
}

// The ends found reading `script` cut at `cuts` (offsets, ascending), each
// piece from a heap buffer of its exact size; finish() adds its end.
struct Reading
{
    // Only the ends that read itself reported, before finish has had its say.
    Ends ends;
    // Whether the reader believes a statement is under way once every piece is read; expected true
    // exactly when rest holds a non-blank byte.
    bool inStatement = false;
    // A copy of ends with whatever finish appends, so both views can be checked separately.
    Ends finished;
    // The delimiter in force at the end; compared across every single cut so a cut inside a
    // DELIMITER line cannot change the result.
    std::string delimiter;
};

// With no cuts the script is read as one piece; a cut at 0, or two equal cuts, hands read an empty
// piece, which it must accept without reporting anything.
Reading readCut(const std::string & script, const std::vector<size_t> & cuts)
{
    ClientStatements reader;
    Reading result;
    size_t from = 0;
    for (size_t i = 0; i <= cuts.size(); ++i)
    {
        // The extra iteration past the last cut reads from the final cut up to the end of the
        // script.
        const size_t to = i < cuts.size() ? cuts[i] : script.size();
        // The piece is destroyed at the end of each iteration, before the next read, so anything
        // the reader carries across a cut must be held in its own state and not as a view into an
        // earlier piece.
        const testing::HeapText piece(script.substr(from, to - from));
        reader.read(piece.view(), result.ends);
        from = to;
    }
    // offset counts every byte read over all pieces, so however the script is cut it must equal
    // the script's length.
    EXPECT_EQ(reader.offset(), script.size());
    result.inStatement = reader.inStatement();
    // finished starts as a copy so that ends keeps only what read reported and finish's addition
    // shows up only here.
    result.finished = result.ends;
    reader.finish(result.finished);
    // Converted to a std::string so it can be stored and compared after the reader goes out of
    // scope.
    result.delimiter = std::string(reader.delimiter());
    return result;
}

// Reads the case whole, a byte at a time, cut once at every offset and cut
// at random, and expects its statement ends each time.
void expectStatements(const ScriptCase & c)
{
    // Tags every failure below with the case's name, including those raised in readCut.
    SCOPED_TRACE(c.name);
    const std::string script = scriptOf(c);
    const Ends expected = endsOf(c);
    Ends finished = expected;
    // Blank here means space, tab, CR, LF, VT and FF; "\nSELECT 2" is open and gets the script's
    // size as a final end, while "  \n" is not and gets none.
    const bool open = c.rest.find_first_not_of(" \t\r\n\v\f") != std::string::npos;
    if (open)
        finished.push_back(script.size());
    // The baseline reading, one piece with no cuts; its delimiter is the reference for every
    // two-piece reading below.
    const Reading whole = readCut(script, {});
    EXPECT_EQ(whole.ends, expected);
    EXPECT_EQ(whole.finished, finished);
    EXPECT_EQ(whole.inStatement, open);
    // Cuts at every offset from 1 to size-1 make every piece exactly one byte long.
    std::vector<size_t> bytes;
    for (size_t i = 1; i < script.size(); ++i)
        bytes.push_back(i);
    const Reading single = readCut(script, bytes);
    EXPECT_EQ(single.ends, expected) << "a byte at a time";
    EXPECT_EQ(single.finished, finished) << "a byte at a time";
    // Both ends included: cut 0 gives an empty first piece and cut size an empty last piece, so
    // the reader must also cope with a read that holds nothing.
    for (size_t cut = 0; cut <= script.size(); ++cut)
    {
        const Reading two = readCut(script, {cut});
        EXPECT_EQ(two.ends, expected) << "cut at " << cut;
        EXPECT_EQ(two.finished, finished) << "cut at " << cut;
        EXPECT_EQ(two.delimiter, whole.delimiter) << "cut at " << cut;
    }
    // Seeding with the script's length makes each case's random cuts repeat from run to run, so a
    // failing round can be reproduced.
    std::mt19937 random(static_cast<unsigned>(script.size()));
    for (int round = 0; round < 20; ++round)
    {
        std::vector<size_t> cuts;
        // Steps of 1 to 7 bytes; the first cut is always at 0, so every random reading also begins
        // with an empty piece.
        for (size_t at = 0; at < script.size(); at += 1 + random() % 7)
            cuts.push_back(at);
        EXPECT_EQ(readCut(script, cuts).finished, finished) << "round " << round;
    }
}

// Each case as the mariadb client (10.11) splits it: its statements reach
// the server one by one (checked by sending the scripts through the client
// to a server that logs what it runs).
TEST(ClientStatementsTest, QuotesAndCommentsAsTheClientReadsThem)
{
    // Each case's statements must reach the same ends whole, a byte at a time, cut once at every
    // offset and cut at random.
    const ScriptCase cases[] = {
        {"ordinary DDL and DML",
         {"CREATE TABLE t (a INT, b VARCHAR(10));", "\nINSERT INTO t VALUES (1, 'x'), (2, 'y');",
          "\nUPDATE t SET b = 'z' WHERE a = 1;", "\nSELECT * FROM t;"},
         "\n"},
        {"open at the end", {"SELECT 1;"}, "\nSELECT 2"},
        {"empty statements", {";", ";", " SELECT 1;"}, "  \n"},
        {"double quotes holding \\\" and ;", {"SELECT \"a\\\";b\";", "\nSELECT \"a\"\";\";"}, ""},
        {"apostrophes escaped and doubled", {"SELECT 'it\\'s;';", " SELECT 'it''s;';"}, ""},
        {"back quotes take no escape", {"SELECT 1 AS `a;``b\\`;", "\nSELECT 3;"}, ""},
        {"comments holding ; and quotes",
         {"SELECT 1 /* ; ' */;", "\nSELECT 2 # ; '\n;", "\nSELECT 3 -- ; \"\n;", "\nSELECT 4 --\t; '\n;",
          "\nSELECT 5 --\n;"},
         ""},
        {"-- without a blank is code", {"SELECT 1 --1;", " SELECT 2 --\x01;", " SELECT 3;"}, ""},
        {"-- opening a statement is a comment",
         {"--x; SELECT 2;\nSELECT 3;", " --1 SELECT 4;\nSELECT 5;", "\n/* c */--1 SELECT 6;\nSELECT 7;"},
         ""},
        {"-- inside a statement's later line is code", {"SELECT 1\n--x;", " SELECT 2;"}, ""},
        {"; inside an executable comment ends the statement",
         {"SELECT 1 /*!50000 ;", " SELECT 2 */;", "\nSELECT 3 /*M!100000 ;", " SELECT 4 */;"},
         ""},
        {"quotes inside an executable comment", {"SELECT 1 /*!50000 ';' */;", "\nSELECT 3;"}, ""},
        {"a comment inside an executable comment",
         {"SELECT 1 /*!50000 + 1 /* c */ ; SELECT 9 */;", "\nSELECT 3 /*M!100000 + 1 /* c */ ;", " SELECT 9 */;"},
         ""},
        {"\\g, \\G and \\c end a statement",
         {"SELECT 1\\g", " SELECT 2;", "\nSELECT 3\\G", "\nSELECT 4 \\c", " SELECT 5;"},
         "\n"},
        {"other backslashes", {"SELECT \\N;", " SELECT 1 \\x;", " SELECT 1 \\; SELECT 2;"}, ""},
        {"a quoted text left open", {"SELECT 1;"}, "\nSELECT 'abc;\n"},
    };
    // expectStatements runs all four readings of each case and compares ends, finished ends and
    // the delimiter.
    for (const ScriptCase & c : cases)
        expectStatements(c);
}

TEST(ClientStatementsTest, DelimiterCommands)
{
    // Cases where DELIMITER lines and \d change what ends a statement; the delimiter lines
    // themselves count as statements with their own ends.
    const ScriptCase cases[] = {
        {"$$ and back", {"DELIMITER $$\n", "SELECT 1; SELECT 2$$", "\nDeLiMiTeR ;\n", "SELECT 3;"}, "\n"},
        {"// around a procedure",
         {"DELIMITER //\n", "CREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END//", "\nDELIMITER ;\n", "CALL p();"},
         "\n"},
        {";;", {"DELIMITER ;;\n", "SELECT 1; SELECT 2;;", "\nDELIMITER ;\n", "SELECT 3;"}, ""},
        {"the rest of its line is dropped",
         {"DELIMITER $$ SELECT 9\n", "SELECT 2$$", "\nDELIMITER ; SELECT 5;\n", "SELECT 3;"},
         ""},
        {"a quoted argument", {"DELIMITER '//'\n", "SELECT 2//", "\nDELIMITER \"//\" x'\n", "SELECT 3//"}, ""},
        {"a tab and a carriage return",
         {"DELIMITER\t$$\r\n", "SELECT 2$$", " SELECT 5$$", "\r\nDELIMITER ;\r\n", "SELECT 3;"},
         "\r\n"},
        {"without an argument", {"DELIMITER\n", "SELECT 2;"}, "\n"},
        {"blanks and comment lines before it", {"  \t \n# c\n-- d\n/* e */\n  DELIMITER //\n", "SELECT 2//"}, ""},
        {"a word up to a space only", {"DELIMITER $$\tx\n", "SELECT 2$$\tx"}, " SELECT 5$$\n"},
        {"cut to 15 bytes",
         {"DELIMITER abcdefghijklmnopqrstuvwxyz\n", "SELECT 2abcdefghijklmno", "pqrstuvwxyz\nSELECT 4abcdefghijklmno",
          "\nDELIMITER ;\n", "SELECT 3;"},
         ""},
        {"a backslash takes the next byte", {"DELIMITER a\\b\n"}, "SELECT 2;\nSELECT 3;\n"},
        {"a backslash left is refused", {"DELIMITER a\\\\b\n", "SELECT 2;"}, ""},
        {"the delimiter before quotes and comments",
         {"DELIMITER //\n", "SELECT '//' //", "\nSELECT 1 /* // */ //", "\nSELECT 2 # //\n//", "\nSELECT 3 $'$'//"},
         ""},
        {"a prefix of the delimiter", {"DELIMITER $$\n", "SELECT 1$$", "$SELECT 2$$"}, ""},
        {"the delimiter inside a word", {"DELIMITER go\n", "SELECT ergo", " 1go"}, ""},
        {"after a comment on its line it is a statement", {}, "/* x */ DELIMITER $$\nSELECT 2$$\n"},
        {"a statement's later line is no command", {"SELECT 1\nDELIMITER $$\nSELECT 2$$\nDELIMITER ;"}, "\n"},
        {"without a blank it is no command", {"DELIMITER$$\nSELECT 2$$\nDELIMITER ;", "\nSELECT 3;"}, ""},
        {"a statement that begins with DELIMITER is the command at its end",
         {"SELECT 1;", " DELIMITER $$ \nSELECT 2;", "\nSELECT 3$$", " SELECT 4$$"},
         "\n"},
        {"its line joined to the next without the line's end",
         {"SELECT 1;", " DELIMITER $$\nSELECT 2;", "\nSELECT 3$$\nSELECT 4$$SELECT"},
         " 5;\n"},
        {"a quoted argument its line does not close",
         {"DELIMITER \"ab\nSELECT 1;\nSELECT 2;\"\nSELECT 3;", "\nSELECT 4ab\nSELECT 1;\nSE"},
         ""},
        {"\\d at a statement's start", {"\\d $$", "\nSELECT 2$$", "\n\\d ;", "\nSELECT 3;"}, ""},
        {"\\d inside a statement", {"SELECT 1 \\d $$\nSELECT 2$$", "\n\\d ;", "\nSELECT 3;"}, ""},
        {"\\d skips its argument only", {"\\d $$", " SELECT 7 $$", " SELECT 8$$", "\n\\d ;", "\nSELECT 3;"}, ""},
        {"DELIMITER inside quotes", {"SELECT '\nDELIMITER $$\n';", "\nSELECT 2;"}, ""},
    };
    // Same four readings per case; the check of the final delimiter matters most here, since a cut
    // inside a DELIMITER line must not alter it.
    for (const ScriptCase & c : cases)
        expectStatements(c);
}

// While the delimiter is ';', a stored program or a compound block ends at
// the ';' after the END that closes its outermost block.
// The client's other commands, each as the client (10.11) runs it: a named
// command alone on its line at a statement's start and a backslash command
// there send nothing; a byte order mark opening the script is skipped.
TEST(ClientStatementsTest, ClientCommands)
{
    // Named commands and backslash commands at a statement's start each take an end of their own,
    // as the listed statements show.
    const ScriptCase cases[] = {
        {"use without ;, then a program",
         {"use app\n", "DELIMITER //\n", "CREATE PROCEDURE p() BEGIN SELECT 'pw'; END//"},
         "\n"},
        {"warnings, then a block",
         {"warnings\n", "BEGIN NOT ATOMIC DECLARE v TEXT DEFAULT 'pw'; SET v = 'x'; END;"},
         "\n"},
        {"commands in any case, tabs and blanks",
         {"\nWARNINGS  \n", "use\tmysql\n", "  use `mysql`\n", "connect mysql\n", "INSERT INTO servers VALUES ('pw');"},
         "\n"},
        {"each named command",
         {"nowarning\n", "tee /tmp/x\n", "notee\n", "charset utf8mb4\n", "rehash\n", "prompt x\n", "go\n", "SELECT 1;"},
         ""},
        {"backslash commands at a start",
         {"\\u mysql", "\n\\W", " \\r mysql;", "\nINSERT INTO servers VALUES ('pw');"},
         ""},
        {"backslash commands inside a statement", {"SELECT 1 \\W , 2 \\u app\n, 3;", " SELECT 4 \\u app; , 5;"}, ""},
        {"not commands: text after, \\g, the delimiter, a buffer",
         {"warnings x\nSELECT 7;", "\nuse app \\g", "\nuse app 'x;'\nSELECT 9;", "\nSELECT 1\nclear\nSELECT 3;",
          "\n/* c */ warnings\nSELECT 4;"},
         ""},
        {"the line decides, whatever it holds", {"use app \\c 'x\n", "SELECT 10;"}, ""},
        {"an argument opening a quote its line leaves open: SQL",
         {"use `a\nb`;", "\nSELECT 1;", "\nuse a`b\n", "tee \"/tmp/x\nSELECT 2\";", "\nSELECT 3;"},
         ""},
        {"a named command at the end", {"SELECT 1;"}, "\nuse app"},
        {"byte order mark", {"\xEF\xBB\xBF", "DELIMITER //\n", "SELECT 32//"}, "\n"},
        {"byte order mark before a command", {"\xEF\xBB\xBF", "warnings\n", "SELECT 31;"}, ""},
        {"inside a program the program goes on",
         {"CREATE PROCEDURE p() BEGIN SELECT 1;\nwarnings\nSELECT 2; END;"},
         ""},
    };
    // Each case goes through expectStatements, so these commands too must be recognised wherever a
    // read cuts them.
    for (const ScriptCase & c : cases)
        expectStatements(c);
}

// A script read with the reader stopping at each doubtful place and
// reading each one `otherwise` (or as it does), cut at `cuts`.
struct DoubtReading
{
    // Ends from every read call followed by finish's addition.
    Ends finished;
    // The kind of each doubtful place in the order the reader stopped at them.
    std::vector<ClientStatements::Doubt> doubts;
    // Byte ranges the reader reports as dropped, filled through read's third argument.
    std::vector<ClientStatements::Dropped> dropped;
};

// Reads each piece in a loop: read stops at a doubtful place, the kind is recorded, decide picks
// the reading, and read resumes on the rest of the piece.
DoubtReading readDeciding(const std::string & script, const std::vector<size_t> & cuts, bool otherwise)
{
    ClientStatements reader;
    // Turned on so read may return before the piece's end, at a doubtful place, instead of
    // choosing a reading by itself.
    reader.stopAtDoubts(true);
    DoubtReading result;
    size_t from = 0;
    for (size_t i = 0; i <= cuts.size(); ++i)
    {
        const size_t to = i < cuts.size() ? cuts[i] : script.size();
        const testing::HeapText piece(script.substr(from, to - from));
        std::string_view rest = piece.view();
        for (;;)
        {
            // read returns how many bytes it consumed; removing them lets the next call resume
            // exactly where it stopped.
            rest.remove_prefix(reader.read(rest, result.finished, &result.dropped));
            // When the reader is not waiting on a decision the piece is done; the check below
            // confirms nothing was left unread.
            if (!reader.doubtful())
                break;
            result.doubts.push_back(reader.doubt());
            // true reads the place as the client may, false as the reader does by default; the
            // loop then continues on the same piece.
            reader.decide(otherwise);
        }
        // Reached only after the break, so every piece must have been consumed entirely once no
        // doubt is pending.
        EXPECT_TRUE(rest.empty());
        from = to;
    }
    // Stopping and resuming must neither skip nor re-read bytes, so the offset still equals the
    // script's length.
    EXPECT_EQ(reader.offset(), script.size());
    // finish is called once, after the last piece, and adds the open statement's end if there is
    // one.
    reader.finish(result.finished);
    return result;
}

// A line the client may read otherwise than the reader: the statements
// read as the reader does, and read otherwise (the same script).
struct DoubtCase
{
    // Label for SCOPED_TRACE; the inner ScriptCases carry empty names and rely on this one.
    const char * name;
    // The kind expected at the first place where the reader stops when read otherwise.
    ClientStatements::Doubt doubt;
    // The statements as the reader splits them by default, or with decide(false).
    ScriptCase emulated;
    // The same bytes split as the client may read them, with decide(true) at each stop.
    ScriptCase otherwise;
    // The bytes the client drops, read otherwise.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> dropped = {};
};

// Each doubtful line of each kind, read both ways (the other way as the
// mariadb 10.11 client reads it: its statements reach the server so).
TEST(ClientStatementsTest, DoubtfulLinesReadBothWays)
{
    using Doubt = ClientStatements::Doubt;
    // "DELIMITER //" is 12 bytes, then 250 letters, two backslashes and a newline: 265 bytes in
    // all, enough to go past the 255-byte bound named in the case.
    const std::string longLine = "DELIMITER //" + std::string(250, 'a') + "\\\\\n";
    // Each case pairs two splittings of one script; the optional fourth member lists the ranges
    // expected as dropped when read otherwise.
    const DoubtCase cases[] = {
        {"DELIMITER with a latin1 letter",
         Doubt::Command,
         {"", {"D\xc9LIMITER //\nSELECT 1;"}, " SELECT 2//\n"},
         {"", {"D\xc9LIMITER //\n", "SELECT 1; SELECT 2//"}, "\n"}},
        {"use with a latin1 letter",
         Doubt::Command,
         {"", {"us\xe9 mysql\nSELECT 1;"}, ""},
         {"", {"us\xe9 mysql\n", "SELECT 1;"}, ""}},
        {"warnings with a latin1 letter",
         Doubt::Command,
         {"", {"warn\xefngs\nSELECT 1;"}, ""},
         {"", {"warn\xefngs\n", "SELECT 1;"}, ""}},
        {"use spelt with a first latin1 letter",
         Doubt::Command,
         {"", {"\xfase test\nSELECT 1;"}, ""},
         {"", {"\xfase test\n", "SELECT 1;"}, ""}},
        {"sandbox", Doubt::Command, {"", {"sandbox\nSELECT 1;"}, ""}, {"", {"sandbox\n", "SELECT 1;"}, ""}},
        {"a command and CR LF",
         Doubt::Command,
         {"", {"warnings\r\nSELECT 1;"}, ""},
         {"", {"warnings\r\n", "SELECT 1;"}, ""}},
        {"\\- at a start", Doubt::Backslash, {"", {"\\-\nSELECT 1;"}, ""}, {"", {"\\-", "\nSELECT 1;"}, ""}},
        {"\\- inside a statement",
         Doubt::Backslash,
         {"", {"SELECT 5 AS zz\\-zz;"}, ""},
         {"", {"SELECT 5 AS zz\\-zz;"}, ""},
         {{14, 16}}},
        {"a DELIMITER line past 255 bytes",
         Doubt::Delimiter,
         {"", {longLine, "SELECT 1//aaaaaaaaaaaaa SELECT 2;"}, "\n"},
         {"", {longLine, "SELECT 1//aaaaaaaaaaaaa"}, " SELECT 2;\n"}},
        {"a CR inside a DELIMITER argument",
         Doubt::Delimiter,
         {"", {"DELIMITER ;\rX\n", "SELECT 4;"}, "\rX\n"},
         {"", {"DELIMITER ;\rX\n", "SELECT 4;\rX"}, "\n"}},
        {"a delimiter whose first character is multi-byte",
         Doubt::Delimiter,
         {"", {"DELIMITER \xc3\xa9\n", "SELECT 1; SELECT 2\xc3\xa9", "\nSELECT 3 \\g"}, "\n"},
         {"", {"DELIMITER \xc3\xa9\n", "SELECT 1; SELECT 2\xc3\xa9\nSELECT 3 \\g"}, "\n"}},
        {"\\d with a quoted argument",
         Doubt::ShortArgument,
         {"", {"SELECT 'x' AS h, \\d '//'\n//"}, "', 1 AS y //\nSELECT 2//\n"},
         {"", {"SELECT 'x' AS h, \\d '//'\n//', 1 AS y //", "\nSELECT 2//"}, "\n"},
         {{17, 23}}},
        {"-- and 0xA0 (a latin1 client's blank)",
         Doubt::Blank,
         {"", {"SELECT 1 --\xa0;", "\n, 2;"}, "\n"},
         {"", {"SELECT 1 --\xa0;\n, 2;"}, "\n"}},
        {"-- and 0xFF (a cp866 client's blank)",
         Doubt::Blank,
         {"", {"SELECT 1 --\xff x;", "\n, 2;"}, "\n"},
         {"", {"SELECT 1 --\xff x;\n, 2;"}, "\n"}},
        {"0xA0 before DELIMITER",
         Doubt::Blank,
         {"",
          {"\xa0\xa0"
           "delimiter //\nSELECT 1;"},
          " SELECT 2//\n"},
         {"",
          {"\xa0\xa0"
           "delimiter //\n",
           "SELECT 1; SELECT 2//"},
          "\n"}},
        {"0xFF and blanks before use",
         Doubt::Blank,
         {"", {"\xff \tuse mysql\nSELECT 1;"}, ""},
         {"", {"\xff \tuse mysql\n", "SELECT 1;"}, ""}},
        {"0xA0 alone on a line before DELIMITER",
         Doubt::Blank,
         {"", {"\xa0\nDELIMITER //\nSELECT 1;"}, " SELECT 2//\n"},
         {"", {"\xa0\nDELIMITER //\n", "SELECT 1; SELECT 2//"}, "\n"}},
    };
    for (const DoubtCase & c : cases)
    {
        // Every failure in the loop, including those inside expectStatements, is tagged with the
        // doubtful case's name.
        SCOPED_TRACE(c.name);
        const std::string script = scriptOf(c.emulated);
        // Both splittings must describe the same bytes; a stray difference would make the two
        // readings compare different scripts.
        ASSERT_EQ(script, scriptOf(c.otherwise));
        // Read as the reader does, told or not.
        expectStatements(c.emulated);
        // This open check treats only space, tab, CR and LF as blank, fewer than expectStatements
        // does; the cases' rests hold no other blanks.
        Ends emulated = endsOf(c.emulated);
        if (c.emulated.rest.find_first_not_of(" \t\r\n") != std::string::npos)
            emulated.push_back(script.size());
        // Stopping at every doubt and choosing the default each time must give the same ends as
        // never stopping.
        EXPECT_EQ(readDeciding(script, {}, false).finished, emulated);
        // Read otherwise, in any cut.
        Ends otherwise = endsOf(c.otherwise);
        if (c.otherwise.rest.find_first_not_of(" \t\r\n") != std::string::npos)
            otherwise.push_back(script.size());
        // Read whole with every doubt decided the other way; the first stop's kind and the dropped
        // ranges are checked against this reading.
        const DoubtReading whole = readDeciding(script, {}, true);
        EXPECT_EQ(whole.finished, otherwise);
        // ASSERT and not EXPECT, since front() on an empty vector would be undefined.
        ASSERT_FALSE(whole.doubts.empty());
        EXPECT_EQ(whole.doubts.front(), c.doubt);
        // Dropped ranges become pairs to compare with the case; in "SELECT 5 AS zz\\-zz;" the
        // backslash sits at offset 14, so {14, 16} covers it and the '-'.
        std::vector<std::pair<std::uint64_t, std::uint64_t>> dropped;
        for (const ClientStatements::Dropped & d : whole.dropped)
            dropped.emplace_back(d.begin, d.end);
        EXPECT_EQ(dropped, c.dropped);
        // A doubt must be found, and decided the same way, wherever a single cut falls, even when
        // it splits the doubtful line itself.
        for (size_t cut = 0; cut <= script.size(); ++cut)
        {
            const DoubtReading two = readDeciding(script, {cut}, true);
            EXPECT_EQ(two.finished, otherwise) << "cut at " << cut;
            // The whole list of doubts is compared, not only the first, so a cut must not add,
            // lose or reclassify any stop.
            EXPECT_EQ(two.doubts, whole.doubts) << "cut at " << cut;
        }
        std::vector<size_t> bytes;
        for (size_t i = 1; i < script.size(); ++i)
            bytes.push_back(i);
        // One byte per piece is the hardest split for a doubt that spans several bytes; only the
        // finished ends are compared here.
        EXPECT_EQ(readDeciding(script, bytes, true).finished, otherwise) << "a byte at a time";
    }
}

// A command inside a statement is dropped by the client, and the bytes
// around it join: a word goes on (IDENTI\WFIED is IDENTIFIED).
TEST(ClientStatementsTest, CommandsInsideAStatementAreDropped)
{
    const std::string script = "SELECT 'a' AS x\\W, 1 AS y;\nCREATE PROCE\\WDURE p() BEGIN SELECT 1; END;\n"
                               "SELECT 3 AS x \\u test\nSELECT 4;\n";
    // Deciding false keeps the reader's own splitting; the dropped ranges are reported either way.
    const DoubtReading read = readDeciding(script, {}, false);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> dropped;
    for (const ClientStatements::Dropped & d : read.dropped)
        dropped.emplace_back(d.begin, d.end);
    // Offset of the backslash that splits PROCE and DURE; the two bytes of \W are dropped there.
    const size_t procedure = script.find("\\WDURE");
    const size_t use = script.find("\\u");
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> expected
        = {{15, 17}, {procedure, procedure + 2}, {use, script.find("\nSELECT 4;")}};
    // Exactly these three ranges and in this order: nothing else in the script is dropped.
    EXPECT_EQ(dropped, expected);
    // The procedure is read whole: its head is PROCEDURE.
    const size_t first = script.find('\n') + 1;
    EXPECT_EQ(read.finished, (Ends{first - 1, script.find("END;") + 4, script.size() - 1}));
}

// Programs and compound blocks must be read whole, so the ';' signs inside their bodies end
// nothing while the delimiter is ';'.
TEST(ClientStatementsTest, ProgramsWhole)
{
    // Each case mixes programs with plain statements so the end after a program's last END is
    // checked against the statement that follows.
    const ScriptCase cases[] = {
        {"procedure", {"CREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END;", "\nCALL p();"}, "\n"},
        {"procedure without a block", {"CREATE PROCEDURE p() SELECT 1 AS a;", " SELECT 2;"}, ""},
        {"characteristics before a compound body",
         {"CREATE PROCEDURE p() NO SQL IF 1 THEN SELECT 1; END IF;",
          "\nCREATE PROCEDURE q() LANGUAGE SQL READS SQL DATA WHILE 0 DO SELECT 1; END WHILE;", " SELECT 2;"},
         ""},
        {"a type's parentheses among the parameters",
         {"CREATE PROCEDURE p(a DECIMAL(10, 2), b VARCHAR(5)) IF a > 0 THEN SELECT 1; END IF;", " SELECT 2;"},
         ""},
        {"procedure with parameters and characteristics",
         {"CREATE OR REPLACE DEFINER = `root`@`localhost` PROCEDURE IF NOT EXISTS db.p(IN a INT, OUT b VARCHAR(10)) "
          "COMMENT 'x;y' SQL SECURITY INVOKER NOT DETERMINISTIC MODIFIES SQL DATA BEGIN SET b = 'a;b'; END;",
          " SELECT 1;"},
         ""},
        {"heads spread over executable comments",
         {"/*!50003 CREATE*/ /*!50020 DEFINER=`root`@`%`*/ /*!50003 PROCEDURE p() BEGIN SELECT 1; END */;",
          "\n/*!100108 CREATE PROCEDURE p() BEGIN SELECT 1; END */;",
          "\n/*M!100108 CREATE PROCEDURE p() BEGIN SELECT 1; END */;", "\nSELECT 2;"},
         ""},
        {"after SET STATEMENT",
         {"SET STATEMENT max_statement_time = 10 FOR CREATE PROCEDURE p() BEGIN SELECT 1; END;", " SELECT 2;"},
         ""},
        {"function",
         {"CREATE FUNCTION f(a INT) RETURNS VARCHAR(10) CHARSET utf8mb4 DETERMINISTIC BEGIN DECLARE x INT DEFAULT 0; "
          "RETURN CASE WHEN a > 0 THEN 'p' ELSE 'n' END; END;",
          "\nCREATE AGGREGATE FUNCTION g(x INT) RETURNS DOUBLE PRECISION BEGIN DECLARE s INT DEFAULT 0; "
          "LOOP FETCH GROUP NEXT ROW; SET s = s + x; END LOOP; END;",
          "\nCREATE FUNCTION h() RETURNS INT RETURN (SELECT COUNT(*) FROM t);", "\nSELECT h();"},
         ""},
        {"triggers",
         {"CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW SET NEW.a = 1;",
          "\nCREATE TRIGGER tr2 AFTER UPDATE ON t FOR EACH ROW FOLLOWS tr BEGIN IF NEW.a > 0 THEN SET @x = 1; END IF; "
          "END;",
          "\nCREATE TRIGGER tr3 BEFORE DELETE ON t FOR EACH ROW IF OLD.a > 0 THEN SET @y = 1; END IF;"},
         ""},
        {"events",
         {"CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO BEGIN DELETE FROM t; INSERT INTO t VALUES (1); END;",
          "\nCREATE EVENT e2 ON SCHEDULE AT CURRENT_TIMESTAMP + INTERVAL 1 HOUR DO INSERT INTO t VALUES (2);",
          "\nALTER EVENT e2 RENAME TO e3;"},
         ""},
        {"ALTER PROCEDURE has no body", {"ALTER PROCEDURE p COMMENT 'x';", " SELECT 1;"}, ""},
        {"compound blocks",
         {"BEGIN NOT ATOMIC DECLARE x INT; SET x = 1; SELECT x; END;",
          "\nIF @a > 0 THEN SELECT 1; ELSEIF @a < 0 THEN SELECT 2; ELSE SELECT 3; END IF;",
          "\nCASE @a WHEN 1 THEN SELECT 1; ELSE BEGIN END; END CASE;",
          "\nlbl: LOOP SET @i = @i + 1; IF @i > 3 THEN LEAVE lbl; END IF; END LOOP lbl;",
          "\nWHILE @i < 3 DO SET @i = @i + 1; END WHILE;", "\nREPEAT SET @i = @i + 1; UNTIL @i > 3 END REPEAT;",
          "\nl2: LOOP IF @i > 3 THEN LEAVE l2; END IF; END LOOP l2;",
          "\nREPEAT IF @i > 3 THEN SET @i = 0; END IF; UNTIL @i > 3 END REPEAT;",
          "\nFOR i IN 1..3 DO SELECT i; END FOR;", "\n`l b`: BEGIN NOT ATOMIC SELECT 1; END `l b`;",
          "\nBEGIN NOT ATOMIC lbl: WHILE 1 DO IF 1 THEN LEAVE lbl; END IF; END WHILE lbl; END;"},
         ""},
        {"transactions are no blocks",
         {"BEGIN;", " INSERT INTO t VALUES (1);", " COMMIT;", "\nBEGIN WORK;", " XA BEGIN 'x';", " XA END 'x';"},
         ""},
        {"functions and clauses named like blocks",
         {"SELECT IF(a, 1, 2), REPEAT('a', 3) FROM t;", " DROP TABLE IF EXISTS t;",
          "\nCREATE PROCEDURE p() BEGIN SET @s = REPEAT('a', 3); SELECT IF(1, 2, 3); DROP TABLE IF EXISTS t; "
          "SELECT CASE WHEN a THEN 1 END, end FROM t; END;",
          " SELECT 2;"},
         ""},
        {"handlers and cursors",
         {"CREATE PROCEDURE p() BEGIN DECLARE c CURSOR FOR SELECT 1; "
          "DECLARE EXIT HANDLER FOR SQLSTATE VALUE '23000', SQLEXCEPTION BEGIN ROLLBACK; END; "
          "DECLARE CONTINUE HANDLER FOR NOT FOUND IF @x THEN SET @y = 1; END IF; "
          "DECLARE CONTINUE HANDLER FOR 1062 SET @z = 1; INSERT INTO t VALUES (1); END;",
          " SELECT 2;"},
         ""},
        {"a CASE statement and expressions",
         {"CREATE PROCEDURE p() CASE WHEN @a THEN SET @b = CASE WHEN 1 THEN 2 ELSE 3 END; ELSE SELECT 1; END CASE;",
          " SELECT 2;"},
         ""},
        {"ORACLE blocks",
         {"DECLARE x INT := 1; BEGIN SELECT x; END;",
          "\nCREATE PROCEDURE p AS x INT; BEGIN x := 1; IF x > 0 THEN NULL; END IF; END;",
          // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one text, cut in two
          "\nCREATE OR REPLACE FUNCTION f(a INT) RETURN INT IS BEGIN RETURN a; EXCEPTION WHEN OTHERS THEN RETURN 0; "
          "END;",
          "\nBEGIN SELECT 1; END;", "\n<<lbl>> LOOP EXIT lbl WHEN 1; END LOOP lbl;",
          "\nWHILE @i < 3 LOOP @i := @i + 1; END LOOP;", "\nFOR i IN 1..3 LOOP NULL; END LOOP;"},
         ""},
        {"ORACLE packages",
         {"CREATE PACKAGE pkg AS FUNCTION f RETURN INT; PROCEDURE p(a INT); END pkg;",
          "\nCREATE PACKAGE BODY pkg AS v INT := 0; FUNCTION f RETURN INT AS BEGIN RETURN v; END; "
          "PROCEDURE p(a INT) IS BEGIN v := a; END; BEGIN v := 1; END pkg;",
          "\nCREATE OR REPLACE PACKAGE BODY pkg IS PROCEDURE p AS BEGIN NULL; END; END;", "\nSELECT 1;"},
         ""},
        {"quotes and comments inside programs",
         {"CREATE PROCEDURE p() BEGIN SELECT 'END;'; /* END; */ SELECT \"END;\"; -- END;\n SELECT `END;`; END;",
          "\nSELECT 1;"},
         ""},
        {"another delimiter: programs end at it",
         {"DELIMITER $$\n", "CREATE PROCEDURE p() BEGIN SELECT 1; END$$", "\nBEGIN NOT ATOMIC SELECT 1$$",
          "\nDELIMITER ;\n", "BEGIN NOT ATOMIC SELECT 1; END;"},
         "\n"},
        {"a program left open", {"SELECT 1;"}, "\nCREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2;\n"},
    };
    // Same four readings per case, so the block nesting must survive any cut through a keyword.
    for (const ScriptCase & c : cases)
        expectStatements(c);
}

// A program whose blocks never close (the server's own tests of broken
// programs) runs on only to a place the server never receives inside one
// statement (each checked against mariadb 10.11: the client's commands,
// and the server's refusal to define a program inside another).
TEST(ClientStatementsTest, ProgramsLeftOpenEndAtBounds)
{
    // Each case shows where an unclosed program stops: a client command, another program's head
    // the server refuses inside one, or nothing at all.
    const ScriptCase cases[] = {
        {"a DELIMITER line after a ';' inside it is the client's command",
         {"CREATE PROCEDURE p() BEGIN SELECT 1;\n  # c\n-- d\n  DELIMITER //\n", "SELECT 2; SELECT 3//",
          "\nDELIMITER ;\n", "SELECT 4;"},
         ""},
        {"and \\d there", {"BEGIN NOT ATOMIC SELECT 1; \\d //", "\nSELECT 2; END//"}, ""},
        {"and a statement there whose first word is DELIMITER",
         {"BEGIN NOT ATOMIC SELECT 1; DELIMITER $$ \nSELECT 2;", "\nSELECT 3$$", "\nEND$$"},
         ""},
        {"-- alone opens a comment there", {"BEGIN NOT ATOMIC SELECT 1;\n--x ' ;\nEND;", " SELECT 2;"}, ""},
        {"not on a line that goes on a statement",
         {"BEGIN NOT ATOMIC SELECT 1;\nSELECT 2\nDELIMITER //\n; END;", " SELECT 3;"},
         ""},
        {"a procedure refused inside another",
         {"CREATE PROCEDURE p() BEGIN IF 1 THEN SELECT 1; END;\nCREATE PROCEDURE q() BEGIN SELECT 2; END;",
          " SELECT 3;"},
         ""},
        {"with the prefixes the server takes",
         {"CREATE PROCEDURE p() BEGIN SELECT 1;\nSET STATEMENT max_statement_time = 1 FOR CREATE OR REPLACE "
          "DEFINER = 'root'@'localhost' PROCEDURE q() SELECT 2;",
          " SELECT 3;"},
         ""},
        {"triggers, events with a body, packages and ALTER PROCEDURE",
         // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one statement written on two lines
         {"BEGIN NOT ATOMIC SELECT 1; CREATE DEFINER = CURRENT_USER() TRIGGER tr BEFORE INSERT ON t FOR EACH ROW "
          "SET @a = 1;",
          " IF 1 THEN SELECT 1; CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO SELECT 2;",
          " LOOP SELECT 1; ALTER EVENT e ON SCHEDULE EVERY 2 DAY DO BEGIN SELECT 2; END;",
          " BEGIN NOT ATOMIC SELECT 1; CREATE PACKAGE BODY pk AS PROCEDURE x AS BEGIN NULL; END; END;",
          " WHILE 1 DO SELECT 1; ALTER PROCEDURE q COMMENT 'x';", " SELECT 3;"},
         ""},
        {"stored functions, with parameters or an ORACLE RETURN",
         {"BEGIN NOT ATOMIC SELECT 1; CREATE AGGREGATE FUNCTION IF NOT EXISTS d.f (x INT) RETURNS INT RETURN 1;",
          " BEGIN SELECT 1; CREATE FUNCTION f RETURN INT AS BEGIN RETURN 1; END;", " SELECT 3;"},
         ""},
        {"what the server takes inside a program ends nothing",
         {"BEGIN NOT ATOMIC SELECT 1; CREATE FUNCTION f RETURNS STRING SONAME 'f.so'; CREATE VIEW v AS SELECT 1; "
          "ALTER EVENT e COMMENT 'x'; CREATE TABLE procedure (a INT); SELECT 2; END;",
          " SELECT 3;"},
         ""},
        {"nor a head in an executable comment (a later version makes it a comment)",
         {"BEGIN NOT ATOMIC SELECT 1; /*!99999 CREATE PROCEDURE q() */ SELECT 2; END;",
          " BEGIN NOT ATOMIC SELECT 1; /*!99999 CREATE*/ PROCEDURE q() SELECT 2; END;",
          " BEGIN NOT ATOMIC SELECT 1; /*!50003 CREATE PROCEDURE q() SELECT 2 */; END;", " SELECT 3;"},
         ""},
        {"nor a head that is not a statement's",
         {"BEGIN NOT ATOMIC SELECT 1 FROM t WHERE a = 'CREATE PROCEDURE q() SELECT 1;'; -- CREATE PROCEDURE\n"
          "SELECT 2; END;",
          " SELECT 3;"},
         ""},
    };
    // Through expectStatements, so these bounds too must be found however the script is cut.
    for (const ScriptCase & c : cases)
        expectStatements(c);
}

// Deep nesting and things never closed: the state stays a few bytes, the
// ends come where they belong.
TEST(ClientStatementsTest, HostileInputStaysBounded)
{
    // 200000 rounds each open BEGIN, IF and CASE: 600000 nested blocks, plus the outer BEGIN NOT
    // ATOMIC.
    constexpr size_t kDepth = 200000;
    std::string nested = "BEGIN NOT ATOMIC ";
    for (size_t i = 0; i < kDepth; ++i)
        nested += "BEGIN IF 1 THEN CASE WHEN 1 THEN ";
    ClientStatements reader;
    Ends ends;
    const testing::HeapText open(nested);
    reader.read(open.view(), ends);
    // The opening text holds no ';' at all, so no end can be reported yet.
    EXPECT_TRUE(ends.empty());
    // Bytes are read but no end reached, so the reader must report a statement under way.
    EXPECT_TRUE(reader.inStatement());
    std::string closing;
    // Each round closes three levels, matching one round of the opening text.
    for (size_t i = 0; i < kDepth; ++i)
        closing += "; END; END IF; END;";
    // Closes the outer BEGIN NOT ATOMIC; only the ';' after it ends the statement.
    closing += " END;";
    const testing::HeapText close(closing);
    reader.read(close.view(), ends);
    // Exactly one end, at the full length, so none of the 600000 inner ';' signs ended the
    // statement early.
    EXPECT_EQ(ends, Ends{nested.size() + closing.size()});
    EXPECT_FALSE(reader.inStatement());

    // Each opening leaves a quote, a comment, a DELIMITER or \d argument, or a program open before
    // 8 MiB of ';' arrive.
    for (const char * opening : {"SELECT '", "SELECT \"", "SELECT `", "SELECT /*", "SELECT 1 -- ", "DELIMITER '",
                                 "\\d '", "CREATE PROCEDURE p() BEGIN "})
    {
        SCOPED_TRACE(opening);
        ClientStatements unclosed;
        Ends none;
        unclosed.read(opening, none);
        // One buffer of 1 << 20 = 1,048,576 ';' bytes, read eight times over.
        const testing::HeapText filler(std::string(1 << 20, ';'));
        for (int i = 0; i < 8; ++i)
            unclosed.read(filler.view(), none);
        EXPECT_LE(none.size(), 1u); // "\d '" ends the command where its argument does
        // The offset must reach the opening's length plus 8 << 20 = 8,388,608 bytes, so no byte is
        // skipped or counted twice.
        EXPECT_EQ(unclosed.offset(), std::string_view(opening).size() + (size_t{8} << 20));
    }
    EXPECT_LE(sizeof(ClientStatements), 576u); // with a doubtful place's state and the shells' lines
}

// The fuzz target's seeds and findings
// (tests/fuzz_corpus/client_statements_fuzz/) run cleanly through its entry.
TEST(ClientStatementsTest, SavedFuzzInputsRunCleanly)
{
    namespace fs = std::filesystem;
    // The corpus root comes from the SQLMASK_FUZZ_CORPUS macro; the fuzz target's inputs sit in a
    // directory under it.
    const fs::path dir = fs::path(SQLMASK_FUZZ_CORPUS) / "client_statements_fuzz";
    // ASSERT so a missing directory fails at once rather than iterating over nothing.
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    size_t replayed = 0;
    for (const auto & file : fs::directory_iterator(dir))
    {
        SCOPED_TRACE(file.path().filename().string());
        std::ifstream in(file.path(), std::ios::binary);
        // Read as binary so every byte, CR and zero bytes included, reaches the entry unchanged.
        const std::string input{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // The entry's result is not checked; an input passes if the entry returns without a gtest
        // failure or a crash.
        sqlmask_fuzz::ClientStatementsEntry({reinterpret_cast<const std::uint8_t *>(input.data()), input.size()});
        ++replayed;
    }
    // At least one file must have been replayed, or the loop above would pass without testing
    // anything.
    EXPECT_GT(replayed, 0u);
}

} // namespace
} // namespace sqlmask
