#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "handler/tests/log_stream.h"

/// Stored programs and compound blocks made of every kind, head prefix and
/// database qualifier, each with its own marker literal and a secret word
/// before or after it, in its piece or in another, sent to the running
/// program on standard input (on one line, piece by piece with the reply to
/// each awaited, and in a DELIMITER $$ script) and on the socket (one
/// request with ordinary statements before and after it). Every log line is
/// checked: a marker of a program that holds a secret word never shows; a
/// program whose only account-table name resolves to another database, and
/// every ordinary statement, show as they came.

namespace
{

using quistor_testing::Span;

/// A program of the generated set and whether it holds a secret word.
struct Program
{
    std::string text;
    std::string marker;
    /// Its marker never shows: it holds a secret word or names an account
    /// table. False where it names `user` only alone inside a program of
    /// another database, which resolves it there, or after another
    /// database's name: then it shows as it came. (Inside a compound block,
    /// where no database is known, a column `User` of a data change counts
    /// as the account table named alone.)
    bool secret = true;
    /// Its head stands in executable comments, which the server reading
    /// also reads as comments: a data change of `user` after a ';' of the
    /// body then begins a statement of its own. As one client statement
    /// (standard input) the marker is masked with it; in a request, what
    /// follows the table's name.
    bool head_in_comments = false;
    /// The marker stands in a piece before the one of the secret word.
    bool marker_first = false;
};

/// Where the secret word stands: in the marker's statement before or after
/// the marker, or in a statement of its own before or after it.
enum class Placement
{
    BEFORE_IN_PIECE,
    AFTER_IN_PIECE,
    EARLIER_PIECE,
    LATER_PIECE,
};
constexpr Placement PLACEMENTS[]
    = {Placement::BEFORE_IN_PIECE, Placement::AFTER_IN_PIECE, Placement::EARLIER_PIECE, Placement::LATER_PIECE};
const char * const QUALIFIERS[] = {"", "mysql.", "MySQL.", "d."};

/// The body statements of a program: a marker literal and a secret word
/// placed as asked. The secret word is PASSWORD, IDENTIFIED, EXECUTE,
/// PREPARE or the account table `user` (qualified by `table_qualifier`),
/// chosen by `turn`.
std::string body(Placement placement, const std::string & marker, const std::string & table_qualifier, size_t turn)
{
    const std::string m = "'" + marker + "'";
    const std::string table = table_qualifier + "user";
    switch (placement)
    {
        case Placement::BEFORE_IN_PIECE:
            return turn % 3 == 0 ? "SET @p = PASSWORD(@x), @m = " + m + ";"
                : turn % 3 == 1  ? "UPDATE " + table + " SET Host = " + m + " WHERE User = 'app';"
                                 : "ALTER USER app IDENTIFIED BY " + m + ";";
        case Placement::AFTER_IN_PIECE:
            return turn % 3 == 0 ? "SET @m = " + m + ", @p = PASSWORD(@x);"
                : turn % 3 == 1  ? "UPDATE t SET a = " + m + " WHERE a IN (SELECT Host FROM " + table + ");"
                                 : "SET @m = " + m + ", @s = 'ALTER USER app IDENTIFIED BY ''x''';";
        default:
        {
            static const char * const SECRETS[]
                = {"SET @p = PASSWORD(@x);", "UPDATE {t} SET Host = Host WHERE User = 'app';", "EXECUTE IMMEDIATE @s;",
                   "PREPARE st FROM @s;", "ALTER USER app IDENTIFIED BY @s;"};
            std::string secret = SECRETS[turn % 5];
            if (const size_t at = secret.find("{t}"); at != std::string::npos)
                secret.replace(at, 3, table);
            const std::string mark = "SET @m = " + m + ";";
            return placement == Placement::EARLIER_PIECE ? secret + " " + mark : mark + " " + secret;
        }
    }
}

/// Whether the body names the account table (and nothing else secret).
bool namesOnlyTheTable(const std::string & text)
{
    return text.find("user") != std::string::npos && text.find("PASSWORD") == std::string::npos
        && text.find("IDENTIFIED") == std::string::npos && text.find("EXECUTE") == std::string::npos
        && text.find("PREPARE") == std::string::npos;
}

/// The head of a program definition: CREATE [OR REPLACE] with a prefix, or
/// ALTER. `prefix` 0 to 6: none, SET STATEMENT, four DEFINER forms, the
/// executable comments of a dump (which then close after the program).
std::string head(const std::string & verb, size_t prefix)
{
    switch (prefix)
    {
        case 1:
            return "SET STATEMENT max_statement_time=0 FOR " + verb;
        case 2:
            return verb + " DEFINER = root@localhost";
        case 3:
            return verb + " DEFINER=`root`@`%`";
        case 4:
            return verb + " DEFINER='root'@'localhost'";
        case 5:
            return verb + " DEFINER=CURRENT_USER";
        case 6:
            return "/*!50003 " + verb + "*/ /*!50020 DEFINER=`root`@`localhost`*/ /*!50003";
        default:
            return verb;
    }
}
constexpr size_t PREFIXES = 8;

enum class Kind
{
    PROCEDURE,
    FUNCTION,
    TRIGGER,
    EVENT,
    ALTER_EVENT,
    PACKAGE,
    PACKAGE_BODY,
};
constexpr Kind KINDS[] = {Kind::PROCEDURE,   Kind::FUNCTION, Kind::TRIGGER,     Kind::EVENT,
                          Kind::ALTER_EVENT, Kind::PACKAGE,  Kind::PACKAGE_BODY};

/// A stored-program definition: `prefix` 7 labels its body.
Program definition(Kind kind, size_t prefix, const std::string & q, Placement placement, size_t n)
{
    Program program;
    program.marker = "Mk" + std::to_string(n) + "Z";
    const std::string id = std::to_string(n);
    /// The program's own database decides what an unqualified `user` is.
    const std::string inner = body(placement, program.marker, "", n);
    const bool labelled = prefix == 7;
    const std::string block = labelled ? "lbl" + id + ": BEGIN " + inner + " END lbl" + id : "BEGIN " + inner + " END";
    const std::string verb = kind == Kind::ALTER_EVENT ? "ALTER" : n % 2 == 0 ? "CREATE" : "CREATE OR REPLACE";
    const std::string start = head(verb, labelled ? 0 : prefix);
    std::string rest;
    switch (kind)
    {
        case Kind::PROCEDURE:
            rest = " PROCEDURE " + q + "p" + id + "() " + block;
            break;
        case Kind::FUNCTION:
            rest = " FUNCTION " + q + "f" + id + "() RETURNS INT " + block.substr(0, block.rfind(" END"))
                + " RETURN 1; " + block.substr(block.rfind("END"));
            break;
        case Kind::TRIGGER:
            rest = " TRIGGER " + q + "tr" + id + " BEFORE INSERT ON t FOR EACH ROW " + block;
            break;
        case Kind::EVENT:
            rest = " EVENT " + q + "e" + id + " ON SCHEDULE EVERY 1 DAY DO " + block;
            break;
        case Kind::ALTER_EVENT:
            rest = " EVENT " + q + "e" + id + " DO " + block;
            break;
        case Kind::PACKAGE:
        {
            /// A specification holds no statements: the marker is its
            /// comment, the secret word a routine's name.
            const bool before = placement == Placement::BEFORE_IN_PIECE || placement == Placement::EARLIER_PIECE;
            rest = " PACKAGE " + q + (before ? "pk_password" : "pk") + id + " COMMENT '" + program.marker
                + "' AS PROCEDURE p1; " + (before ? "PROCEDURE p2;" : "PROCEDURE set_password;") + " END";
            break;
        }
        case Kind::PACKAGE_BODY:
            rest = " PACKAGE BODY " + q + "pk" + id + " AS PROCEDURE p1 AS " + block + "; END";
            break;
    }
    program.text = start + rest + (prefix == 6 ? " */" : "");
    program.secret = !(q == "d." && namesOnlyTheTable(inner) && kind != Kind::PACKAGE);
    program.head_in_comments = !program.secret && prefix == 6 && inner.find("; UPDATE user") != std::string::npos;
    program.marker_first = placement == Placement::LATER_PIECE;
    return program;
}

enum class Block
{
    BEGIN_NOT_ATOMIC,
    IF,
    CASE,
    LOOP,
    WHILE,
    REPEAT,
    FOR,
    ORACLE_DECLARE,
};
constexpr Block BLOCKS[] = {Block::BEGIN_NOT_ATOMIC, Block::IF,  Block::CASE,          Block::LOOP, Block::WHILE,
                            Block::REPEAT,           Block::FOR, Block::ORACLE_DECLARE};

/// A compound block, labelled or not (IF, CASE and an ORACLE block take no
/// label): `q` qualifies the account table.
Program compound(Block kind, bool labelled, const std::string & q, Placement placement, size_t n)
{
    Program program;
    program.marker = "Mk" + std::to_string(n) + "Z";
    const std::string id = std::to_string(n);
    const std::string inner = body(placement, program.marker, q, n);
    const std::string label = "l" + id;
    const std::string open = labelled ? label + ": " : "";
    const std::string close = labelled ? " " + label : "";
    switch (kind)
    {
        case Block::BEGIN_NOT_ATOMIC:
            program.text = labelled ? open + "BEGIN " + inner + " END" + close : "BEGIN NOT ATOMIC " + inner + " END";
            break;
        case Block::IF:
            program.text = "IF 1 = 1 THEN " + inner + " END IF";
            break;
        case Block::CASE:
            program.text = "CASE WHEN 1 = 1 THEN " + inner + " END CASE";
            break;
        case Block::LOOP:
            program.text = label + ": LOOP " + inner + " LEAVE " + label + "; END LOOP " + label;
            break;
        case Block::WHILE:
            program.text = open + "WHILE 0 DO " + inner + " END WHILE" + close;
            break;
        case Block::REPEAT:
            program.text = open + "REPEAT " + inner + " UNTIL 1 END REPEAT" + close;
            break;
        case Block::FOR:
            program.text = open + "FOR i IN 1..1 DO " + inner + " END FOR" + close;
            break;
        case Block::ORACLE_DECLARE:
            program.text = "DECLARE v INT := 0; BEGIN " + inner + " END";
            break;
    }
    program.secret = !(q == "d." && namesOnlyTheTable(inner));
    program.marker_first = placement == Placement::LATER_PIECE;
    return program;
}

bool oracle(const Program & program)
{
    return program.text.find("PACKAGE") != std::string::npos || program.text.starts_with("DECLARE");
}

/// Every program of the set.
std::vector<Program> programs()
{
    std::vector<Program> out;
    size_t n = 0;
    for (const Kind kind : KINDS)
        for (size_t prefix = 0; prefix < PREFIXES; ++prefix)
        {
            if (prefix == 7 && kind == Kind::PACKAGE)
                continue;
            for (const char * q : QUALIFIERS)
                for (const Placement placement : PLACEMENTS)
                    out.push_back(definition(kind, prefix, q, placement, n++));
        }
    for (const Block kind : BLOCKS)
        for (const bool labelled : {false, true})
        {
            if (labelled && (kind == Block::IF || kind == Block::CASE || kind == Block::ORACLE_DECLARE))
                continue;
            for (const char * q : QUALIFIERS)
                for (const Placement placement : PLACEMENTS)
                    out.push_back(compound(kind, labelled, q, placement, n++));
        }
    return out;
}

/// A stream of client statements and what each is.
struct Stream
{
    /// What follows each statement.
    std::string separator = "\n";
    std::string text;
    /// The programs whose marker comes in a piece before their secret
    /// word's, those that hold a secret word, and their markers.
    std::vector<Span> marker_first_spans;
    std::vector<Span> secret_spans;
    std::vector<std::string> hidden;
    /// Markers that must show.
    std::vector<std::string> shown;

    void ordinary(const std::string & sql) { text += sql + separator; }
    void add(const Program & program, const std::string & sql)
    {
        const Span span{text.size(), text.size() + sql.size()};
        text += sql + separator;
        const bool masked = program.secret || program.head_in_comments;
        (masked ? hidden : shown).push_back(program.marker);
        if (program.marker_first)
            marker_first_spans.push_back(span);
        if (masked)
            secret_spans.push_back(span);
    }
};

/// The programs as standard input sends them, each between ordinary statements:
/// as client statements ended by ';', or in DELIMITER $$ scripts.
Stream standardInputStream(bool delimiter_scripts, const std::string & separator = "\n")
{
    Stream stream;
    stream.separator = separator;
    size_t n = 0;
    for (const Program & program : programs())
    {
        const std::string keep = std::to_string(n++);
        if (oracle(program))
            stream.ordinary("SET sql_mode = ORACLE;");
        stream.ordinary(
            std::string("SELECT 'keep").append(keep).append("' AS k, \"semi;colon ").append(keep).append("\" AS s;"));
        stream.add(program,
                   delimiter_scripts ? "DELIMITER $$\n" + program.text + "$$\nDELIMITER ;" : program.text + ";");
        stream.ordinary("INSERT INTO t VALUES ('after" + keep + "', 0x41);");
        if (oracle(program))
            stream.ordinary("SET sql_mode = DEFAULT;");
    }
    return stream;
}

/// Checks every line of the log of `stream` read on standard input: no
/// hidden marker anywhere, the shown ones as they came, and each piece's
/// lines unmasked outside the secret programs.
void expectStandardInputLog(const Stream & stream, const std::vector<std::string> & log)
{
    std::string all;
    for (const std::string & message : log)
        all += message + "\n";
    size_t leaks = 0;
    for (const std::string & marker : stream.hidden)
        if (all.find(marker) != std::string::npos && ++leaks <= 20)
            ADD_FAILURE() << marker << " shown in the log";
    EXPECT_EQ(leaks, 0u);
    for (const std::string & marker : stream.shown)
        EXPECT_NE(all.find("'" + marker + "'"), std::string::npos) << marker << " masked";

    const std::vector<Span> pieces = quistor_testing::standardInputPieces(stream.text);
    const auto groups = quistor_testing::recvGroups(log);
    ASSERT_EQ(groups.size(), pieces.size());
    size_t masked = 0;
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        const auto first = std::lower_bound(stream.secret_spans.begin(), stream.secret_spans.end(), pieces[i].begin,
                                            [](const Span & span, size_t at) { return span.end <= at; });
        const bool secret = first != stream.secret_spans.end() && first->meets(pieces[i]);
        const std::vector<Span> near(first, std::min(first + 2, stream.secret_spans.end()));
        bool ok = quistor_testing::showsOutside(std::string_view(groups[i].front()).substr(10), stream.text, pieces[i],
                                                near);
        for (const std::string & message : groups[i])
            ok = ok && (secret || message.find("***") == std::string::npos);
        if (!ok && ++masked <= 20)
            ADD_FAILURE() << "ordinary text masked in the lines of piece "
                          << stream.text.substr(pieces[i].begin, pieces[i].end - pieces[i].begin) << ":\n"
                          << groups[i].front();
    }
    EXPECT_EQ(masked, 0u);
}

TEST(LogUnitsGenerated, ProgramsOnOneLineOfStandardInput)
{
    const Stream stream = standardInputStream(false);
    expectStandardInputLog(stream, quistor_testing::standardInputLog(stream.text));
}

TEST(LogUnitsGenerated, ProgramsInDelimiterScripts)
{
    const Stream stream = standardInputStream(true);
    expectStandardInputLog(stream, quistor_testing::standardInputLog(stream.text));
}

/// Each piece sent alone, and the reply to the first piece of each program
/// whose marker comes before its secret word awaited before the next is
/// sent: the log of that piece is written before the secret word has come.
/// (On one line: each reply is one line.)
TEST(LogUnitsGenerated, ProgramsSentPieceByPiece)
{
    const Stream stream = standardInputStream(false, " ");
    quistor_testing::TempDir dir;
    quistor_testing::QuistorProcess program(dir, {.stdio = quistor_testing::QuistorProcess::Stdio::pipes});
    size_t replies = 0;
    size_t sent = 0;
    for (const Span & piece : quistor_testing::standardInputPieces(stream.text))
    {
        ASSERT_TRUE(program.send(stream.text.substr(sent, piece.end - sent)));
        sent = piece.end;
        if (stream.text[piece.end - 1] != ';')
            continue;
        ++replies;
        const bool first
            = std::any_of(stream.marker_first_spans.begin(), stream.marker_first_spans.end(), [&](const Span & span) {
                  return piece.begin <= span.begin && span.begin < piece.end && piece.end < span.end;
              });
        if (!first)
            continue;
        ASSERT_TRUE(program.waitFor([&] {
            const std::string & out = program.out();
            return static_cast<size_t>(std::count(out.begin(), out.end(), '\n')) >= replies;
        })) << replies;
    }
    program.closeInput();
    EXPECT_EQ(program.end(0, quistor_testing::QuistorProcess::forever), 0);
    expectStandardInputLog(stream, quistor_testing::logMessages(dir));
}

/// The lines of a request that show what they must not: the ordinary
/// statement before the program shows as it came in every line that shows
/// it, and so does the one after, unless the parser could not read the
/// program (then masking may run to the end of the request); the program's
/// marker shows in none when it holds a secret word, and no line is masked
/// when it does not (but for a head in executable comments, whose marker
/// shows in every line that shows its statement).
std::string wrongRequestLines(const std::vector<std::string> & lines, const std::string & before,
                              const std::string & after, const Program & program)
{
    const bool unread = std::any_of(lines.begin(), lines.end(),
                                    [](const std::string & line) { return line.starts_with("parse sql failed"); });
    std::string wrong;
    for (const std::string & line : lines)
    {
        const bool before_masked = line.find("keep") != std::string::npos && line.find(before) == std::string::npos;
        const bool after_masked = (!unread || !program.secret) && line.find("gone") != std::string::npos
            && line.find(after) == std::string::npos;
        const bool shown = program.secret ? line.find(program.marker) != std::string::npos
            : program.head_in_comments
            ? line.find("SET @m = ") != std::string::npos && line.find(program.marker) == std::string::npos
            : line.find("***") != std::string::npos;
        if (before_masked || after_masked || shown)
            wrong += line + "\n";
    }
    return wrong;
}

TEST(LogUnitsGenerated, ProgramsInSocketRequests)
{
    const std::vector<Program> all = programs();
    std::vector<std::string> requests;
    std::vector<std::string> befores;
    std::vector<std::string> afters;
    for (size_t i = 0; i < all.size(); ++i)
    {
        befores.push_back("SELECT 'keep" + std::to_string(i) + "' AS k;");
        afters.push_back("INSERT INTO t VALUES ('gone" + std::to_string(i) + "', \"x;y\");");
        requests.push_back(befores.back() + "\n" + all[i].text + ";\n" + afters.back());
    }
    const auto groups = quistor_testing::recvGroups(quistor_testing::socketLog(requests));
    ASSERT_EQ(groups.size(), requests.size());
    size_t wrong = 0;
    for (size_t i = 0; i < all.size(); ++i)
        if (const std::string lines = wrongRequestLines(groups[i], befores[i], afters[i], all[i]);
            !lines.empty() && ++wrong <= 20)
            ADD_FAILURE() << "request:\n" << requests[i] << "\nlogged:\n" << lines;
    EXPECT_EQ(wrong, 0u);
}

/// Requests whose secrets hide behind quoting that only some reading sees,
/// and statements that name an account table: none of the listed texts
/// shows in any line of their log.
TEST(LogUnitsGenerated, PinnedSocketRequests)
{
    struct Pinned
    {
        std::string request;
        std::vector<std::string> hidden;
    };
    const std::vector<Pinned> pinned = {
        {"SELECT * FROM (SELECT 1 AS `$a$`) t WHERE 1 = $a$; ALTER USER b IDENTIFIED BY 'p1$a$;' , c IDENTIFIED BY "
         "'pw' -- '",
         {"pw", "p1"}},
        {" b] , 'c'; SET PASSWORD = 'p'; SELECT [d ", {"'c'", "'p'"}},
        {"X'50415353574f5244' , hunter2'", {"hunter2"}},
        /// Reads `user` where quistor knows no default database: kept masked.
        {"SET @b = (SELECT COUNT(*) FROM user), @a = 'hunter2'", {"hunter2"}},
        {"UPDATE (SELECT 'hunter2' AS p) AS x, mysql.global_priv g SET g.Priv = JSON_SET(g.Priv, "
         "'$.authentication_string', PASSWORD(x.p)) WHERE g.User = 'b'",
         {"hunter2"}},
        {"WITH x AS (SELECT 'hunter2' p) INSERT INTO mysql.global_priv VALUES ('localhost','b','hunter2')",
         {"hunter2"}},
        /// A program of another database ends before the statement that writes `user`.
        {"CREATE PROCEDURE d.p() BEGIN SELECT 1; END; UPDATE user SET plugin = 'hunter2' WHERE User = 'b'",
         {"hunter2"}},
        {"CREATE TRIGGER d.t BEFORE INSERT ON t FOR EACH ROW SET @a = 1; DELETE FROM servers WHERE Host = 'hunter2'",
         {"hunter2"}},
    };
    std::vector<std::string> requests;
    requests.reserve(std::size(pinned));
    for (const Pinned & pin : pinned)
        requests.push_back(pin.request);
    const auto groups = quistor_testing::recvGroups(quistor_testing::socketLog(requests));
    ASSERT_EQ(groups.size(), requests.size());
    for (size_t i = 0; i < pinned.size(); ++i)
        for (const std::string & line : groups[i])
            for (const std::string & text : pinned[i].hidden)
                EXPECT_EQ(line.find(text), std::string::npos) << pinned[i].request << "\n" << line;
}

/// Programs on standard input whose secret value comes before the secret
/// word that makes it one, in an earlier piece, among ordinary statements.
TEST(LogUnitsGenerated, PinnedStandardInputPrograms)
{
    const std::vector<std::string> secret = {
        "BEGIN NOT ATOMIC DECLARE x VARCHAR(40) DEFAULT 'pw'; EXECUTE IMMEDIATE CONCAT('ALTER USER app IDENTIFIED BY "
        "', QUOTE(x)); END;",
        "BEGIN NOT ATOMIC DECLARE cmd TEXT DEFAULT 'ALTER USER app IDENTIFIED BY '; SET @n = 1; SET cmd = CONCAT(cmd, "
        "QUOTE('pw')); EXECUTE IMMEDIATE cmd; END;",
        "/*!50000 CREATE PROCEDURE p() BEGIN SELECT 1; SET @p = 'hunter2', @q = PASSWORD('x'); END */;",
        "CREATE TABLE t (a INT) CONNECTION='mysql://u:p;w@h/db/t';",
    };
    Stream stream;
    for (size_t i = 0; i < secret.size(); ++i)
    {
        stream.ordinary("SELECT 'keep" + std::to_string(i) + "', \"a;b\";");
        stream.secret_spans.push_back({stream.text.size(), stream.text.size() + secret[i].size()});
        stream.text += secret[i] + "\n";
    }
    stream.ordinary("UPDATE t SET a = 'last' WHERE b = \"c;d\";");
    const std::vector<std::string> log = quistor_testing::standardInputLog(stream.text);
    for (const std::string & line : log)
        for (const char * text : {"pw", "hunter2", "u:p", "w@h", ":p;"})
            EXPECT_EQ(line.find(text), std::string::npos) << text << " in: " << line;
    expectStandardInputLog(stream, log);
}

/// Rows moved into an account table under another name (each script stored
/// its row in mysql.servers on MariaDB 10.11 through the mariadb client):
/// the statement that writes the other name is masked, and ordinary
/// statements that share its words (a literal, a column, another database's
/// table) show as they came.
TEST(LogUnitsGenerated, PinnedStandardInputFollowedTables)
{
    const std::string row = " VALUES ('s1','h','d','u','pwMoved','0','','mysql','');";
    const std::vector<std::vector<std::string>> scripts = {
        {"RENAME TABLE mysql.servers TO test.s1;", "INSERT INTO test.s1" + row,
         "RENAME TABLE test.s1 TO mysql.servers;"},
        {"ALTER TABLE mysql.servers RENAME TO mysql.s2;", "INSERT INTO mysql.s2" + row,
         "ALTER TABLE mysql.s2 RENAME TO mysql.servers;"},
        {"CREATE TABLE test.s3 LIKE mysql.servers;", "INSERT INTO test.s3" + row,
         "RENAME TABLE mysql.servers TO test.s3old, test.s3 TO mysql.servers;"},
        {"CREATE TABLE test.s4 LIKE mysql.servers;", "ALTER TABLE test.s4 PARTITION BY KEY() PARTITIONS 1;",
         "INSERT INTO test.s4" + row, "ALTER TABLE test.s4 EXCHANGE PARTITION p0 WITH TABLE mysql.servers;"},
        {"SET SESSION binlog_format=STATEMENT;", "RENAME TABLE mysql.servers TO test.s6;", "INSERT INTO test.s6" + row,
         "RENAME TABLE test.s6 TO mysql.servers;"},
    };
    for (const std::vector<std::string> & script : scripts)
    {
        Stream stream;
        stream.ordinary("SELECT 'keep', \"a;b\";");
        for (const std::string & statement : script)
        {
            if (statement.starts_with("SET SESSION"))
            {
                stream.ordinary(statement);
                continue;
            }
            stream.secret_spans.push_back({stream.text.size(), stream.text.size() + statement.size()});
            stream.text += statement + "\n";
        }
        /// The table's words elsewhere: a literal, a column, another database.
        stream.ordinary("INSERT INTO t VALUES ('s1', 's2', 's3', 's4', 's6', 'test');");
        stream.ordinary("UPDATE t SET s1 = 'a', test = 'b' WHERE s3 = 'c';");
        stream.ordinary("INSERT INTO other.s1 VALUES ('x'), ('y');");
        stream.ordinary("INSERT INTO t (s1, s2, s4) SELECT 'e', test, 'f' FROM other.s4;");
        const std::vector<std::string> log = quistor_testing::standardInputLog(stream.text);
        for (const std::string & line : log)
            EXPECT_EQ(line.find("pwMoved"), std::string::npos) << line;
        expectStandardInputLog(stream, log);
    }
}

}
