/*
 * Turns binlog table-map and rows events into column definitions and decoded row values.
 * TableColumnsFromEvent checks that the table map's fields lie inside the event. ParseTableColumns
 * then reads each type's metadata into a ColumnDef (realType, meta), and ApplySignedness sets
 * isUnsigned. RowsEventFromEvent takes the column bitmaps and row bytes as spans into the event
 * without copying. DecodeRows walks the row bytes with a ByteReader: decodeImage reads each
 * image's null bitmap, and decodeOne decodes every present, non-null column into a RowValue.
 * Dates, times and decimals are built as text in a stack ValueText, and the output vector is
 * reused across events, with clearValue keeping small text buffers.
 */
#include "dump/decode/row_decoder.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <ctime>

#include <fmt/format.h>
#include <mysql.h>
#include <mariadb_rpl.h>

namespace dump
{

namespace
{

// A bounds-checked reader over one byte span.
class ByteReader
{
public:
    // Each read moves pos_ only when it succeeds; a failed read leaves the position where it was.
    explicit ByteReader(std::span<const uint8_t> data) : data_(data) { }

    size_t offset() const { return pos_; }
    size_t remaining() const { return data_.size() - pos_; }

    // out is a view into the same bytes, not a copy; asking for more than remains fails rather
    // than overrunning.
    bool take(size_t n, std::span<const uint8_t> & out)
    {
        if (n > remaining())
            return false;
        out = data_.subspan(pos_, n);
        pos_ += n;
        return true;
    }
    // An unsigned number of n <= 8 bytes, least significant first.
    bool littleEndian(size_t n, uint64_t & out)
    {
        // Eight bytes is the most a uint64_t holds, so any larger n fails.
        if (n > 8 || n > remaining())
            return false;
        if (uint64_t word; n > 0 && wordAt(word))
        {
            // The mask keeps the low n bytes of the eight loaded, for example 0xFFFFFF for n = 3.
            // n = 8 is handled apart because shifting by 64 bits is undefined.
            out = n == 8 ? word : word & ((uint64_t(1) << (8 * n)) - 1);
        }
        else
        {
            out = 0;
            for (size_t k = 0; k < n; ++k)
                out |= uint64_t(data_[pos_ + k]) << (8 * k);
        }
        pos_ += n;
        return true;
    }
    // An unsigned number of n <= 8 bytes, most significant first.
    bool bigEndian(size_t n, uint64_t & out)
    {
        if (n > 8 || n > remaining())
            return false;
        if (uint64_t word; n > 0 && wordAt(word))
        {
            // After the byte swap the first byte read sits at the top; shifting right by 64 - 8n
            // keeps exactly n bytes. Bytes 01 02 03 with n = 3 give 0x010203.
            out = __builtin_bswap64(word) >> (64 - 8 * n);
        }
        else
        {
            out = 0;
            for (size_t k = 0; k < n; ++k)
                out = (out << 8) | data_[pos_ + k];
        }
        pos_ += n;
        return true;
    }

private:
    // The next eight bytes as a little-endian word, when there are eight: one
    // load in place of a loop over the bytes.
    bool wordAt(uint64_t & word) const
    {
        // On a big-endian host the load would give the wrong order, so the callers fall back to
        // their byte loops.
        if constexpr (std::endian::native != std::endian::little)
            return false;
        if (remaining() < 8)
            return false;
        std::memcpy(&word, data_.data() + pos_, 8);
        return true;
    }

    std::span<const uint8_t> data_;
    size_t pos_ = 0;
};

// The outcome of decoding one value: null when it was decoded, else the
// text of the error. (A Status per value would cost more than most values
// take to decode.)
using DecodeError = const char *;
constexpr DecodeError kDecoded = nullptr;
constexpr DecodeError kUnsupportedType = "unsupported column type";
// The error of a value cut short while reading `what` (a string literal).
#define TRUNCATED(what) ("row image truncated while reading " what)

bool bitSet(std::span<const uint8_t> bitmap, size_t index)
{
    // Bit j is bit j % 8 of byte j / 8, least significant first: column 9 is bit 1 of byte 1. The
    // caller guarantees the bitmap covers the index.
    return (bitmap[index / 8] >> (index % 8)) & 1;
}

// Moves the top stored byte to bit 63 and shifts back arithmetically: 0xFFFFFF with 3 bytes gives
// -1, and 0x7FFFFF stays 8388607.
int64_t signExtend(uint64_t value, size_t bytes)
{
    if (bytes >= 8)
        return static_cast<int64_t>(value);
    unsigned shift = 64 - 8 * static_cast<unsigned>(bytes);
    return static_cast<int64_t>(value << shift) >> shift;
}

// Number of metadata bytes a column type has in the table map.
size_t metadataSize(uint8_t type)
{
    // Types not listed carry no metadata; ParseTableColumns takes exactly this many bytes per
    // column.
    switch (type)
    {
        case kTypeFloat:
        case kTypeDouble:
        case kTypeBlob:
        case kTypeTinyBlob:
        case kTypeMediumBlob:
        case kTypeLongBlob:
        case kTypeGeometry:
        case kTypeJson:
        case kTypeTimestamp2:
        case kTypeDatetime2:
        case kTypeTime2:
            return 1;
        case kTypeVarchar:
        case kTypeVarString:
        case kTypeNewDecimal:
        case kTypeBit:
        case kTypeString:
        case kTypeEnum:
        case kTypeSet:
            return 2;
        default:
            return 0;
    }
}

bool knownType(uint8_t type)
{
    // Accepts types from kTypeTiny through kTypeTime2 and any type from kTypeJson up; anything
    // else fails the whole table map.
    return (type >= kTypeTiny && type <= kTypeTime2) || type >= kTypeJson;
}

// m holds exactly metadataSize(col.type) bytes, so the m[0] and m[1] reads below stay inside it.
// realType equals type except for the string family.
Status parseColumnMeta(ColumnDef & col, std::span<const uint8_t> m)
{
    col.realType = col.type;
    switch (col.type)
    {
        case kTypeVarchar:
        case kTypeVarString:
            // The largest byte length, little-endian; 256 or more means values carry a two-byte
            // length prefix.
            col.meta = m[0] | (uint32_t(m[1]) << 8);
            return Status::Ok();
        case kTypeNewDecimal:
        {
            // Precision in the high byte and scale in the low byte, the order decodeDecimal reads
            // them back.
            col.meta = (uint32_t(m[0]) << 8) | m[1]; // precision, scale
            uint32_t precision = m[0], scale = m[1];
            if (precision == 0 || precision > 65 || scale > precision || scale > 38)
                return Status::Error(fmt::format("bad decimal metadata precision {} scale {}", precision, scale));
            return Status::Ok();
        }
        case kTypeBit:
            // The whole bytes go into the high byte and the odd bits into the low byte. BIT(10)
            // has m[0] = 2 and m[1] = 1, giving meta 0x0102 and a 2-byte value in decodeOne.
            col.meta = (uint32_t(m[1]) << 8) | m[0]; // whole bytes, then the odd bits
            if (m[0] > 7 || m[1] > 8 || (m[1] == 8 && m[0] != 0))
                return Status::Error("bad bit column metadata");
            return Status::Ok();
        case kTypeString:
        case kTypeEnum:
        case kTypeSet:
        {
            uint8_t real = m[0];
            uint32_t length = m[1];
            // Two length bits are stored inverted in bits 0x30 of the type byte. If those bits
            // read 0x10, (0x10 ^ 0x30) << 4 adds 0x200, so m[1] = 0x2C gives a length of 0x22C
            // (556).
            if ((real & 0x30) != 0x30)
            { // the top bits of a long CHAR length hide here
                length |= uint32_t((real & 0x30) ^ 0x30) << 4;
                real |= 0x30;
            }
            if (real != kTypeString && real != kTypeEnum && real != kTypeSet)
                return Status::Error(fmt::format("bad string column real type {}", real));
            col.realType = real;
            col.meta = length;
            return Status::Ok();
        }
        case kTypeBlob:
        case kTypeTinyBlob:
        case kTypeMediumBlob:
        case kTypeLongBlob:
        case kTypeGeometry:
        case kTypeJson:
            // The number of little-endian bytes in each value's length prefix.
            col.meta = m[0];
            if (col.meta < 1 || col.meta > 4)
                return Status::Error("bad blob length size");
            return Status::Ok();
        case kTypeTimestamp2:
        case kTypeDatetime2:
        case kTypeTime2:
            // Fractional-second digits, 0 to 6.
            col.meta = m[0];
            if (col.meta > 6)
                return Status::Error("bad fractional seconds precision");
            return Status::Ok();
        default:
            // FLOAT and DOUBLE land here with their one byte; types without metadata get 0.
            col.meta = m.empty() ? 0 : m[0];
            return Status::Ok();
    }
}

// 10^0 through 10^19, the largest power of ten a uint64_t holds.
constexpr uint64_t kPow10[20] = {1ULL,
                                 10ULL,
                                 100ULL,
                                 1000ULL,
                                 10000ULL,
                                 100000ULL,
                                 1000000ULL,
                                 10000000ULL,
                                 100000000ULL,
                                 1000000000ULL,
                                 10000000000ULL,
                                 100000000000ULL,
                                 1000000000000ULL,
                                 10000000000000ULL,
                                 100000000000000ULL,
                                 1000000000000000ULL,
                                 10000000000000000ULL,
                                 100000000000000000ULL,
                                 1000000000000000000ULL,
                                 10000000000000000000ULL};

// "00", "01" .. "99" back to back.
constexpr auto kDigitPairsArray = [] {
    // Built at compile time; pair k sits at offset 2k.
    std::array<char, 200> pairs{};
    for (int k = 0; k < 100; ++k)
    {
        pairs[2 * k] = static_cast<char>('0' + k / 10);
        pairs[2 * k + 1] = static_cast<char>('0' + k % 10);
    }
    return pairs;
}();
constexpr const char * kDigitPairs = kDigitPairsArray.data();

// The text of a date, time or decimal, built on the stack and then copied
// once into the value's string (whose capacity a reused value keeps).
class ValueText
{
public:
    // Writes without a bounds check; the 128-byte buffer is sized for the longest text the callers
    // build.
    void put(char c) { *end_++ = c; }
    // `value` in decimal with leading zeros up to `width` digits (at most 19).
    void padded(uint64_t value, unsigned width)
    {
        // Width 0, or a value with more digits than the width, prints plainly: padded(123, 2)
        // gives "123", while padded(7, 2) gives "07".
        if (width == 0 || value >= kPow10[width])
        {
            end_ = std::to_chars(end_, buf_ + sizeof buf_, value).ptr;
            return;
        }
        // Two digits at a time from the right, then the odd one.
        char * p = end_ + width;
        // padded(12345, 6) writes "45", then "23", then "01", giving "012345". With an odd width,
        // padded(45, 3) writes "45" and then the odd '0'.
        for (; p - end_ >= 2; value /= 100)
        {
            p -= 2;
            std::memcpy(p, kDigitPairs + 2 * (value % 100), 2);
        }
        if (p > end_)
            *--p = static_cast<char>('0' + value);
        end_ += width;
    }
    // "a<sep>bb<sep>cc" with `a` padded to `firstWidth` digits: dates and clock times.
    void threeParts(uint64_t a, unsigned firstWidth, char sep, uint64_t b, uint64_t c)
    {
        padded(a, firstWidth);
        put(sep);
        padded(b, 2);
        put(sep);
        padded(c, 2);
    }
    void date(uint64_t year, uint64_t month, uint64_t day) { threeParts(year, 4, '-', month, day); }
    void clock(uint64_t hour, uint64_t minute, uint64_t second) { threeParts(hour, 2, ':', minute, second); }
    // The first `digits` of the six-digit microseconds after a point.
    void fraction(uint32_t usec, uint32_t digits)
    {
        // All six digits are written and the end is pulled back: usec 123456 with 3 digits gives
        // ".123".
        if (digits == 0)
            return;
        put('.');
        char * start = end_;
        padded(usec, 6);
        end_ = start + digits;
    }
    // clear() keeps the string's capacity, so a reused value does not allocate again.
    void storeIn(RowValue & v) const
    {
        v.kind = ValueKind::Text;
        v.text.clear();
        v.text.append(buf_, static_cast<size_t>(end_ - buf_));
    }

private:
    // Room for the longest text: a DECIMAL of 65 digits with sign and point,
    // or a date and time whose fields are all twenty digits long.
    char buf_[128];
    char * end_ = buf_;
};

// Reads the fractional part of the new temporal types; returns microseconds.
bool readFraction(ByteReader & r, uint32_t fsp, int64_t & usec)
{
    uint64_t raw = 0;
    switch (fsp)
    {
        case 0:
            usec = 0;
            return true;
        case 1:
        case 2:
            if (!r.bigEndian(1, raw))
                return false;
            usec = int64_t(raw) * 10000;
            return true;
        case 3:
        case 4:
            if (!r.bigEndian(2, raw))
                return false;
            usec = int64_t(raw) * 100;
            return true;
        default:
            if (!r.bigEndian(3, raw))
                return false;
            usec = int64_t(raw);
            return true;
    }
}

// Three little-endian bytes hold day (bits 0-4), month (bits 5-8) and year above them, so 512·Y +
// 32·M + D prints as Y-M-D.
DecodeError decodeDate(ByteReader & r, RowValue & v)
{
    uint64_t raw;
    if (!r.littleEndian(3, raw))
        return TRUNCATED("DATE");
    ValueText t;
    t.date(raw >> 9, (raw >> 5) & 15, raw & 31);
    t.storeIn(v);
    return kDecoded;
}

// A clock time with its sign: "[-]hh:mm:ss[.fff]".
void storeClock(bool negative, uint64_t hour, uint64_t minute, uint64_t second, uint32_t usec, uint32_t digits,
                RowValue & v)
{
    ValueText t;
    if (negative)
        t.put('-');
    t.clock(hour, minute, second);
    t.fraction(usec, digits);
    t.storeIn(v);
}

// A date and a clock time: "yyyy-mm-dd hh:mm:ss[.fff]".
void storeDatetime(uint64_t year, uint64_t month, uint64_t day, uint64_t hour, uint64_t minute, uint64_t second,
                   uint32_t usec, uint32_t digits, RowValue & v)
{
    ValueText t;
    t.date(year, month, day);
    t.put(' ');
    t.clock(hour, minute, second);
    t.fraction(usec, digits);
    t.storeIn(v);
}

// Three signed bytes hold the decimal number HHMMSS: -123456 prints as "-12:34:56".
DecodeError decodeOldTime(ByteReader & r, RowValue & v)
{
    uint64_t raw;
    if (!r.littleEndian(3, raw))
        return TRUNCATED("TIME");
    int64_t packed = signExtend(raw, 3);
    uint64_t magnitude = packed < 0 ? uint64_t(-packed) : uint64_t(packed);
    storeClock(packed < 0, magnitude / 10000, magnitude / 100 % 100, magnitude % 100, 0, 0, v);
    return kDecoded;
}

// Three big-endian bytes biased by 0x800000 hold hour, minute and second in 10, 6 and 6 bits. For
// fsp 1 to 6 a fraction follows in 1, 2 or 3 bytes.
DecodeError decodeTime2(ByteReader & r, uint32_t fsp, RowValue & v)
{
    uint64_t raw;
    if (!r.bigEndian(3, raw))
        return TRUNCATED("TIME");
    int64_t intPart = int64_t(raw) - 0x800000;
    int64_t frac = 0;
    uint64_t fracRaw = 0;
    // A negative time keeps its fraction as a borrow from the whole seconds.
    switch (fsp)
    {
        case 0:
            break;
        case 1:
        case 2:
            if (!r.bigEndian(1, fracRaw))
                return TRUNCATED("TIME");
            frac = int64_t(fracRaw);
            // A stored -0.10 s arrives as intPart -1 and fracRaw 246. The borrow turns this into 0
            // and -10, which is -100000 microseconds and prints as "-00:00:00.10".
            if (intPart < 0 && frac != 0)
            {
                intPart++;
                frac -= 0x100;
            }
            frac *= 10000;
            break;
        case 3:
        case 4:
            if (!r.bigEndian(2, fracRaw))
                return TRUNCATED("TIME");
            frac = int64_t(fracRaw);
            if (intPart < 0 && frac != 0)
            {
                intPart++;
                frac -= 0x10000;
            }
            frac *= 100;
            break;
        default:
        {
            if (!r.bigEndian(3, fracRaw))
                return TRUNCATED("TIME");
            // With six fraction bytes, the 48-bit whole is unbiased in one step; the arithmetic
            // shift floors intPart, and frac is the 0 to 2^24-1 remainder.
            int64_t whole = (int64_t(raw) << 24 | int64_t(fracRaw)) - 0x800000000000LL;
            intPart = whole >> 24; // arithmetic: floor
            frac = whole - (intPart << 24);
            if (intPart < 0 && frac != 0)
            {
                intPart++;
                frac -= 0x1000000;
            }
            break;
        }
    }
    // Rejoins whole and fraction into one signed number; its magnitude splits into the hms bits
    // above bit 24 and microseconds below.
    int64_t packed = intPart * (int64_t(1) << 24) + frac;
    bool negative = packed < 0;
    uint64_t magnitude = negative ? uint64_t(-packed) : uint64_t(packed);
    uint64_t hms = magnitude >> 24;
    uint32_t usec = uint32_t(magnitude % (uint64_t(1) << 24));
    if (usec > 999999)
        return "bad TIME fraction";
    storeClock(negative, (hms >> 12) % 1024, (hms >> 6) % 64, hms % 64, usec, fsp, v);
    return kDecoded;
}

// Zero seconds with zero microseconds prints as all zeros rather than the epoch. Any other value
// goes through localtime_r, so the text follows the process's time zone.
DecodeError timestampText(int64_t seconds, uint32_t usec, uint32_t fsp, RowValue & v)
{
    if (seconds == 0 && usec == 0)
    {
        storeDatetime(0, 0, 0, 0, 0, 0, 0, fsp, v);
        return kDecoded;
    }
    time_t t = static_cast<time_t>(seconds);
    struct tm local
    { };
    if (!localtime_r(&t, &local))
        return "TIMESTAMP out of range";
    storeDatetime(uint64_t(local.tm_year) + 1900, uint64_t(local.tm_mon) + 1, uint64_t(local.tm_mday),
                  uint64_t(local.tm_hour), uint64_t(local.tm_min), uint64_t(local.tm_sec), usec, fsp, v);
    return kDecoded;
}

// Four big-endian bytes of seconds, then the fraction.
DecodeError decodeTimestamp2(ByteReader & r, uint32_t fsp, RowValue & v)
{
    uint64_t seconds;
    int64_t usec;
    if (!r.bigEndian(4, seconds) || !readFraction(r, fsp, usec))
        return TRUNCATED("TIMESTAMP");
    if (usec > 999999)
        return "bad TIMESTAMP fraction";
    return timestampText(int64_t(seconds), uint32_t(usec), fsp, v);
}

// Five big-endian bytes biased by 0x8000000000: the low 17 bits are hour, minute and second (5, 6,
// 6 bits), and above them day in 5 bits and year*13 + month, split by / 13 and % 13.
DecodeError decodeDatetime2(ByteReader & r, uint32_t fsp, RowValue & v)
{
    uint64_t raw;
    int64_t usec;
    if (!r.bigEndian(5, raw) || !readFraction(r, fsp, usec))
        return TRUNCATED("DATETIME");
    if (usec > 999999)
        return "bad DATETIME fraction";
    int64_t packed = int64_t(raw) - 0x8000000000LL;
    if (packed < 0)
        return "negative DATETIME";
    uint64_t ymdhms = uint64_t(packed);
    uint64_t ymd = ymdhms >> 17, ym = ymd >> 5, hms = ymdhms % (1 << 17);
    storeDatetime(ym / 13, ym % 13, ymd % 32, hms >> 12, (hms >> 6) % 64, hms % 64, uint32_t(usec), fsp, v);
    return kDecoded;
}

// The old forms with fractions keep one big-endian number: the value in
// microseconds divided by 10^(6 - digits).
constexpr size_t kSecPartBytes[7] = {0, 1, 1, 2, 2, 3, 3};
// Bytes of an old fractional TIME for 0 to 6 digits.
constexpr size_t kTimeHiresBytes[7] = {3, 4, 4, 5, 5, 5, 6};
constexpr uint64_t kTimePow10[7] = {1, 10, 100, 1000, 10000, 100000, 1000000};

// The fraction is stored in units of 10^-digits seconds: 3 digits and frac 123 give 123000
// microseconds.
DecodeError decodeHiresTimestamp(ByteReader & r, uint32_t digits, RowValue & v)
{
    uint64_t seconds, frac;
    if (!r.bigEndian(4, seconds) || !r.bigEndian(kSecPartBytes[digits], frac))
        return TRUNCATED("TIMESTAMP");
    uint64_t usec = frac * kTimePow10[6 - digits];
    if (usec > 999999)
        return "bad TIMESTAMP fraction";
    return timestampText(int64_t(seconds), uint32_t(usec), digits, v);
}

// One big-endian number of 5 + kSecPartBytes[digits] bytes, scaled back to microseconds. Its
// seconds split into time of day and a day count equal to (year*13 + month)*32 + day.
DecodeError decodeHiresDatetime(ByteReader & r, uint32_t digits, RowValue & v)
{
    uint64_t packed;
    if (!r.bigEndian(5 + kSecPartBytes[digits], packed))
        return TRUNCATED("DATETIME");
    packed *= kTimePow10[6 - digits];
    uint64_t usec = packed % 1000000, t = packed / 1000000;
    uint64_t second = t % 60, minute = t / 60 % 60, hour = t / 3600 % 24, days = t / 86400;
    uint64_t day = days % 32, month = days / 32 % 13, year = days / 32 / 13;
    storeDatetime(year, month, day, hour, minute, second, uint32_t(usec), digits, v);
    return kDecoded;
}

DecodeError decodeHiresTime(ByteReader & r, uint32_t digits, RowValue & v)
{
    uint64_t raw;
    if (!r.bigEndian(kTimeHiresBytes[digits], raw))
        return TRUNCATED("TIME");
    // The bias is 838:59:59 plus one second, counted in units of 10^-digits seconds. With 0 digits
    // it is 3020400, so that raw value prints as "00:00:00".
    const int64_t zero = int64_t((838 * 3600 + 59 * 60 + 59 + 1) * 1000000LL / kTimePow10[6 - digits]);
    int64_t packed = (int64_t(raw) - zero) * int64_t(kTimePow10[6 - digits]);
    bool negative = packed < 0;
    uint64_t magnitude = negative ? uint64_t(-packed) : uint64_t(packed);
    uint64_t t = magnitude / 1000000;
    storeClock(negative, t / 3600, t / 60 % 60, t % 60, uint32_t(magnitude % 1000000), digits, v);
    return kDecoded;
}

// Eight little-endian bytes holding the decimal number YYYYMMDDHHMMSS.
DecodeError decodeOldDatetime(ByteReader & r, RowValue & v)
{
    uint64_t raw;
    if (!r.littleEndian(8, raw))
        return TRUNCATED("DATETIME");
    uint64_t date = raw / 1000000, time = raw % 1000000;
    storeDatetime(date / 10000, date / 100 % 100, date % 100, time / 10000, time / 100 % 100, time % 100, 0, 0, v);
    return kDecoded;
}

// The binary form of DECIMAL: groups of nine digits in four big-endian
// bytes, shorter groups at both ends; the sign is the inverted top bit and a
// negative value has every byte inverted.
DecodeError decodeDecimal(ByteReader & r, uint32_t meta, RowValue & v)
{
    // Bytes taken by a group of 0 to 9 digits.
    static constexpr int kDigitBytes[10] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
    const uint32_t precision = meta >> 8, scale = meta & 0xff;
    if (precision == 0 || precision > 65 || scale > precision)
        return "bad DECIMAL digits";
    const uint32_t intg = precision - scale;
    const uint32_t intg0 = intg / 9, intg0x = intg % 9, frac0 = scale / 9, frac0x = scale % 9;
    // Precision 10 and scale 2 give 8 integer digits (one short group of 4 bytes) and 2 fraction
    // digits (1 byte), so size is 5.
    const size_t size = intg0 * 4 + kDigitBytes[intg0x] + frac0 * 4 + kDigitBytes[frac0x];
    std::span<const uint8_t> raw;
    if (!r.take(size, raw))
        return TRUNCATED("DECIMAL");
    // A copy is made so the sign flips below do not touch the event's bytes.
    uint8_t bytes[40]; // 65 digits take at most 30 bytes
    std::memcpy(bytes, raw.data(), size);
    // A clear top bit marks a negative value. The top bit is flipped back, and a negative value
    // has every byte inverted to recover its digits.
    const bool negative = (bytes[0] & 0x80) == 0;
    bytes[0] ^= 0x80;
    if (negative)
        for (size_t k = 0; k < size; ++k)
            bytes[k] ^= 0xff;

    // The integer digits lose their leading zeros (all of them: "0"); the
    // fraction keeps every digit.
    ByteReader br(std::span<const uint8_t>(bytes, size));
    ValueText t;
    if (negative)
        t.put('-');
    bool leading = true;
    // A group value of 10^digits or more fails. The first nonzero integer group prints unpadded,
    // and every later group is padded to its full digit count.
    auto group = [&](uint32_t digits) -> bool {
        uint64_t value = 0;
        if (!br.bigEndian(digits == 9 ? 4 : kDigitBytes[digits], value) || value >= kPow10[digits])
            return false;
        if (!leading)
        {
            t.padded(value, digits);
        }
        else if (value != 0)
        {
            t.padded(value, 0);
            leading = false;
        }
        return true;
    };
    if (intg0x > 0 && !group(intg0x))
        return "bad DECIMAL digits";
    for (uint32_t k = 0; k < intg0; ++k)
        if (!group(9))
            return "bad DECIMAL digits";
    // An integer part with no nonzero group prints as "0", as in "0.50".
    if (leading)
        t.put('0');
    if (scale > 0)
        t.put('.');
    // Fraction groups always print at full width: 5 in a two-digit group prints "05".
    leading = false;
    for (uint32_t k = 0; k < frac0; ++k)
        if (!group(9))
            return "bad DECIMAL digits";
    if (frac0x > 0 && !group(frac0x))
        return "bad DECIMAL digits";
    t.storeIn(v);
    return kDecoded;
}

// The prefix is prefixBytes little-endian bytes (1 to 4); the value's bytes are stored unchanged.
DecodeError decodeLengthPrefixed(ByteReader & r, size_t prefixBytes, RowValue & v)
{
    uint64_t length;
    std::span<const uint8_t> bytes;
    if (!r.littleEndian(prefixBytes, length))
        return TRUNCATED("a length");
    if (!r.take(length, bytes))
        return TRUNCATED("string bytes");
    v.kind = ValueKind::Text;
    v.text.clear();
    v.text.append(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    return kDecoded;
}

DecodeError decodeInteger(ByteReader & r, size_t bytes, bool isUnsigned, RowValue & v)
{
    uint64_t raw;
    if (!r.littleEndian(bytes, raw))
        return TRUNCATED("an integer");
    if (isUnsigned)
    {
        v.kind = ValueKind::Unsigned;
        v.u = raw;
    }
    else
    {
        v.kind = ValueKind::Signed;
        v.i = signExtend(raw, bytes);
    }
    return kDecoded;
}

// A FLOAT is widened into the double member, with kind Float recording where it came from.
DecodeError decodeFloating(ByteReader & r, bool isDouble, RowValue & v)
{
    uint64_t raw;
    if (!r.littleEndian(isDouble ? 8 : 4, raw))
        return TRUNCATED("a float");
    if (isDouble)
    {
        v.kind = ValueKind::Double;
        v.d = std::bit_cast<double>(raw);
    }
    else
    {
        v.kind = ValueKind::Float;
        v.d = std::bit_cast<float>(static_cast<uint32_t>(raw));
    }
    return kDecoded;
}

DecodeError decodeOne(const ColumnDef & col, ByteReader & r, RowValue & v)
{
    // The old-form tables have seven entries, so 7 or more digits would read past them.
    if (col.hiresDecimals > 6)
        return "bad fractional seconds precision";
    switch (col.realType)
    {
        case kTypeTiny:
            return decodeInteger(r, 1, col.isUnsigned, v);
        case kTypeShort:
            return decodeInteger(r, 2, col.isUnsigned, v);
        case kTypeInt24:
            return decodeInteger(r, 3, col.isUnsigned, v);
        case kTypeLong:
            return decodeInteger(r, 4, col.isUnsigned, v);
        case kTypeLongLong:
            return decodeInteger(r, 8, col.isUnsigned, v);
        case kTypeFloat:
            return decodeFloating(r, false, v);
        case kTypeDouble:
            return decodeFloating(r, true, v);
        case kTypeNull:
            v.kind = ValueKind::Null;
            return kDecoded;
        case kTypeYear:
        {
            uint64_t raw;
            if (!r.littleEndian(1, raw))
                return TRUNCATED("YEAR");
            v.kind = ValueKind::Signed;
            // 0 stays 0; any other byte counts years from 1900, so 100 gives 2000.
            v.i = raw == 0 ? 0 : int64_t(raw) + 1900;
            return kDecoded;
        }
        case kTypeNewDecimal:
            return decodeDecimal(r, col.meta, v);
        case kTypeDate:
        case kTypeNewDate:
            return decodeDate(r, v);
        case kTypeTime:
            // Nonzero hiresDecimals selects the old fractional forms; otherwise the plain
            // three-byte form is read.
            return col.hiresDecimals ? decodeHiresTime(r, col.hiresDecimals, v) : decodeOldTime(r, v);
        case kTypeTime2:
            return decodeTime2(r, col.meta, v);
        case kTypeTimestamp:
        {
            if (col.hiresDecimals)
                return decodeHiresTimestamp(r, col.hiresDecimals, v);
            uint64_t seconds;
            if (!r.littleEndian(4, seconds))
                return TRUNCATED("TIMESTAMP");
            return timestampText(int64_t(seconds), 0, 0, v);
        }
        case kTypeTimestamp2:
            return decodeTimestamp2(r, col.meta, v);
        case kTypeDatetime:
            return col.hiresDecimals ? decodeHiresDatetime(r, col.hiresDecimals, v) : decodeOldDatetime(r, v);
        case kTypeDatetime2:
            return decodeDatetime2(r, col.meta, v);
        case kTypeVarchar:
        case kTypeVarString:
            // A declared length under 256 means a one-byte length prefix.
            return decodeLengthPrefixed(r, col.meta < 256 ? 1 : 2, v);
        case kTypeString:
        {
            DecodeError e = decodeLengthPrefixed(r, col.meta < 256 ? 1 : 2, v);
            // With padBinary, trailing zero bytes are restored up to meta: a 4-byte column stored
            // as "ab" becomes "ab\0\0".
            if (!e && col.padBinary && v.text.size() < col.meta)
                v.text.resize(col.meta, '\0');
            return e;
        }
        case kTypeEnum:
            // meta is the value's byte count here, taken from the second metadata byte.
            if (col.meta != 1 && col.meta != 2)
                return "bad ENUM size";
            return decodeInteger(r, col.meta, true, v);
        case kTypeSet:
            if (col.meta < 1 || col.meta > 8)
                return "bad SET size";
            return decodeInteger(r, col.meta, true, v);
        case kTypeBit:
        {
            // Whole bytes plus one more for odd bits; the metadata checks cap this at 8.
            size_t bytes = (col.meta >> 8) + ((col.meta & 0xff) ? 1 : 0);
            uint64_t raw;
            if (!r.bigEndian(bytes, raw))
                return TRUNCATED("BIT");
            v.kind = ValueKind::Unsigned;
            v.u = raw;
            return kDecoded;
        }
        case kTypeBlob:
        case kTypeTinyBlob:
        case kTypeMediumBlob:
        case kTypeLongBlob:
        case kTypeGeometry:
        case kTypeJson:
            return decodeLengthPrefixed(r, col.meta, v);
        default:
            return kUnsupportedType;
    }
}

// kUnsupportedType is matched by pointer and given the type number; other texts pass through
// unchanged.
Status errorStatus(DecodeError e, const ColumnDef & col)
{
    if (e == kUnsupportedType)
        return Status::Error(fmt::format("unsupported column type {}", col.realType));
    return Status::Error(e);
}

size_t bitmapBytes(uint32_t columns)
{
    // Rounds up: 9 columns need 2 bytes.
    return (size_t(columns) + 7) / 8;
}

// Texts up to this size keep their buffers for the next event; a larger one
// is let go, so that one huge value does not stay allocated for good.
constexpr size_t kKeptTextCapacity = 64 * 1024;

// Makes `v` a null as a fresh value is, keeping the buffer of its text.
void clearValue(RowValue & v)
{
    v.kind = ValueKind::Null;
    v.i = 0;
    v.u = 0;
    v.d = 0;
    if (v.text.capacity() > kKeptTextCapacity)
    {
        std::string().swap(v.text);
    }
    else
    {
        v.text.clear();
    }
}

// Counts the set bits among the first columnCount; the null bitmap has one bit per column counted
// here.
size_t presentColumns(std::span<const uint8_t> present, uint32_t columnCount)
{
    size_t count = 0;
    for (uint32_t j = 0; j < columnCount; ++j)
        count += bitSet(present, j);
    return count;
}

// Decodes one image into `image`, overwriting whatever values it held.
Status decodeImage(const TableColumns & table, uint32_t columnCount, std::span<const uint8_t> present,
                   size_t presentCount, ByteReader & r, RowImage & image)
{
    std::span<const uint8_t> nulls;
    if (!r.take(bitmapBytes(uint32_t(presentCount)), nulls))
        return Status::Error("row image truncated while reading the null bitmap");
    if (image.size() != columnCount)
        image.resize(columnCount);
    size_t k = 0;
    for (uint32_t j = 0; j < columnCount; ++j)
    {
        RowValue & v = image[j];
        clearValue(v);
        // k advances only for present columns because of the short-circuit; absent and null
        // columns stay Null.
        if (!bitSet(present, j) || bitSet(nulls, k++))
            continue;
        DecodeError e = decodeOne(table.columns[j], r, v);
        if (e)
            return errorStatus(e, table.columns[j]).Wrap(fmt::format("column {}", j + 1));
    }
    return Status::Ok();
}

// The image at `index`, added when `images` has none there yet.
RowImage & imageAt(std::vector<RowImage> & images, size_t index)
{
    // index is never past the end, so at most one image is appended.
    if (index == images.size())
        images.emplace_back();
    return images[index];
}

// Compares offsets instead of forming p + n, so the check cannot overflow; a zero-length field
// passes even with a null pointer.
bool inside(const st_mariadb_rpl_event & ev, const void * p, size_t n)
{
    if (n == 0)
        return true;
    if (!p || !ev.raw_data)
        return false;
    auto begin = reinterpret_cast<uintptr_t>(ev.raw_data);
    auto at = reinterpret_cast<uintptr_t>(p);
    return at >= begin && at - begin <= ev.raw_data_size && n <= ev.raw_data_size - (at - begin);
}

std::span<const uint8_t> bytesOf(const void * p, size_t n)
{
    return {static_cast<const uint8_t *>(p), n};
}

} // namespace

// The types that take a bit in the table map's signedness bitmap.
bool IsNumericType(uint8_t type)
{
    switch (type)
    {
        case kTypeTiny:
        case kTypeShort:
        case kTypeInt24:
        case kTypeLong:
        case kTypeLongLong:
        case kTypeFloat:
        case kTypeDouble:
        case kTypeDecimal:
        case kTypeNewDecimal:
            return true;
        default:
            return false;
    }
}

// Metadata is consumed in column order, metadataSize bytes per type, so one wrong type shifts
// every later column. out is cleared first.
Status ParseTableColumns(std::span<const uint8_t> types, std::span<const uint8_t> metadata, TableColumns & out)
{
    out.columns.clear();
    out.columns.reserve(types.size());
    ByteReader r(metadata);
    for (size_t j = 0; j < types.size(); ++j)
    {
        ColumnDef col;
        col.type = types[j];
        if (!knownType(col.type))
            return Status::Error(fmt::format("column {} has unsupported type {}", j + 1, col.type));
        std::span<const uint8_t> meta;
        if (!r.take(metadataSize(col.type), meta))
            return Status::Error("table map metadata truncated");
        Status s = parseColumnMeta(col, meta);
        if (!s.ok())
            return s.Wrap(fmt::format("column {}", j + 1));
        out.columns.push_back(col);
    }
    return Status::Ok();
}

// One bit per numeric column, most significant first, the opposite order from the row bitmaps: the
// third numeric column is bit 0x20 of byte 0.
Status ApplySignedness(std::span<const uint8_t> bitmap, TableColumns & table)
{
    size_t k = 0;
    for (auto & col : table.columns)
    {
        if (!IsNumericType(col.type))
            continue;
        if (k / 8 >= bitmap.size())
            return Status::Error("signedness bitmap truncated");
        col.isUnsigned = (bitmap[k / 8] >> (7 - k % 8)) & 1;
        ++k;
    }
    return Status::Ok();
}

// used counts the bytes the successful reads took; a failed read does not advance it.
Status DecodeValue(const ColumnDef & column, std::span<const uint8_t> data, RowValue & value, size_t & used)
{
    ByteReader r(data);
    clearValue(value);
    DecodeError e = decodeOne(column, r, value);
    used = r.offset();
    return e ? errorStatus(e, column) : Status::Ok();
}

// out is reused and may keep more images than count, plus partly written ones after an error.
// count is set only on success.
Status DecodeRows(const TableColumns & table, const RowsEventData & event, std::vector<RowImage> & out, size_t & count)
{
    count = 0;
    const uint32_t n = event.columnCount;
    if (n != table.columns.size())
        return Status::Error(fmt::format("rows event has {} columns, its table map {}", n, table.columns.size()));
    if (event.presentBitmap.size() < bitmapBytes(n) || (event.isUpdate && event.afterBitmap.size() < bitmapBytes(n)))
        return Status::Error("rows event column bitmap truncated");
    const size_t presentCount = presentColumns(event.presentBitmap, n);
    const size_t afterCount = event.isUpdate ? presentColumns(event.afterBitmap, n) : 0;
    ByteReader r(event.rows);
    size_t decoded = 0;
    while (r.remaining() > 0)
    {
        // An image without a column takes no bytes: it would repeat for ever.
        size_t start = r.offset();
        Status s = decodeImage(table, n, event.presentBitmap, presentCount, r, imageAt(out, decoded++));
        if (!s.ok())
            return s;
        if (event.isUpdate)
        {
            s = decodeImage(table, n, event.afterBitmap, afterCount, r, imageAt(out, decoded++));
            if (!s.ok())
                return s;
        }
        if (r.offset() == start)
            return Status::Error("rows event image without any column");
    }
    count = decoded;
    return Status::Ok();
}

// Trims out to count; after an error count is 0, so out ends up empty.
Status DecodeRows(const TableColumns & table, const RowsEventData & event, std::vector<RowImage> & out)
{
    size_t count = 0;
    Status s = DecodeRows(table, event, out, count);
    out.resize(count);
    return s;
}

// The type list must match column_count, and each field must lie inside the event's raw bytes. The
// signedness bitmap is optional and covers one bit per numeric column.
Status TableColumnsFromEvent(const st_mariadb_rpl_event & ev, TableColumns & out)
{
    const auto & tm = ev.event.table_map;
    if (tm.column_types.length != tm.column_count)
        return Status::Error("table map column count differs from its type list");
    if (!inside(ev, tm.column_types.str, tm.column_types.length) || !inside(ev, tm.metadata.str, tm.metadata.length))
        return Status::Error("table map fields lie outside the event");
    Status s = ParseTableColumns(bytesOf(tm.column_types.str, tm.column_types.length),
                                 bytesOf(tm.metadata.str, tm.metadata.length), out);
    if (!s.ok() || !tm.signed_indicator)
        return s;
    size_t numeric = 0;
    for (const auto & col : out.columns)
        numeric += IsNumericType(col.type);
    if (!inside(ev, tm.signed_indicator, (numeric + 7) / 8))
        return Status::Error("table map signedness lies outside the event");
    return ApplySignedness(bytesOf(tm.signed_indicator, (numeric + 7) / 8), out);
}

// The spans point into the event's own buffers and are valid only while the event lives; both
// bitmaps take bitmapBytes(column_count) bytes.
Status RowsEventFromEvent(const st_mariadb_rpl_event & ev, RowsEventData & out)
{
    const auto & rows = ev.event.rows;
    const size_t bitmap = bitmapBytes(rows.column_count);
    out = RowsEventData{};
    out.columnCount = rows.column_count;
    out.isUpdate = rows.type == UPDATE_ROWS;
    if (!rows.column_bitmap || (out.isUpdate && !rows.column_update_bitmap)
        || (rows.row_data_size > 0 && !rows.row_data))
        return Status::Error("rows event without bitmap or row data");
    out.presentBitmap = bytesOf(rows.column_bitmap, bitmap);
    if (out.isUpdate)
        out.afterBitmap = bytesOf(rows.column_update_bitmap, bitmap);
    out.rows = bytesOf(rows.row_data, rows.row_data_size);
    return Status::Ok();
}

// All or nothing: a length byte of 251 or more, a short read, or a name count other than
// column_count gives an empty list.
std::vector<std::string> ColumnNamesFromEvent(const st_mariadb_rpl_event & ev)
{
    const auto & tm = ev.event.table_map;
    std::vector<std::string> names;
    if (!inside(ev, tm.column_names.data, tm.column_names.length))
        return names;
    ByteReader r(bytesOf(tm.column_names.data, tm.column_names.length));
    // Each name is a length byte and the name.
    while (r.remaining() > 0 && names.size() < tm.column_count)
    {
        uint64_t n;
        std::span<const uint8_t> name;
        if (!r.littleEndian(1, n) || n >= 251 || !r.take(n, name))
            return {};
        names.emplace_back(reinterpret_cast<const char *>(name.data()), name.size());
    }
    if (names.size() != tm.column_count)
        names.clear();
    return names;
}

} // namespace dump
