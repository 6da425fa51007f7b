#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "handler/tests/quistor_process.h"
#include "handler/tests/socket_client.h"
#include "handler/tests/temp_dir.h"

/// The running quistor's log seen from outside: its messages for a stream
/// on standard input or for requests on the socket, grouped by the text
/// each "recv sql: " line shows, and checks of what a line may show.

namespace quistor_testing
{

/// A fixture of handler/tests/data (found from this file's path as the
/// compiler gave it: relative to the build directory, where CTest runs the
/// tests); a fixture that cannot be read fails the test.
inline std::string dataFile(const std::string & name)
{
    const std::string path = (std::filesystem::path(__FILE__).parent_path() / "data" / name).string();
    std::string text = readFile(path);
    if (text.empty())
        ADD_FAILURE() << "no fixture at " << path;
    return text;
}

/// The messages of the log files in `dir` (each line without its time,
/// level, thread and place), in order.
inline std::vector<std::string> logMessages(const TempDir & dir)
{
    std::vector<std::string> files;
    for (const auto & entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().filename().string().starts_with("sys_quistor."))
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    std::vector<std::string> messages;
    for (const std::string & file : files)
    {
        std::istringstream lines(readFile(file));
        for (std::string line; std::getline(lines, line);)
            messages.push_back(line.substr(std::min(line.size(), line.find("] ") + 2)));
    }
    return messages;
}

/// The log messages of quistor reading `input` on its standard input.
inline std::vector<std::string> standardInputLog(const std::string & input)
{
    TempDir dir;
    const std::string path = dir.file("input.sql");
    std::ofstream(path) << input;
    QuistorProcess program(dir, {.input = path});
    EXPECT_EQ(program.end(0, QuistorProcess::forever), 0);
    return logMessages(dir);
}

/// The log messages of quistor serving `requests` on its socket, one after
/// the other, in `work_mode`.
inline std::vector<std::string> socketLog(const std::vector<std::string> & requests,
                                          const std::string & work_mode = "rewriteSql")
{
    TempDir dir;
    QuistorProcess service(dir, {.args = socketArgs(dir.file("q.sock"), work_mode, dir.path())});
    const std::unique_ptr<Client> client = service.connect(dir.file("q.sock"));
    EXPECT_TRUE(client != nullptr);
    for (const std::string & request : requests)
        if (client)
        {
            EXPECT_TRUE(client->send(frame(request)));
            EXPECT_GE((work_mode == "rewriteSql" ? client->rewriteReply() : client->descriptionReply()).size(), 4U);
        }
    /// The log is written behind: whole once the service ended.
    EXPECT_EQ(service.end(SIGTERM), 0);
    return logMessages(dir);
}

/// The messages of `log` that hold "***", one a line.
inline std::string maskedLines(const std::vector<std::string> & log)
{
    std::string masked;
    for (const std::string & message : log)
        if (message.find("***") != std::string::npos)
            masked += message + "\n";
    return masked;
}

/// `text` as a log line shows it: control characters escaped.
inline std::string escaped(std::string_view text)
{
    std::string out;
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f)
            out += c;
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else
        {
            static constexpr char digits[] = "0123456789abcdef";
            out += "\\x";
            out += digits[byte >> 4];
            out += digits[byte & 0xf];
        }
    }
    return out;
}

/// Bytes [begin, end) of a stream or request.
struct Span
{
    size_t begin = 0;
    size_t end = 0;

    bool meets(const Span & other) const { return begin < other.end && other.begin < end; }
};

/// The pieces standard input is cut into (README): at each ';' outside
/// apostrophes, every apostrophe counted; a piece of a lone ';' is not
/// logged, so it is left out.
inline std::vector<Span> standardInputPieces(std::string_view input)
{
    std::vector<Span> pieces;
    bool in_quote = false;
    size_t begin = 0;
    for (size_t i = 0; i < input.size(); ++i)
    {
        if (input[i] == '\'')
            in_quote = !in_quote;
        else if (input[i] == ';' && !in_quote)
        {
            if (i > begin)
                pieces.push_back({begin, i + 1});
            begin = i + 1;
        }
    }
    if (begin < input.size())
        pieces.push_back({begin, input.size()});
    return pieces;
}

/// The log's messages in groups, each from a "recv sql: " line up to the next.
inline std::vector<std::vector<std::string>> recvGroups(const std::vector<std::string> & log)
{
    std::vector<std::vector<std::string>> groups;
    for (const std::string & message : log)
        if (message.starts_with("recv sql: "))
            groups.push_back({message});
        else if (!groups.empty())
            groups.back().push_back(message);
    return groups;
}

/// Whether `line` shows `text` (of `whole`) as it is outside the `hidden`
/// spans of `whole`: the parts outside them appear verbatim and in order,
/// first at the start and last at the end; what stands for a hidden span is
/// any text.
inline bool showsOutside(std::string_view line, std::string_view whole, const Span & shown,
                         const std::vector<Span> & hidden)
{
    std::vector<std::string> kept;
    bool hidden_first = false;
    bool hidden_last = false;
    size_t at = shown.begin;
    for (const Span & span : hidden)
    {
        if (!span.meets(shown))
            continue;
        if (span.begin <= shown.begin)
            hidden_first = true;
        if (span.begin > at)
            kept.push_back(escaped(whole.substr(at, span.begin - at)));
        at = std::max(at, std::min(span.end, shown.end));
        hidden_last = at >= shown.end;
    }
    if (at < shown.end)
        kept.push_back(escaped(whole.substr(at, shown.end - at)));
    size_t from = 0;
    for (size_t i = 0; i < kept.size(); ++i)
    {
        const std::string & part = kept[i];
        if (i == 0 && !hidden_first && !line.starts_with(part))
            return false;
        if (i + 1 == kept.size() && !hidden_last)
            return line.size() >= from + part.size() && line.ends_with(part);
        const size_t found = line.find(part, from);
        if (found == std::string_view::npos)
            return false;
        from = found + part.size();
    }
    return true;
}

}
