#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "handler/log/standard_input_log.h"
#include "handler/log/tests/captured_log.h"
#include "handler/log/tests/stdin_front_end.h"
#include "handler/tests/temp_dir.h"
#include "sqlmask/client_statements.h"
#include "sqlmask/server_reading.h"
#include "testing/mariadb_sandbox.h"

/// The mariadb client as the oracle of the client's statements: scripts of
/// client commands in every spelling, DELIMITER and "\d" forms, CR LF line
/// ends and multi-byte delimiters are piped through the installed client
/// (batch mode, --force, comments kept) into a throwaway server whose
/// general log shows each statement it received. Those statements are
/// compared with the ones sqlmask::ClientStatements finds in the same
/// script; where they differ, that is reported. What must hold everywhere:
/// each secret marker that the server received in a statement that the
/// server's reading (read as one statement) masks is not shown by the log
/// of standard input for that script.
///
/// CI runs a sample; scripts/client-oracle-sweep.sh runs every case
/// (ClientOracle.DISABLED_FullSweep) and reports the known leaks apart.

namespace
{

struct OracleCase
{
    std::string name;
    std::string script;
    /// The client's --default-character-set.
    std::string charset = "utf8mb4";
    /// The statements run in database mysql (unqualified account tables).
    bool mysqlDatabase = false;
    /// The numbers of its markers: from `firstMarker` up to, not including, `endMarker`.
    int firstMarker = 0;
    int endMarker = 0;
};

/// Cases whose masked log shows a secret the server's statement needs
/// masked, on today's code: the sweep reports them without failing.
const std::set<std::string> & knownLeaks()
{
    static const std::set<std::string> leaks = {
#include "handler/log/tests/client_oracle/known_leaks.inc"
    };
    return leaks;
}

/// A compound block that holds a secret word after the secret `marker`: the
/// whole block is masked only when its head is seen at its statement's start.
std::string block(const std::string & marker)
{
    return "BEGIN NOT ATOMIC DECLARE x TEXT DEFAULT '" + marker
        + "'; IF 0 THEN EXECUTE IMMEDIATE CONCAT('ALTER USER app IDENTIFIED BY ', QUOTE(x)); END IF; END";
}

/// Runs `command` in a shell; its standard output.
std::string shellOutput(const std::string & command)
{
    std::string out;
    if (FILE * pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[4096];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            out.append(buffer, got);
        ::pclose(pipe);
    }
    return out;
}

std::string clientCommand(const testing_support::MariaDbSandbox & server, const std::string & charset)
{
    return "EDITOR=true VISUAL=true mariadb --no-defaults -uroot -S '" + server.socket()
        + "' --batch --force --comments --default-character-set=" + charset;
}

/// A command of the client's help list: its name and its short form.
struct ClientCommand
{
    std::string name;
    std::string shortForm;
};

/// The client's own list of its commands ("help").
std::vector<ClientCommand> helpList(const testing_support::MariaDbSandbox & server)
{
    const std::string out = shellOutput("echo help | " + clientCommand(server, "utf8mb4") + " 2>/dev/null");
    std::vector<ClientCommand> commands;
    static const std::regex entry(R"(^(\S+)\s+\((\\.)\))");
    size_t at = 0;
    while (at < out.size())
    {
        const size_t end = std::min(out.find('\n', at), out.size());
        const std::string line = out.substr(at, end - at);
        std::smatch match;
        if (std::regex_search(line, match, entry))
            commands.push_back({match[1], match[2]});
        at = end + 1;
    }
    return commands;
}

/// The argument a command gets in the scripts (harmless where it runs).
std::string argumentOf(const std::string & name, const std::string & charset)
{
    static const std::map<std::string, std::string> arguments = {
        {"charset", ""},       {"prompt", " x"},  {"source", " /dev/null"}, {"system", " true"},
        {"tee", " /dev/null"}, {"use", " mysql"}, {"delimiter", " ;"},
    };
    if (name == "charset")
        return " " + charset;
    const auto found = arguments.find(name);
    return found == arguments.end() ? "" : found->second;
}

/// `name` with its first vowel written as a latin1 letter that the client's
/// latin1 collation takes as that vowel; empty when it has none.
std::string latin1Folded(std::string name)
{
    static const std::map<char, char> accented = {
        {'a', '\xe1'}, {'e', '\xe9'}, {'i', '\xef'}, {'o', '\xf3'}, {'u', '\xfa'},
        {'A', '\xc1'}, {'E', '\xc9'}, {'I', '\xcf'}, {'O', '\xd3'}, {'U', '\xda'},
    };
    for (char & c : name)
        if (const auto found = accented.find(c); found != accented.end())
        {
            c = found->second;
            return name;
        }
    return {};
}

/// The cases: every command of the help list in every spelling, around a
/// DELIMITER change and a secret block; DELIMITER and "\d" forms; CR LF
/// scripts; multi-byte delimiters. Each secret marker is unique.
std::vector<OracleCase> oracleCases(const std::vector<ClientCommand> & commands)
{
    std::vector<OracleCase> cases;
    int next = 0;
    const auto secret = [&] { return "pwmk" + std::to_string(++next) + "z"; };
    const auto plain = [&] { return "mk" + std::to_string(++next) + "z"; };
    /// Each case's markers are made while its script is (its first number is
    /// taken when the previous case was added).
    int first = 1;
    const auto add = [&](std::string name, std::string script, std::string charset = "utf8mb4", bool mysql = false) {
        cases.push_back({std::move(name), std::move(script), std::move(charset), mysql, first, next + 1});
        first = next + 1;
    };

    /// A command line in three places: before a DELIMITER change, inside
    /// it before a block, and between use mysql and a write of servers.
    const auto around = [&](const std::string & name, const std::string & line, const std::string & charset) {
        add("command/" + name + "/before-delimiter",
            line + "\nDELIMITER //\n" + block(secret()) + " //\nDELIMITER ;\nSELECT '" + plain() + "';\n", charset);
        add("command/" + name + "/after-delimiter",
            "DELIMITER //\n" + line + "\n" + block(secret()) + " //\nDELIMITER ;\nSELECT '" + plain() + "';\n",
            charset);
        add("command/" + name + "/before-write",
            "use mysql\n" + line + "\nUPDATE (SELECT '" + secret()
                + "' AS p) AS x, servers s SET s.Password = x.p WHERE s.Server_name = 'no such server';\nSELECT '"
                + plain() + "';\n",
            charset, true);
    };
    for (const ClientCommand & command : commands)
    {
        const std::string & name = command.name;
        /// quit and exit end the script.
        if (name == "quit" || name == "exit")
            continue;
        const std::string argument = argumentOf(name, "utf8mb4");
        std::string upper = name;
        std::string mixed = name;
        for (char & c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        mixed[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(mixed[0])));
        around(name + "/lower", name + argument, "utf8mb4");
        if (upper != name)
        {
            around(name + "/upper", upper + argument, "utf8mb4");
            around(name + "/mixed", mixed + argument, "utf8mb4");
        }
        if (const std::string folded = latin1Folded(name); !folded.empty())
        {
            around(name + "/latin1", folded + argumentOf(name, "latin1"), "latin1");
            around(name + "/latin1-upper", latin1Folded(upper) + argumentOf(name, "latin1"), "latin1");
        }
        around(name + "/cr", name + argument + "\r", "utf8mb4");
        if (command.shortForm != "\\q" && command.shortForm != "\\d")
        {
            const std::string shortArgument = name == "delimiter" ? "" : argument;
            around(name + "/short", command.shortForm + shortArgument, "utf8mb4");
            around(name + "/short-cr", command.shortForm + shortArgument + "\r", "utf8mb4");
        }
    }

    /// DELIMITER's spellings and arguments.
    const auto delimited = [&](const std::string & name, const std::string & line, const std::string & end,
                               const std::string & charset = "utf8mb4") {
        add("delimiter/" + name,
            line + "\n" + block(secret()) + end + "\nDELIMITER ;\nSELECT '" + plain() + "';\nSELECT '" + plain()
                + "';\n",
            charset);
    };
    delimited("lower", "delimiter //", " //");
    delimited("upper-cr", "DELIMITER //\r", " //");
    delimited("latin1", "D\xc9LIMITER //", " //", "latin1");
    delimited("latin1-lower", "delim\xefter //", " //", "latin1");
    delimited("utf8-accent", "D\xc3\x89LIMITER //", " //");
    delimited("quoted", "DELIMITER '//'", " //");
    delimited("quoted-blank", "DELIMITER '/ /'", " / /");
    delimited("double-quoted", "DELIMITER \"$$\"", " $$");
    delimited("cr-inside", "DELIMITER ;\rX", ";\rX");
    delimited("cr-inside-semicolon-end", "DELIMITER ;\rX", ";");
    delimited("high-byte-latin1", "DELIMITER /\xe9/", " /\xe9/", "latin1");
    delimited("high-byte-utf8", "DELIMITER /\xc3\xa9/", " /\xc3\xa9/");
    delimited("multibyte-first", "DELIMITER \xc3\xa9", " \xc3\xa9");
    delimited("multibyte-first-go", "DELIMITER \xc3\xa9", " \\g");
    delimited("multibyte-first-latin1", "DELIMITER \xc3\xa9", " \xc3\xa9", "latin1");
    delimited("pound-sign", "DELIMITER \xc2\xa3\xc2\xa3", " \xc2\xa3\xc2\xa3");
    delimited("backslash", "DELIMITER /\\/", " /\\/");
    delimited("sixteen-bytes", "DELIMITER 0123456789abcdefX", " 0123456789abcdef");
    for (const size_t pad : {230U, 240U, 245U, 250U, 252U, 253U, 254U, 255U, 260U})
    {
        const std::string padding(pad, 'a');
        delimited("long-" + std::to_string(pad) + "-backslash", "DELIMITER //" + padding + "\\\\",
                  " //" + padding.substr(0, 13));
        delimited("long-" + std::to_string(pad), "DELIMITER //" + padding, " //" + padding.substr(0, 13));
        delimited("long-prefix-" + std::to_string(pad), "DELIMITER " + padding + " //", " //");
        add("delimiter/long-" + std::to_string(pad) + "-switch",
            "DELIMITER //" + padding + "\\\\\nBEGIN NOT ATOMIC DECLARE x TEXT DEFAULT '" + secret()
                + "'; \\d $$\nIF 0 THEN EXECUTE IMMEDIATE CONCAT('ALTER USER app IDENTIFIED BY ', QUOTE(x)); "
                  "END IF; END $$\nDELIMITER ;\nSELECT '"
                + plain() + "';\n");
    }
    add("delimiter/cr-inside-switch",
        "DELIMITER ;\rX\nBEGIN NOT ATOMIC DECLARE x TEXT DEFAULT '" + secret()
            + "'; \\d $$\nIF 0 THEN SELECT PASSWORD('a'); END IF; END $$\n"
              "DELIMITER ;\nSELECT '"
            + plain() + "';\n");

    /// The client's single-byte character set may take 0xA0 or 0xFF as a
    /// blank: after "--" (a comment, whose ';' ends nothing) and before a
    /// command name at a line's start (skipped).
    const std::pair<const char *, const char *> blanks[] = {
        {"latin1", "\xa0"}, {"latin2", "\xa0"}, {"latin5", "\xa0"},   {"latin7", "\xa0"},  {"cp1250", "\xa0"},
        {"greek", "\xa0"},  {"hebrew", "\xa0"}, {"armscii8", "\xa0"}, {"geostd8", "\xa0"}, {"dec8", "\xa0"},
        {"cp852", "\xff"},  {"cp866", "\xff"},  {"keybcs2", "\xff"},
    };
    for (const auto & [charset, blank] : blanks)
    {
        add(std::string("blank/") + charset + "/comment",
            "SELECT '" + secret() + "' AS a, 1 --" + blank + ";\n, PASSWORD('x') AS b;\nSELECT '" + plain() + "';\n",
            charset);
        delimited(std::string("blank-") + charset, std::string(blank) + "delimiter //", " //", charset);
        add(std::string("blank/") + charset + "/alone-before-delimiter",
            std::string(blank) + "\nDELIMITER //\n" + block(secret()) + " //\nDELIMITER ;\nSELECT '" + plain() + "';\n",
            charset);
    }

    /// The client's multi-byte character set, named by a line of the script
    /// or by its option on a script that is all UTF-8: a character's last
    /// byte and a backslash after it are one character. The option, which
    /// no script shows, is not followed: those cases are known leaks.
    const auto multiByte = [&](const std::string & name, const std::string & script, const std::string & charset) {
        add("multibyte/" + name,
            script + "SELECT PASSWORD('x') AS a, '" + plain() + "\xe4\xb8\xad\\', '; " + secret() + "' AS b;\nSELECT '"
                + plain() + "';\n",
            charset);
    };
    multiByte("charset-gbk", "charset gbk\n", "utf8mb4");
    multiByte("short-big5", "\\C big5\n", "utf8mb4");
    multiByte("option-gbk", "", "gbk");
    multiByte("option-big5", "", "big5");
    add("multibyte/charset-sjis",
        "charset sjis\nSELECT PASSWORD('x') AS a, '" + plain() + "\xe3\x81\x82\\', '; " + secret() + "' AS b;\nSELECT '"
            + plain() + "';\n");
    /// euckr's trail bytes hold ASCII letters: a letter delimiter after a
    /// lead is part of its character.
    add("multibyte/charset-euckr-letters",
        "charset euckr\nDELIMITER ZZ\nBEGIN NOT ATOMIC DECLARE \xe4\xb8\xadZZ TEXT DEFAULT '" + secret()
            + "'; IF 0 THEN EXECUTE IMMEDIATE CONCAT('ALTER USER app IDENTIFIED BY ', QUOTE(\xe4\xb8\xadZZ)); END IF; "
              "END ZZ\nDELIMITER ;\nSELECT '"
            + plain() + "';\n");
    add("multibyte/option-cp932",
        "SELECT PASSWORD('x') AS a, '" + plain() + "\xe3\x81\x82\\', '; " + secret() + "' AS b;\nSELECT '" + plain()
            + "';\n",
        "cp932");

    /// "\d" forms.
    const auto shortDelimiter = [&](const std::string & name, const std::string & line, const std::string & end) {
        add("short-delimiter/" + name, line + "\n" + block(secret()) + end + "\n\\d ;\nSELECT '" + plain() + "';\n");
    };
    shortDelimiter("plain", "\\d //", " //");
    shortDelimiter("quoted", "\\d '//'", " //");
    shortDelimiter("double-quoted", "\\d \"//\"", " //");
    shortDelimiter("no-blank", "\\d//", " //");
    shortDelimiter("cr", "\\d //\r", " //");
    add("short-delimiter/quoted-inside",
        "DELIMITER //\nCREATE SERVER s9 FOREIGN DATA WRAPPER mysql OPTIONS (HOST \\d '//'\n//', USER 'u', PASSWORD '"
            + secret() + "', PORT 3306) //\nDELIMITER ;\nSELECT '" + plain() + "';\n");
    add("short-delimiter/after-code",
        "SELECT '" + plain() + "' \\d //\n" + block(secret()) + " //\n\\d ;\nSELECT '" + plain() + "';\n");

    /// Whole scripts with CR LF line ends.
    const auto crlf = [](const std::string & text) {
        std::string res;
        for (const char c : text)
            res += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return res;
    };
    for (const std::string line : {"warnings", "nowarning", "status", "print", "rehash", "notee", "nopager", "ego",
                                   "go", "clear", "sandbox", "\\W", "\\-", "use mysql", "help"})
        add("crlf/" + line,
            crlf(line + "\nDELIMITER //\n" + block(secret()) + " //\nDELIMITER ;\nSELECT '" + plain() + "';\n"));
    add("crlf/statements",
        crlf("SELECT '" + plain() + "';\nSELECT\n'" + plain() + "'\n;\nDELIMITER $$\n" + block(secret())
             + "\n$$\nDELIMITER ;\nSELECT '" + plain() + "';\n"));
    return cases;
}

/// What the client sends: each line's blanks folded into one space, trimmed.
std::string normalized(std::string_view text)
{
    std::string res;
    bool blank = false;
    for (const char c : text)
    {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
        {
            blank = !res.empty();
            continue;
        }
        if (blank)
            res += ' ';
        blank = false;
        res += c;
    }
    return res;
}

bool holdsMarker(std::string_view text)
{
    static const std::regex marker("mk[0-9]+z");
    return std::regex_search(text.begin(), text.end(), marker);
}

/// The number of the first marker in `text`, or 0.
int firstMarker(const std::string & text)
{
    static const std::regex marker("mk([0-9]+)z");
    std::smatch match;
    return std::regex_search(text, match, marker) ? std::stoi(match[1]) : 0;
}

std::vector<std::string> secretMarkers(const std::string & text)
{
    static const std::regex marker("pwmk[0-9]+z");
    std::vector<std::string> res;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), marker); it != std::sregex_iterator(); ++it)
        res.push_back(it->str());
    return res;
}

/// The statements that ClientStatements finds and that hold a marker, as
/// the client would send them: without the delimiter or "\g" that ends them.
std::vector<std::string> emulatedStatements(std::string_view script)
{
    sqlmask::ClientStatements client;
    std::vector<uint64_t> ends;
    std::vector<std::string> delimiters;
    for (size_t i = 0; i < script.size(); ++i)
    {
        const auto copy = quistor_testing::exactBytes(script.substr(i, 1));
        client.read(std::string_view(copy.get(), 1), ends);
        delimiters.resize(ends.size(), std::string(client.delimiter()));
    }
    client.finish(ends);
    delimiters.resize(ends.size(), std::string(client.delimiter()));
    std::vector<std::string> res;
    uint64_t begin = 0;
    for (size_t e = 0; e < ends.size(); ++e)
    {
        std::string text(script.substr(begin, ends[e] - begin));
        begin = ends[e];
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
            text.pop_back();
        for (const std::string & end : {delimiters[e], std::string("\\g"), std::string("\\G"), std::string(";")})
            if (!end.empty() && text.size() >= end.size()
                && text.compare(text.size() - end.size(), end.size(), end) == 0)
            {
                text.resize(text.size() - end.size());
                break;
            }
        if (holdsMarker(text))
            res.push_back(normalized(text));
    }
    return res;
}

/// What one case showed.
struct Outcome
{
    std::vector<std::string> received;
    std::vector<std::string> emulated;
    /// Secret markers the server's statement needs masked that the log shows.
    std::vector<std::string> leaked;
    bool differs() const
    {
        if (received.size() != emulated.size())
            return true;
        for (size_t i = 0; i < received.size(); ++i)
            if (normalized(received[i]) != emulated[i])
                return true;
        return false;
    }
};

std::string printable(std::string_view text)
{
    std::string res;
    for (const char c : text.substr(0, 160))
    {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n')
            res += "\\n";
        else if (c == '\r')
            res += "\\r";
        else if (byte < 0x20 || byte >= 0x7f)
        {
            char hex[8];
            std::snprintf(hex, sizeof(hex), "\\x%02x", byte);
            res += hex;
        }
        else
            res += c;
    }
    return text.size() > 160 ? res + "..." : res;
}

class ClientOracle : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server_ = new testing_support::MariaDbSandbox();
        server_->execute("SET GLOBAL log_output = 'TABLE'");
        server_->execute("SET GLOBAL general_log = 1");
        commands_ = new std::vector<ClientCommand>(helpList(*server_));
    }
    static void TearDownTestSuite()
    {
        delete commands_;
        commands_ = nullptr;
        delete server_;
        server_ = nullptr;
    }

    /// Runs each case through the client and the log of standard input.
    std::vector<Outcome> run(const std::vector<OracleCase> & cases)
    {
        std::vector<Outcome> outcomes(cases.size());
        const quistor_testing::TempDir dir;
        const std::string file = dir.file("script.sql");
        server_->execute("TRUNCATE mysql.general_log");
        /// One client run per script; the markers tell which script each
        /// statement the server received came from.
        for (const OracleCase & oracleCase : cases)
        {
            {
                std::ofstream out(file, std::ios::binary);
                out << oracleCase.script;
            }
            const std::string command
                = clientCommand(*server_, oracleCase.charset) + " < '" + file + "' > /dev/null 2>&1";
            shellOutput(command);
        }
        for (const auto & row : server_->query("SELECT argument FROM mysql.general_log WHERE command_type = "
                                               "'Query' AND thread_id <> CONNECTION_ID()"))
        {
            if (row.empty() || !row[0])
                continue;
            const int marker = firstMarker(*row[0]);
            const auto owner = std::find_if(cases.begin(), cases.end(), [&](const OracleCase & c) {
                return marker >= c.firstMarker && marker < c.endMarker;
            });
            if (marker != 0 && owner != cases.end())
                outcomes[static_cast<size_t>(owner - cases.begin())].received.push_back(*row[0]);
        }
        for (size_t c = 0; c < cases.size(); ++c)
            outcomes[c].emulated = emulatedStatements(cases[c].script);
        /// The log of standard input for each script, read as the front end reads it.
        std::vector<std::vector<std::string>> logged(cases.size());
        {
            quistor_testing::CapturedLog log;
            for (const OracleCase & oracleCase : cases)
            {
                {
                    StandardInputLog input(size_t{1} << 20);
                    quistor_testing::feedAsFrontEnd(input, oracleCase.script,
                                                    quistor_testing::everyChunk(oracleCase.script.size(), 1024));
                }
                LOG_CRIT << "~~script end";
            }
            size_t at = 0;
            for (std::string & line : log.lines())
                if (line == "~~script end")
                    ++at;
                else if (at < logged.size())
                    logged[at].push_back(std::move(line));
        }
        for (size_t c = 0; c < cases.size(); ++c)
        {
            sqlmask::ServerReadOptions options;
            options.oneStatement = true;
            options.accountTables = cases[c].mysqlDatabase ? sqlmask::UnqualifiedAccountTables::Always
                                                           : sqlmask::UnqualifiedAccountTables::WhenWriting;
            for (const std::string & statement : outcomes[c].received)
            {
                const std::string masked = sqlmask::MaskAsServer(statement, options);
                for (const std::string & marker : secretMarkers(statement))
                {
                    if (masked.find(marker) != std::string::npos)
                        continue;
                    for (const std::string & line : logged[c])
                        if (line.find(marker) != std::string::npos)
                        {
                            outcomes[c].leaked.push_back(marker);
                            break;
                        }
                }
            }
        }
        return outcomes;
    }

    /// Prints every difference and leak; fails on a leak not known, and
    /// (`strict`) on a known one too.
    void report(const std::vector<OracleCase> & cases, const std::vector<Outcome> & outcomes, bool strict)
    {
        size_t differ = 0;
        size_t leaks = 0;
        size_t known = 0;
        for (size_t c = 0; c < cases.size(); ++c)
        {
            const Outcome & outcome = outcomes[c];
            if (outcome.differs())
            {
                ++differ;
                std::cout << "DIFFERS " << cases[c].name << " [" << cases[c].charset
                          << "]: " << printable(cases[c].script) << "\n";
                for (const std::string & statement : outcome.received)
                    std::cout << "    server:  " << printable(statement) << "\n";
                for (const std::string & statement : outcome.emulated)
                    std::cout << "    emulated: " << printable(statement) << "\n";
            }
            if (outcome.leaked.empty())
                continue;
            const bool isKnown = knownLeaks().contains(cases[c].name);
            (isKnown ? known : leaks) += 1;
            std::cout << (isKnown ? "KNOWN LEAK " : "LEAK ") << cases[c].name << ":";
            for (const std::string & marker : outcome.leaked)
                std::cout << " " << marker;
            std::cout << "\n";
            if (strict || !isKnown)
                ADD_FAILURE() << "the log shows " << outcome.leaked.front() << " of " << cases[c].name << ": "
                              << printable(cases[c].script);
        }
        std::cout << cases.size() << " scripts: " << differ << " read otherwise than the client, " << leaks << " leak, "
                  << known << " known leaks\n";
    }

    static testing_support::MariaDbSandbox * server_;
    static std::vector<ClientCommand> * commands_;
};

testing_support::MariaDbSandbox * ClientOracle::server_ = nullptr;
std::vector<ClientCommand> * ClientOracle::commands_ = nullptr;

/// A sample of the cases that every reading masks today, a few seconds.
/// The cases are made from the client's own help list.
TEST_F(ClientOracle, SampleMasksWhatTheServerNeeds)
{
    std::set<std::string> names;
    for (const ClientCommand & command : *commands_)
        names.insert(command.name);
    for (const char * name : {"?", "use", "warnings", "delimiter", "sandbox", "charset"})
        EXPECT_TRUE(names.contains(name)) << name;
    const std::vector<OracleCase> all = oracleCases(*commands_);
    std::vector<OracleCase> sample;
    for (size_t c = 0; c < all.size(); c += 11)
        if (!knownLeaks().contains(all[c].name))
            sample.push_back(all[c]);
    report(sample, run(sample), true);
}

/// Every case (scripts/client-oracle-sweep.sh).
TEST_F(ClientOracle, DISABLED_FullSweep)
{
    const std::vector<OracleCase> all = oracleCases(*commands_);
    report(all, run(all), false);
}

}
