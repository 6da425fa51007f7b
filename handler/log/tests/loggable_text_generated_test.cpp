#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "handler/log/loggable_text.h"
#include "parser/my_parser_query.h"
#include "parser/parse_query.h"

/// Requests made at random of every form of quoting and comment the lexer
/// knows, around statements whose secrets carry unique markers: no log text
/// of them shows a secret, neither of a whole request nor of the pieces that
/// standard input cuts it into.

namespace
{

std::string hex(std::string_view text)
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

/// One secret of a request: its marker and the forms it is written in.
struct Secret
{
    std::string marker;
    std::vector<std::string> forms() const { return {marker, hex(marker)}; }
};

class RequestMaker
{
public:
    explicit RequestMaker(uint32_t seed) : random_(seed) { }

    /// A request of statements, some of them carrying a secret each.
    std::string request(std::vector<Secret> & secrets)
    {
        std::string out;
        const size_t count = 1 + random_() % 4;
        for (size_t i = 0; i < count; ++i)
        {
            out += pick(BLANKS);
            out += random_() % 2 == 0 ? pick(NOISE) : secretStatement(secrets);
            /// The last statement may end without a ';'.
            out += i + 1 == count && random_() % 4 == 0 ? "" : pick(ENDS);
        }
        return out;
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
    };
    static constexpr const char * BLANKS[] = {"", " ", "\n", "\u00a0", "\u3000", "\ufeff", "\u2003"};
    static constexpr const char * ENDS[] = {";", ";", ";\n", " ;"};
    /// What may stand between a keyword and its value.
    static constexpr const char * GAPS[] = {
        " ",           "\u00a0",          "\u3000", "\ufeff",  " /* c */ ", " /*!*/ ", " /*!50000 */ ",
        " /*M! x */ ", " /*!99999 x */ ", " # c\n", " -- c\n", " --c\n",    " // c\n", " /* /* n */ */ ",
        " \t\n",       "\u2028",
    };

    const char * pick(const auto & table) { return table[random_() % std::size(table)]; }

    std::string marker(std::vector<Secret> & secrets)
    {
        secrets.push_back({"Mk" + std::to_string(next_++) + "Z"});
        return secrets.back().marker;
    }

    /// A value holding a new secret, in one of the forms a value may take.
    std::string value(std::vector<Secret> & secrets)
    {
        const std::string m = marker(secrets);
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

    std::string gap()
    {
        std::string out = pick(GAPS);
        if (random_() % 8 == 0)
            out += std::string(1, '\0') + pick(GAPS);
        return out;
    }

    std::string connection(std::vector<Secret> & secrets)
    {
        const std::string url = "mysql://fed:" + marker(secrets) + "@h:3306/d/t";
        switch (random_() % 3)
        {
            case 0:
                return "\"" + url + "\"";
            case 1:
                return "X'" + hex(url) + "'";
            default:
                return "'" + url + "'";
        }
    }

    std::string secretStatement(std::vector<Secret> & secrets)
    {
        switch (random_() % 10)
        {
            case 0:
                return "CREATE USER 'u'@'%' IDENTIFIED BY" + gap() + value(secrets);
            case 1:
                return "ALTER USER u IDENTIFIED BY" + gap() + value(secrets) + " REPLACE" + gap() + value(secrets);
            case 2:
                return "ALTER USER u IDENTIFIED WITH mysql_native_password AS" + gap() + value(secrets);
            case 3:
                return "CREATE USER u IDENTIFIED VIA ed25519 USING PASSWORD(" + gap() + value(secrets) + ")";
            case 4:
                return "SET PASSWORD =" + gap() + value(secrets);
            case 5:
                return "SET PASSWORD FOR u =" + gap() + value(secrets);
            case 6:
                return "CHANGE MASTER TO MASTER_HOST='h', MASTER_PASSWORD =" + gap() + value(secrets);
            case 7:
                return "CREATE SERVER s FOREIGN DATA WRAPPER mysql OPTIONS (USER 'fed', PASSWORD" + gap()
                    + value(secrets) + ")";
            case 8:
                return "CREATE TABLE ft (a INT) ENGINE=FEDERATED CONNECTION=" + gap() + connection(secrets);
            default:
                return "ALTER TABLE ft CONNECTION" + gap() + connection(secrets);
        }
    }

    std::mt19937 random_;
    size_t next_ = 0;
};

bool shows(std::string_view logged, const Secret & secret)
{
    for (const std::string & form : secret.forms())
        if (logged.find(form) != std::string_view::npos)
            return true;
    return false;
}

/// The statements the parser reads in `text`, each parsed alone, and in
/// them the secrets of `secrets`: none of them may show in `logged`.
void expectParsedSecretsMasked(const std::string & text, const std::string & logged,
                               const std::vector<Secret> & secrets)
{
    vexo::sql::MyParserQuery parser(false);
    std::vector<vexo::sql::ParserResType> statements;
    vexo::sql::parseMultiQueryForCorvane(parser, text, text.size(), statements);
    for (const auto & [ast, statement, parsed] : statements)
        for (const Secret & secret : secrets)
        {
            if (parsed && shows(statement, secret))
            {
                EXPECT_FALSE(shows(logged, secret)) << "parsed: " << statement << "\nlogged: " << logged;
            }
        }
}

/// Cuts `input` as the standard-input front end does, at every ';' outside
/// apostrophes (counting every apostrophe).
std::vector<std::string> stdinPieces(std::string_view input)
{
    std::vector<std::string> pieces;
    bool in_quote = false;
    size_t begin = 0;
    for (size_t i = 0; i < input.size(); ++i)
    {
        if (input[i] == '\'')
            in_quote = !in_quote;
        else if (input[i] == ';' && !in_quote)
        {
            pieces.emplace_back(input.substr(begin, i + 1 - begin));
            begin = i + 1;
        }
    }
    if (begin < input.size())
        pieces.emplace_back(input.substr(begin));
    return pieces;
}

TEST(LoggableTextGenerated, NoSecretTheParserReadsIsLogged)
{
    RequestMaker maker(20261215);
    for (int i = 0; i < 2000; ++i)
    {
        std::vector<Secret> secrets;
        const std::string request = maker.request(secrets);
        /// The whole request, as a socket request: the parser's reading,
        /// and beyond it every secret of the well-formed statements.
        const std::string logged = loggableText(request, IN_SQL);
        expectParsedSecretsMasked(request, logged, secrets);
        for (const Secret & secret : secrets)
        {
            EXPECT_FALSE(shows(logged, secret)) << "request: " << request << "\nlogged: " << logged;
        }
        /// The same as pieces of standard input, each parsed alone.
        LoggablePieces places;
        for (const std::string & piece : stdinPieces(request))
        {
            const std::string piece_logged = loggableText(piece, places.next(piece));
            expectParsedSecretsMasked(piece, piece_logged, secrets);
            for (const Secret & secret : secrets)
            {
                EXPECT_FALSE(shows(piece_logged, secret)) << "piece: " << piece << "\nlogged: " << piece_logged;
            }
        }
    }
}

}
