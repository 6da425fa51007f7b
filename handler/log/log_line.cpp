/*
 * Encodes a log record as a fixed header followed by tagged arguments, and later turns that binary
 * form back into one text line. The constructor writes the header: time, thread id, file and
 * function pointers, source line and level. Each operator<< appends a tag byte and its value,
 * copying run-time texts and keeping literals by pointer. formatInto prints the header, then
 * passes each argument to writeArgument until the bytes run out or a null literal ends the line.
 * resizeIfNeeded moves the record from its inline array to a heap array, taken from the thread's
 * pool when there is one.
 */
#include "handler/log/log_line.h"

#include <pthread.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <ostream>
#include <string>

#include "handler/log/log_array_pool.h"

namespace asynclog
{

namespace
{

// One tag byte leads each encoded argument. TAG_COPIED has no case of its own in writeArgument; it
// takes the default branch, which reads a NUL-terminated text.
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
    /// A transform function, the 64-bit length of its context and that
    /// many bytes, a 64-bit length and that many bytes of text.
    TAG_TRANSFORMED = 8,
    /// A 64-bit length and that many bytes, NUL bytes among them.
    TAG_SIZED = 9,
};

using Transform = std::string (*)(std::string_view, std::string_view);

/// Time, thread id, file, function, line and level.
constexpr size_t HEADER_SIZE = 8 + 8 + 8 + 8 + 4 + 1;

// Wall-clock microseconds since the epoch, the first header field; writeTimestamp splits it into a
// second and six fraction digits.
uint64_t nowMicros()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

uint64_t threadId()
{
    // Computed once per thread and then reused. formatInto prints an id of 0 as a non-executing
    // thread.
    static thread_local const uint64_t id = static_cast<uint64_t>(pthread_self());
    return id;
}

template <typename T>
T readAt(const char * at)
{
    // Arguments are packed with no alignment, so values are read by memcpy at any byte offset
    // rather than through a cast pointer.
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

/// "[2026-01-02 15:04:05.000123]", UTC. The text up to the seconds is
/// kept in `cache`, when given, for the next lines of the same second.
void writeTimestamp(std::string & out, uint64_t micros, LineText * cache)
{
    // Lines of the same second reuse the cached text up to the seconds. For example, micros
    // 5000123 gives second 5 and the fraction "000123]".
    const uint64_t second = micros / 1000000;
    if (cache && cache->second == second)
        out += cache->second_text;
    else
    {
        const auto seconds = static_cast<std::time_t>(second);
        std::tm tm{};
        gmtime_r(&seconds, &tm);
        char text[48];
        const int length = std::snprintf(text, sizeof(text), "[%04d-%02d-%02d %02d:%02d:%02d.", tm.tm_year + 1900,
                                         tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
        // The clamp keeps a negative result from snprintf, or a truncated one, inside the array.
        const std::string_view printed(text, static_cast<size_t>(std::clamp(length, 0, int(sizeof(text)) - 1)));
        out += printed;
        if (cache)
        {
            cache->second_text = printed;
            cache->second = second;
        }
    }
    char fraction[7];
    auto rest = static_cast<unsigned>(micros % 1000000);
    // Digits are filled from the right, so the fraction is zero-padded: rest 123 gives "000123".
    for (int digit = 5; digit >= 0; --digit, rest /= 10)
        fraction[digit] = static_cast<char>('0' + rest % 10);
    fraction[6] = ']';
    out.append(fraction, sizeof(fraction));
}

/// An integer in decimal, as a stream prints it.
template <typename T>
void writeNumber(std::string & out, T value)
{
    char text[24];
    const auto result = std::to_chars(text, text + sizeof(text), value);
    out.append(text, result.ptr);
}

/// A double in a stream's default form (six significant digits).
void writeDouble(std::string & out, double value)
{
    char text[64];
    const int length = std::snprintf(text, sizeof(text), "%.*g", 6, value);
    out.append(text, static_cast<size_t>(std::clamp(length, 0, static_cast<int>(sizeof(text)) - 1)));
}

/// Control characters as \n, \r, \t or \xHH; every other byte as it is.
void writeEscaped(std::string & out, const char * text, size_t length)
{
    const char * run = text;
    const char * end = text + length;
    for (const char * at = text; at < end; ++at)
    {
        const auto c = static_cast<unsigned char>(*at);
        // Printable bytes, and bytes of 0x80 and above, stay in the current run, which is appended
        // in one piece at the next control character or at the end.
        if (c >= 0x20 && c != 0x7f)
            continue;
        out.append(run, at);
        run = at + 1;
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else
        {
            char hex[5];
            std::snprintf(hex, sizeof(hex), "\\x%02x", c);
            // Only the four visible characters are appended, not the NUL that snprintf put in the
            // fifth byte.
            out.append(hex, 4);
        }
    }
    out.append(run, end);
}

/// Writes one argument; returns its encoded size with the tag, or 0 for a
/// null literal, which ends the line.
size_t writeArgument(std::string & out, const char * at)
{
    // `at` now points past the tag; every size returned counts the tag byte as well.
    const auto tag = static_cast<uint8_t>(*at++);
    switch (tag)
    {
        case TAG_CHAR:
            writeEscaped(out, at, 1);
            return 1 + sizeof(char);
        case TAG_UINT32:
            writeNumber(out, readAt<uint32_t>(at));
            return 1 + sizeof(uint32_t);
        case TAG_UINT64:
            writeNumber(out, readAt<uint64_t>(at));
            return 1 + sizeof(uint64_t);
        case TAG_INT32:
            writeNumber(out, readAt<int32_t>(at));
            return 1 + sizeof(int32_t);
        case TAG_INT64:
            writeNumber(out, readAt<int64_t>(at));
            return 1 + sizeof(int64_t);
        case TAG_DOUBLE:
            writeDouble(out, readAt<double>(at));
            return 1 + sizeof(double);
        case TAG_LITERAL:
        {
            const char * literal = readAt<const char *>(at);
            // Returning 0 stops formatInto, which then reports the line as not whole.
            if (!literal)
                return 0;
            out += literal;
            return 1 + sizeof(const char *);
        }
        case TAG_TRANSFORMED:
        {
            const auto transform = readAt<Transform>(at);
            const auto context_length = readAt<uint64_t>(at + sizeof(Transform));
            const char * context_at = at + sizeof(Transform) + sizeof(uint64_t);
            // Layout after the tag: the function pointer, the context length, the context bytes,
            // then the text length and the text bytes.
            const char * text_at = context_at + context_length;
            const auto length = readAt<uint64_t>(text_at);
            std::string text;
            try
            {
                text = transform(std::string_view(text_at + sizeof(uint64_t), length),
                                 std::string_view(context_at, context_length));
            }
            catch (const std::exception &)
            {
                /// Without memory for the transformed text the line goes
                /// without it rather than with the text as it came.
                text.clear();
            }
            writeEscaped(out, text.data(), text.size());
            // Skips the whole encoded argument, both variable-length parts included.
            return 1 + sizeof(Transform) + sizeof(uint64_t) + context_length + sizeof(uint64_t) + length;
        }
        case TAG_SIZED:
        {
            const auto length = readAt<uint64_t>(at);
            writeEscaped(out, at + sizeof(uint64_t), length);
            return 1 + sizeof(uint64_t) + length;
        }
        default:
        {
            // A copied text ends at the NUL that encodeCopy wrote; its size counts the tag, the
            // text and that NUL.
            const size_t length = std::strlen(at);
            writeEscaped(out, at, length);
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
    // Reached for a byte outside the three levels, such as a corrupted record.
    return "XXXX";
}

LogLine::LogLine(LogLevel level, const char * file, const char * function, uint32_t line)
    : m_bytes_used(0)
    , m_buffer_size(sizeof(m_stack_buffer))
{
    // This order sets the offsets formatInto reads: time at 0, thread at 8, file at 16, function
    // at 24, line at 32, level at 36. The 37 bytes fit the inline array, so put is used here
    // without resizeIfNeeded.
    put(nowMicros());
    put(threadId());
    put(file);
    put(function);
    put(line);
    put(static_cast<uint8_t>(level));
}

LogLine::LogLine(LogLine && other) noexcept
    : m_bytes_used(other.m_bytes_used)
    , m_buffer_size(other.m_buffer_size)
    , m_heap_buffer(std::move(other.m_heap_buffer))
{
    // When the heap array moved, the inline bytes are unused and skipped; otherwise only the
    // m_bytes_used bytes are copied.
    if (!m_heap_buffer)
        std::memcpy(m_stack_buffer, other.m_stack_buffer, m_bytes_used);
    // The source is left as an empty record.
    other.m_bytes_used = 0;
    other.m_buffer_size = 0;
}

LogLine & LogLine::operator=(LogLine && other) noexcept
{
    if (this != &other)
    {
        m_bytes_used = other.m_bytes_used;
        m_buffer_size = other.m_buffer_size;
        m_heap_buffer = std::move(other.m_heap_buffer);
        if (!m_heap_buffer)
            std::memcpy(m_stack_buffer, other.m_stack_buffer, m_bytes_used);
        other.m_bytes_used = 0;
        other.m_buffer_size = 0;
    }
    return *this;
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
    // The level is the last header byte, at offset 36.
    return static_cast<LogLevel>(buffer()[HEADER_SIZE - 1]);
}

void LogLine::resizeIfNeeded(size_t additional)
{
    const size_t required = m_bytes_used + additional;
    if (required <= m_buffer_size)
        return;
    // The first move to the heap takes at least FIRST_HEAP_SIZE; after that the size at least
    // doubles. For example, with 224 bytes in use, adding 10 bytes needs 234.
    const size_t size = m_heap_buffer ? std::max(2 * m_buffer_size, required) : std::max(FIRST_HEAP_SIZE, required);
    ArrayPool * pool = ArrayPool::local();
    std::unique_ptr<char[]> storage = pool ? pool->take(size) : nullptr;
    // Without a pool, or when the pool has nothing, a new array is allocated at the size
    // ArrayPool::allocationSize gives.
    if (!storage)
        storage = std::make_unique_for_overwrite<char[]>(ArrayPool::allocationSize(size));
    // The copy happens before the swap, while buffer() still points at the old storage.
    std::memcpy(storage.get(), buffer(), m_bytes_used);
    // After the swap, `storage` holds the outgrown heap array, or null when the record was inline.
    std::swap(m_heap_buffer, storage);
    /// An outgrown array goes back to the pool.
    if (storage && pool)
        pool->keep(std::move(storage), m_buffer_size);
    // Set only after keep, which needs the old array's size.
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
    // Room is made first because put writes without checking.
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
    // A null pointer adds nothing.
    if (arg)
        encodeCopy(arg, std::strlen(arg));
}

void LogLine::encodeCopy(const char * arg, size_t length)
{
    // An empty text adds nothing.
    if (length == 0)
        return;
    resizeIfNeeded(1 + length + 1);
    char * at = buffer() + m_bytes_used;
    *at++ = static_cast<char>(TAG_COPIED);
    std::memcpy(at, arg, length);
    // The terminator lets writeArgument find the end with strlen; the caller ensures there is no
    // NUL inside the text.
    at[length] = '\0';
    m_bytes_used += 1 + length + 1;
}

void LogLine::encodeSized(const char * arg, size_t length)
{
    // A fixed 64-bit length keeps the layout that writeArgument reads.
    const uint64_t size = length;
    resizeIfNeeded(1 + sizeof(size) + length);
    put(static_cast<uint8_t>(TAG_SIZED));
    put(size);
    std::memcpy(buffer() + m_bytes_used, arg, length);
    m_bytes_used += length;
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

LogLine & LogLine::operator<<(const transformed_text_t & arg)
{
    // An empty text adds nothing, so the transform is never called for it.
    if (arg.text.empty())
        return *this;
    const uint64_t length = arg.text.size();
    const uint64_t context_length = arg.context.size();
    resizeIfNeeded(1 + sizeof(arg.transform) + sizeof(context_length) + context_length + sizeof(length) + length);
    put(static_cast<uint8_t>(TAG_TRANSFORMED));
    put(arg.transform);
    put(context_length);
    // The copy is skipped for an empty context, whose data pointer may be null.
    if (context_length > 0)
        std::memcpy(buffer() + m_bytes_used, arg.context.data(), context_length);
    m_bytes_used += context_length;
    put(length);
    std::memcpy(buffer() + m_bytes_used, arg.text.data(), length);
    m_bytes_used += length;
    return *this;
}

LogLine & LogLine::operator<<(const std::string & arg)
{
    return *this << std::string_view(arg);
}

LogLine & LogLine::operator<<(std::string_view arg)
{
    if (arg.empty())
        return *this;
    /// The usual text, without a NUL byte, is kept NUL-terminated.
    if (std::memchr(arg.data(), '\0', arg.size()) == nullptr)
        encodeCopy(arg.data(), arg.size());
    else
        encodeSized(arg.data(), arg.size());
    return *this;
}

bool LogLine::format(std::string & out) const
{
    return formatInto(out, nullptr);
}

bool LogLine::formatInto(std::string & out, LineText * cache) const
{
    const char * b = buffer();
    // A record without a header, such as a default-constructed or moved-from one, formats as
    // nothing and counts as whole.
    if (m_bytes_used < HEADER_SIZE)
        return true;
    writeTimestamp(out, readAt<uint64_t>(b), cache);
    out += '[';
    out += to_string(level());
    out += ']';
    const auto thread = readAt<uint64_t>(b + 8);
    if (thread == 0)
        out += "[thread::id of a non-executing thread]";
    else
    {
        out += '[';
        writeNumber(out, thread);
        out += ']';
    }
    out += '[';
    out += readAt<const char *>(b + 16);
    out += ':';
    out += readAt<const char *>(b + 24);
    out += ':';
    writeNumber(out, readAt<uint32_t>(b + 32));
    out += "] ";
    // Arguments follow the header up to m_bytes_used.
    for (size_t at = HEADER_SIZE; at < m_bytes_used;)
    {
        const size_t size = writeArgument(out, b + at);
        if (size == 0)
            return false;
        at += size;
    }
    // The newline is added only when every argument was printed; a line cut short by a null
    // literal has none.
    out += '\n';
    return true;
}

void LogLine::stringify(std::ostream & os) const
{
    LineText line;
    write(os, line);
    // write has already flushed a CRIT line, so only the other levels are flushed here.
    if (level() != LogLevel::CRIT)
        os.flush();
}

void LogLine::write(std::ostream & os, LineText & line) const
{
    line.text.clear();
    const bool whole = formatInto(line.text, &line);
    // The text before a null literal is still written; the badbit set next marks the stream as
    // failed, as a stream would be.
    os.write(line.text.data(), static_cast<std::streamsize>(line.text.size()));
    if (!whole)
        os.setstate(std::ios::badbit);
    if (level() == LogLevel::CRIT)
    {
        // A CRIT line reaches the stream's target at once instead of waiting for the caller's
        // flush.
        os.flush();
        os.flush();
    }
}

}
