// Slips that the other masking tests let through, each pinned by a text
// that shows its marker "s3cr3t" when the slip is made.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sqlmask/client_statements.h"
#include "sqlmask/coarse_words.h"
#include "sqlmask/mode_watch.h"
#include "test_text.h"

namespace sqlmask
{
namespace
{

using testing::HeapText;
using testing::MaskedOnHeap;

ServerReadOptions whenWriting()
{
    ServerReadOptions options;
    options.accountTables = UnqualifiedAccountTables::WhenWriting;
    return options;
}

// A name after a lone dot is a table of the default database, also where a
// byte the character set takes as a blank stands between the word before it
// and the dot: in latin1 the server stores this row into mysql.servers with
// mysql as default database, and a row event's annotation names no database.
TEST(FaultPins, ALoneDotAfterABlankHighByteLeadsATable)
{
    for (const char * blank : {"\xA0", "\xFF", " \xA0 ", "\xA0\xA0"})
    {
        const std::string text = std::string("REPLACE INTO") + blank
            + ".servers VALUES ('s1', '127.0.0.1', 'd', 'u', 's3cr3t', 3306, 'none', 'mysql', 'root')";
        const std::string masked = MaskedOnHeap(text, whenWriting());
        EXPECT_EQ(masked.find("s3cr3t"), std::string::npos) << masked;
    }
}

// The coarse words take PACKAGE as a program's kind word, as PROCEDURE,
// FUNCTION, TRIGGER and EVENT.
TEST(FaultPins, CoarseWordsTakePackageAsAKind)
{
    for (const char * text : {"CREATE PACKAGE p AS set_password TEXT := 's3cr3t'",
                              "CREATE OR REPLACE PACKAGE BODY p AS x_identified TEXT := 's3cr3t'",
                              "ALTER package p AS password_of TEXT := 's3cr3t'"})
    {
        const HeapText heap(text);
        EXPECT_TRUE(CoarseWordsMaskAll(heap.view(), UnqualifiedAccountTables::Never)) << text;
    }
}

// The doubtful places a client statement reader stops at, reading `script`
// whole from a heap buffer of its size, each read the emulation's way.
std::vector<ClientStatements::Doubt> doubtsOf(const std::string & script)
{
    ClientStatements reader;
    reader.stopAtDoubts(true);
    std::vector<std::uint64_t> ends;
    std::vector<ClientStatements::Doubt> doubts;
    const HeapText heap(script);
    std::string_view rest = heap.view();
    for (;;)
    {
        rest.remove_prefix(reader.read(rest, ends));
        if (!reader.doubtful())
            break;
        doubts.push_back(reader.doubt());
        reader.decide(false);
    }
    return doubts;
}

// The client compares a line's first word with its command names in latin1,
// which takes an accented vowel for the plain one: the mariadb client runs
// "st\xe1tus" as status, and a block after such a line and a DELIMITER line
// stores its credential. Every vowel of every command name, accented, makes
// the line one the client may read as its command.
TEST(FaultPins, EveryAccentedVowelOfACommandNameIsDoubtful)
{
    const std::string names[]
        = {"clear",  "connect", "edit",  "ego",     "exit",     "go",        "help",      "nopager",
           "notee",  "pager",   "print", "prompt",  "quit",     "rehash",    "source",    "status",
           "system", "tee",     "use",   "charset", "warnings", "nowarning", "delimiter", "sandbox"};
    const std::pair<char, char> accented[]
        = {{'a', '\xe1'}, {'e', '\xe9'}, {'i', '\xed'}, {'o', '\xf3'}, {'u', '\xfa'}};
    for (const std::string & name : names)
        for (size_t i = 0; i < name.size(); ++i)
            for (const auto & [plain, latin1] : accented)
            {
                if (name[i] != plain)
                    continue;
                std::string word = name;
                word[i] = latin1;
                const std::string script = word + "\nSELECT 1;\n";
                const std::vector<ClientStatements::Doubt> doubts = doubtsOf(script);
                ASSERT_FALSE(doubts.empty()) << script;
                EXPECT_EQ(doubts.front(), ClientStatements::Doubt::Command) << script;
            }
}

// The server takes a mode's name in any letter case: after SET sql_mode =
// 'no_backslash_escapes' the mariadb client reads "'x\\'" as a closed text,
// and a procedure whose '//' stands in a text after it is sent whole and
// stores its credential. A script that sets such a mode so may have set it.
TEST(FaultPins, AModeNamedInAnyLetterCaseMayBeSet)
{
    for (const char * value : {"no_backslash_escapes", "No_Backslash_Escapes", "ansi_quotes", "ansi", "oracle", "mssql",
                               "db2", "postgresql", "maxdb", "traditional,ansi"})
    {
        const std::string script = std::string("SET sql_mode='") + value + "';\n";
        ModeWatch watch;
        const HeapText heap(script);
        EXPECT_TRUE(watch.read(heap.view())) << script;
    }
}

} // namespace
} // namespace sqlmask
