#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "handler/buffer.h"
#include "handler/log/request_log.h"
#include "handler/log/tests/captured_log.h"
#include "handler/sql_handler.h"

/// The socket's unit is the request: every line that shows a part of it is
/// masked by the reading of the whole request.

namespace
{

/// The log lines of one socket request in `mode`.
std::vector<std::string> socketLog(std::string_view sql, ServerMode mode = S_Rewrite)
{
    quistor_testing::CapturedLog log;
    SqlHandler handler(mode, true);
    corvane::Buffer request;
    const char flavour = 'm';
    request.Write(&flavour, 1);
    request.Write(sql.data(), sql.size());
    handler.deal_sock_msg(request, sql.size() + 1);
    return log.lines();
}

TEST(RequestLog, EveryLineOfARequestIsMaskedByItsWholeReading)
{
    const struct
    {
        std::string request;
        std::vector<std::string> secrets;
    } cases[] = {
        /// The parser cuts the request at a ';' the server reads inside a text.
        {"SELECT * FROM (SELECT 1 AS `$a$`) t WHERE 1 = $a$; ALTER USER b IDENTIFIED BY 'p1$a$;' , c IDENTIFIED BY "
         "'S3pw' -- '",
         {"p1", "S3pw"}},
        /// A request cut out of a longer text, begun inside brackets.
        {"b] , 'c'; SET PASSWORD = 'S3q'; SELECT [d", {"S3q"}},
        /// A secret word only the server's reading decodes.
        {"X'50415353574f5244' , hunter2'", {"hunter2"}},
    };
    for (const auto & c : cases)
        for (const ServerMode mode : {S_Rewrite, S_Parser})
        {
            const std::vector<std::string> lines = socketLog(c.request, mode);
            ASSERT_FALSE(lines.empty());
            for (const std::string & line : lines)
                for (const std::string & secret : c.secrets)
                    EXPECT_EQ(line.find(secret), std::string::npos) << secret << " in " << line;
        }
}

/// A part is shown with the spans that meet it, cut at its edges; a part
/// that lies outside the text is read alone, from anywhere.
TEST(RequestLog, APartShowsTheSpansThatMeetIt)
{
    const std::string whole = "SELECT 'a'; CREATE USER u IDENTIFIED BY 'pw1'; SELECT 'b'";
    const auto copy = std::make_unique<char[]>(whole.size());
    std::copy(whole.begin(), whole.end(), copy.get());
    const std::string_view text(copy.get(), whole.size());
    TextMask mask(text, LogTextStart());
    std::string storage;
    EXPECT_EQ(std::string(mask.shown(text, storage)), "SELECT 'a'; CREATE USER u IDENTIFIED BY '***'; SELECT '***'");
    EXPECT_EQ(std::string(mask.shown(text.substr(0, 11), storage)), "SELECT 'a';");
    EXPECT_EQ(std::string(mask.shown(text.substr(42, 8), storage)), "***'; SEL");
    EXPECT_EQ(std::string(mask.shown(text.substr(text.size() - 2), storage)), "***'");
    EXPECT_EQ(std::string(mask.shown("SELECT 'x'", storage)).find('x'), std::string::npos);
    /// Nothing found: each part is the text itself.
    const std::string plain = "SELECT 1; SELECT 2";
    TextMask clear(plain);
    EXPECT_EQ(clear.shown(std::string_view(plain).substr(10), storage).data(), plain.data() + 10);
}

}
