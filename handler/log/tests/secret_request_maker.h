#pragma once

#include <cstdint>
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
        "SELECT 'a", "SELECT \"a", "SELECT `a", "SELECT 'a\\'", "SELECT $$a", "SELECT $t$a", "SELECT /* a",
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
        const std::string secret = "SET PASSWORD = '" + marker() + "'";
        switch (random_() % 4)
        {
            case 0:
                return "SELECT 1 /* ;" + secret + ";*/";
            case 1:
                return "SELECT 1 -- ;" + secret + "\n";
            case 2:
                return "SELECT 1 # ;" + secret + "\n";
            default:
                return "SELECT \"a;" + secret + "\"";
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
                return "\"" + m + "\"";
            case 1:
                return "_utf8mb4'" + m + "'";
            case 2:
                return "N'" + m + "'";
            case 3:
                return "_binary '" + m + "'";
            case 4:
                return "X'" + hex(m) + "'";
            case 5:
                return "0x" + hex(m);
            case 6:
                return "$$" + m + "$$";
            case 7:
                return "$q$" + m + "$q$";
            case 8:
                return "'pa' '" + m + "'";
            case 9:
                return "'a\\'" + m + "'";
            default:
                return "'" + m + "'";
        }
    }

    /// A literal, or with `cuts` sometimes one that standard input cuts in
    /// two: a ';' inside a dollar quote or its tag.
    std::string value(bool cuts)
    {
        if (!cuts || !chance(5))
            return chance(3) ? expression(0) : literal();
        kind_ = "dollar quote holding ';'";
        const std::string first = marker();
        switch (random_() % 3)
        {
            case 0:
                return "$$" + first + " A;" + marker() + "$$";
            case 1:
                return "$a;b$" + first + "$a;b$";
            default:
                return "$q$" + first + ";" + marker() + "$q$";
        }
    }

    /// A value that is an expression of literals, each holding a marker.
    std::string expression(int depth)
    {
        kind_ = "expression";
        auto operand = [&] { return depth < 2 && chance(3) ? expression(depth + 1) : literal(); };
        switch (random_() % 12)
        {
            case 0:
                return "PASSWORD(CONCAT(" + operand() + "," + operand() + "))";
            case 1:
                return operand() + " || " + operand();
            case 2:
                return "IF(" + marker(true) + "," + operand() + "," + operand() + ")";
            case 3:
                return "CAST(" + operand() + " AS CHAR)";
            case 4:
                return "{" + operand() + ": " + operand() + "}";
            case 5:
                return "CONCAT(LOWER(" + operand() + "), SUBSTR(" + operand() + ", " + marker(true) + "))";
            case 6:
                return "[" + operand() + ", " + operand() + "]";
            case 7:
                return "(" + operand() + ", " + operand() + ")";
            case 8:
                return "CONVERT(" + operand() + " USING utf8mb4)";
            case 9:
                return operand() + " COLLATE utf8mb4_bin";
            case 10:
                return "-" + marker(true) + " + " + marker(true);
            default:
                return "{" + operand() + ": {" + operand() + ": [" + operand() + "]}}";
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
            out += std::string(1, '\0') + pick(GAPS);
        return out;
    }

    /// A connection string whose password holds a new marker.
    std::string connection()
    {
        kind_ = "connection string";
        std::string url;
        switch (random_() % 6)
        {
            case 0:
                url = "mysql://fed:" + marker() + "@h:3306/d/t";
                break;
            case 1:
                kind_ = "connection string with escapes";
                url = escaped("mysql://") + "fed" + escaped(":") + marker() + escaped("@") + "h" + escaped("/d/t");
                break;
            case 2:
                kind_ = "connection string with a later ://";
                url = (chance(2) ? "" : "mysql://") + std::string("fed:") + marker() + "@h/d/t" + pick(LATE_SCHEMES);
                break;
            case 3:
                kind_ = "connection string with '@' after '/'";
                url = (chance(2) ? "fed:" : "mysql://fed:") + marker() + pick(SLASH_AT);
                break;
            case 4:
                kind_ = "connection string in two strings";
                return concatenated();
            default:
                url = "fed:" + marker() + "@h/d/t";
                break;
        }
        return quoted(url);
    }

    static constexpr const char * LATE_SCHEMES[] = {"?x=y://z", "://", "?u=a://b:c@d", "#://"};
    static constexpr const char * SLASH_AT[] = {"/x@h/d/t", "/@h/d/t", "/d/t@x", "/d@h/t"};

    /// `text` with its ':', '@' and '/' written at random as escapes the
    /// parser decodes (or keeps, as "\:").
    std::string escaped(std::string_view text)
    {
        std::string out;
        for (const char c : text)
        {
            const uint32_t how = random_() % 3;
            if (how == 0 || (c != ':' && c != '@' && c != '/'))
                out += c;
            else if (how == 1)
                out += "\\x" + hex(std::string_view(&c, 1));
            else
                out += std::string("\\") + c;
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
                return "'mysql://fed:' '" + m + "@h/d/t'";
            case 1:
                return "'mysql://fed:" + m + "' '@h/d/t'";
            case 2:
                return "'mysql://fed' ':" + m + "@h/d/t'";
            default:
                return "\"mysql://\" 'fed:" + m + "@h/d/t'";
        }
    }

    /// `url` as one string literal of some form.
    std::string quoted(const std::string & url)
    {
        switch (random_() % 5)
        {
            case 0:
                return "\"" + url + "\"";
            case 1:
                return "X'" + hex(url) + "'";
            case 2:
                return "_utf8mb4'" + url + "'";
            default:
                return "'" + url + "'";
        }
    }

    /// A statement with a secret after a secret word. A statement that
    /// holds a ';' of its own after a quote left open is one no reader may
    /// read as written: its markers are not sure.
    std::string secretStatement()
    {
        const bool cuts = chance(3);
        const size_t first = made_.secrets.size();
        std::string out = cuts || chance(2) ? accountStatement(cuts) : otherSecretStatement();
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
                return "CREATE USER 'u'@'%' IDENTIFIED BY" + gap(cuts) + value(cuts);
            case 1:
            {
                std::string out = "ALTER USER u IDENTIFIED BY" + gap(cuts) + value(cuts);
                return out + " REPLACE" + gap(cuts) + value(cuts);
            }
            case 2:
                return "ALTER USER u IDENTIFIED WITH mysql_native_password AS" + gap(cuts) + value(cuts);
            case 3:
                return "CREATE USER u IDENTIFIED VIA ed25519 USING PASSWORD(" + gap(cuts) + value(cuts) + ")";
            case 4:
                return "SET PASSWORD =" + gap(cuts) + value(cuts);
            case 5:
                return "SET PASSWORD FOR u =" + gap(cuts) + value(cuts);
            case 6:
                return "CHANGE MASTER TO MASTER_HOST='h', MASTER_PASSWORD =" + gap(cuts) + value(cuts);
            case 7:
                return "CREATE SERVER s FOREIGN DATA WRAPPER mysql OPTIONS (USER 'fed', PASSWORD" + gap(cuts)
                    + value(cuts) + ")";
            case 8:
                return "create user u identified by" + gap(cuts) + value(cuts);
            case 9:
                return "GRANT ALL ON *.* TO u IDENTIFIED BY" + gap(cuts) + value(cuts);
            default:
            {
                std::string out = "CREATE TABLE ft (a INT) ENGINE=FEDERATED CONNECTION=" + gap(cuts);
                return out + connection();
            }
        }
    }

    /// Secret words the account statements do not use: longer names,
    /// quoted names, MySQL's account tables, connection strings.
    std::string otherSecretStatement()
    {
        kind_ = "secret word written otherwise";
        switch (random_() % 13)
        {
            case 0:
                return "SELECT VALIDATE_PASSWORD_STRENGTH(" + value(false) + ")";
            case 1:
                return "SELECT `PASSWORD`(" + value(false) + ")";
            case 2:
                return "SET `PASSWORD` =" + gap(false) + value(false);
            case 3:
                return "SET `password` FOR u = " + value(false);
            case 4:
            {
                std::string out = "UPDATE mysql.user SET authentication_string =" + gap(false) + value(false);
                return out + " WHERE User = " + literal();
            }
            case 5:
            {
                std::string out = "UPDATE `mysql`.`user` SET plugin = " + literal();
                return out + ", `authentication_string` = " + value(false);
            }
            case 6:
            {
                std::string out = "INSERT INTO mysql.servers (Server_name, Host, Username, Password) VALUES ("
                    + literal() + ", " + literal();
                return out + ", " + literal() + ", " + value(false) + ")";
            }
            case 7:
            {
                std::string out = "INSERT INTO mysql.global_priv VALUES (" + literal() + ", " + literal();
                return out + ", '{\"authentication_string\":\"" + marker() + "\"}')";
            }
            case 8:
                return "REPLACE INTO `mysql`.`global_priv` (Host, User, Priv) VALUES (" + literal() + ", " + literal()
                    + ", " + literal() + ")";
            case 9:
                return "SELECT PASSWORD(" + value(false) + "), OLD_PASSWORD(" + value(false) + ")";
            case 10:
                return "SET @x = PASSWORD(" + value(false) + ")";
            case 11:
                return "ALTER TABLE ft CONNECTION" + gap(false) + connection();
            default:
                return "ALTER TABLE ft CONNECTION =" + gap(false) + connection() + " COMMENT " + literal();
        }
    }

    std::mt19937 random_;
    MadeRequest made_;
    std::string kind_;
    bool sure_ = true;
    /// The statement has a comment holding ';' in front of a value.
    bool cut_gap_ = false;
    /// The request holds, before the statement, one that changes how the
    /// rest is read.
    bool after_executable_split_ = false;
    bool quote_left_open_ = false;
    size_t next_ = 0;
};

}
