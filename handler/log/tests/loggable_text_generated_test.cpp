#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "handler/log/loggable_text.h"
#include "handler/log/standard_input_log.h"
#include "handler/log/tests/captured_log.h"
#include "handler/log/tests/secret_request_maker.h"
#include "parser/large_stack_runner.h"
#include "parser/my_parser_query.h"
#include "parser/parse_query.h"

/// Requests made at random (secret_request_maker.h) around statements whose
/// secrets carry unique markers: no log text of them shows a secret, neither
/// of a whole socket request nor of the pieces standard input cuts it into,
/// also when one of those pieces is refused for its length. A marker must
/// stay hidden when the maker wrote it in a literal after a secret word as
/// the parser or the server reads the text, and when the parser reads it in
/// a statement: of a socket request whole or of each piece of it cut at
/// every ';', or of each piece of standard input (which the parser reads
/// alone, so that a marker standard input cuts off from its secret word is
/// hidden only where the server's reading carries the secret to it).

namespace
{

using loggable_test::MadeRequest;
using loggable_test::Secret;
using loggable_test::SecretRequestMaker;

constexpr uint32_t SEED = 20261215;
constexpr int REQUESTS = 3000;

bool shows(std::string_view logged, const Secret & secret)
{
    for (const std::string & form : secret.forms())
        if (logged.find(form) != std::string_view::npos)
            return true;
    return false;
}

/// Cuts `input` as the standard-input front end does: at every ';' outside
/// apostrophes, counting every apostrophe; the rest after the last ';' is
/// the last piece. A piece of a lone ';' is kept: the front end hands it
/// on to the log unlogged (isDropped).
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

bool isDropped(std::string_view piece)
{
    return piece == ";";
}

/// The pieces of `text` cut at every ';' (each keeps its ';').
std::vector<std::string_view> semicolonPieces(std::string_view text)
{
    std::vector<std::string_view> pieces;
    size_t begin = 0;
    for (size_t at = text.find(';'); at != std::string_view::npos; at = text.find(';', begin))
    {
        pieces.push_back(text.substr(begin, at + 1 - begin));
        begin = at + 1;
    }
    pieces.push_back(text.substr(begin));
    return pieces;
}

/// Where a request comes from: a socket sends it whole, standard input is
/// cut into pieces (stdinPieces), each of which the parser reads alone.
enum class Front : uint8_t
{
    SOCKET,
    STANDARD_INPUT,
};

/// The parser as the service runs it: one parser, one large-stack runner.
class ParserReading
{
public:
    /// Adds to `found` the index of each secret of `secrets` that shows in
    /// a statement the parser parses in `text`, other than a query: the
    /// maker writes a marker that is not sure in a query only inside a
    /// quoted text (SELECT "a;SET PASSWORD = 'Mk1Z'").
    void addParsedSecrets(const std::string & text, const std::vector<Secret> & secrets, std::set<size_t> & found)
    {
        std::vector<vexo::sql::ParserResType> statements;
        vexo::sql::parseMultiQueryForCorvane(runner_, parser_, text, text.size(), statements);
        for (const auto & [ast, statement, parsed] : statements)
        {
            if (!parsed || !ast || ast->_kind == vexo::sql::T_Select || ast->_kind == vexo::sql::T_SelectWithUnion)
                continue;
            for (size_t i = 0; i < secrets.size(); ++i)
                if (shows(statement, secrets[i]))
                    found.insert(i);
        }
    }

    /// The secrets the parser reads in the statements of `request` as it
    /// comes from `front`: of a socket request whole and of each of its
    /// pieces cut at every ';' (it may be cut out of a longer text); of
    /// standard input, of each of the pieces the front end cuts it into,
    /// which the parser reads alone.
    std::set<size_t> parsedSecrets(const MadeRequest & request, Front front)
    {
        std::set<size_t> found;
        if (front == Front::STANDARD_INPUT)
        {
            for (const std::string & piece : stdinPieces(request.text))
                addParsedSecrets(piece, request.secrets, found);
            return found;
        }
        addParsedSecrets(request.text, request.secrets, found);
        for (const std::string_view piece : semicolonPieces(request.text))
            addParsedSecrets(std::string(piece), request.secrets, found);
        return found;
    }

private:
    vexo::sql::LargeStackRunner runner_{vexo::sql::PARSE_THREAD_STACK_SIZE};
    vexo::sql::MyParserQuery parser_{false};
};

/// The secrets of one request that no log text of it from `front` may show.
class Hidden
{
public:
    Hidden(const MadeRequest & request, Front front, ParserReading & parser) : request_(request), front_(front)
    {
        if (front == Front::STANDARD_INPUT)
            findCutOff();
        /// A sure secret is hidden whatever the parser reads; the parser
        /// is asked only about the others.
        for (size_t i = 0; i < request.secrets.size(); ++i)
            if (!sure(i))
            {
                parsed_ = parser.parsedSecrets(request, front);
                break;
            }
    }

    bool mustHide(size_t index) const { return (sure(index) || parsed_.contains(index)) && !endedBefore(index); }

private:
    /// On standard input: a secret that is not carried (Secret::carried)
    /// to the piece holding it is hidden where the parser reads it.
    /// On standard input the unit is the client statement: a marker in a
    /// dollar-quoted text after a ';' in it (the client and the server end
    /// the statement there), after a ';' in a program the server cannot
    /// read as one, or in the statement after a DELIMITER command whose line
    /// the marker's statement began on (the command takes its line), stands
    /// in a statement of its own.
    bool endedBefore(size_t index) const
    {
        if (front_ != Front::STANDARD_INPUT)
            return false;
        const Secret & secret = request_.secrets[index];
        const std::string & text = request_.text;
        const size_t where = std::min(text.find(secret.marker), text.size());
        const std::string_view before
            = std::string_view(text).substr(secret.statement_begin, where - std::min(where, secret.statement_begin));
        const size_t dollar = before.find('$');
        if (secret.kind.find("dollar quote") != std::string::npos && dollar != std::string_view::npos
            && before.find(';', dollar) != std::string_view::npos)
            return true;
        /// A program whose head follows a blank only quistor's parser takes
        /// (U+2003, U+3000, ...) is no program to the server or the client:
        /// the client ends it at its first ';'.
        const size_t head_at = secret.statement_begin;
        if (secret.kind.find("stored program body") != std::string::npos && head_at > 0 && head_at <= text.size()
            && (static_cast<unsigned char>(text[head_at - 1]) & 0x80) != 0
            && before.find(';') != std::string_view::npos)
            return true;
        const size_t line = text.rfind('\n', secret.statement_begin);
        std::string_view head = std::string_view(text).substr(line == std::string::npos ? 0 : line + 1);
        while (!head.empty() && (head.front() == ' ' || head.front() == '\t'))
            head.remove_prefix(1);
        return head.size() >= 9
            && std::equal(head.begin(), head.begin() + 9, "DELIMITER", [](char a, char b) { return (a & ~0x20) == b; })
            && before.find('\n') != std::string_view::npos;
    }

    bool sure(size_t index) const
    {
        const Secret & secret = request_.secrets[index];
        return secret.sure && (front_ == Front::SOCKET || (!secret.whole_only && !cut_off_.contains(index)));
    }

    /// Finds the secrets not carried to the piece of standard input that
    /// holds them, which begins after their statement.
    void findCutOff()
    {
        std::vector<size_t> piece_begins;
        size_t at = 0;
        for (const std::string & piece : stdinPieces(request_.text))
        {
            piece_begins.push_back(at);
            at += piece.size();
        }
        for (size_t i = 0; i < request_.secrets.size(); ++i)
        {
            const Secret & secret = request_.secrets[i];
            size_t where = std::string::npos;
            for (const std::string & form : secret.forms())
                where = std::min(where, request_.text.find(form));
            const auto piece = std::upper_bound(piece_begins.begin(), piece_begins.end(), where);
            if (!secret.carried && piece != piece_begins.begin() && *std::prev(piece) > secret.statement_begin)
                cut_off_.insert(i);
        }
    }

    const MadeRequest & request_;
    Front front_;
    std::set<size_t> parsed_;
    std::set<size_t> cut_off_;
};

/// The secrets found in log texts, kept to be reported at the end: the
/// first two of each kind of statement in full, and how many of each kind.
class Leaks
{
public:
    /// Records every secret of `hidden` that `logged`, the log text of
    /// `text` read as `reading`, shows.
    void check(const MadeRequest & request, const Hidden & hidden, std::string_view reading, std::string_view text,
               std::string_view logged)
    {
        for (size_t i = 0; i < request.secrets.size(); ++i)
        {
            const Secret & secret = request.secrets[i];
            if (!hidden.mustHide(i) || !shows(logged, secret))
                continue;
            ++count_;
            if (++by_kind_[secret.kind] > SHOWN_OF_EACH_KIND)
                continue;
            details_ << "\n--- " << reading << ", " << secret.kind << ", " << secret.marker
                     << (secret.sure ? "" : " (the parser reads it)") << "\nrequest: " << request.text
                     << "\ntext:    " << text << "\nlogged:  " << logged;
        }
    }

    /// Ends the checks of one request.
    void endRequest()
    {
        leaky_requests_ += count_ > count_before_ ? 1 : 0;
        count_before_ = count_;
        ++requests_;
    }

    /// Fails the test with the leaks found, if any.
    void expectNone() const
    {
        std::ostringstream kinds;
        for (const auto & [kind, count] : by_kind_)
            kinds << "\n  " << kind << ": " << count;
        EXPECT_EQ(count_, 0U) << "secrets logged in " << leaky_requests_ << " of " << requests_
                              << " requests, by kind of statement:" << kinds.str() << details_.str();
    }

private:
    static constexpr size_t SHOWN_OF_EACH_KIND = 2;
    size_t count_ = 0;
    size_t count_before_ = 0;
    size_t requests_ = 0;
    size_t leaky_requests_ = 0;
    std::map<std::string, size_t> by_kind_;
    std::ostringstream details_;
};

/// The log text of `text` read from `start`, the text copied into a heap
/// buffer of its exact size, so that a read past its end is caught.
std::string logged(std::string_view text, const LogTextStart & start)
{
    const auto copy = std::make_unique<char[]>(text.size());
    std::copy(text.begin(), text.end(), copy.get());
    return loggableText(std::string_view(copy.get(), text.size()), start);
}

/// Where a whole socket request begins.
LogTextStart socketStart()
{
    return LogTextStart::socketRequest();
}

/// No piece refused.
constexpr size_t NONE_REFUSED = SIZE_MAX;

/// The lines the log of standard input shows for each request made from
/// SEED, each request a script of its own cut into pieces (stdinPieces),
/// each piece fed from a heap array of its exact size and shown whole in a
/// line. `refusedPiece(index, pieces)` names a piece refused for its length
/// (NONE_REFUSED: none): fed, but not shown, and the statement length limit
/// is set below its length.
std::vector<std::vector<std::string>> standardInputLines(const auto & refusedPiece)
{
    SecretRequestMaker maker(SEED);
    std::vector<size_t> counts;
    quistor_testing::CapturedLog log;
    for (int i = 0; i < REQUESTS; ++i)
    {
        const std::vector<std::string> pieces = stdinPieces(maker.request().text);
        const size_t refused = refusedPiece(static_cast<size_t>(i), pieces);
        StandardInputLog input(refused == NONE_REFUSED ? size_t{1} << 30 : pieces[refused].size() - 1);
        size_t count = 0;
        for (size_t p = 0; p < pieces.size(); ++p)
        {
            const auto copy = std::make_unique<char[]>(pieces[p].size());
            std::copy(pieces[p].begin(), pieces[p].end(), copy.get());
            const std::string_view piece(copy.get(), pieces[p].size());
            input.feed(piece);
            if (isDropped(piece) || p == refused)
                continue;
            input.begin(piece);
            input.line(asynclog::LogLevel::INFO, LOG_SITE, "", piece, "");
            input.release();
            ++count;
        }
        input.finish();
        counts.push_back(count);
    }
    const std::vector<std::string> lines = log.lines();
    std::vector<std::vector<std::string>> res;
    size_t at = 0;
    for (const size_t count : counts)
    {
        res.emplace_back(lines.begin() + static_cast<ptrdiff_t>(std::min(at, lines.size())),
                         lines.begin() + static_cast<ptrdiff_t>(std::min(at + count, lines.size())));
        at += count;
    }
    return res;
}

/// Runs `check` on each of REQUESTS requests made from the same seed, as
/// they come from `front`.
void forEachRequest(Front front, const auto & check)
{
    SecretRequestMaker maker(SEED);
    ParserReading parser;
    Leaks leaks;
    for (int i = 0; i < REQUESTS; ++i)
    {
        const MadeRequest request = maker.request();
        const Hidden hidden(request, front, parser);
        check(request, hidden, leaks);
        leaks.endRequest();
    }
    leaks.expectNone();
}

/// A whole request, read as a socket request and as plain SQL.
TEST(LoggableTextGenerated, WholeRequestsShowNoSecret)
{
    forEachRequest(Front::SOCKET, [](const MadeRequest & request, const Hidden & hidden, Leaks & leaks) {
        leaks.check(request, hidden, "socket request", request.text, logged(request.text, socketStart()));
        leaks.check(request, hidden, "plain SQL", request.text, logged(request.text, {}));
    });
}

/// The same requests as standard input: each piece masked with the
/// readings of the client statements it shows.
TEST(LoggableTextGenerated, StandardInputPiecesShowNoSecret)
{
    const auto lines = standardInputLines([](size_t, const std::vector<std::string> &) { return NONE_REFUSED; });
    size_t index = 0;
    forEachRequest(Front::STANDARD_INPUT, [&](const MadeRequest & request, const Hidden & hidden, Leaks & leaks) {
        const std::vector<std::string> & shown = lines[index++];
        size_t line = 0;
        for (const std::string & piece : stdinPieces(request.text))
            if (!isDropped(piece))
            {
                ASSERT_LT(line, shown.size());
                leaks.check(request, hidden, "standard input", piece, shown[line++]);
            }
    });
}

/// The same pieces, one of them refused for its length (each request
/// another one): the pieces after it show no secret either.
TEST(LoggableTextGenerated, PiecesAfterARefusedOneShowNoSecret)
{
    const auto refusedPiece = [](size_t index, const std::vector<std::string> & pieces) {
        return pieces.size() < 2 || pieces[index % (pieces.size() - 1)].size() < 2 ? NONE_REFUSED
                                                                                   : index % (pieces.size() - 1);
    };
    const auto lines = standardInputLines(refusedPiece);
    size_t index = 0;
    forEachRequest(Front::STANDARD_INPUT, [&](const MadeRequest & request, const Hidden & hidden, Leaks & leaks) {
        const std::vector<std::string> & shown = lines[index];
        const std::vector<std::string> pieces = stdinPieces(request.text);
        const size_t refused = refusedPiece(index++, pieces);
        size_t line = 0;
        for (size_t i = 0; i < pieces.size(); ++i)
            if (!isDropped(pieces[i]) && i != refused)
            {
                ASSERT_LT(line, shown.size());
                leaks.check(request, hidden, "standard input, piece " + std::to_string(refused) + " refused", pieces[i],
                            shown[line++]);
            }
    });
}

}
