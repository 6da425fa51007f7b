#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// Requests made at random of every form of quoting and comment the lexer
/// knows, around statements whose secrets carry unique markers. Every
/// literal the maker writes after a secret word holds a marker of its own:
/// a word ("Mk12Z"), or for a number nine digits ("900000129"). Beyond the
/// plain account statements it writes the shapes a careless or hostile user
/// tries: connection strings whose password's place is hidden (escapes, a
/// later "://", an '@' after the first '/', a string cut in two), values
/// that are expressions, secret words written otherwise (in a longer name,
/// quoted as a name, MySQL's account tables), statements a single lexer
/// reads otherwise than the parser (an executable comment holding ';', a
/// quote left open early), and ';' inside a dollar quote, a dollar tag, a
/// nested comment or a line comment in front of a value.
///
/// It also writes what the server reads otherwise than the parser: '#'
/// comments without a blank, executable comments of every form (with "*/"
/// inside a quoted password), DELIMITER scripts, a backslash before a
/// closing backquote, names quoted as NO_BACKSLASH_ESCAPES, ANSI_QUOTES and
/// MSSQL read them, a backslash before a lead byte of a multi-byte client,
/// secret words inside quoted texts, and dynamic SQL in stored programs.
/// Their markers are the literals the server takes as ones after a secret
/// word (or in a stored program that holds one), under the reading that
/// reads the statement as written; they are sure while that reading is in
/// step with the statements written before (Reading).

namespace loggable_test
{

inline std::string hex(std::string_view text)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (const char c : text)
    {
        out += digits[static_cast<unsigned char>(c) >> 4];
        out += digits[static_cast<unsigned char>(c) & 0xf];
    }
    return out;
}

/// One marker of a request: the forms a log could show it in, what kind
/// of statement put it there, and whether it must be masked whatever the
/// parser makes of the request. A marker that is not `sure` lies where the
/// maker cannot tell whether any reader takes the text as a statement: it
/// must be masked where the parser reads it in a statement.
struct Secret
{
    std::string marker;
    std::string kind;
    bool sure = true;
    /// Sure only where the request is read whole (a socket request): the
    /// secret word that makes it secret comes after a ';' that standard
    /// input cuts the statement at.
    bool whole_only = false;
    /// Standard input may cut the statement before the marker, and its
    /// pieces are each parsed alone: the marker's piece is then read
    /// after the secret word only by the server, whose states pass from
    /// piece to piece. Whether the server reads the marker as a literal
    /// (not in a dollar quote) of a statement it reads as written, with no
    /// ';' that ends the statement for it (one in a dollar quote, or in a
    /// stored program the server does not take as one) before the marker.
    bool carried = true;
    /// Where the marker's statement begins in the request.
    size_t statement_begin = 0;
    std::vector<std::string> forms() const { return {marker, hex(marker)}; }
};

struct MadeRequest
{
    std::string text;
    std::vector<Secret> secrets;
};

class SecretRequestMaker
{
public:
    explicit SecretRequestMaker(uint32_t seed) : random_(seed) { }

    /// A request of one to five statements, some of them carrying secrets.
    MadeRequest request()
    {
        made_ = {};
        quote_left_open_ = false;
        after_executable_split_ = false;
        in_step_ = SERVER;
        const size_t count = 1 + random_() % 5;
        for (size_t i = 0; i < count; ++i)
        {
            const std::string_view blank = pick(BLANKS);
            made_.text += blank;
            /// The server takes only ASCII blanks as blanks.
            plain_blank_ = std::all_of(blank.begin(), blank.end(), [](char c) { return c == ' ' || c == '\n'; });
            statement_begin_ = made_.text.size();
            shifts_ = 0;
            made_.text += statement();
            in_step_ &= static_cast<uint8_t>(~shifts_);
            quote_left_open_ = quote_left_open_ || (shifts_ & PARSER) != 0;
            /// The last statement may end without a ';'.
            made_.text += i + 1 == count && random_() % 4 == 0 ? "" : pick(ENDS);
        }
        return std::move(made_);
    }

private:
    /// The readings of a text a statement may leave out of step with the
    /// statements the maker wrote (a quote or comment left open at its end):
    /// the server's under each sql_mode that changes quoting and under a
    /// client character set whose characters may hold a '\\' after their first
    /// byte, and the parser's lexer.
    enum Reading : uint8_t
    {
        PLAIN = 1,      /// the server, default sql_mode
        NO_ESCAPES = 2, /// NO_BACKSLASH_ESCAPES
        ANSI = 4,       /// ANSI_QUOTES
        MSSQL = 8,      /// MSSQL: ANSI_QUOTES and bracketed names
        MULTIBYTE = 16, /// a gbk, big5 or sjis client
        SERVER = 31,
        PARSER = 32,
        EVERY = 63,
    };
    struct Noise
    {
        const char * text;
        uint8_t shifts; /// the readings it leaves out of step
    };
    /// Statements that hold no secret but every kind of quoting and comment.
    static constexpr Noise NOISE[] = {
        {"SELECT 'a;b'", 0},
        {"SELECT \"it's\"", 0},
        {"SELECT `it's`", 0},
        {"SELECT 'it\\'s'", NO_ESCAPES},
        {"SELECT 'it''s'", 0},
        {"SELECT $$it's$$", SERVER},
        {"SELECT $t$a'b;c$t$", SERVER},
        {"SELECT 1 # it's\n", 0},
        {"SELECT 1 -- it's\n", 0},
        {"SELECT 1 --'\n", SERVER},
        {"SELECT 1 // it's\n", SERVER},
        {"SELECT /* it's; */ 1", 0},
        {"SELECT /* /* ' */ */ 1", 0},
        {"SELECT /*!99999 ' */ 1", SERVER},
        {"SELECT /*M! ' */ 1", SERVER},
        {"SELECT /*! 'x' */", 0},
        {"SELECT /*!50000 \"y\" */", 0},
        {"SELECT X'41', 0x42, b'1'", 0},
        {"SELECT \"a\\\"';\"", NO_ESCAPES | ANSI | MSSQL},
        {"SELECT 1", 0},
        {"SELECT 'password', \"identified\", `connection`", 0},
        /// Shapes of real schemas, read otherwise by the server and the parser.
        {"#don't forget $self->id\nSELECT 1", PARSER},
        {"SELECT 1 #$a'\n", PARSER},
        {"SELECT `a\\`", PARSER},
        {"SELECT [a'b]", (SERVER & ~MSSQL) | PARSER},
        {"/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */", 0},
        {"DELIMITER ;;\nCREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW BEGIN SET NEW.a = 'it''s'; END;;\n"
         "DELIMITER ",
         PARSER},
    };
    /// Statements whose executable comment holds a ';': the parser ends the
    /// statement there and reads the rest with a fresh lexer, which takes
    /// the "*/" for a product and opens a comment; a lexer that kept the
    /// executable comment open would close it and open a quote instead.
    static constexpr const char * EXECUTABLE_SPLIT[] = {
        "/*!SELECT 1; SELECT 2*/* ' */3",  "/*!50000 SELECT 1; SELECT 2*/* \" */3", "/*!SELECT 1; SELECT 2*/* ` */3",
        "/*!SELECT 1; SELECT 2*/* $$ */3", "/*!SELECT 1;SELECT 2*/*'*/3",
    };
    /// Statements that leave a quote, dollar quote or comment open: the
    /// rest of the request pairs with it.
    static constexpr const char * LEFT_OPEN[] = {
        "SELECT 'a",   "SELECT \"a",  "SELECT `a",  "SELECT 'a\\'", "SELECT $$a",
        "SELECT $t$a", "SELECT /* a", "SELECT X'4", "SELECT N'a",   "SELECT \"a\\\"",
    };
    static constexpr const char * BLANKS[] = {"", " ", "\n", "\u00a0", "\u3000", "\ufeff", "\u2003"};
    static constexpr const char * ENDS[] = {";", ";", ";\n", " ;"};
    /// What may stand between a keyword and its value.
    static constexpr const char * GAPS[] = {
        " ",           "\u00a0",          "\u3000", "\ufeff",  " /* c */ ", " /*!*/ ", " /*!50000 */ ",
        " /*M! x */ ", " /*!99999 x */ ", " # c\n", " -- c\n", " --c\n",    " // c\n", " /* /* n */ */ ",
        " \t\n",       "\u2028",
    };
    /// Gaps that hold a ';': standard input cuts the statement there.
    static constexpr const char * CUT_GAPS[] = {
        " /* /* ; */ x */ ", " /* ; */ ", " /* a;b */ ", " -- ;\n", " # x;\n", " /* /* /* ; */ */ */ ",
    };

    const char * pick(const auto & table) { return table[random_() % std::size(table)]; }

    static std::string upper(std::string text)
    {
        for (char & c : text)
            c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        return text;
    }

    /// `words` as written, or sometimes with each ASCII letter in either case.
    std::string anyCase(std::string_view words)
    {
        std::string out(words);
        if (chance(4))
            for (char & c : out)
                if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
                    c = static_cast<char>(chance(2) ? c | 0x20 : c & ~0x20);
        return out;
    }

    /// The parts joined in order. The parts of a braced list are made
    /// from left to right, so the random numbers are drawn in the same
    /// order whatever the compiler: the requests depend on the seed alone.
    static std::string cat(std::initializer_list<std::string> parts)
    {
        std::string out;
        for (const std::string & part : parts)
            out += part;
        return out;
    }
    bool chance(uint32_t one_in) { return random_() % one_in == 0; }

    /// A new marker of the current kind: a word, or digits for a number.
    std::string marker(bool digits = false)
    {
        const std::string count = std::to_string(next_++);
        std::string m = digits ? "9" + std::string(7 - count.size(), '0') + count + "9" : "Mk" + count + "Z";
        std::string kind = kind_ + (cut_gap_ ? ", behind a comment holding ';'" : "");
        kind += after_executable_split_ ? ", after an executable comment holding ';'" : "";
        kind += quote_left_open_ ? ", after a quote left open" : "";
        /// To the server a number after a byte above 0x7F is part of a name.
        after_high_gap_ = std::exchange(high_gap_, false);
        const bool carried
            = in_step_ != 0 && !server_ended_ && (!compound_ || plain_blank_) && !(digits && after_high_gap_);
        made_.secrets.push_back({m, kind, sure_, whole_only_, carried, statement_begin_});
        return m;
    }

    /// `m`, the last marker made, in a dollar quote: no literal to the server.
    std::string dollarQuoted(const std::string & tag, const std::string & m)
    {
        made_.secrets.back().carried = false;
        return cat({tag, m, tag});
    }

    std::string statement()
    {
        sure_ = true;
        whole_only_ = false;
        server_ended_ = false;
        compound_ = false;
        high_gap_ = false;
        cut_gap_ = false;
        switch (random_() % 16)
        {
            case 0:
            case 1:
            case 2:
            {
                const Noise & noise = NOISE[random_() % std::size(NOISE)];
                shifts_ |= noise.shifts;
                return noise.text;
            }
            case 3:
                after_executable_split_ = true;
                shifts_ |= SERVER;
                return pick(EXECUTABLE_SPLIT);
            case 4:
                if (chance(3))
                    return leftOpen();
                return hiddenStatement();
            case 5:
            case 6:
            case 7:
            case 8:
                return serverStatement();
            default:
                return secretStatement();
        }
    }

    /// A statement that leaves a quote open: from here on a statement that
    /// holds a ';' of its own may be read by no reader as written.
    std::string leftOpen()
    {
        quote_left_open_ = true;
        shifts_ |= SERVER;
        return pick(LEFT_OPEN);
    }

    /// A statement hidden in a comment or quotes after a ';': only a reader
    /// that splits the text at that ';' reads it as a statement.
    std::string hiddenStatement()
    {
        kind_ = "hidden after ';'";
        sure_ = false;
        const std::string secret = cat({"SET PASSWORD = '", marker(), "'"});
        switch (random_() % 4)
        {
            case 0:
                return cat({"SELECT 1 /* ;", secret, ";*/"});
            case 1:
                return cat({"SELECT 1 -- ;", secret, "\n"});
            case 2:
                return cat({"SELECT 1 # ;", secret, "\n"});
            default:
                return cat({"SELECT \"a;", secret, "\""});
        }
    }

    /// One literal that holds a new marker, in one of the forms a literal
    /// may take.
    std::string literal()
    {
        const std::string m = marker();
        switch (random_() % 11)
        {
            case 0:
                return cat({"\"", m, "\""});
            case 1:
                return cat({"_utf8mb4'", m, "'"});
            case 2:
                return cat({"N'", m, "'"});
            case 3:
                return cat({"_binary '", m, "'"});
            case 4:
                return cat({"X'", hex(m), "'"});
            case 5:
                made_.secrets.back().carried = made_.secrets.back().carried && !after_high_gap_;
                return "0x" + hex(m);
            case 6:
                return dollarQuoted("$$", m);
            case 7:
                return dollarQuoted("$q$", m);
            case 8:
                return cat({"'pa' '", m, "'"});
            case 9:
                shifts_ |= NO_ESCAPES;
                return cat({"'a\\'", m, "'"});
            default:
                return cat({"'", m, "'"});
        }
    }

    /// A literal, or sometimes a number.
    std::string literalOrNumber()
    {
        if (!chance(8))
            return literal();
        switch (random_() % 3)
        {
            case 0:
                return marker(true);
            case 1:
                return cat({"-", marker(true), "e3"});
            default:
                return cat({marker(true), ".5"});
        }
    }

    /// The value of a secret: a literal or an expression, or with `cuts`
    /// sometimes a literal that standard input cuts in two, a ';' inside a
    /// dollar quote or its tag. Its markers are of the kind of the value,
    /// where that is not a single literal.
    std::string value(bool cuts)
    {
        const std::string outer = kind_;
        cuts_ = cuts;
        std::string out;
        if (cuts && chance(5))
            out = cutLiteral();
        else
            out = chance(3) ? expression(0) : literalOrNumber();
        kind_ = outer;
        return out;
    }

    /// The server has no dollar quotes: to it the ';' ends the statement.
    std::string cutLiteral()
    {
        kind_ = "dollar quote holding ';'";
        std::string out;
        switch (random_() % 3)
        {
            case 0:
            {
                const std::string first = marker();
                out = dollarQuoted("$$", cat({first, " A;", marker()}));
                made_.secrets[made_.secrets.size() - 2].carried = false;
                break;
            }
            case 1:
                out = dollarQuoted("$a;b$", marker());
                break;
            default:
            {
                const std::string first = marker();
                out = dollarQuoted("$q$", cat({first, ";", marker()}));
                made_.secrets[made_.secrets.size() - 2].carried = false;
                break;
            }
        }
        server_ended_ = true;
        return out;
    }

    /// A value that is an expression of literals, each holding a marker.
    std::string expression(int depth)
    {
        kind_ = "expression";
        auto operand = [&] { return depth < 2 && chance(3) ? expression(depth + 1) : literalOrNumber(); };
        /// Between two operands: sometimes a comment, holding a ';' where
        /// the statement may be cut.
        auto comma = [&] { return chance(4) ? cat({",", gap(cuts_)}) : std::string(", "); };
        switch (random_() % 12)
        {
            case 0:
                return cat({"PASSWORD(CONCAT(", operand(), comma(), operand(), "))"});
            case 1:
                return cat({operand(), " || ", operand()});
            case 2:
                return cat({"IF(", marker(true), comma(), operand(), comma(), operand(), ")"});
            case 3:
                return cat({"CAST(", operand(), " AS CHAR)"});
            case 4:
                return cat({"{", operand(), ": ", operand(), "}"});
            case 5:
                return cat(
                    {"CONCAT(LOWER(", operand(), ")", comma(), "SUBSTR(", operand(), comma(), marker(true), "))"});
            case 6:
                return cat({"[", operand(), comma(), operand(), "]"});
            case 7:
                return cat({"(", operand(), comma(), operand(), ")"});
            case 8:
                return cat({"CONVERT(", operand(), " USING utf8mb4)"});
            case 9:
                return cat({operand(), " COLLATE utf8mb4_bin"});
            case 10:
                return cat({"-", marker(true), " + ", marker(true)});
            default:
                return cat({"{", operand(), ": {", operand(), ": [", operand(), "]}}"});
        }
    }

    /// What stands between a keyword and its value; with `cuts` sometimes
    /// a comment holding a ';'.
    std::string gap(bool cuts)
    {
        if (cuts && chance(6))
        {
            cut_gap_ = true;
            return pick(CUT_GAPS);
        }
        std::string out = pick(GAPS);
        if (chance(8))
            out += cat({std::string(1, '\0'), pick(GAPS)});
        high_gap_ = static_cast<unsigned char>(out.back()) >= 0x80;
        return out;
    }

    static constexpr const char * LATE_SCHEMES[] = {"?x=y://z", "://", "?u=a://b:c@d", "#://"};
    static constexpr const char * SLASH_AT[] = {"/x@h/d/t", "/@h/d/t", "/d/t@x", "/d@h/t", "@h@x/d/t"};

    /// A connection string whose password holds a new marker; with `cuts`
    /// sometimes one whose password holds a ';'.
    std::string connection(bool cuts)
    {
        kind_ = "connection string";
        if (cuts && chance(4))
        {
            kind_ = "connection string holding ';'";
            return quoted(cat({"mysql://fed:", marker(), ";", marker(), "@h/d/t"}));
        }
        switch (random_() % 6)
        {
            case 0:
                return quoted(cat({"mysql://fed:", marker(), "@h:3306/d/t"}));
            case 1:
                kind_ = "connection string with escapes";
                return quoted(
                    cat({escaped("mysql://"), "fed", escaped(":"), marker(), escaped("@"), "h", escaped("/d/t")}));
            case 2:
                kind_ = "connection string with a later ://";
                return quoted(cat({chance(2) ? "" : "mysql://", "fed:", marker(), "@h/d/t", pick(LATE_SCHEMES)}));
            case 3:
                kind_ = "connection string with '@' after '/'";
                return quoted(cat({chance(2) ? "fed:" : "mysql://fed:", marker(), pick(SLASH_AT)}));
            case 4:
                kind_ = "connection string in two strings";
                return concatenated();
            default:
                return quoted(cat({"fed:", marker(), "@h/d/t"}));
        }
    }

    /// `text` with its ':', '@' and '/' written at random as escapes the
    /// parser decodes ("\x3a", "\X3A", "\/") or keeps ("\:"), or after an
    /// escaped backslash.
    std::string escaped(std::string_view text)
    {
        std::string out;
        for (const char c : text)
        {
            const uint32_t how = random_() % 5;
            if (how == 0 || (c != ':' && c != '@' && c != '/'))
                out += c;
            else if (how == 1)
                out += "\\x" + hex(std::string_view(&c, 1));
            else if (how == 2)
                out += cat({"\\x", upper(hex(std::string_view(&c, 1)))});
            else if (how == 3)
                out += cat({"\\\\", std::string(1, c)});
            else
                out += cat({"\\", std::string(1, c)});
        }
        return out;
    }

    /// A connection string written as two adjacent strings, cut anywhere
    /// around the password.
    std::string concatenated()
    {
        const std::string m = marker();
        switch (random_() % 4)
        {
            case 0:
                return cat({"'mysql://fed:' '", m, "@h/d/t'"});
            case 1:
                return cat({"'mysql://fed:", m, "' '@h/d/t'"});
            case 2:
                return cat({"'mysql://fed' ':", m, "@h/d/t'"});
            default:
                return cat({"\"mysql://\" 'fed:", m, "@h/d/t'"});
        }
    }

    /// `url` as one string literal of some form.
    std::string quoted(const std::string & url)
    {
        switch (random_() % 5)
        {
            case 0:
                return cat({"\"", url, "\""});
            case 1:
                return cat({"X'", hex(url), "'"});
            case 2:
                return cat({"_utf8mb4'", url, "'"});
            default:
                return cat({"'", url, "'"});
        }
    }

    // -----------------------------------------------------------------
    // Statements the server reads otherwise than the parser. Their markers
    // are literals after a secret word as the server reads them, under the
    // readings named; sure where one of those is in step (needs()).
    // -----------------------------------------------------------------

    /// Makes the markers after this sure where one of `readings` is in step.
    void needs(uint8_t readings) { sure_ = (in_step_ & readings) != 0; }

    /// A new marker in apostrophes.
    std::string quotedMarker() { return cat({"'", marker(), "'"}); }

    /// An account statement whose password is `literal`.
    std::string account(const std::string & literal)
    {
        static constexpr const char * ACCOUNTS[] = {
            "CREATE USER app IDENTIFIED BY ",       "ALTER USER u IDENTIFIED BY ",         "SET PASSWORD FOR u = ",
            "GRANT ALL ON *.* TO u IDENTIFIED BY ", "CHANGE MASTER TO MASTER_PASSWORD = ",
        };
        return anyCase(pick(ACCOUNTS)) + literal;
    }

    std::string serverStatement()
    {
        switch (random_() % 8)
        {
            case 0:
                return hashComment();
            case 1:
                return executableComment();
            case 2:
                return delimiterScript();
            case 3:
                return backslashBeforeBackquote();
            case 4:
                return modeStatement();
            case 5:
            case 6:
                return secretInText();
            default:
                return dynamicSql();
        }
    }

    /// '#' comments, the server's to the end of the line with or without a
    /// blank after the '#'; the parser's lexer knows only "# ".
    static constexpr const char * HASH_COMMENTS[] = {
        "#don't forget\n", "# don't\n",  "#foreign key (may point to $self->id)\n", "#'\n", "# $a$ it's\n",
        "#$$\n",           "#it's $x\n",
    };
    std::string hashComment()
    {
        kind_ = "after a '#' comment";
        needs(SERVER);
        shifts_ |= PARSER;
        switch (random_() % 3)
        {
            case 0:
                return cat({pick(HASH_COMMENTS), account(quotedMarker())});
            case 1:
                return cat({anyCase("CREATE USER app IDENTIFIED BY "), pick(HASH_COMMENTS), quotedMarker()});
            default:
                return cat({anyCase("CREATE USER a IDENTIFIED BY "), quotedMarker(), ", ", pick(HASH_COMMENTS),
                            "b IDENTIFIED BY ", quotedMarker()});
        }
    }

    /// Executable comments of every form, with versions below and above the
    /// parser's (80026): the server's version is not known, so each is code
    /// to some server.
    static constexpr const char * EXECUTABLE_OPENINGS[] = {
        "/*!", "/*!50700 ", "/*!99999 ", "/*!100100 ", "/*M!", "/*M!100100 ", "/*M!999999 ",
    };
    std::string executableComment()
    {
        kind_ = "in an executable comment";
        needs(SERVER);
        const std::string opening = pick(EXECUTABLE_OPENINGS);
        switch (random_() % 4)
        {
            case 0:
                return cat({opening, account(quotedMarker()), " */"});
            case 1:
                return cat({anyCase("CREATE USER u "), opening, anyCase("IDENTIFIED BY "), quotedMarker(), " */"});
            case 2:
                /// Read as a comment, the comment ends inside the password.
                kind_ = "'*/' in a password in an executable comment";
                shifts_ |= PARSER;
                return cat({opening, account(cat({"'Xy*/", marker(), "'"})), " */"});
            default:
                kind_ = "'*/' in a password in an executable comment";
                shifts_ |= PARSER;
                return cat({opening, account(cat({"'", marker(), "*/", marker(), "'"})), "*/"});
        }
    }

    /// A client's DELIMITER script: the server gets each statement without
    /// the DELIMITER lines, and has no dollar quotes.
    std::string delimiterScript()
    {
        static constexpr const char * DELIMITERS[] = {"$$", "//", ";;", "$"};
        kind_ = "in a DELIMITER script";
        needs(SERVER);
        shifts_ |= PARSER;
        const std::string delimiter = pick(DELIMITERS);
        std::string body;
        switch (random_() % 3)
        {
            case 0:
                body = account(quotedMarker());
                break;
            case 1:
                body = cat({"CREATE PROCEDURE p() BEGIN SELECT 'a;b'; SET PASSWORD FOR u = ", quotedMarker(), "; END"});
                break;
            default:
                body = cat(
                    {"CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW BEGIN IF NEW.a THEN SET NEW.b = PASSWORD(",
                     quotedMarker(), "); END IF; END"});
                break;
        }
        return cat({"DELIMITER ", delimiter, "\n", body, delimiter, "\nDELIMITER "});
    }

    /// A name in backquotes that ends in a backslash: the server has no
    /// escapes in backquoted names.
    std::string backslashBeforeBackquote()
    {
        kind_ = "after a backslash before a closing backquote";
        needs(SERVER);
        shifts_ |= PARSER;
        switch (random_() % 4)
        {
            case 0:
                return cat({"CREATE USER `a\\`@`%` IDENTIFIED BY ", quotedMarker(), ", `b`@`%` IDENTIFIED BY ",
                            quotedMarker()});
            case 1:
                return cat({"ALTER USER `x\\` IDENTIFIED BY ", quotedMarker()});
            case 2:
                return cat({"GRANT ALL ON `db\\`.* TO u IDENTIFIED BY ", quotedMarker()});
            default:
                return cat({"SET PASSWORD FOR `u\\`@`%` = ", quotedMarker()});
        }
    }

    /// Sometimes, and always where `reading` is out of step, a statement
    /// that sets the sql_mode named `mode` first: the server reads the rest
    /// of the request in it.
    std::string setMode(Reading reading, const char * mode)
    {
        if ((in_step_ & reading) != 0 && chance(2))
            return "";
        in_step_ = in_step_ != 0 ? reading : 0;
        if (chance(2))
            return cat({"/*!40101 SET SQL_MODE='", mode, "' */; "});
        return cat({"SET sql_mode = '", mode, "'; "});
    }

    /// Statements whose quoting only one sql_mode or client character set
    /// reads as written; every other reading is left inside a quote.
    std::string modeStatement()
    {
        switch (random_() % 4)
        {
            case 0:
            {
                static constexpr const char * NAMES[]
                    = {"CREATE USER 'CORP\\' IDENTIFIED BY ",
                       "SET PASSWORD FOR 'dom\\' = ", "ALTER USER 'x\\'@'%' IDENTIFIED BY "};
                kind_ = "read under NO_BACKSLASH_ESCAPES";
                std::string out = setMode(NO_ESCAPES, "NO_BACKSLASH_ESCAPES");
                needs(NO_ESCAPES);
                shifts_ |= EVERY & ~NO_ESCAPES;
                out += cat({anyCase(pick(NAMES)), quotedMarker()});
                return chance(2) ? out : cat({out, ", 'b' IDENTIFIED BY ", quotedMarker()});
            }
            case 1:
            {
                /// Also read as written without escapes, and under MSSQL (which quotes names in '"').
                kind_ = "read under ANSI_QUOTES";
                const std::string out = setMode(ANSI, "ANSI_QUOTES");
                needs(ANSI | NO_ESCAPES | MSSQL);
                shifts_ |= PLAIN | MULTIBYTE | PARSER;
                if (chance(2))
                    return cat({out, "CREATE USER \"dom\\\"@\"%\" IDENTIFIED BY ", quotedMarker()});
                return cat({out, "CREATE USER \"dom\\\" IDENTIFIED BY ", quotedMarker(), ", \"b\" IDENTIFIED BY ",
                            quotedMarker()});
            }
            case 2:
            {
                static constexpr const char * NAMES[]
                    = {"CREATE USER [u']@'%' IDENTIFIED BY ",
                       "SET PASSWORD FOR [a'b] = ", "GRANT ALL ON [db'].* TO u IDENTIFIED BY "};
                kind_ = "read under MSSQL";
                const std::string out = setMode(MSSQL, "MSSQL");
                needs(MSSQL);
                shifts_ |= EVERY & ~MSSQL;
                return cat({out, anyCase(pick(NAMES)), quotedMarker()});
            }
            default:
                return multiByteStatement();
        }
    }

    /// A backslash before a lead byte in a multi-byte client character set:
    /// the server takes the byte after a backslash on its own, and the
    /// lead byte with the backslash after it as one character.
    std::string multiByteStatement()
    {
        static constexpr const char * CHARSETS[] = {"gbk", "big5", "sjis", "cp932", "gb18030"};
        static constexpr const char * LEADS[] = {"\x95", "\xa4"};
        kind_ = "read in a multi-byte character set";
        const std::string names = chance(2) ? cat({"SET NAMES ", pick(CHARSETS), "; "}) : "";
        needs(MULTIBYTE);
        shifts_ |= EVERY & ~MULTIBYTE;
        const std::string lead = pick(LEADS);
        return cat({names, anyCase("CREATE USER a IDENTIFIED BY "), "'p\\", lead, "\\'x", lead,
                    "\\' , b IDENTIFIED BY ", quotedMarker()});
    }

    /// Secret words inside quoted texts: dynamic SQL, engine connection
    /// strings, an account table's JSON, other server credentials.
    std::string secretInText()
    {
        kind_ = "secret word inside a text";
        needs(SERVER);
        switch (random_() % 13)
        {
            case 0:
                return cat({"PREPARE s FROM 'ALTER USER app IDENTIFIED BY ''", marker(), "'''"});
            case 1:
                return cat({"EXECUTE IMMEDIATE 'CREATE USER u IDENTIFIED BY ''", marker(), "'''"});
            case 2:
                return cat({"EXECUTE IMMEDIATE CONCAT('ALTER USER u IDENT', 'IFIED BY ''", marker(), "''')"});
            case 3:
                return cat({"EXECUTE s USING @a, ", quotedMarker()});
            case 4:
                return cat({"CREATE TABLE t (a INT) ENGINE=SPIDER COMMENT='wrapper \"mysql\", host \"h\", user "
                            "\"app\", password \"",
                            marker(), "\"'"});
            case 5:
                return cat({"CREATE TABLE t (a INT) ENGINE=SPIDER PARTITION BY HASH (a) (PARTITION p0 COMMENT = "
                            "'srv \"s\", user \"app\", password \"",
                            marker(), "\"')"});
            case 6:
                return cat({"CREATE TABLE t ENGINE=CONNECT TABLE_TYPE=MYSQL OPTION_LIST='host=h,user=app,password=",
                            marker(), "'"});
            case 7:
                return cat({"CREATE TABLE t (a INT) ENGINE=FEDERATED COMMENT='mysql://fed:", marker(), "@h/app/t'"});
            case 8:
                return cat({"INSERT INTO d.vgp VALUES ('%', 'u', '{\"", anyCase("authentication_string"), "\":\"",
                            marker(), "\"}')"});
            case 9:
                return cat({"UPDATE d.vgp SET Priv = JSON_SET(Priv, '$.authentication_string', ", quotedMarker(),
                            ") WHERE User = 'u'"});
            case 10:
                return cat({"SET GLOBAL wsrep_sst_auth = 'sst:", marker(), "'"});
            case 11:
                return cat({"INSERT INTO mysql.slave_master_info VALUES (33, 'mysql-bin.000001', 4, 'h', 'repl', ",
                            quotedMarker(), ", 3306, 60)"});
            default:
                return cat({"REPLACE INTO slave_master_info (Host, User_name, User_password) VALUES ('h', 'repl', ",
                            quotedMarker(), ")"});
        }
    }

    /// Dynamic SQL in stored programs, and a password given before the
    /// secret word: every literal of a stored program that holds a secret
    /// word is secret.
    std::string dynamicSql()
    {
        static constexpr const char * OPENINGS[]
            = {"CREATE PROCEDURE p() BEGIN", "BEGIN NOT ATOMIC",
               "CREATE OR REPLACE EVENT e ON SCHEDULE AT CURRENT_TIMESTAMP DO BEGIN"};
        static constexpr const char * USES[]
            = {"EXECUTE IMMEDIATE CONCAT('ALTER USER u IDENTIFIED BY ', QUOTE(pw))",
               "SET @s = CONCAT('SET PASSWORD FOR u = ', QUOTE(pw)); PREPARE s FROM @s; EXECUTE s"};
        kind_ = "dynamic SQL in a stored program";
        needs(SERVER);
        compound_ = true;
        switch (random_() % 6)
        {
            case 0:
                return cat({"CREATE PROCEDURE p() BEGIN PREPARE s FROM 'CREATE USER u IDENTIFIED BY ''", marker(),
                            "'''; EXECUTE s; END"});
            case 1:
                return cat({"CREATE DEFINER=`root`@`%` PROCEDURE p(IN n TEXT) BEGIN EXECUTE IMMEDIATE "
                            "CONCAT('ALTER USER ', n, ' IDENTIFIED BY ''",
                            marker(), "'''); END"});
            case 2:
                return cat({"CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO EXECUTE IMMEDIATE 'ALTER USER u IDENTIFIED "
                            "BY ''",
                            marker(), "'''"});
            case 3:
                return cat({"ALTER EVENT e DO EXECUTE IMMEDIATE CONCAT('SET PASSWORD FOR u = ', QUOTE(", quotedMarker(),
                            "))"});
            case 4:
                kind_ = "literal before the secret word of a stored program";
                return cat({"CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW SET NEW.h = ", quotedMarker(),
                            ", NEW.p = PASSWORD(NEW.x)"});
            default:
                /// Standard input logs the DECLARE's piece before it reads the secret word.
                kind_ = "declared before the statement that uses it";
                whole_only_ = true;
                return cat({pick(OPENINGS), " DECLARE pw TEXT DEFAULT ", quotedMarker(), "; ", pick(USES), "; END"});
        }
    }

    /// A statement with a secret after a secret word. A statement that
    /// holds a ';' of its own after a quote left open is one no reader may
    /// read as written: its markers are not sure.
    std::string secretStatement()
    {
        const bool cuts = chance(3);
        const size_t first = made_.secrets.size();
        std::string out;
        if (chance(8))
            out = blockStatement(cuts);
        else
            out = cuts || chance(2) ? accountStatement(cuts) : otherSecretStatement();
        if (quote_left_open_ && out.find(';') != std::string::npos)
            for (size_t i = first; i < made_.secrets.size(); ++i)
                made_.secrets[i].sure = false;
        return out;
    }

    /// The account, replication and server statements, with any value.
    std::string accountStatement(bool cuts)
    {
        kind_ = "single literal";
        switch (random_() % 11)
        {
            case 0:
                return cat({anyCase("CREATE USER 'u'@'%' IDENTIFIED BY"), gap(cuts), value(cuts)});
            case 1:
                return cat({anyCase("ALTER USER u IDENTIFIED BY"), gap(cuts), value(cuts), " REPLACE", gap(cuts),
                            value(cuts)});
            case 2:
                return cat({anyCase("ALTER USER u IDENTIFIED WITH mysql_native_password AS"), gap(cuts), value(cuts)});
            case 3:
                return cat(
                    {anyCase("CREATE USER u IDENTIFIED VIA ed25519 USING PASSWORD("), gap(cuts), value(cuts), ")"});
            case 4:
                return cat({anyCase("SET PASSWORD ="), gap(cuts), value(cuts)});
            case 5:
                return cat({anyCase("SET PASSWORD FOR u ="), gap(cuts), value(cuts)});
            case 6:
                return cat({anyCase("CHANGE MASTER TO MASTER_HOST='h', MASTER_PASSWORD ="), gap(cuts), value(cuts)});
            case 7:
                return cat({anyCase("CREATE SERVER s FOREIGN DATA WRAPPER mysql OPTIONS (USER 'fed', PASSWORD"),
                            gap(cuts), value(cuts), ")"});
            case 8:
                return cat({anyCase("create user u identified by"), gap(cuts), value(cuts)});
            case 9:
                return cat({anyCase("GRANT ALL ON *.* TO u IDENTIFIED BY"), gap(cuts), value(cuts)});
            default:
                return cat(
                    {anyCase("CREATE TABLE ft (a INT) ENGINE=FEDERATED CONNECTION="), gap(cuts), connection(cuts)});
        }
    }

    /// Secret words the account statements do not use: longer names,
    /// quoted names, MySQL's account tables, connection strings.
    std::string otherSecretStatement()
    {
        kind_ = "secret word written otherwise";
        switch (random_() % 14)
        {
            case 0:
                return cat({"SELECT VALIDATE_PASSWORD_STRENGTH(", value(false), ")"});
            case 1:
                return cat({"SELECT `PASSWORD`(", value(false), ")"});
            case 2:
                return cat({"SET `PASSWORD` =", gap(false), value(false)});
            case 3:
                return cat({"SET `password` FOR u = ", value(false)});
            case 4:
                return cat({"UPDATE mysql.user SET authentication_string =", gap(false), value(false),
                            " WHERE User = ", literal()});
            case 5:
                return cat(
                    {"UPDATE `mysql`.`user` SET plugin = ", literal(), ", `authentication_string` = ", value(false)});
            case 6:
                return cat({"INSERT INTO mysql.servers (Server_name, Host, Username, Password) VALUES (", literal(),
                            ", ", literal(), ", ", literal(), ", ", value(false), ")"});
            case 7:
                return cat({"INSERT INTO mysql.global_priv VALUES (", literal(), ", ", literal(),
                            ", '{\"authentication_string\":\"", marker(), "\"}')"});
            case 8:
                return cat({"REPLACE INTO `mysql`.`global_priv` (Host, User, Priv) VALUES (", literal(), ", ",
                            literal(), ", ", literal(), ")"});
            case 9:
                return cat({"SELECT PASSWORD(", value(false), "), OLD_PASSWORD(", value(false), ")"});
            case 10:
                return cat({"SET @x = PASSWORD(", value(false), ")"});
            case 11:
                return cat({"ALTER TABLE ft CONNECTION", gap(false), connection(false)});
            case 12:
                return cat({"ALTER TABLE ft CONNECTION =", gap(false), connection(false), " COMMENT ", literal()});
            default:
                return accountTableStatement();
        }
    }

    /// Other reads and writes of MySQL's account tables, and variables
    /// named for passwords.
    std::string accountTableStatement()
    {
        kind_ = "account table or password variable";
        switch (random_() % 9)
        {
            case 0:
                return cat({"DELETE FROM mysql.user WHERE authentication_string = ", value(false)});
            case 1:
                return cat({"UPDATE mysql /* c */ . user SET Password = ", value(false)});
            case 2:
                return cat({"INSERT INTO user (User, Password) VALUES (", literal(), ", ", value(false), ")"});
            case 3:
                return cat({"UPDATE servers SET Password = ", value(false), " WHERE Server_name = ", literal()});
            case 4:
                return cat({"SELECT User FROM mysql.user WHERE authentication_string = ", value(false)});
            case 5:
                return cat({"SET @password = ", value(false)});
            case 6:
                return cat({"SELECT @user_password := ", value(false)});
            case 7:
                return cat({"ALTER USER u 2 FACTOR FINISH REGISTRATION SET CHALLENGE_RESPONSE AS ", value(false)});
            default:
                return cat({"LOAD DATA INFILE 'f' INTO TABLE mysql.user FIELDS TERMINATED BY ", literal()});
        }
    }

    /// A statement whose secret stands where ';' does not end the text the
    /// parser reads as the statement, or ends it where a single lexer does
    /// not: a stored program's body, an executable comment.
    std::string blockStatement(bool cuts)
    {
        kind_ = "stored program body";
        /// Cases 0 to 2: a compound statement, ';' inside it does not end it.
        const uint32_t shape = random_() % 5;
        compound_ = shape < 3;
        switch (shape)
        {
            case 0:
                return cat({"CREATE PROCEDURE p() BEGIN SELECT 1; SET PASSWORD =", gap(cuts), value(cuts), "; END"});
            case 1:
                return cat({"CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO BEGIN CREATE USER u IDENTIFIED BY", gap(cuts),
                            value(cuts), "; SELECT ", literal(), "; END"});
            case 2:
                return cat({"BEGIN NOT ATOMIC SET PASSWORD FOR u =", gap(cuts), value(cuts), "; END"});
            case 3:
                kind_ = "inside an executable comment after ';'";
                return cat({"/*!SELECT 1; SET PASSWORD =", gap(false), value(false), "*/"});
            default:
                kind_ = "inside an executable comment after ';'";
                return cat({"/*!50000 SELECT 1; CREATE USER u IDENTIFIED BY ", value(false), " */"});
        }
    }

    std::mt19937 random_;
    MadeRequest made_;
    std::string kind_;
    bool sure_ = true;
    bool whole_only_ = false;
    /// The readings (Reading) in step at the start of the statement being
    /// written: a reading that some statement before left inside a quote or
    /// comment may not read this one as written.
    uint8_t in_step_ = SERVER;
    /// Where the statement being written begins, and whether only ASCII
    /// blanks stand before it.
    size_t statement_begin_ = 0;
    bool plain_blank_ = true;
    /// The statement is a compound one (a stored program's body).
    bool compound_ = false;
    /// The statement holds a ';' that ends it for the server before the
    /// marker being written.
    bool server_ended_ = false;
    /// The last gap written ends in a byte above 0x7F, and so did the one
    /// before the last marker made.
    bool high_gap_ = false;
    bool after_high_gap_ = false;
    /// The readings the statement being written leaves out of step.
    uint8_t shifts_ = 0;
    /// The value being written may hold a ';'.
    bool cuts_ = false;
    /// The statement has a comment holding ';' in front of a value.
    bool cut_gap_ = false;
    /// The request holds, before the statement, one that changes how the
    /// rest is read.
    bool after_executable_split_ = false;
    bool quote_left_open_ = false;
    size_t next_ = 0;
};

}
