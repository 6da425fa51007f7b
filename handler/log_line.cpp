/*
 * Packs one log line into a byte buffer and later turns it into text. The constructor stores a
 * fixed header (time, thread, file, function, line, level), and each operator<< appends one
 * argument as a tag byte plus its payload. The buffer starts on the stack and moves to a heap
 * block that grows as arguments are added. stringify walks the same layout back, using each
 * argument's encoded size to step to the next one.
 */
#include "handler/log_line.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <ostream>

namespace asynclog
{

namespace
{

// The first byte of each encoded argument; writeArgument reads it to know how many payload bytes
// follow.
enum ArgTag : uint8_t
{
    TAG_CHAR = 0,
    TAG_UINT32 = 1,
    TAG_UINT64 = 2,
    TAG_INT32 = 3,
    TAG_INT64 = 4,
    TAG_DOUBLE = 5,
    TAG_LITERAL = 6,
    TAG_COPIED = 7,
};

/// Time, thread id, file, function, line and level.
constexpr size_t HEADER_SIZE = 8 + 8 + 8 + 8 + 4 + 1;
// The first heap block's size when the stack buffer runs out; later growth at least doubles.
constexpr size_t FIRST_HEAP_SIZE = 512;

uint64_t nowMicros()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

// Cached per thread, so pthread_self is called once per thread.
uint64_t threadId()
{
    static thread_local const uint64_t id = static_cast<uint64_t>(pthread_self());
    return id;
}

// memcpy, because header fields and payloads follow odd-sized tag bytes and may sit at unaligned
// offsets.
template <typename T>
T readAt(const char * at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

/// "[2026-01-02 15:04:05.000123]", UTC.
void writeTimestamp(std::ostream & os, uint64_t micros)
{
    const std::time_t seconds = static_cast<std::time_t>(micros / 1000000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[48];
    std::snprintf(text, sizeof(text), "[%04d-%02d-%02d %02d:%02d:%02d.%06u]", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<unsigned>(micros % 1000000));
    os << text;
}

/// Control characters as \n, \r, \t or \xHH; every other byte as it is.
void writeEscaped(std::ostream & os, const char * text, size_t length)
{
    // run marks the start of printable bytes not yet written, so they go out in one write per run.
    const char * run = text;
    const char * end = text + length;
    for (const char * at = text; at < end; ++at)
    {
        const auto c = static_cast<unsigned char>(*at);
        // Bytes of 0x80 and above pass unchanged, so UTF-8 text keeps its characters; only bytes
        // below 0x20 and 0x7f are escaped (0x01 becomes \x01).
        if (c >= 0x20 && c != 0x7f)
            continue;
        os.write(run, at - run);
        run = at + 1;
        if (c == '\n')
            os << "\\n";
        else if (c == '\r')
            os << "\\r";
        else if (c == '\t')
            os << "\\t";
        else
        {
            char hex[5];
            std::snprintf(hex, sizeof(hex), "\\x%02x", c);
            os << hex;
        }
    }
    os.write(run, end - run);
}

/// Writes one argument; returns its encoded size with the tag.
size_t writeArgument(std::ostream & os, const char * at)
{
    // The returned size counts the tag, which lets stringify step from argument to argument.
    const auto tag = static_cast<uint8_t>(*at++);
    switch (tag)
    {
        case TAG_CHAR:
            writeEscaped(os, at, 1);
            return 1 + sizeof(char);
        case TAG_UINT32:
            os << readAt<uint32_t>(at);
            return 1 + sizeof(uint32_t);
        case TAG_UINT64:
            os << readAt<uint64_t>(at);
            return 1 + sizeof(uint64_t);
        case TAG_INT32:
            os << readAt<int32_t>(at);
            return 1 + sizeof(int32_t);
        case TAG_INT64:
            os << readAt<int64_t>(at);
            return 1 + sizeof(int64_t);
        case TAG_DOUBLE:
            os << readAt<double>(at);
            return 1 + sizeof(double);
        case TAG_LITERAL:
            os << readAt<const char *>(at);
            return 1 + sizeof(const char *);
        // TAG_COPIED: the text runs to its NUL, so its size is 1 tag + length + 1.
        default:
        {
            const size_t length = std::strlen(at);
            writeEscaped(os, at, length);
            return 1 + length + 1;
        }
    }
}

}

const char * to_string(LogLevel level)
{
    switch (level)
    {
        case LogLevel::INFO:
            return "INFO";
        case LogLevel::WARN:
            return "WARN";
        case LogLevel::CRIT:
            return "CRIT";
    }
    // A level byte matching no enumerator prints as XXXX.
    return "XXXX";
}

// Header layout: time at 0, thread at 8, file at 16, function at 24, line at 32, level at 36,
// giving HEADER_SIZE 37; the stack buffer must hold this much, since no resize precedes these
// puts.
LogLine::LogLine(LogLevel level, const char * file, const char * function, uint32_t line)
    : m_bytes_used(0)
    , m_buffer_size(sizeof(m_stack_buffer))
{
    put(nowMicros());
    put(threadId());
    put(file);
    put(function);
    put(line);
    put(static_cast<uint8_t>(level));
}

char * LogLine::buffer()
{
    return m_heap_buffer ? m_heap_buffer.get() : m_stack_buffer;
}

const char * LogLine::buffer() const
{
    return m_heap_buffer ? m_heap_buffer.get() : m_stack_buffer;
}

LogLevel LogLine::level() const
{
    // The level is the header's last byte.
    return static_cast<LogLevel>(buffer()[HEADER_SIZE - 1]);
}

void LogLine::resizeIfNeeded(size_t additional)
{
    const size_t required = m_bytes_used + additional;
    if (required <= m_buffer_size)
        return;
    // Example: a 512-byte heap block with 500 used needs 600 for a 100-byte text, so it becomes
    // max(1024, 600) = 1024.
    const size_t size = m_heap_buffer ? std::max(2 * m_buffer_size, required) : std::max(FIRST_HEAP_SIZE, required);
    auto storage = std::make_unique_for_overwrite<char[]>(size);
    // buffer() still points at the old storage here, so the copy has to come before m_heap_buffer
    // is replaced.
    std::memcpy(storage.get(), buffer(), m_bytes_used);
    m_heap_buffer = std::move(storage);
    m_buffer_size = size;
}

/// Stores a value at the end; the room must be there.
template <typename T>
void LogLine::put(const T & value)
{
    std::memcpy(buffer() + m_bytes_used, &value, sizeof(T));
    m_bytes_used += sizeof(T);
}

template <typename Arg>
void LogLine::encode(Arg arg, uint8_t type_id)
{
    resizeIfNeeded(1 + sizeof(Arg));
    put(type_id);
    put(arg);
}

void LogLine::encodeLiteral(string_literal_t arg)
{
    encode<const char *>(arg.m_s, TAG_LITERAL);
}

void LogLine::encodeCopy(const char * arg)
{
    // A null pointer adds no argument.
    if (arg)
        encodeCopy(arg, std::strlen(arg));
}

void LogLine::encodeCopy(const char * arg, size_t length)
{
    // An empty text adds nothing, so it leaves no tag in the buffer.
    if (length == 0)
        return;
    resizeIfNeeded(1 + length + 1);
    char * at = buffer() + m_bytes_used;
    *at++ = static_cast<char>(TAG_COPIED);
    std::memcpy(at, arg, length);
    at[length] = '\0';
    m_bytes_used += 1 + length + 1;
}

LogLine & LogLine::operator<<(char arg)
{
    encode<char>(arg, TAG_CHAR);
    return *this;
}

LogLine & LogLine::operator<<(int32_t arg)
{
    encode<int32_t>(arg, TAG_INT32);
    return *this;
}

LogLine & LogLine::operator<<(uint32_t arg)
{
    encode<uint32_t>(arg, TAG_UINT32);
    return *this;
}

LogLine & LogLine::operator<<(int64_t arg)
{
    encode<int64_t>(arg, TAG_INT64);
    return *this;
}

LogLine & LogLine::operator<<(uint64_t arg)
{
    encode<uint64_t>(arg, TAG_UINT64);
    return *this;
}

LogLine & LogLine::operator<<(double arg)
{
    encode<double>(arg, TAG_DOUBLE);
    return *this;
}

LogLine & LogLine::operator<<(const std::string & arg)
{
    /// A text with a NUL byte is logged up to it.
    encodeCopy(arg.c_str(), std::strlen(arg.c_str()));
    return *this;
}

void LogLine::stringify(std::ostream & os) const
{
    const char * b = buffer();
    // A buffer shorter than the header writes nothing, not even the newline.
    if (m_bytes_used < HEADER_SIZE)
        return;
    writeTimestamp(os, readAt<uint64_t>(b));
    os << '[' << to_string(level()) << ']';
    const auto thread = readAt<uint64_t>(b + 8);
    if (thread == 0)
        os << "[thread::id of a non-executing thread]";
    else
        os << '[' << thread << ']';
    // The file and function are printed through the stored pointers, so they must still be valid
    // when the line is written.
    os << '[' << readAt<const char *>(b + 16) << ':' << readAt<const char *>(b + 24) << ':' << readAt<uint32_t>(b + 32)
       << "] ";
    // Arguments run from the header's end to m_bytes_used, in the order they were added.
    for (size_t at = HEADER_SIZE; at < m_bytes_used;)
        at += writeArgument(os, b + at);
    os << '\n';
    os.flush();
    if (level() == LogLevel::CRIT)
        os.flush();
}

}
