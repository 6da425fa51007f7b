#pragma once
// The agent's logger. Every log line goes through `Log()`:
// - from program start it writes plain leveled lines to standard error;
// - in socket mode SetUpLogger points it at the dated, rotating log files,
//   where each line reads
//   "2026-01-02 15:04:05.123 [INFO] message  [caller - file.cpp:42 dump::Fn -]".
//
// Use the macros, which capture the caller's file, line and function:
//   DLOG_INFO("recv msg type: {}, data: {}", type, data);
//   DLOG_ERROR("send msg failed {}", err);
//   DLOG_PANIC("layout mismatch");   // logs at the panic level, never aborts
// Arguments are fmt-style ("{}").

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>
#include <spdlog/logger.h>

#include "dump/ascii_text.h"
#include "dump/status.h"

namespace dump
{

// Log settings. PrefixLogName is "sys_" + the program's base name.
extern std::string PrefixLogName;
extern std::string Directory;
extern std::uint64_t RotationSize;
inline constexpr int MaxHour = 168;     // dated files older than this are deleted
inline constexpr int RotationHour = 24; // hours per dated file
inline constexpr std::uint64_t DefaultRotationSize = 524288000;

// The leveled logger (one object for the program's lifetime).
spdlog::logger & Log();

// Program start: sets PrefixLogName from the path the program was started
// under (only if it is still empty) and leaves Log() on standard error.
void InitLogging(std::string_view programPath);

// Points Log() at the rotating log files in `directory` ("../log" when
// empty), rotated at `sizeBytes`. Call once, before any other thread logs.
Status SetUpLogger(const std::string & directory, std::uint64_t sizeBytes);

// The caller suffix of a file log line: "  [caller - %s:%d %s -]" with the
// file's base name, the line and the function's qualified name (taken from a
// compiler signature such as "void dump::X::Run(int)" -> "dump::X::Run").
std::string CallerFormat(const char * file, int line, const char * function);

// The four-letter level names: INFO, ERRO, PANI, WARN, DEBU, TRAC.
std::string_view LevelName(spdlog::level::level_enum level);

// The longest message one log line carries: a longer one is cut to it and
// ends in "... (cut, N bytes)", so no text can flood the log files.
inline constexpr std::size_t kMaxLogMessageBytes = 64 << 10;
void CutLogMessage(std::string & text);

namespace detail
{

template <typename... Args>
void LogAt(spdlog::level::level_enum level, spdlog::source_loc where, fmt::format_string<Args...> format,
           Args &&... args)
{
    spdlog::logger & log = Log();
    if (!log.should_log(level))
        return;
    std::string text = fmt::format(format, std::forward<Args>(args)...);
    CutLogMessage(text);
    std::string_view trimmed = TrimSpace(text);
    log.log(where, level, spdlog::string_view_t(trimmed.data(), trimmed.size()));
}

} // namespace detail
} // namespace dump

#define DLOG_AT_(level, ...)                                                                                           \
    ::dump::detail::LogAt(level, ::spdlog::source_loc{__FILE__, __LINE__, __PRETTY_FUNCTION__}, __VA_ARGS__)

#define DLOG_TRACE(...) DLOG_AT_(::spdlog::level::trace, __VA_ARGS__)
#define DLOG_DEBUG(...) DLOG_AT_(::spdlog::level::debug, __VA_ARGS__)
#define DLOG_INFO(...)  DLOG_AT_(::spdlog::level::info, __VA_ARGS__)
#define DLOG_WARN(...)  DLOG_AT_(::spdlog::level::warn, __VA_ARGS__)
#define DLOG_ERROR(...) DLOG_AT_(::spdlog::level::err, __VA_ARGS__)
// The panic level: the line is logged, the program goes on.
#define DLOG_PANIC(...) DLOG_AT_(::spdlog::level::critical, __VA_ARGS__)
