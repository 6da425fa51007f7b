#include "handler/log/loggable_text.h"

#include <algorithm>
#include <vector>

#include "handler/log/secret_reader.h"
#include "handler/log/secret_words.h"

namespace
{

using sqlmask::ServerPlace;
using sqlmask::ServerStates;

/// The flags byte of the encoding.
constexpr uint8_t MAYBE_CUT = 1;
constexpr uint8_t PARSER_SECRET = 2;
constexpr uint8_t ALL_FLAGS = MAYBE_CUT | PARSER_SECRET;

/// The quote places of the parser's reading, in the order they are read from.
constexpr uint8_t PARSER_QUOTES[] = {IN_APOSTROPHES, IN_DOUBLE_QUOTES, IN_BACKQUOTES, IN_DOLLAR_QUOTES};

/// The server's quote places.
constexpr ServerPlace SERVER_QUOTES[]
    = {ServerPlace::Apostrophes, ServerPlace::DoubleQuotes, ServerPlace::Backquotes, ServerPlace::Brackets};

/// Reads the text of `reader` as the parser does from `start`: with one
/// lexer and, where it differs from the parser's, with a fresh lexer after
/// each ';'; and each part after a ';' byte alone, unless every ';' byte
/// was a ';' token. Returns whether a statement was secret.
bool readAsParser(SecretReader & reader, std::string_view text, const LogTextStart & start)
{
    const SecretReader::Reading reading = reader.read(IN_SQL, start.parserSecret(), false);
    if (reading.semicolon_in_exec_comment)
        reader.read(IN_SQL, start.parserSecret(), true);
    if (reading.semicolons != static_cast<size_t>(std::count(text.begin(), text.end(), ';')))
        reader.readPieces(start.parserSecret());
    return reader.secretRead();
}

/// The server's states inside each quote that `ends` leaves open, after a secret word.
ServerStates openQuotes(const ServerStates & ends)
{
    ServerStates res;
    for (const ServerPlace place : SERVER_QUOTES)
        for (const bool executable : {false, true})
            if (ends.has(place, executable, false) || ends.has(place, executable, true))
                res.add(place, executable, true);
    return res;
}

/// The server's reading of `text` from `server`: the database of its
/// statements is not known, so an account table named alone counts where
/// the statement writes rows.
sqlmask::ServerReading serverReading(std::string_view text, ServerStates server)
{
    sqlmask::ServerReadOptions options;
    options.accountTables = sqlmask::UnqualifiedAccountTables::WhenWriting;
    options.start = server;
    return sqlmask::ReadAsServer(text, options);
}

/// serverReading with its spans added to `spans`; returns where it ends.
ServerStates readAsServer(std::string_view text, ServerStates server, std::vector<sqlmask::MaskSpan> & spans)
{
    const sqlmask::ServerReading reading = serverReading(text, server);
    spans.insert(spans.end(), reading.spans.begin(), reading.spans.end());
    return reading.ends;
}

/// Reads the text of `reader` as beginning inside each quote that the
/// parser's reading (`reader` so far) or the server's (`ends`) leaves open
/// at its end, after a secret word.
void readCut(SecretReader & reader, std::string_view text, const ServerStates & ends,
             std::vector<sqlmask::MaskSpan> & spans)
{
    const uint8_t open = reader.openAtEnd();
    for (const uint8_t place : PARSER_QUOTES)
        if ((open & place) != 0)
            reader.read(place, true, false);
    const ServerStates cut = openQuotes(ends);
    if (!cut.empty())
        readAsServer(text, cut, spans);
}

/// The server's eight bytes of states, low byte first.
ServerStates decodeStates(const char * bytes)
{
    uint64_t bits = 0;
    for (size_t i = 0; i < sizeof(bits); ++i)
        bits |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    const ServerStates states = ServerStates::fromBits(bits);
    return states.bits() == bits ? states : ServerStates();
}

}

LogTextStart::LogTextStart(uint8_t flags, ServerStates server)
{
    bytes_[0] = static_cast<char>(flags);
    for (size_t i = 0; i < sizeof(uint64_t); ++i)
        bytes_[1 + i] = static_cast<char>((server.bits() >> (8 * i)) & 0xff);
}

LogTextStart LogTextStart::socketRequest()
{
    return LogTextStart(MAYBE_CUT, ServerStates::plain());
}

LogTextStart LogTextStart::anywhere()
{
    return LogTextStart(PARSER_SECRET, ServerStates::anywhere());
}

LogTextStart LogTextStart::piece(ServerStates server)
{
    if (server.empty())
        return anywhere();
    server |= ServerStates::plain();
    return LogTextStart(0, server);
}

LogTextStart LogTextStart::decoded(std::string_view bytes)
{
    if (bytes.size() != ENCODED_SIZE || (static_cast<uint8_t>(bytes[0]) & ~ALL_FLAGS) != 0)
        return anywhere();
    const ServerStates server = decodeStates(bytes.data() + 1);
    if (server.empty())
        return anywhere();
    return LogTextStart(static_cast<uint8_t>(bytes[0]), server);
}

ServerStates LogTextStart::server() const
{
    return decodeStates(bytes_.data() + 1);
}

bool LogTextStart::parserSecret() const
{
    return (static_cast<uint8_t>(bytes_[0]) & PARSER_SECRET) != 0;
}

bool LogTextStart::maybeCut() const
{
    return (static_cast<uint8_t>(bytes_[0]) & MAYBE_CUT) != 0;
}

bool LogTextStart::plainOnly() const
{
    return !parserSecret() && server().isPlain();
}

bool mayHoldSecret(std::string_view text)
{
    return sqlmask::MayHoldSecret(text);
}

std::string loggableText(std::string_view text, const LogTextStart & start)
{
    /// Only a text that names a secret word, or a literal that may spell one, has secrets.
    if (start.plainOnly() && !mayHoldSecret(text))
        return std::string(text);
    std::vector<sqlmask::MaskSpan> spans;
    SecretReader reader(text, spans);
    const bool parser_secret = readAsParser(reader, text, start);
    const size_t parser_spans = spans.size();
    const ServerStates ends = readAsServer(text, start.server(), spans);
    /// A text that holds a secret may be cut out of a longer one, and begin
    /// inside a quote that a reading leaves open at its end.
    if (start.maybeCut() && (parser_secret || spans.size() > parser_spans))
        readCut(reader, text, ends, spans);
    return sqlmask::RenderMasked(text, std::move(spans));
}

std::string loggableLogText(std::string_view text, std::string_view start)
{
    return loggableText(text, LogTextStart::decoded(start));
}

bool readsASecret(std::string_view text)
{
    std::vector<sqlmask::MaskSpan> spans;
    SecretReader reader(text, spans);
    return readAsParser(reader, text, LogTextStart()) || !serverReading(text, ServerStates::plain()).spans.empty();
}

LogTextStart loggableTextEnd(std::string_view text, const LogTextStart & start)
{
    return LogTextStart::piece(serverReading(text, start.server()).ends);
}

LogTextStart LoggablePieces::next(std::string_view piece)
{
    const LogTextStart start = next_;
    next_ = loggableTextEnd(piece, start);
    return start;
}

void LoggablePieces::refused()
{
    next_ = LogTextStart::anywhere();
}
