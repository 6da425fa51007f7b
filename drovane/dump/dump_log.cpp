/*
 * Owns the process-wide spdlog logger. Log() creates it once, writing to standard error at info
 * level, with a formatter that adds two flags: "%*" for the four-letter level and "%&" for a
 * caller suffix. SetUpLogger later replaces its sinks with a rotating LogFileWriter whose pattern
 * carries the caller suffix, and lowers the level to trace. The logging macros format each
 * message, cut it with CutLogMessage and pass the caller's source location, which CallerFlag turns
 * into text through CallerFormat and qualifiedName.
 */
#include "dump/dump_log.h"

#include <memory>

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/stdout_sinks.h>

#include "dump/log_file_writer.h"

namespace dump
{

std::string PrefixLogName;
std::string Directory = "../log"; // NOLINT(cert-err58-cpp): a short literal; only start-up allocation could fail
std::uint64_t RotationSize = DefaultRotationSize;

namespace
{

// "%*": the level in capitals cut to four letters.
class LevelFlag final : public spdlog::custom_flag_formatter
{
public:
    void format(const spdlog::details::log_msg & msg, const std::tm &, spdlog::memory_buf_t & dest) override
    {
        // Levels outside the six named ones print as "UNKN".
        std::string_view name = LevelName(msg.level);
        dest.append(name.data(), name.data() + name.size());
    }
    std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<LevelFlag>(); }
};

// "%&": the caller suffix of file log lines.
class CallerFlag final : public spdlog::custom_flag_formatter
{
public:
    void format(const spdlog::details::log_msg & msg, const std::tm &, spdlog::memory_buf_t & dest) override
    {
        // A line logged without a source location gets no suffix at all.
        if (msg.source.empty())
            return;
        std::string suffix = CallerFormat(msg.source.filename, msg.source.line, msg.source.funcname);
        dest.append(suffix.data(), suffix.data() + suffix.size());
    }
    std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<CallerFlag>(); }
};

std::unique_ptr<spdlog::formatter> makeFormatter(bool withCaller)
{
    auto formatter = std::make_unique<spdlog::pattern_formatter>();
    formatter->add_flag<LevelFlag>('*');
    formatter->add_flag<CallerFlag>('&');
    // The standard-error pattern has no "%&", so only file lines carry the caller.
    formatter->set_pattern(withCaller ? "%Y-%m-%d %H:%M:%S.%e [%*] %v%&" : "%Y-%m-%d %H:%M:%S.%e [%*] %v");
    return formatter;
}

std::shared_ptr<spdlog::logger> makeStderrLogger()
{
    auto sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    sink->set_formatter(makeFormatter(false));
    // At info, trace and debug lines are dropped until SetUpLogger lowers the level.
    auto logger = std::make_shared<spdlog::logger>("drovane", sink);
    logger->set_level(spdlog::level::info);
    return logger;
}

std::string_view baseName(std::string_view path)
{
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// "dump::Status dump::BinlogParser::Run(std::stop_token)" -> "dump::BinlogParser::Run".
// Keeps templates and operator names intact; drops the return type and the
// parameter list found at bracket depth 0.
std::string_view qualifiedName(std::string_view signature)
{
    // Worked example: in "void X::operator()(int)" the space after "void" moves start to 5. The
    // '(' after "operator" is skipped because "()" follows it, and the '(' of "(int)" yields
    // "X::operator()". Spaces inside <...> leave start alone, so template arguments keep their
    // spaces.
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < signature.size(); ++i)
    {
        char c = signature[i];
        if (c == '<')
            ++depth;
        else if (c == '>' && depth > 0)
            --depth;
        else if (depth == 0 && c == ' ')
            start = i + 1;
        else if (depth == 0 && c == '(' && i > start)
        {
            // "operator()" keeps its own brackets.
            std::string_view name = signature.substr(start, i - start);
            if (name.ends_with("operator") && signature.substr(i).starts_with("()"))
                continue;
            return name;
        }
    }
    // With no '(' at depth 0, everything after the last top-level space is returned.
    return signature.substr(start);
}

} // namespace

spdlog::logger & Log()
{
    // A function-local static is built once, even with concurrent first callers, and kept for the
    // program's lifetime.
    static std::shared_ptr<spdlog::logger> logger = makeStderrLogger();
    return *logger;
}

void InitLogging(std::string_view programPath)
{
    if (PrefixLogName.empty())
        PrefixLogName = "sys_" + std::string(baseName(programPath));
    // Creating the logger now lets start-up lines reach standard error.
    Log();
}

Status SetUpLogger(const std::string & directory, std::uint64_t sizeBytes)
{
    Directory = directory.empty() ? "../log" : directory;
    RotationSize = sizeBytes;
    LogFileOptions options;
    options.directory = Directory;
    // Without InitLogging, the files use the "sys_drovane" prefix.
    options.prefix = PrefixLogName.empty() ? "sys_drovane" : PrefixLogName;
    options.rotationSize = RotationSize;
    options.maxAge = std::chrono::hours(MaxHour);
    options.period = std::chrono::hours(RotationHour);
    auto writer = std::make_shared<LogFileWriter>(std::move(options));
    writer->set_formatter(makeFormatter(true));
    // The writer is opened before the logger is touched, so on failure Log() stays on standard
    // error and the error is returned.
    Status opened = writer->Open();
    if (!opened.ok())
        return opened;
    spdlog::logger & log = Log();
    // Swapping sinks is not synchronised with logging on other threads, which is why the header
    // asks for a call before other threads log.
    log.sinks().clear();
    log.sinks().push_back(std::move(writer));
    // From here on every level reaches the files, since LogAt's should_log check passes them all.
    log.set_level(spdlog::level::trace);
    return Status::Ok();
}

std::string CallerFormat(const char * file, int line, const char * function)
{
    std::string_view name = qualifiedName(function ? function : "");
    // Any path part left in the name is cut after its last '/', as the file name is.
    size_t slash = name.rfind('/');
    if (slash != std::string_view::npos)
        name = name.substr(slash + 1);
    return fmt::format("  [caller - {}:{} {} -]", baseName(file ? file : ""), line, name);
}

void CutLogMessage(std::string & text)
{
    if (text.size() <= kMaxLogMessageBytes)
        return;
    std::string note = "... (cut, " + std::to_string(text.size()) + " bytes)";
    // Worked example: a 100000-byte text gives the 23-byte note "... (cut, 100000 bytes)", so keep
    // starts at 65513 and the result is at most kMaxLogMessageBytes.
    size_t keep = kMaxLogMessageBytes - note.size();
    // Stepping back over UTF-8 continuation bytes (10xxxxxx) makes the cut fall on the first byte
    // of a character.
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80)
        --keep; // not inside a UTF-8 character
    text.resize(keep);
    text += note;
}

std::string_view LevelName(spdlog::level::level_enum level)
{
    switch (level)
    {
        case spdlog::level::trace:
            return "TRAC";
        case spdlog::level::debug:
            return "DEBU";
        case spdlog::level::info:
            return "INFO";
        case spdlog::level::warn:
            return "WARN";
        case spdlog::level::err:
            return "ERRO";
        case spdlog::level::critical:
            // critical is the panic level that DLOG_PANIC logs at.
            return "PANI";
        default:
            return "UNKN";
    }
}
} // namespace dump
