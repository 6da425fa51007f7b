#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "handler/log/standard_input_log.h"
#include "handler/log/tests/captured_log.h"
#include "handler/log/tests/secret_request_maker.h"
#include "handler/log/tests/stdin_front_end.h"

/// The log of standard input shows the same lines, masked the same way,
/// wherever read() cuts the input: the same script read whole, a chunk of
/// the front end's size at a time, a byte at a time and cut at random
/// places, seeded.

namespace
{

using quistor_testing::everyChunk;
using quistor_testing::feedAsFrontEnd;

constexpr uint32_t SEED = 20261217;
/// Random cut sets tried on each script.
constexpr int CUT_SETS = 6;

/// A mark line logged after each feeding.
constexpr std::string_view MARK = "~~fed";

/// Scripts that read otherwise at some place: quotes, comments and
/// executable comments holding ';', client commands, delimiters, programs,
/// bytes that are not UTF-8, and a mode set by a procedure call.
const std::vector<std::string> & hostileScripts()
{
    static const std::vector<std::string> scripts = {
        "ALTER USER a IDENTIFIED BY 'p' /*M!999999 /* */ ; it's */ , b IDENTIFIED BY 'x' -- '\n;",
        std::string("ALTER USER a IDENTIFIED BY 'p' /*M!999999 /* */ ; it's */ , b IDENTIFIED BY 'x' -- '\n;\n")
            + "SELECT 1;\nCREATE USER c IDENTIFIED BY 'y';\n",
        "SELECT 1 /*!99999 a; */; CREATE USER u IDENTIFIED BY 'pw1';",
        "CREATE USER u17 IDENTIFIED BY 'S3c\\'r3t17;tail';\nCREATE USER u18 IDENTIFIED BY 'S3cr3t18';\n",
        "SELECT 1 -- a;'\n; CREATE USER u IDENTIFIED BY 'hunter2';",
        std::string("DELIMITER //\nCREATE PROCEDURE p() BEGIN DECLARE x TEXT DEFAULT 'pw2'; ")
            + "EXECUTE IMMEDIATE CONCAT('ALTER USER app IDENTIFIED BY ', QUOTE(x)); END //\nDELIMITER ;\nSELECT "
              "'a;b';\n",
        "BEGIN NOT ATOMIC DECLARE x TEXT DEFAULT 'pw3'; SET @x = PASSWORD('y'); END;\nSELECT 2;\n",
        "warnings\r\nDELIMITER //\r\nBEGIN NOT ATOMIC DECLARE x TEXT DEFAULT 'pw4'; SELECT PASSWORD('a'); END //\r\n",
        std::string("use mysql\nsandbox\nUPDATE (SELECT 'pw5' AS p) AS x, servers s SET s.Password = x.p WHERE "
                    "s.Server_name = ")
            + "'s1';\n",
        "D\xc9LIMITER //\nBEGIN NOT ATOMIC DECLARE x TEXT DEFAULT 'pw6'; SELECT PASSWORD('a'); END //\n",
        "DELIMITER ;\rX\nBEGIN NOT ATOMIC DECLARE x TEXT DEFAULT 'pw7'; SELECT PASSWORD('a'); END;\rX\n",
        "DELIMITER //" + std::string(250, 'a') + "\\\\\nSELECT 'pw8', PASSWORD('a') \\d $$\n;\n",
        std::string("DELIMITER //\nCREATE SERVER s9 FOREIGN DATA WRAPPER mysql OPTIONS (HOST \\d '//'\n//', USER 'u', ")
            + "PASSWORD 'pw9', PORT 3306) //\n",
        "DELIMITER \xc3\xa9\nBEGIN NOT ATOMIC DECLARE x TEXT DEFAULT 'pw10'; SELECT PASSWORD('a'); END \xc3\xa9\n",
        "CALL p();\nSELECT \"a\\\"';\"; CREATE USER u IDENTIFIED BY 'pw11';\nSELECT 'it\\'s; ok';\n",
        "SET NAMES big5;\nSELECT '\xa4\\'; CREATE USER u IDENTIFIED BY 'pw12';\nSELECT 'a\xa4\\';\n",
        std::string("\xEF\xBB\xBF") + "CREATE PROCEDURE p() BEGIN SELECT 'pw13'; SELECT PASSWORD('x'); END;\n",
        "SELECT $$it's; $$; CREATE USER u IDENTIFIED BY 'pw14';\n",
        std::string("PREPARE s FROM 'SET sql_mode=''ANSI_QUOTES'''; EXECUTE s;\nSELECT \"a'b\"; ")
            + "CREATE USER u IDENTIFIED BY \"pw15\";\n",
        "CREATE USER u IDENTIFIED BY 'open quote; SELECT 1;\n",
        "SELECT 1; /* open comment; CREATE USER u IDENTIFIED BY 'pw16';\n",
        "CREATE PROCEDURE p() BEGIN SELECT 'pw17', '\xE0\\\\'; END; SET PASSWORD = 'x' '; END;\n",
    };
    return scripts;
}

/// Scripts made of generated requests, each holding secrets and every kind
/// of quoting and comment, several to a script.
std::vector<std::string> generatedScripts(size_t count)
{
    loggable_test::SecretRequestMaker maker(SEED);
    std::vector<std::string> scripts;
    for (size_t i = 0; i < count; ++i)
    {
        std::string script;
        for (int r = 0; r < 3; ++r)
            script += maker.request().text + "\n";
        scripts.push_back(std::move(script));
    }
    return scripts;
}

/// Random cut sets of `size` bytes: a few places, or many.
std::vector<std::vector<size_t>> randomCuts(size_t size, std::mt19937 & random)
{
    std::vector<std::vector<size_t>> sets;
    if (size < 2)
        return sets;
    for (int s = 0; s < CUT_SETS; ++s)
    {
        std::vector<size_t> cuts;
        const size_t count = s % 2 == 0 ? 1 + random() % 3 : 1 + random() % (size / 2 + 1);
        for (size_t i = 0; i < count; ++i)
            cuts.push_back(1 + random() % (size - 1));
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        sets.push_back(std::move(cuts));
    }
    return sets;
}

struct Feeding
{
    size_t script = 0;
    std::vector<size_t> cuts;
};

std::string describe(const std::vector<size_t> & cuts)
{
    std::string res;
    for (const size_t at : cuts)
        res += (res.empty() ? "" : ",") + std::to_string(at);
    return res.size() > 200 ? res.substr(0, 200) + "..." : res;
}

/// Feeds each script whole and with each cut set, in one log; returns the
/// lines of each feeding.
std::vector<std::vector<std::string>> feedAll(const std::vector<std::string> & scripts,
                                              const std::vector<Feeding> & feedings)
{
    quistor_testing::CapturedLog log;
    for (const Feeding & feeding : feedings)
    {
        {
            StandardInputLog input(size_t{1} << 20);
            feedAsFrontEnd(input, scripts[feeding.script], feeding.cuts);
        }
        LOG_CRIT << MARK;
    }
    std::vector<std::vector<std::string>> res(1);
    for (std::string & line : log.lines())
        if (line == MARK)
            res.emplace_back();
        else
            res.back().push_back(std::move(line));
    res.pop_back();
    return res;
}

/// Each script's lines, read whole and cut: the same.
void expectCutsChangeNothing(const std::vector<std::string> & scripts)
{
    std::mt19937 random(SEED);
    std::vector<Feeding> feedings;
    for (size_t s = 0; s < scripts.size(); ++s)
    {
        const size_t size = scripts[s].size();
        feedings.push_back({s, {}});
        feedings.push_back({s, everyChunk(size, 1)});
        feedings.push_back({s, everyChunk(size, 7)});
        for (std::vector<size_t> & cuts : randomCuts(size, random))
            feedings.push_back({s, std::move(cuts)});
    }
    const auto lines = feedAll(scripts, feedings);
    ASSERT_EQ(lines.size(), feedings.size());
    size_t whole = 0;
    size_t differ = 0;
    for (size_t f = 0; f < feedings.size(); ++f)
    {
        if (feedings[f].cuts.empty())
        {
            whole = f;
            continue;
        }
        if (lines[f] == lines[whole])
            continue;
        ++differ;
        std::string shown;
        for (size_t l = 0; l < std::max(lines[f].size(), lines[whole].size()); ++l)
        {
            const std::string a = l < lines[whole].size() ? lines[whole][l] : "(none)";
            const std::string b = l < lines[f].size() ? lines[f][l] : "(none)";
            if (a != b)
                shown.append("\n  whole: ").append(a).append("\n  cut:   ").append(b);
        }
        ADD_FAILURE() << "script " << feedings[f].script << " cut at " << describe(feedings[f].cuts) << ":" << shown;
    }
    EXPECT_EQ(differ, 0U);
}

TEST(StandardInputCuts, HostileScriptsReadTheSameWhereverCut)
{
    expectCutsChangeNothing(hostileScripts());
}

/// The seeds and findings of the fuzz target (handler/log/fuzz/stdin_cuts_fuzz.cpp):
/// two bytes that pick its cuts, then the script.
TEST(StandardInputCuts, FuzzFindingsReadTheSameWhereverCut)
{
    const std::filesystem::path corpus = std::filesystem::path(HANDLER_FUZZ_CORPUS) / "stdin_cuts_fuzz";
    std::vector<std::string> scripts;
    for (const auto & entry : std::filesystem::directory_iterator(corpus))
    {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (bytes.size() > 2)
            scripts.push_back(bytes.substr(2));
    }
    ASSERT_GE(scripts.size(), 4U);
    expectCutsChangeNothing(scripts);
}

/// A quoting's reading starts where the script first holds a byte it may
/// read otherwise (a backslash once the script may have set a mode), not
/// where the part fed that holds it begins.
TEST(StandardInputCuts, GeneratedScriptsReadTheSameWhereverCut)
{
    expectCutsChangeNothing(generatedScripts(150));
}

/// A backslash in a quote, then a statement that may set a mode in the same
/// piece: the mode's reading starts at the next backslash, read whole or cut.
TEST(StandardInputCuts, ModeReadingStartsWhereverCut)
{
    expectCutsChangeNothing(
        {"CREATE USER 'u'@'%' IDENTIFIED BY 'a\\'Mk808Z';\nCreate USER U iDenTIfiED By // c\n"
         "900008099;\n\n SELECT \"a;SET PASSWORD = 'Mk810Z'\" ;CREATE DEFINER=`root`@`%` PROCEDURE "
         "p(IN n TEXT) BEGIN EXECUTE IMMEDIATE CONCAT('ALTER USER ', n, ' IDENTIFIED BY ''Mk811Z''');"
         " END ;\n"});
}

/// The client's own character set: a multi-byte set's readings start at a
/// line naming it (also where the name and UTF-8 characters share a run);
/// "--" and a line's first bytes 0xA0 / 0xFF fork: read whole or cut, the same.
TEST(StandardInputCuts, CharacterSetReadingsStartWhereverCut)
{
    expectCutsChangeNothing({
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): each script is joined across lines
        "SELECT 1;\nCREATE SERVER s FOREIGN DATA WRAPPER mysql OPTIONS (HOST '\xc3\xa9\xe4\xb8\xad\\', PASSWORD "
        "'; Mk1Z', USER 'u');\nSELECT '\xe4\xb8\xad\xe4\xb8\xad' AS `\xe4\xb8\xad`;`x`, 'Mk2Z' AS b;\n",
        "charset gbk\nSELECT '\xe4\xb8\xad', 'Mk3Z';\nSELECT PASSWORD('x'), '\xe4\xb8\xad\\', '; Mk4Z';\n",
        /// The name and UTF-8 characters in one run (it ends before them).
        "SELECT 'sjis' AS `\xe4\xb8\xad`;\nSELECT PASSWORD('x') AS `\xe4\xb8\xad`;`, '; Mk8Z' AS b;\n",
        "SELECT 1 AS `GbK\xe4\xb8\xad\\`, PASSWORD('x'), '\xe4\xb8\xad\\', '; Mk9Z';\n",
        "SELECT 'Mk5Z' AS a, 1 --\xa0;\n, PASSWORD('x');\n\xff\xa0 delimiter //\nBEGIN NOT ATOMIC DECLARE x TEXT "
        "DEFAULT 'Mk6Z'; EXECUTE IMMEDIATE CONCAT('ALTER USER u IDENTIFIED BY ', QUOTE(x)); END //\n\xa0\nSELECT "
        "'Mk7Z' --\xff x;\n;\n",
    });
}

}
