#pragma once

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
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
        const size_t count = 1 + random_() % 5;
        for (size_t i = 0; i < count; ++i)
        {
            made_.text += pick(BLANKS);
            made_.text += statement();
            /// The last statement may end without a ';'.
            made_.text += i + 1 == count && random_() % 4 == 0 ? "" : pick(ENDS);
        }
        return std::move(made_);
    }

private:
    /// Statements that hold no secret but every kind of quoting and comment.
    static constexpr const char * NOISE[] = {
        "SELECT 'a;b'",
        "SELECT \"it's\"",
        "SELECT `it's`",
        "SELECT 'it\\'s'",
        "SELECT 'it''s'",
        "SELECT $$it's$$",
        "SELECT $t$a'b;c$t$",
        "SELECT 1 # it's\n",
        "SELECT 1 -- it's\n",
        "SELECT 1 --'\n",
        "SELECT 1 // it's\n",
        "SELECT /* it's; */ 1",
        "SELECT /* /* ' */ */ 1",
        "SELECT /*!99999 ' */ 1",
        "SELECT /*M! ' */ 1",
        "SELECT /*! 'x' */",
        "SELECT /*!50000 \"y\" */",
        "SELECT X'41', 0x42, b'1'",
        "SELECT \"a\\\"';\"",
        "SELECT 1",
        "SELECT 'password', \"identified\", `connection`",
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
        made_.secrets.push_back({m, kind, sure_});
        return m;
    }

    std::string statement()
    {
        sure_ = true;
        cut_gap_ = false;
        switch (random_() % 12)
        {
            case 0:
            case 1:
            case 2:
                return pick(NOISE);
            case 3:
                after_executable_split_ = true;
                return pick(EXECUTABLE_SPLIT);
            case 4:
                if (chance(3))
                    return leftOpen();
                return hiddenStatement();
            default:
                return secretStatement();
        }
    }

    /// A statement that leaves a quote open: from here on a statement that
    /// holds a ';' of its own may be read by no reader as written.
    std::string leftOpen()
    {
        quote_left_open_ = true;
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
                return "0x" + hex(m);
            case 6:
                return cat({"$$", m, "$$"});
            case 7:
                return cat({"$q$", m, "$q$"});
            case 8:
                return cat({"'pa' '", m, "'"});
            case 9:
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

    std::string cutLiteral()
    {
        kind_ = "dollar quote holding ';'";
        switch (random_() % 3)
        {
            case 0:
                return cat({"$$", marker(), " A;", marker(), "$$"});
            case 1:
                return cat({"$a;b$", marker(), "$a;b$"});
            default:
                return cat({"$q$", marker(), ";", marker(), "$q$"});
        }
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
        switch (random_() % 5)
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
