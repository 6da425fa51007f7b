#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

/// One record of the asynchronous logger: the calling thread encodes the
/// time, its id, the logging site and the arguments into compact binary
/// form; the writer thread turns the record into a text line later.

namespace asynclog
{

enum class LogLevel : uint8_t
{
    INFO = 0,
    WARN = 1,
    CRIT = 2,
};

/// A text of static lifetime, kept by pointer only.
struct string_literal_t
{
    explicit string_literal_t(const char * s) : m_s(s) { }
    const char * m_s;
};

/// A run-time text that the writer thread passes through `transform`
/// (with `context`, bytes that tell it how) before it prints the result, so
/// that work such as masking stays off the logging thread. The text and the
/// context are copied whole; `transform` must be a plain function.
struct transformed_text_t
{
    std::string_view text;
    std::string (*transform)(std::string_view, std::string_view);
    std::string_view context;
};

/// Reused by the writer from line to line: the text of the line being
/// written, and the date and time of the last second printed, which the
/// lines of that second share.
struct LineText
{
    std::string text;
    uint64_t second = UINT64_MAX;
    std::string second_text;
};

class LogLine
{
public:
    /// Size of a record with its inline storage: one queue slot minus its padding.
    static constexpr size_t RECORD_SIZE = 248;

    LogLine(LogLevel level, const char * file, const char * function, uint32_t line);
    /// An empty record that a queue moves another record into.
    LogLine() = default;
    ~LogLine() = default;

    /// A move copies only the inline bytes in use (none when the record
    /// lives in a heap array): a queue slot is written no further than needed.
    LogLine(LogLine && other) noexcept;
    LogLine & operator=(LogLine && other) noexcept;
    LogLine(const LogLine &) = delete;
    LogLine & operator=(const LogLine &) = delete;

    LogLine & operator<<(char arg);
    LogLine & operator<<(int32_t arg);
    LogLine & operator<<(uint32_t arg);
    LogLine & operator<<(int64_t arg);
    LogLine & operator<<(uint64_t arg);
    LogLine & operator<<(double arg);
    /// A run-time text: copied whole; a NUL byte in it is printed escaped,
    /// like the other control characters.
    LogLine & operator<<(const std::string & arg);
    LogLine & operator<<(std::string_view arg);
    LogLine & operator<<(const transformed_text_t & arg);

    /// A string literal: kept by pointer.
    template <size_t N>
    LogLine & operator<<(const char (&arg)[N])
    {
        encodeLiteral(string_literal_t(arg));
        return *this;
    }

    /// A writable character array holds a run-time text: copied.
    template <size_t N>
    LogLine & operator<<(char (&arg)[N])
    {
        encodeCopy(arg);
        return *this;
    }

    /// Any other character pointer: copied (null adds nothing).
    template <typename Arg>
    std::enable_if_t<std::is_same_v<Arg, const char *> || std::is_same_v<Arg, char *>, LogLine &>
    operator<<(const Arg & arg)
    {
        encodeCopy(arg);
        return *this;
    }

    /// Writes the whole line, newline included, and flushes the stream
    /// (a CRIT line twice). Copied texts have their control characters
    /// escaped, so logged text cannot start a line of its own.
    void stringify(std::ostream & os) const;
    /// Writes the line as stringify does, formatting it into `line` (its old
    /// text is dropped), and flushes only a CRIT line (twice): the caller
    /// flushes the other lines, so that a run of lines costs one write.
    void write(std::ostream & os, LineText & line) const;
    /// Appends the text that stringify writes to `out`. False when the line
    /// holds a null literal: a stream fails there, so `out` holds only the
    /// text before it.
    bool format(std::string & out) const;
    /// `format`, printing the date and time through `line`'s cache of the
    /// last second printed (its text is left alone).
    bool format(std::string & out, LineText & line) const { return formatInto(out, &line); }

    LogLevel level() const;
    size_t bytes_used() const { return m_bytes_used; }
    size_t buffer_size() const { return m_buffer_size; }
    bool on_heap() const { return m_heap_buffer != nullptr; }
    /// Empties the record and hands over its heap array (null when it has none).
    std::unique_ptr<char[]> releaseHeapBuffer()
    {
        m_bytes_used = 0;
        m_buffer_size = 0;
        return std::move(m_heap_buffer);
    }

private:
    /// `format`, printing the date and time through `cache` when there is one.
    bool formatInto(std::string & out, LineText * cache) const;
    char * buffer();
    const char * buffer() const;
    /// Makes room for `additional` more bytes, moving to a heap array when needed.
    void resizeIfNeeded(size_t additional);

    template <typename T>
    void put(const T & value);
    template <typename Arg>
    void encode(Arg arg, uint8_t type_id);
    void encodeLiteral(string_literal_t arg);
    void encodeCopy(const char * arg);
    /// `length` bytes without a NUL byte among them.
    void encodeCopy(const char * arg, size_t length);
    /// `length` bytes that may hold NUL bytes.
    void encodeSized(const char * arg, size_t length);

    size_t m_bytes_used = 0;
    size_t m_buffer_size = 0;
    std::unique_ptr<char[]> m_heap_buffer;
    char m_stack_buffer[RECORD_SIZE - 2 * sizeof(size_t) - sizeof(std::unique_ptr<char[]>)];
};

static_assert(sizeof(LogLine) == LogLine::RECORD_SIZE);

/// The name of a level in log lines: "INFO", "WARN", "CRIT", otherwise "XXXX".
const char * to_string(LogLevel level);

}
