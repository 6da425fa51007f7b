#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "handler/log/loggable_text.h"
#include "handler/log/standard_input_log.h"
#include "handler/log/tests/captured_log.h"
#include "handler/log/secret_words.h"

/// The log text of a request or statement: every secret masked, also where
/// the quoting of the text cannot be followed.

namespace
{

struct MaskCase
{
    std::string input;
    std::string logged;
};

/// `text` copied into a heap array of its exact size, no byte after it.
std::unique_ptr<char[]> exactCopy(std::string_view text)
{
    auto copy = std::make_unique<char[]>(std::max<size_t>(text.size(), 1));
    std::memcpy(copy.get(), text.data(), text.size());
    return copy;
}

void expectLogged(const std::vector<MaskCase> & cases, const LogTextStart & start = {})
{
    for (const auto & c : cases)
        EXPECT_EQ(loggableText(c.input, start), c.logged) << "input: " << c.input;
}

/// Texts the log copies as they are, or with just their secret masked,
/// whether it reads them closely or, holding no secret word, not at all.
TEST(LoggableText, KeepsAllButTheSecret)
{
    expectLogged({
        {"", ""},
        {"   \n", "   \n"},
        {"CREATE TABLE t (id INT PRIMARY KEY, note VARCHAR(20) DEFAULT 'x')",
         "CREATE TABLE t (id INT PRIMARY KEY, note VARCHAR(20) DEFAULT 'x')"},
        {"CREATE TABLE `shop`.`orders` (`id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT COMMENT 'order id', "
         "`status` ENUM('new','paid') NOT NULL DEFAULT 'new', PRIMARY KEY (`id`)) ENGINE=InnoDB COMMENT='orders'",
         "CREATE TABLE `shop`.`orders` (`id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT COMMENT 'order id', "
         "`status` ENUM('new','paid') NOT NULL DEFAULT 'new', PRIMARY KEY (`id`)) ENGINE=InnoDB COMMENT='orders'"},
        {"ALTER TABLE t ADD COLUMN `pass_word` INT, MODIFY COLUMN c DECIMAL(14,2), DROP COLUMN `old`",
         "ALTER TABLE t ADD COLUMN `pass_word` INT, MODIFY COLUMN c DECIMAL(14,2), DROP COLUMN `old`"},
        {"create user u identified by 'hunter2'; SELECT 1", "create user u identified by '***'; SELECT ***"},
        {"ALTER USER u IdEnTiFiEd WITH mysql_native_password AS '*abc' AND BY 'pw'",
         "ALTER USER u IdEnTiFiEd WITH mysql_native_password AS '***' AND BY '***'"},
        /// The server masks everything after the '=' of SET PASSWORD.
        {"SET password = PASSWORD('old')", "SET password = ***"},
        /// A literal that holds a secret word is one.
        {"SELECT 'password' FROM t", "SELECT '***' FROM t"},
        {"SELECT 1 /* IDENTIFIED BY 'in a comment' */", "SELECT 1 /* IDENTIFIED BY '***' */"},
        {"SELECT 1 -- trailing comment 'x'", "SELECT 1 -- trailing comment 'x'"},
        {"SELECT 1 # hash comment 'x'", "SELECT 1 # hash comment 'x'"},
        {"SELECT 1 // slash comment 'x'", "SELECT 1 // slash comment 'x'"},
        {"SELECT a-b, c/d FROM t WHERE x = '-' OR y = '/'", "SELECT a-b, c/d FROM t WHERE x = '-' OR y = '/'"},
        {"price, pid, item_id, currency, cipher -- no secret", "price, pid, item_id, currency, cipher -- no secret"},
        /// Every literal after the secret word, whatever it stands for.
        {"CREATE USER u IDENTIFIED WITH 'caching_sha2_password' BY 'pw' AND WITH p AS '*HASH' COMMENT 'keep'",
         "CREATE USER u IDENTIFIED WITH '***' BY '***' AND WITH p AS '***' COMMENT '***'"},
        {"CREATE USER 'u'@'h' IDENTIFIED WITH 'plugin' ATTRIBUTE '{}'",
         "CREATE USER 'u'@'h' IDENTIFIED WITH '***' ATTRIBUTE '***'"},
        /// A quoted name is a word.
        {"CREATE TABLE t (`connection` INT, `password_hint` VARCHAR(9) DEFAULT 'x')",
         "CREATE TABLE t (`connection` INT, `password_hint` VARCHAR(***) DEFAULT '***')"},
        {"GRANT SELECT ON db.* TO 'u'@'%' AS admin", "GRANT SELECT ON db.* TO 'u'@'%' AS admin"},
    });
}

/// Every form of statement that carries a secret: account statements,
/// connection strings and server options, with their quoting variants.
TEST(LoggableText, MasksEverySecretBearingForm)
{
    expectLogged({
        {"CREATE USER u IDENTIFIED BY 'hunter2'", "CREATE USER u IDENTIFIED BY '***'"},
        {"create user 'u'@'%' identified by \"hunter2\"", "create user 'u'@'%' identified by \"***\""},
        {"ALTER USER u IDENTIFIED BY 'n' REPLACE 'o' RETAIN CURRENT PASSWORD",
         "ALTER USER u IDENTIFIED BY '***' REPLACE '***' RETAIN CURRENT PASSWORD"},
        {"CREATE USER u IDENTIFIED BY PASSWORD '*6BB4837EB74329105EE4568DDA7DC67ED2CA2AD9'",
         "CREATE USER u IDENTIFIED BY PASSWORD '***'"},
        {"CREATE USER u IDENTIFIED VIA ed25519 USING PASSWORD('pw') OR unix_socket",
         "CREATE USER u IDENTIFIED VIA ed25519 USING PASSWORD('***') OR unix_socket"},
        {"CREATE USER u IDENTIFIED VIA mysql_native_password USING '*AB12'",
         "CREATE USER u IDENTIFIED VIA mysql_native_password USING '***'"},
        {"ALTER USER u IDENTIFIED WITH caching_sha2_password AS '$A$005$hash'",
         "ALTER USER u IDENTIFIED WITH caching_sha2_password AS '***'"},
        {"ALTER USER u 2 FACTOR FINISH REGISTRATION SET CHALLENGE_RESPONSE AS 'r'",
         "ALTER USER u 2 FACTOR FINISH REGISTRATION SET CHALLENGE_RESPONSE AS '***'"},
        {"SET PASSWORD FOR 'u'@'h' = 'n'", "SET PASSWORD FOR '***'@'***' = '***'"},
        {"SET PASSWORD = PASSWORD('old style')", "SET PASSWORD = ***"},
        {"CREATE USER u IDENTIFIED WITH p INITIAL AUTHENTICATION IDENTIFIED WITH 'q' AS 'h'",
         "CREATE USER u IDENTIFIED WITH p INITIAL AUTHENTICATION IDENTIFIED WITH '***' AS '***'"},
        {"ALTER USER USER() IDENTIFIED BY 'n' REPLACE 'o'", "ALTER USER USER() IDENTIFIED BY '***' REPLACE '***'"},
        {"ALTER USER u ADD 2 FACTOR IDENTIFIED WITH 'p' BY 'x'",
         "ALTER USER u ADD 2 FACTOR IDENTIFIED WITH '***' BY '***'"},
        {"GRANT ALL ON *.* TO 'u'@'h' IDENTIFIED BY 'pw' WITH GRANT OPTION",
         "GRANT ALL ON *.* TO 'u'@'h' IDENTIFIED BY '***' WITH GRANT OPTION"},
        {"CHANGE MASTER TO MASTER_HOST='h', MASTER_PASSWORD='pw'",
         "CHANGE MASTER TO MASTER_HOST='h', MASTER_PASSWORD='***'"},
        /// Introducers, adjacent texts, hexadecimal and dollar-quoted values.
        {"CREATE USER u IDENTIFIED BY _utf8mb4'pw', v IDENTIFIED BY N'x', w IDENTIFIED BY _binary 'y'",
         "CREATE USER u IDENTIFIED BY _utf8mb4'***', v IDENTIFIED BY N'***', w IDENTIFIED BY _binary '***'"},
        {"CREATE USER u IDENTIFIED BY 'pass' 'word'", "CREATE USER u IDENTIFIED BY '***' '***'"},
        {"CREATE USER u IDENTIFIED BY X'7077', v IDENTIFIED BY $$pw$$, w IDENTIFIED BY b'0111'",
         "CREATE USER u IDENTIFIED BY ***, v IDENTIFIED BY ***, w IDENTIFIED BY ***"},
        {"CREATE USER u IDENTIFIED BY 'it''s'", "CREATE USER u IDENTIFIED BY '***'"},
        /// Escaped and doubled quotes stay inside the value; the part after
        /// its ';', read alone as well, leaves a quote open.
        {"CREATE USER u IDENTIFIED BY 'S3c\\'r3t;tail'", "CREATE USER u IDENTIFIED BY '***'***"},
        {"CREATE USER u IDENTIFIED BY 'S3c''r3t;tail'", "CREATE USER u IDENTIFIED BY '***'***"},
        /// Read without escapes as well.
        {"CREATE USER u IDENTIFIED BY \"S3c\\\"r3t\"", "CREATE USER u IDENTIFIED BY \"***\"***"},
        {"CREATE USER u IDENTIFIED BY ''", "CREATE USER u IDENTIFIED BY '***'"},
        /// Connection strings: the password part.
        {"CREATE TABLE ft (a INT) ENGINE=FEDERATED CONNECTION='mysql://fed:S3cr3t19@host:3306/db/t'",
         "CREATE TABLE ft (a INT) ENGINE=FEDERATED CONNECTION='mysql://fed:***@host:3306/db/t'"},
        {"alter table ft connection 'mysql://fed:p:w@d@host/db/t'",
         "alter table ft connection 'mysql://fed:***@host/db/t'"},
        /// Under ANSI_QUOTES a name, which holds a credential URL.
        {"ALTER TABLE ft CONNECTION = _utf8mb4\"mysql://fed:pw@h/d/t\", COMMENT 'c'",
         "ALTER TABLE ft CONNECTION = _utf8mb4\"***\", COMMENT '***'"},
        /// Where the password's place is not certain the string is masked whole.
        {"CREATE TABLE ft (a INT) CONNECTION='mysql://fed:' 'pw@h/d/t'", "CREATE TABLE ft (a INT) CONNECTION='***'"},
        {"CREATE TABLE ft (a INT) CONNECTION='mysql://fed:pw'", "CREATE TABLE ft (a INT) CONNECTION='***'"},
        {"CREATE TABLE ft (a INT) CONNECTION='srv/t'", "CREATE TABLE ft (a INT) CONNECTION='***'"},
        /// A user without a password holds no secret.
        {"CREATE TABLE ft (a INT) CONNECTION='mysql://fed@h/d/t'",
         "CREATE TABLE ft (a INT) CONNECTION='mysql://fed@h/d/t'"},
        /// Server options: the words USER and mysql stand in it, so every
        /// literal goes, whatever the exact reading finds.
        {"CREATE SERVER s FOREIGN DATA WRAPPER mysql OPTIONS (USER 'fed', PASSWORD 'pw', HOST 'h')",
         "CREATE SERVER s FOREIGN DATA WRAPPER mysql OPTIONS (USER '***', PASSWORD '***', HOST '***')"},
        {"CREATE SERVER s FOREIGN DATA WRAPPER w OPTIONS (USER 'fed', PASSWORD 'pw', HOST 'h')",
         "CREATE SERVER s FOREIGN DATA WRAPPER w OPTIONS (USER 'fed', PASSWORD '***', HOST '***')"},
        {"alter server s options (password \"pw\")", "alter server s options (password \"***\")"},
        /// Comments are searched; SQL comments are SQL.
        {"CREATE USER u /* note */ IDENTIFIED BY /* x */ 'pw'", "CREATE USER u /* note */ IDENTIFIED BY /* x */ '***'"},
        {"CREATE USER u /*!50000 IDENTIFIED BY 'pw' */", "CREATE USER u /*!50000 IDENTIFIED BY '***' */"},
        {"SELECT 1 -- IDENTIFIED BY 'pw'\nSELECT 'a'", "SELECT 1 -- IDENTIFIED BY '***'\nSELECT '***'"},
        {"SELECT 1 # CONNECTION='mysql://u:pw@h/d/t'", "SELECT 1 # CONNECTION='mysql://u:***@h/d/t'"},
        {"CREATE USER u /*!99999 IDENTIFIED BY 'pw' */", "CREATE USER u /*!99999 IDENTIFIED BY '***' */"},
        {"CREATE USER u IDENTIFIED BY /*!99999 'pw' */", "CREATE USER u IDENTIFIED BY /*!99999 '***' */"},
        {"CREATE USER u IDENTIFIED BY /*M!100000 'pw' */ 'x'", "CREATE USER u IDENTIFIED BY /*M!100000 '***' */ '***'"},
        {"CREATE USER u -- IDENTIFIED BY 'pw'\n", "CREATE USER u -- IDENTIFIED BY '***'\n"},
        {"SELECT /* a 'b' */ 'c'", "SELECT /* a 'b' */ 'c'"},
        /// A value left open masks the rest of the text.
        {"CREATE USER u IDENTIFIED BY 'unclosed secret", "CREATE USER u IDENTIFIED BY '***"},
        {"CREATE USER u IDENTIFIED BY \"unclosed", "CREATE USER u IDENTIFIED BY \"***"},
        /// A key with one accented letter names what its value holds; a
        /// credential URL with escaped slashes is one.
        {"INSERT INTO cfg VALUES ('p\xC3\xA4ssword', 'hunter2')", "INSERT INTO cfg VALUES ('***', '***')"},
        {"INSERT INTO cfg VALUES (X'70C3A47373776F7264', 'hunter2')", "INSERT INTO cfg VALUES (X'***', '***')"},
        /// The accented letter written as a letter and a combining mark.
        {"INSERT INTO cfg VALUES ('pa\xCC\x81ssword', 'hunter2')", "INSERT INTO cfg VALUES ('***', '***')"},
        {"INSERT INTO cfg VALUES ('k', 'postgres:\\/\\/app:hunter2@db1/app')", "INSERT INTO cfg VALUES ('k', '***')"},
    });
}

/// Texts that the statement parser reads differently from a reader of
/// quoting of its own: each kind let a secret through to the log before
/// the lexer of the parser read them.
TEST(LoggableText, ReadsQuotingAsTheParserDoes)
{
    expectLogged({
        /// An SQL comment, or white space the parser skips, between keyword and value.
        {"CREATE USER u IDENTIFIED BY /*!*/ 'pw'", "CREATE USER u IDENTIFIED BY /*!*/ '***'"},
        {"CREATE USER u IDENTIFIED BY\u00a0'pw'", "CREATE USER u IDENTIFIED BY\u00a0'***'"},
        {"CREATE USER u IDENTIFIED BY\u3000'pw'", "CREATE USER u IDENTIFIED BY\u3000'***'"},
        /// A dollar-quoted value is masked whole.
        {"CREATE USER u IDENTIFIED BY $$ab pw$$", "CREATE USER u IDENTIFIED BY ***"},
        /// The server has no dollar quotes: its quotes run otherwise.
        {"CREATE USER u IDENTIFIED BY $t$a'b pw$t$ REPLACE 'x'", "CREATE USER u IDENTIFIED BY ***'***'***"},
        /// Quoting read otherwise would shift the quotes of the rest of the request.
        /// For the server the quote opens a text that holds the secret
        /// word: masked whole, and what follows.
        {"SELECT $$it's$$; CREATE USER u IDENTIFIED BY 'pw'", "SELECT $$it'***'***'***"},
        {"SELECT 1 --'\nCREATE USER u IDENTIFIED BY 'pw'", "SELECT 1 --'***'***'***"},
        {"SELECT /* /* */ ' */ 1; CREATE USER u IDENTIFIED BY 'pw'", "SELECT /* /* */ '***'***'***"},
        {"SELECT /*!99999 ' */ 1; CREATE USER u IDENTIFIED BY 'pw'", "SELECT /*!99999 '***'***'***"},
        /// Hexadecimal values: a connection string that cannot be read apart is masked whole.
        {"CREATE TABLE ft (a INT) CONNECTION=X'6d7973716c3a2f2f753a707740682f642f74'",
         "CREATE TABLE ft (a INT) CONNECTION=***"},
        {"CREATE USER u IDENTIFIED BY 0x7077", "CREATE USER u IDENTIFIED BY ***"},
        /// Bytes the lexer cannot read keep the announcement, and are masked.
        {std::string("CREATE USER u IDENTIFIED BY \0'pw'", 33), "CREATE USER u IDENTIFIED BY ***'***'"},
        {"CREATE USER u IDENTIFIED BY /*!8 'pw'", "CREATE USER u IDENTIFIED BY ***"},
    });
}

TEST(LoggableText, KeepsWhatHoldsNoSecret)
{
    for (const char * text : {
             "SELECT 'a' AS x FROM t ORDER BY 'b'",
             "CREATE TABLE t (a INT DEFAULT 'x') COMMENT = 'c'",
             "INSERT INTO t VALUES ('it\\'s', \"don't\", 'a;b')",
             "CREATE TABLE t (`connect` INT, `pass_hint` VARCHAR(9) DEFAULT 'x')",
             "SELECT 1 /* /* /* deep 'quoted' */ */ */",
             "SELECT 1 -- it's\n",
         })
        EXPECT_EQ(loggableText(text), text);
    /// A statement that fails to parse runs to the end of its request, so
    /// the literals after a secret statement are masked as well; each
    /// statement logged by itself keeps its own.
    EXPECT_EQ(loggableText("SET PASSWORD = 'a'; SELECT 1 AS 'b'"), "SET PASSWORD = '***'");
    EXPECT_EQ(loggableText("SELECT 1 AS 'b'"), "SELECT 1 AS 'b'");
    for (const char * text : {
             "SET PASSWORD = _binary ;'pw';",
             "CREATE USER u IDENTIFIED BY /*!50000 ; 'pw' */;",
         })
    {
        EXPECT_EQ(loggableText(text).find("pw"), std::string::npos) << text;
        EXPECT_EQ(loggableText(text, LogTextStart::socketRequest()).find("pw"), std::string::npos) << text;
    }
}

/// Where the quoting cannot be followed, the log masks more, never less.
TEST(LoggableText, UnfollowableQuotingMasksMore)
{
    /// A text that ends inside a quote may be cut out of a longer one: it
    /// may as well have begun inside the quote. Both readings are masked.
    expectLogged(
        {
            {"CREATE USER u IDENTIFIED BY 'open quote", "***'***"},
            {"tail';\nCREATE USER u18 IDENTIFIED BY 'S3cr3t18';\n", "***'***'***'***"},
            {"s\"; ALTER SERVER s OPTIONS (PASSWORD \"pw\");", "***\"***\"***\"***"},
            {"pw$$ , v IDENTIFIED BY $$x", "***"},
        },
        LogTextStart::socketRequest());
    /// Without a secret word it is copied as it is.
    expectLogged({{"tail'; SELECT 1", "tail'; SELECT 1"}}, LogTextStart::socketRequest());
    /// A text known to begin in plain SQL: only the open quote is masked.
    expectLogged(
        {
            {"CREATE USER u17 IDENTIFIED BY 'S3c\\'r3t17;", "CREATE USER u17 IDENTIFIED BY '***"},
        },
        LogTextStart());
}

/// Cuts `input` as the standard-input front end does, at every ';' outside
/// apostrophes (counting every apostrophe), feeds each piece to the log of
/// standard input and shows it whole in a line; returns the lines.
std::vector<std::string> loggedPieces(std::string_view input)
{
    quistor_testing::CapturedLog log;
    {
        StandardInputLog pieces(1 << 20);
        const StandardInputLog::Holding holding(pieces);
        bool in_quote = false;
        size_t begin = 0;
        for (size_t i = 0; i <= input.size(); ++i)
        {
            if (i < input.size() && input[i] == '\'')
                in_quote = !in_quote;
            if (i == input.size() || (input[i] == ';' && !in_quote))
            {
                const auto copy = exactCopy(input.substr(begin, std::min(i + 1, input.size()) - begin));
                const std::string_view piece(copy.get(), std::min(i + 1, input.size()) - begin);
                begin = i + 1;
                pieces.feed(piece);
                if (piece.empty())
                    continue;
                pieces.begin(piece);
                pieces.line(asynclog::LogLevel::INFO, LOG_SITE, "", piece, "");
                pieces.release();
            }
        }
        pieces.finish();
    }
    std::vector<std::string> lines = log.lines();
    /// The log escapes line ends.
    for (std::string & line : lines)
        for (size_t at = line.find("\\n"); at != std::string::npos; at = line.find("\\n", at + 1))
            line.replace(at, 2, "\n");
    return lines;
}

/// Statements cut where their quoted texts hold a ';': no piece logs a secret.
TEST(LoggableText, PiecesOfStandardInputKeepTheirSecrets)
{
    const struct
    {
        std::string input;
        std::vector<std::string> secrets;
    } cases[] = {
        {"CREATE USER u17 IDENTIFIED BY 'S3c\\'r3t17;tail';\nCREATE USER u18 IDENTIFIED BY 'S3cr3t18';\n",
         {"S3c", "r3t17", "tail", "S3cr3t18"}},
        {"CREATE USER u17 IDENTIFIED BY 'S3c\\'r3t17;tail';\nSELECT 1;\n", {"S3c", "r3t17", "tail"}},
        /// The second piece looks like plain SQL with a doubled quote.
        {"CREATE USER u IDENTIFIED BY 'p\\';secret'';", {"secret"}},
        {"CREATE USER u IDENTIFIED BY \"pa;ss\";SELECT 2;", {"pa", "ss"}},
        {"CREATE SERVER s FOREIGN DATA WRAPPER mysql OPTIONS (PASSWORD \"S3;cr3t\");", {"S3", "cr3t"}},
        {"SELECT 1 /* it's; */; CREATE USER u IDENTIFIED BY 'pw';", {"pw"}},
        {"SELECT 1 -- a;'\n; CREATE USER u IDENTIFIED BY 'hunter2';", {"hunter2"}},
        {"CREATE TABLE ft (a INT) CONNECTION='mysql://fed:S3c\\'r;t@h/d/t';", {"S3c", "r;t"}},
        /// Each piece is parsed alone, from plain SQL, whatever the stream before it left open.
        {"SELECT 'a\\';CREATE USER v IDENTIFIED BY 'S3cr3t';", {"S3cr3t"}},
        {"SELECT 1 /*!99999 a; */; CREATE USER u IDENTIFIED BY 'pw';", {"pw"}},
        /// The client runs its own commands alone: the statement after one begins afresh.
        {"use app\nDELIMITER //\nCREATE PROCEDURE app.p() BEGIN DECLARE v TEXT DEFAULT 'S3cr3tA'; SET PASSWORD = "
         "'x'; END//\n",
         {"S3cr3tA"}},
        {"warnings\nBEGIN NOT ATOMIC DECLARE v TEXT DEFAULT 'S3cr3tB'; SET @x = PASSWORD('y'); END;\n", {"S3cr3tB"}},
        {"\nwarnings\nINSERT INTO servers VALUES ('s', 'h', 'd', 'u', 'S3cr3tC', 0, '', 'mysql', '');\n", {"S3cr3tC"}},
        {"use\tmysql\nINSERT INTO servers VALUES ('S3cr3tD');\n", {"S3cr3tD"}},
        {"\\W BEGIN NOT ATOMIC DECLARE v TEXT DEFAULT 'S3cr3tE'; SET @x = PASSWORD('y'); END;\n", {"S3cr3tE"}},
        /// A byte order mark the client skips hides no command and no program head.
        {"\xEF\xBB\xBF"
         "DELIMITER //\nCREATE PROCEDURE p() BEGIN SELECT 'S3cr3tF'; SELECT PASSWORD('x'); END//\n",
         {"S3cr3tF"}},
        {"\xEF\xBB\xBF"
         "CREATE PROCEDURE p() BEGIN SELECT 'S3cr3tG'; SELECT PASSWORD('x'); END;\n",
         {"S3cr3tG"}},
    };
    for (const auto & c : cases)
        for (const std::string & logged : loggedPieces(c.input))
            for (const std::string & secret : c.secrets)
                EXPECT_EQ(logged.find(secret), std::string::npos) << secret << " in " << logged;
    /// Plain statements come out whole.
    EXPECT_EQ(loggedPieces("SELECT 'a;b'; INSERT INTO t VALUES ('x');"),
              (std::vector<std::string>{"SELECT 'a;b';", " INSERT INTO t VALUES ('x');"}));
}

/// The quick look that spares the usual text a close reading: without each
/// of its words, or without its look at the quoting, a secret would pass.
TEST(LoggableText, TheQuickLookMissesNoSecret)
{
    const struct
    {
        const char * input;
        const char * logged;
    } cases[] = {
        {"SET PASSWORD FOR u = 'pw'", "SET PASSWORD FOR u = '***'"},
        {"CHANGE MASTER TO master_password = 'pw'", "CHANGE MASTER TO master_password = '***'"},
        {"GRANT ALL ON *.* TO u IDENTIFIED BY 'pw'", "GRANT ALL ON *.* TO u IDENTIFIED BY '***'"},
        {"ALTER USER u 2 FACTOR FINISH REGISTRATION SET challenge_response AS 'r'",
         "ALTER USER u 2 FACTOR FINISH REGISTRATION SET challenge_response AS '***'"},
        {"ALTER TABLE ft Connection='mysql://fed:pw@h/d/t'", "ALTER TABLE ft Connection='mysql://fed:***@h/d/t'"},
    };
    for (const auto & c : cases)
        EXPECT_EQ(loggableText(c.input), c.logged) << c.input;
    /// Without a secret word a text from plain SQL is copied, open quotes and all.
    for (const char * text : {"r3t17';\nSELECT 1;", "SELECT \"a\\\"", "SELECT 'open"})
    {
        EXPECT_EQ(loggableText(text), text);
        EXPECT_EQ(loggableText(text, LogTextStart::socketRequest()), text);
    }
}

/// Bad input: any bytes, long chains, deep comments; linear time.
TEST(LoggableText, BadAndLongInputs)
{
    const std::string binary("\x01\xff'\x00\"`", 6);
    EXPECT_EQ(loggableText(binary), binary);
    EXPECT_EQ(loggableText("PASSWORD" + binary), "PASSWORD***'***");
    std::string chain = "CREATE USER u IDENTIFIED BY 'x'";
    for (int i = 0; i < 100000; ++i)
        chain += " AND BY 'x'";
    const std::string masked = loggableText(chain);
    EXPECT_EQ(masked.find("'x'"), std::string::npos);
    EXPECT_EQ(masked.size(), chain.size() + 2 * 100001);

    std::string nested = "CREATE USER u ";
    for (int i = 0; i < 10000; ++i)
        nested += "/*";
    nested += " IDENTIFIED BY 'pw' ";
    for (int i = 0; i < 10000; ++i)
        nested += "*/";
    EXPECT_EQ(loggableText(nested).find("'pw'"), std::string::npos);
    /// Apostrophes only: from plain SQL one closed text, or one left open
    /// with one more; from inside a quote the other way round. Read both
    /// ways the text is masked where it is a text after a secret word;
    /// without a secret word it is copied.
    const std::string quotes(100000, '\'');
    EXPECT_EQ(loggableText(quotes, LogTextStart::anywhere()), "***");
    EXPECT_EQ(loggableText(quotes + "'", LogTextStart::anywhere()), "***");
    EXPECT_EQ(loggableText(quotes), quotes);
}

/// Texts made of the pieces that quoting and masking turn on, read from
/// every place: the sanitizer build checks every read. What is masked is
/// replaced, what is kept is kept in order, and a text ends somewhere.
TEST(LoggableText, RandomTextsFromEveryPlace)
{
    const std::vector<std::string> pieces = {"'",
                                             "\"",
                                             "`",
                                             "\\",
                                             ";",
                                             "/*",
                                             "*/",
                                             "/*!5",
                                             "/*!99999",
                                             "/*!",
                                             "/*M!",
                                             "-- ",
                                             "--",
                                             "#",
                                             "//",
                                             "\n",
                                             " ",
                                             "\u00a0",
                                             "u",
                                             "IDENTIFIED",
                                             "BY",
                                             "PASSWORD",
                                             "(",
                                             "=",
                                             "CONNECTION",
                                             "mysql://a:",
                                             "@",
                                             "AS",
                                             "$$",
                                             "$t$",
                                             "$",
                                             "_x",
                                             "N",
                                             "X'",
                                             "0x1",
                                             "''",
                                             std::string(1, '\0')};
    const LogTextStart starts[] = {LogTextStart(), LogTextStart::socketRequest(), LogTextStart::anywhere()};
    std::mt19937 random(20261215);
    for (int i = 0; i < 8000; ++i)
    {
        std::string text;
        const size_t count = random() % 24;
        for (size_t j = 0; j < count; ++j)
            text += pieces[random() % pieces.size()];
        /// The quick look misses no secret that a reading finds.
        ASSERT_TRUE(mayHoldSecret(text) || (!readsASecret(text) && !holdsSecretWord(text))) << text;
        for (const LogTextStart & start : starts)
        {
            const std::string logged = loggableText(text, start);
            /// Each part between masks is found in the text, in order.
            size_t from = 0;
            size_t at = 0;
            for (size_t mask = logged.find("***"); true; mask = logged.find("***", at))
            {
                const std::string kept = logged.substr(at, mask == std::string::npos ? std::string::npos : mask - at);
                if (kept.find('*') == std::string::npos)
                {
                    from = text.find(kept, from);
                    ASSERT_NE(from, std::string::npos) << text << " -> " << logged;
                    from += kept.size();
                }
                if (mask == std::string::npos)
                    break;
                at = mask + 3;
            }
        }
    }
}

}

namespace
{

/// Whether `logged` shows none of `secrets`.
void expectHidden(std::string_view input, const std::string & logged, const std::vector<std::string> & secrets)
{
    for (const std::string & secret : secrets)
        EXPECT_EQ(logged.find(secret), std::string::npos) << secret << " in " << logged << "\ninput: " << input;
}

/// One case of each kind of text that let a secret into the log when the
/// masker knew a secret by the shape of its value.
TEST(LoggableText, EveryLiteralAfterASecretWord)
{
    const struct
    {
        std::string input;
        std::vector<std::string> secrets;
    } cases[] = {
        /// Connection strings: escapes the parser decodes, a "://" after the user's ':'.
        {"CREATE TABLE ft (a INT) CONNECTION='mysql://u\\x3aS3a@h/d/t'", {"S3a"}},
        {"CREATE TABLE ft (a INT) CONNECTION='u:S3a@h/d/t?x=y://z'", {"S3a"}},
        /// Values that are expressions.
        {"SET PASSWORD = PASSWORD(CONCAT('S3a','S3b'))", {"S3a", "S3b"}},
        {"SET PASSWORD = 'S3a' || 'S3b'", {"S3a", "S3b"}},
        {"SET PASSWORD FOR u = IF(1,'S3a','S3b')", {"S3a", "S3b"}},
        {"SET PASSWORD = CAST('S3a' AS CHAR)", {"S3a"}},
        {"SET PASSWORD = {'k': 'S3a', 'n': 12345}", {"S3a", "12345"}},
        /// Secret words inside longer names, quoted as names, and the account tables.
        {"SELECT VALIDATE_PASSWORD_STRENGTH('S3a')", {"S3a"}},
        {"SELECT `PASSWORD`('S3a'); SET `Password` = 'S3b'", {"S3a", "S3b"}},
        {"UPDATE mysql.user SET authentication_string = 'S3a' WHERE User = 'u'", {"S3a"}},
        {"INSERT INTO `mysql`.`servers` VALUES ('s', 'h', 'd', 'u', 'S3a', 0, '', 'mysql', '')", {"S3a"}},
    };
    for (const auto & c : cases)
        expectHidden(c.input, loggableText(c.input, LogTextStart::socketRequest()), c.secrets);
}

/// A request read otherwise than the parser reads it: an executable comment
/// that the parser's fresh lexer after a ';' does not see open, and a quote
/// left open early that pairs with a later one (the parser fails there, but
/// the statements after it are read alone as well).
TEST(LoggableText, EachStatementAsTheParserReadsIt)
{
    const struct
    {
        std::string input;
        std::vector<std::string> secrets;
    } cases[] = {
        {"/*!SELECT 1; SELECT 2*/* ' */3; SET PASSWORD='S3a'; SELECT 1 -- '", {"S3a"}},
        {"SELECT 'a;\nCREATE USER u IDENTIFIED BY 'S3a';\nCREATE USER v IDENTIFIED BY 'S3b';\nSELECT 1 -- '\n",
         {"S3a", "S3b"}},
    };
    for (const auto & c : cases)
    {
        expectHidden(c.input, loggableText(c.input, LogTextStart::socketRequest()), c.secrets);
        expectHidden(c.input, loggableText(c.input), c.secrets);
    }
    /// A stored-program block is one statement: its ';' do not end the secret.
    EXPECT_EQ(loggableText("CREATE PROCEDURE p() BEGIN SET PASSWORD = 'a'; SELECT 'b'; END"),
              "CREATE PROCEDURE p() BEGIN SET PASSWORD = '***'; SELECT '***'; END");
    /// A word that names an account table only in a statement that writes rows.
    EXPECT_EQ(loggableText("SELECT user, 'a' FROM t; DELETE FROM user WHERE x = 'b'"),
              "SELECT user, 'a' FROM t; DELETE FROM user WHERE x = '***'");
    EXPECT_EQ(loggableText("SELECT * FROM global_priv WHERE Priv = 'a'"),
              "SELECT * FROM global_priv WHERE Priv = '***'");
}

/// Standard input: the parser reads each piece alone, and the server has
/// no dollar quotes, so only the server's reading passes from piece to
/// piece. A stray '$' or '#' masks nothing after its statement.
TEST(LoggableText, OnlyTheServersReadingCrossesPieces)
{
    /// A block comment cut at its ';', with the secret word before it.
    expectHidden("", loggedPieces("CREATE USER u IDENTIFIED BY /* ; */ x */ 'S3a';").back(), {"S3a"});
    EXPECT_EQ(loggedPieces("SELECT $x;\nCREATE TABLE t (a int COMMENT 'x');"),
              (std::vector<std::string>{"SELECT $x;", "\nCREATE TABLE t (a int COMMENT 'x');"}));
    const std::string schema = "#foreign key (may point to $self->id), don't\nCREATE TABLE t (a int);\n"
                               "CREATE TABLE u (b int COMMENT 'it''s', c int DEFAULT 1);\n/*!40101 SET @x = 1 */;";
    std::string joined;
    for (const std::string & logged : loggedPieces(schema))
        joined += logged;
    EXPECT_EQ(joined, schema);
    /// A dollar-quoted text cut at ';' is read as one by no reader; on the
    /// socket it stays one literal.
    EXPECT_EQ(loggedPieces("CREATE USER u IDENTIFIED BY $$x S3a;S3b$$;"),
              (std::vector<std::string>{"CREATE USER u IDENTIFIED BY ***", "S3b$$;"}));
    EXPECT_EQ(loggableText("CREATE USER u IDENTIFIED BY $$x S3a;S3b$$;", LogTextStart::socketRequest()),
              "CREATE USER u IDENTIFIED BY ***;");
}

/// A text whose start is not known is read from anywhere, after a secret
/// word: every literal is masked.
TEST(LoggableText, ATextFromAnywhereHasEveryLiteralMasked)
{
    const std::string piece = " */ 'S3a'; SELECT 2 AS \"S3b\";";
    expectHidden(piece, loggableText(piece, LogTextStart::anywhere()), {"S3a", "S3b"});
    EXPECT_EQ(loggableText("SELECT 'S3c' AS a", LogTextStart::anywhere()).find("S3c"), std::string::npos);
}

/// A socket request may be cut out of a longer text: it is also read from
/// each quote that its plain reading leaves open, each reading hiding
/// another secret.
TEST(LoggableText, EveryPlaceACutRequestMayBeginInIsRead)
{
    const LogTextStart socket = LogTextStart::socketRequest();
    /// Open at its end: apostrophes and a dollar-quoted text, which may have
    /// begun anywhere before.
    expectHidden("", loggableText("SELECT $a, 'hunter2' x 'q PASSWORD", socket), {"hunter2"});
    /// Open at its end only where a backslash escapes nothing: the server's
    /// reading, from inside that quote.
    expectHidden("", loggableText("S3a, PASSWORD 'x\\''", socket), {"S3a"});
    /// Open at its end: double quotes, and apostrophes in the reading from there.
    const std::string quotes = loggableText("pw1' 'pw2' \"PASSWORD", socket);
    expectHidden("", quotes, {"pw1", "pw2"});
}

/// A comment nested deeper than the masker follows: its body is masked
/// whole where it may hold a secret.
TEST(LoggableText, DeepComments)
{
    expectLogged({
        {"CREATE USER u IDENTIFIED BY /* /* /* /* $$pw$$ */ */ */ */",
         "CREATE USER u IDENTIFIED BY /* /* /* /*****/ */ */ */"},
        {"SELECT 1 /* /* /* /* IDENTIFIED BY pw */ */ */ */, 'x'", "SELECT 1 /* /* /* /*****/ */ */ */, '***'"},
        {"SELECT 1 /* /* /* /* plain */ */ */ */", "SELECT 1 /* /* /* /* plain */ */ */ */"},
        /// A deep comment before a secret statement; a secret statement
        /// before a deep comment.
        {"SELECT 1 /* /* /* /* $$pw$$ */ */ */ */; SET PASSWORD = 'b'",
         "SELECT 1 /* /* /* /*****/ */ */ */; SET PASSWORD = '***'"},
        {"CREATE USER u IDENTIFIED BY 'x' /* /* /* /* 123 */ */ */ */",
         "CREATE USER u IDENTIFIED BY '***' /* /* /* /*****/ */ */ */"},
    });
}

/// Where a connection string keeps its scheme, user and host.
TEST(LoggableText, ConnectionStrings)
{
    const std::string table = "CREATE TABLE ft (a INT) CONNECTION=";
    const struct
    {
        const char * value;
        const char * logged;
    } cases[] = {
        {"'mysql://fed:pw@host:3306/db/t'", "'mysql://fed:***@host:3306/db/t'"},
        {"\"mysql://fed:p:w@d@host/db/t\"", "\"mysql://fed:***@host/db/t\""},
        /// An introducer as the server reads it: a name under ANSI_QUOTES.
        {"_utf8mb4'mysql://fed:pw@h/d/t'", "_utf8mb4'***'"},
        {"'mysql://fed@host/db/t'", "'mysql://fed@host/db/t'"},
        {"'mysql://host/db/t'", "'mysql://host/db/t'"},
        {"'mysql://fed@h:3306/db/t'", "'mysql://fed@h:3306/db/t'"},
        /// The password's place is not certain: masked whole.
        {"'mysql://fed:pw'", "'***'"},
        {"'mysql://h:3306/d/t@x'", "'***'"},
        {"'u:pw@h/d/t?x=y://z'", "'***'"},
        {"'srv'", "'***'"},
        {"'my sql://u:pw@h/d/t'", "'***'"},
        {"'mysql://u\\x3apw@h/d/t'", "'***'"},
        {"'mysql://u:p''w@h/d/t'", "'***'"},
        {"'mysql://u:' 'pw@h/d/t'", "'***'"},
        {"'mysql://u:' /* c */ \"pw@h/d/t\"", "'***\""},
        {"X'6d7973716c3a2f2f753a707740682f642f74'", "***"},
        {"0x6d79", "***"},
        {"$$mysql://u:pw@h/d/t$$", "***"},
    };
    for (const auto & c : cases)
        EXPECT_EQ(loggableText(table + c.value), table + c.logged) << c.value;
    /// Only the first literal after CONNECTION is a connection string.
    EXPECT_EQ(loggableText("ALTER TABLE ft CONNECTION 'mysql://u@h/d/t' COMMENT 'mysql://u:pw@h/d/t'"),
              "ALTER TABLE ft CONNECTION 'mysql://u@h/d/t' COMMENT '***'");
}

/// Texts that end where their array ends: the sanitizer build sees a read
/// past the end.
TEST(LoggableText, ReadsNothingPastTheText)
{
    for (const std::string_view text : {
             "SELECT 1 -- PASSWO",
             "SELECT 1 -- PASSWORD",
             "CREATE USER u IDENTIFIED BY 'pw",
             "SET PASSWORD = $a",
             "SET PASSWORD = $a$b",
             "SELECT 1 /*!99999 a",
             "SELECT 1 /* /* x *",
             "CONNECTION='mysql://u:pw@h",
             "`us\\",
             "p",
             "",
         })
    {
        const auto copy = exactCopy(text);
        const std::string_view exact(copy.get(), text.size());
        EXPECT_EQ(holdsSecretWord(exact), holdsSecretWord(std::string(text)));
        for (const LogTextStart & start : {LogTextStart(), LogTextStart::socketRequest(), LogTextStart::anywhere()})
        {
            EXPECT_EQ(loggableText(exact, start), loggableText(std::string(text), start));
        }
    }
    const auto word = exactCopy("SELECT 1 -- PASSWO");
    EXPECT_FALSE(holdsSecretWord(std::string_view(word.get(), 18)));
}

/// The quick look finds every word that makes a statement secret, in any
/// letter case, wherever it lies in its sixteen bytes.
TEST(LoggableText, TheQuickLookFindsEveryWord)
{
    for (const std::string word :
         {"password", "IDENTIFIED", "Challenge_Response", "connection", "AUTHENTICATION_STRING", "Sst_Auth", "prepare",
          "EXECUTE", "global_priv", "USER", "servers", "slave_MASTER_info", "`a\\x41`", "`a\\N`", "'h://u:p@'"})
        for (size_t pad = 0; pad < 20; ++pad)
        {
            const std::string text = std::string(pad, ' ') + word + std::string(pad % 3, ' ');
            const auto copy = exactCopy(text);
            EXPECT_TRUE(holdsSecretWord(std::string_view(copy.get(), text.size()))) << text;
            EXPECT_TRUE(mayHoldSecret(std::string_view(copy.get(), text.size()))) << text;
        }
    /// What the server's reading may decode to a word: escapes, bytes above
    /// 0x7F, hexadecimal and bit strings, texts it joins; each alone, also
    /// at the end.
    for (const std::string part : {"\\A", "\xC3", "X'50'", "b'01'", "0x50", "0B01", "'a' 'b'"})
        for (size_t pad = 0; pad < 20; ++pad)
        {
            const std::string text = std::string(pad, ' ') + part + std::string(pad % 3, ' ');
            const auto copy = exactCopy(text);
            EXPECT_TRUE(mayHoldSecret(std::string_view(copy.get(), text.size()))) << text;
        }
    EXPECT_FALSE(holdsSecretWord("SELECT a, b FROM t WHERE c = 'x' ORDER BY d"));
    EXPECT_FALSE(mayHoldSecret("SELECT a, b FROM t WHERE c = 'y' ORDER BY d"));
    /// Texts joined by the server.
    EXPECT_TRUE(mayHoldSecret("SELECT 'PASS' 'WORD', 'x'"));
    /// The parser's own look does not take what only the server decodes.
    EXPECT_FALSE(holdsSecretWord("SELECT X'50', '\\A', '\xC3'"));
}

/// One case of each kind of text whose secret the log showed while it
/// read a text only as the parser's lexer reads it, and only outside its
/// quoted texts: every one is hidden by the union of the readings.
TEST(LoggableText, EveryReadersSecretIsHidden)
{
    const struct
    {
        std::string input;
        std::vector<std::string> secrets;
    } cases[] = {
        /// The server has no escapes in backquoted names.
        {"CREATE USER `a\\`@`%` IDENTIFIED BY 'S3a', `b`@`%` IDENTIFIED BY 'S3b'", {"S3a", "S3b"}},
        /// It takes any '#' to the end of the line, and has no dollar quotes.
        {"#don't forget\nCREATE USER app IDENTIFIED BY 'S3a';", {"S3a"}},
        {"DELIMITER $$\nCREATE USER app IDENTIFIED BY 'S3a'$$\nDELIMITER ;", {"S3a"}},
        /// NO_BACKSLASH_ESCAPES and ANSI_QUOTES.
        {"CREATE USER 'CORP\\' IDENTIFIED BY 'S3a'", {"S3a"}},
        {"CREATE USER \"dom\\\" IDENTIFIED BY 'S3a'", {"S3a"}},
        /// "*/" inside a quoted password in an executable comment, and a
        /// version above the parser's.
        {"/*M!100100 CREATE USER app IDENTIFIED BY 'Xy*/S3a' */", {"S3a"}},
        {"/*!90000 CREATE USER app IDENTIFIED BY 'Xy*/S3a' */", {"S3a"}},
        /// Dynamic SQL: the statement is a text, built from pieces, or run
        /// in a body that declares the password first.
        {"PREPARE s FROM 'ALTER USER app IDENTIFIED BY ''S3a'''", {"S3a"}},
        {"EXECUTE IMMEDIATE 'CREATE USER u IDENTIFIED BY ''S3a'''", {"S3a"}},
        {"EXECUTE IMMEDIATE CONCAT('ALTER USER u IDENT', 'IFIED BY ''S3a''')", {"S3a"}},
        {"CREATE PROCEDURE p() BEGIN DECLARE pw TEXT DEFAULT 'S3a'; "
         "EXECUTE IMMEDIATE CONCAT('ALTER USER u IDENTIFIED BY ', QUOTE(pw)); END",
         {"S3a"}},
        {"CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO EXECUTE IMMEDIATE 'SET PASSWORD FOR u = ''S3a'''", {"S3a"}},
        /// Engine connection strings, for a table and a partition.
        {"CREATE TABLE t (a INT) ENGINE=SPIDER COMMENT='wrapper \"mysql\", host \"h\", user \"app\", password \"S3a\"'",
         {"S3a"}},
        {"CREATE TABLE t (a INT) ENGINE=SPIDER PARTITION BY HASH (a) "
         "(PARTITION p0 COMMENT = 'srv \"s\", password \"S3a\"')",
         {"S3a"}},
        {"CREATE TABLE t (a INT) ENGINE=CONNECT TABLE_TYPE=MYSQL OPTION_LIST='host=h,user=app,password=S3a'", {"S3a"}},
        {"CREATE TABLE t (a INT) ENGINE=FEDERATED COMMENT='mysql://fed:S3a@h/app/t'", {"S3a"}},
        /// An account table under another name: its rows hold the secret word.
        {"INSERT INTO d.vgp VALUES ('%','u','{\"authentication_string\":\"*S3a\"}')", {"S3a"}},
        {"UPDATE d.vgp SET Priv = JSON_SET(Priv, '$.authentication_string', '*S3a') WHERE User = 'u'", {"S3a"}},
        {"EXECUTE s USING 'u', 'S3a'", {"S3a"}},
        /// Other server credentials.
        {"SET GLOBAL wsrep_sst_auth='sst:S3a'", {"S3a"}},
        {"INSERT INTO mysql.slave_master_info VALUES (33, 'bin.1', 4, 'h', 'repl', 'S3a', 3306)", {"S3a"}},
        {"INSERT INTO slave_master_info VALUES (33, 'bin.1', 4, 'h', 'repl', 'S3a', 3306)", {"S3a"}},
        /// An account table written by LOAD DATA.
        {"LOAD DATA INFILE 'f' INTO TABLE user (Host, @u) SET User = 'S3a'", {"S3a"}},
    };
    for (const auto & c : cases)
        for (const LogTextStart & start : {LogTextStart(), LogTextStart::socketRequest()})
            expectHidden(c.input, loggableText(c.input, start), c.secrets);
    /// A statement that names an account table has every literal masked.
    EXPECT_EQ(loggableText("LOAD DATA INFILE 'f' INTO TABLE user (Host, @u) SET User = 'S3a'"),
              "LOAD DATA INFILE '***' INTO TABLE user (Host, @u) SET User = '***'");
    /// What stands before the first secret word is kept.
    EXPECT_EQ(loggableText("INSERT INTO d.vgp VALUES ('%','u','{\"authentication_string\":\"*S3a\"}')"),
              "INSERT INTO d.vgp VALUES ('%','u','***')");
    EXPECT_EQ(
        loggableText("CREATE TABLE t (a INT) COMMENT='mysql://fed:S3a@h/app/t', CONNECTION='mysql://f:S3b@h/d/t'"),
        "CREATE TABLE t (a INT) COMMENT='***', CONNECTION='mysql://f:***@h/d/t'");
}

/// Pieces of standard input whose secret word lies in a comment that the
/// front end cut: the parser reads each piece alone, but the server reads
/// on inside the block comment, where a secret word counts, up to the
/// value after it. A '#' comment goes on to the end of the line: there the
/// value is no literal to the server, and none to the parser after a
/// secret word, so no reader takes it as a secret.
TEST(LoggableText, AWordInACommentCutFromItsValue)
{
    EXPECT_EQ(loggedPieces("SELECT 1 /* ; PASSWORD ; */ , 'hunter2';"),
              (std::vector<std::string>{"SELECT 1 /* ;", " PASSWORD ;", " */ , '***';"}));
    /// The client statement goes on after the comment's line, and its
    /// comment names a secret word.
    EXPECT_EQ(loggedPieces("# 1 `\\ PASSWORD `;'hunter2';\nSELECT 1;"),
              (std::vector<std::string>{"# 1 `\\ PASSWORD `;", "'***';", "\nSELECT ***;"}));
    /// The input ends inside the comment: its statement, which names a
    /// secret word, is read as after one.
    EXPECT_EQ(loggedPieces("# 1 `\\ PASSWORD `;'hunter2';"),
              (std::vector<std::string>{"# *** `\\ PASSWORD `;", "'***';"}));
    EXPECT_EQ(loggedPieces("SELECT 1 /* ; PASSWORD 'a' ; */ , 'hunter2';"),
              (std::vector<std::string>{"SELECT 1 /* ;", " PASSWORD '***' ;", " */ , '***';"}));
}

/// Texts whose secret only the parser's reading finds (the server reads
/// them otherwise): the union keeps each of its rules.
TEST(LoggableText, TheParsersOwnReadingCounts)
{
    expectLogged({
        /// The parser decodes "\x57" to a letter; the server does not.
        {"SELECT 'PASS\\x57ORD', 'S3a'", "SELECT '***', '***'"},
        {"SELECT `a\\x41` , 'S3a'", "SELECT `a\\x41` , '***'"},
        /// "\N" in a name, which the parser may decode to nothing.
        {"SELECT `pass\\Nword` , 'S3a'", "SELECT `pass\\Nword` , '***'"},
        /// Other escapes stay as they are: "\n" is a newline, "\X41" no letter.
        {"CREATE PROCEDURE p() SET @c = CONCAT('a', \"\\n\", `\\X41`, \"b;\\n\")",
         "CREATE PROCEDURE p() SET @c = CONCAT('a', \"\\n\", `\\X41`, \"b;\\n\")"},
        /// A secret word in a comment, which the parser's masking reads as SQL.
        {"SELECT 1 /* PASSWORD */, 'S3a'", "SELECT 1 /* PASSWORD */, '***'"},
        {"SELECT 1 /* mysql.user */, 'S3a'", "SELECT *** /* mysql.user */, '***'"},
        /// A connection string read there keeps no part of its password (one holding '@').
        {"SELECT 1 /* CONNECTION='mysql://fed:S3@a@h/d/t' */", "SELECT 1 /* CONNECTION='mysql://fed:***@h/d/t' */"},
        {"DELETE FROM /* user */ t WHERE a = 'S3a'", "DELETE FROM /* user */ t WHERE a = '***'"},
        /// Read as code, that user is the alias of t: no table.
        {"DELETE FROM t /* user */ WHERE a = 'S3a'", "DELETE FROM t /* user */ WHERE a = 'S3a'"},
        /// A stored program after a blank that the parser skips and the
        /// server takes for a letter of a name: every literal of it, from
        /// its start, once it holds a secret word.
        {"\u2003CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW SET NEW.h = 'S3a', NEW.p = PASSWORD(NEW.x)",
         "\u2003CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW SET NEW.h = '***', NEW.p = PASSWORD(NEW.x)"},
        {"\u3000CREATE DEFINER = 'u'@'%' PROCEDURE p() BEGIN DECLARE pw TEXT DEFAULT 'S3a'; SET @s = CONCAT('SET "
         "PASSWORD = ', QUOTE(pw)); END",
         "\u3000CREATE DEFINER = '***'@'***' PROCEDURE p() BEGIN DECLARE pw TEXT DEFAULT '***'; SET @s = CONCAT('***', "
         "QUOTE(pw)); END"},
        {"\u2003CREATE PROCEDURE p() BEGIN SELECT 'a'; END", "\u2003CREATE PROCEDURE p() BEGIN SELECT 'a'; END"},
        /// A dollar-quoted text, which the server does not have, shields a quote.
        {"SELECT $$ 'x $$, PASSWORD, 'S3a'", "SELECT $$ '***'***'***"},
    });
}

/// A statement a client sent whole, ended by another delimiter than ';', is
/// one statement for both readings: a value that spells a secret word, which
/// only the server's reading decodes, masks every literal after it.
/// Where the client may read a line otherwise than its emulation (a name
/// it folds, a command it may know, a CR it drops, a DELIMITER argument it
/// cuts or matches otherwise, "\d" with a quoted argument), both readings
/// are masked. Each credential here is stored by the mariadb 10.11 client
/// and server.
TEST(LoggableText, ALineTheClientMayReadOtherwiseIsReadBothWays)
{
    const std::string body = "DECLARE x TEXT DEFAULT 'pw'; EXECUTE IMMEDIATE CONCAT('ALTER USER app IDENTIFIED BY ', "
                             "QUOTE(x));";
    const std::string block = "BEGIN NOT ATOMIC " + body + " END //\n";
    const std::string if_block = "IF 1 THEN SET @x = 'pw'; EXECUTE IMMEDIATE CONCAT('ALTER USER app IDENTIFIED BY ', "
                                 "QUOTE(@x)); END IF //\n";
    const std::string update = "UPDATE (SELECT 'pw' AS p) AS x, servers s SET s.Password = x.p "
                               "WHERE s.Server_name = 's1';\n";
    /// A block the client ends at `end`, where the emulation ends it at "\d $$".
    const auto dollars = [&](const std::string & end) {
        return "BEGIN NOT ATOMIC DECLARE x TEXT DEFAULT 'pw';\n\\d $$\nEXECUTE IMMEDIATE CONCAT('ALTER USER app "
               "IDENTIFIED BY ', QUOTE(x)); END "
            + end + "\n";
    };
    const std::string inputs[] = {
        "D\xc9LIMITER //\n" + block,
        "us\xe9 mysql\n" + update,
        "warn\xefngs\nDELIMITER //\n" + block,
        "\xfase mysql\n" + update,
        "DELIMITER //\nsandbox\n" + if_block,
        "use mysql\nsandbox\n" + update,
        "DELIMITER //\n\\-\n" + if_block,
        "warnings\r\nDELIMITER //\r\n" + block,
        "nopager\r\nDELIMITER //\r\n" + if_block,
        "DELIMITER //" + std::string(250, 'a') + "\\\\\n" + dollars("$$"),
        "DELIMITER ;\rX\n" + dollars("$$"),
        std::string("DELIMITER \xc3\xa9\nBEGIN NOT ATOMIC DECLARE x TEXT DEFAULT 'pw'; DECLARE y\xc3\xa9 INT; ")
            + "EXECUTE IMMEDIATE CONCAT('ALTER USER app IDENTIFIED BY ', QUOTE(x)); END \\g\n",
        std::string("CREATE SERVER s9 FOREIGN DATA WRAPPER mysql OPTIONS (HOST \\d '//'\n//', ")
            + "USER 'u', PASSWORD 'pw', PORT 3306) //\n",
        "CREATE USER u IDENTI\\WFIED BY 'pw';\n",
        "CREATE USER u IDENTI\\-FIED BY 'pw';\n",
        /// The client joins a line that begins with "delimiter" to the next.
        "CREATE USER\ndelimiter7@localhost IDENTI\nFIED BY 'pw';\n",
        "INSERT INTO /*!99999\nDeLiMiTeR */ mysql.ser\nvers VALUES ('s', 'h', 'd', 'u', 'pw', 0, '', 'mysql', '');\n",
    };
    for (const std::string & input : inputs)
        for (const std::string & logged : loggedPieces(input))
            expectHidden(input, logged, {"pw"});
    /// Past the bound on live readings the open statement is masked as
    /// after a secret word; the readings meet again after it.
    const std::string sandboxes = [] {
        std::string lines;
        for (int i = 0; i < 12; ++i)
            lines += "sandbox\n";
        return lines;
    }();
    EXPECT_EQ(loggedPieces(sandboxes + "SELECT 'x';\nSELECT 'y';"), (std::vector<std::string>{"***", "\nSELECT 'y';"}));
    /// Text that names no secret is copied as it came.
    const std::string plain = "sandbox\nSELECT 'x';\nD\xc9LIMITER //\nSELECT 'y' //\nDELIMITER ;\nSELECT 'z';";
    EXPECT_EQ(loggedPieces(plain),
              (std::vector<std::string>{"sandbox\nSELECT 'x';", "\nD\xc9LIMITER //\nSELECT 'y' //\nDELIMITER ;",
                                        "\nSELECT 'z';"}));
}

/// The client's own character set, which quistor cannot know (a `charset`
/// or `\C` line, or the client's --default-character-set): a multi-byte
/// one that a line names reads a UTF-8 character's last byte and a
/// backslash after it as one character; a single-byte one may take 0xA0 or
/// 0xFF as a blank after "--" and before a command name. Each credential
/// here is stored by the mariadb 10.11 client and server (the hostile
/// kit's cases).
TEST(LoggableText, TheClientsCharacterSetIsReadBothWays)
{
    const std::string server = "CREATE SERVER s FOREIGN DATA WRAPPER mysql OPTIONS (HOST '";
    const std::string tail = "', PASSWORD '; pw', USER 'u');\n";
    const std::string block = "BEGIN NOT ATOMIC DECLARE x TEXT DEFAULT 'pw'; EXECUTE IMMEDIATE CONCAT('CREATE USER "
                              "u@localhost IDENTIFIED BY ', QUOTE(x)); END //\n";
    const std::string inputs[] = {
        "charset gbk\n" + server + "\xe4\xb8\xad\\" + tail,
        "\\C big5\n" + server + "\xe4\xb8\xad\\" + tail,
        "charset sjis\n" + server + "\xe3\x81\x82\\" + tail,
        "charset cp932\nCREATE USER 'u\xe3\x81\x82\\'@localhost IDENTIFIED BY '; pw';\n",
        "charset gbk\nDELIMITER //\n" + server + "\xe4\xb8\xad\\', PASSWORD '// pw', USER 'u')//\n",
        /// The name in any letter case, on the line of the character.
        "\\C GBK\n" + server + "\xe4\xb8\xad\\" + tail,
        "SELECT 'Big5' AS `\xe4\xb8\xad`;\n" + server + "\xe4\xb8\xad\\" + tail,
        "charset latin1\nCREATE SERVER s FOREIGN DATA WRAPPER mysql OPTIONS (PASSWORD --\xa0;\n'pw', HOST 'h');\n",
        "charset cp866\nCREATE SERVER s FOREIGN DATA WRAPPER mysql OPTIONS (PASSWORD --\xff;\n'pw', HOST 'h');\n",
        "\\C cp1250\nCREATE USER u@localhost IDENTIFIED BY --\xa0 ;\n'pw';\n",
        /// (--default-character-set=latin1: no line of the script names it.)
        "INSERT INTO mysql.servers VALUES ('s', 'h', 'd', 'u', --\xa0;\n'pw', 0, '', 'mysql', '');\n",
        "charset latin1\n\xa0"
        "delimiter //\n"
            + block,
        "charset cp866\n\xff"
        "delimiter //\n"
            + block,
        "\xa0\nDELIMITER //\n" + block,
    };
    for (const std::string & input : inputs)
        for (const std::string & logged : loggedPieces(input))
            expectHidden(input, logged, {"pw"});
    /// Text that names no secret is copied as it came.
    const std::string plain = "SELECT 1 AS `\xe4\xb8\xad\\`;\ncharset gbk\nSELECT '\xe4\xb8\xad', 1 --\xa0;\n, 2;";
    EXPECT_EQ(loggedPieces(plain),
              (std::vector<std::string>{"SELECT 1 AS `\xe4\xb8\xad\\`;",
                                        "\ncharset gbk\nSELECT '\xe4\xb8\xad', 1 --\xa0;", "\n, 2;"}));
    /// A script that is all UTF-8 and names no such set is read as a UTF-8
    /// client reads it: ordinary UTF-8 text before a backslash (which a gbk
    /// client started by its option reads otherwise) next to a secret
    /// statement is not masked with it.
    const std::string ordinary
        = "INSERT INTO notes VALUES ('\xe5\xa4\x87\xe6\xb3\xa8\xef\xbc\x9a\\\\', 2);\nALTER USER u IDENTIFIED BY "
          "'pw';\nSELECT 'x';\n";
    EXPECT_EQ(loggedPieces(ordinary),
              (std::vector<std::string>{"INSERT INTO notes VALUES ('\xe5\xa4\x87\xe6\xb3\xa8\xef\xbc\x9a\\\\', 2);",
                                        "\nALTER USER u IDENTIFIED BY '***';", "\nSELECT 'x';", "\n"}));
}

TEST(LoggableText, AClientStatementIsOneStatementForBothReadings)
{
    const std::string statement = "SELECT X'70617373776f7264'; SELECT 'S3a'";
    const auto copy = exactCopy(statement);
    const std::string_view text(copy.get(), statement.size());
    EXPECT_EQ(renderMerged(text, clientStatementSpans(text)), "SELECT X'***'; SELECT '***'");
}

/// Words that only begin like PREPARE or EXECUTE, and texts of other
/// scripts, hold no secret: such a statement is logged as it came.
TEST(LoggableText, StemsAndOtherScriptsHoldNoSecret)
{
    for (const char * text : {
             "CREATE TABLE t (prepared_by INT DEFAULT 1, executed_at DATETIME, note VARCHAR(9) DEFAULT 'x')",
             "SELECT 'prepared', 'it executed' FROM t WHERE a = 'b'",
             "CREATE TABLE `城市` (`名` VARCHAR(20) DEFAULT '日本語' COMMENT 'Привет', e INT COMMENT 'ÉÉÉÉ')",
         })
    {
        EXPECT_EQ(loggableText(text), text);
        EXPECT_EQ(loggableText(text, LogTextStart::socketRequest()), text);
    }
}

}
