#include "dump/decode/value_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include <utf8proc.h>

namespace dump
{

namespace
{

constexpr char kHexDigits[] = "0123456789abcdef";

bool isPrintable(utf8proc_int32_t cp)
{
    if (cp == 0x20)
        return true;
    utf8proc_category_t cat = utf8proc_category(cp);
    return cat >= UTF8PROC_CATEGORY_LU && cat <= UTF8PROC_CATEGORY_SO; // letters .. symbols
}

// Printability of every code point below U+10000, worked out once: the
// category lookup is most of the cost of a character that is not ASCII.
class BmpPrintable
{
public:
    BmpPrintable()
    {
        for (utf8proc_int32_t cp = 0; cp < 0x10000; ++cp)
        {
            if (isPrintable(cp))
                bits_[size_t(cp) >> 6] |= uint64_t(1) << (cp & 63);
        }
    }
    bool operator()(uint32_t cp) const
    {
        return cp < 0x10000 ? (bits_[cp >> 6] >> (cp & 63)) & 1 : isPrintable(static_cast<utf8proc_int32_t>(cp));
    }

private:
    std::array<uint64_t, 0x10000 / 64> bits_{};
};

const BmpPrintable & printable()
{
    static const BmpPrintable table;
    return table;
}

// Decodes the character at p[0, left), whose first byte is not ASCII: its
// width, or 0 when the bytes are not UTF-8 (a stray continuation byte, a cut
// or overlong sequence, a surrogate, a value above U+10FFFF).
size_t decodeUtf8(const unsigned char * p, size_t left, uint32_t & cp)
{
    const uint32_t c = p[0];
    auto continues = [&](size_t i) { return i < left && (p[i] & 0xc0) == 0x80; };
    if (c < 0xc2 || c > 0xf4)
        return 0;
    if (c < 0xe0)
    {
        if (!continues(1))
            return 0;
        cp = (c & 0x1f) << 6 | (p[1] & 0x3fu);
        return 2;
    }
    if (c < 0xf0)
    {
        if (!continues(1) || !continues(2) || (c == 0xe0 && p[1] < 0xa0) || (c == 0xed && p[1] > 0x9f))
            return 0;
        cp = (c & 0x0f) << 12 | (p[1] & 0x3fu) << 6 | (p[2] & 0x3fu);
        return 3;
    }
    if (!continues(1) || !continues(2) || !continues(3) || (c == 0xf0 && p[1] < 0x90) || (c == 0xf4 && p[1] > 0x8f))
        return 0;
    cp = (c & 0x07) << 18 | (p[1] & 0x3fu) << 12 | (p[2] & 0x3fu) << 6 | (p[3] & 0x3fu);
    return 4;
}

// The text of each byte in a quoted value, for every byte that is a whole
// character or is not UTF-8: a printable ASCII byte as it is, a quote or
// backslash escaped, a control character by name or as \xHH, any byte that
// never starts a UTF-8 character as \xHH. A byte that may start a character
// of two to four bytes (0xc2..0xf4) has `size` 0 and its \xHH, the text it
// takes when what follows is not UTF-8.
struct ByteText
{
    std::array<char, 4> text{};
    uint8_t size = 0;
};

// The name of an ASCII byte escaped by name (\" \\ \a \b \f \n \r \t \v), or 0.
constexpr char escapeName(size_t b)
{
    switch (b)
    {
        case '"':
        case '\\':
            return static_cast<char>(b);
        case '\a':
            return 'a';
        case '\b':
            return 'b';
        case '\f':
            return 'f';
        case '\n':
            return 'n';
        case '\r':
            return 'r';
        case '\t':
            return 't';
        case '\v':
            return 'v';
        default:
            return 0;
    }
}

constexpr std::array<ByteText, 256> kByteTexts = [] {
    std::array<ByteText, 256> table{};
    for (size_t b = 0; b < 256; ++b)
    {
        ByteText & t = table[b];
        t.text = {'\\', 'x', kHexDigits[b >> 4], kHexDigits[b & 15]};
        t.size = 4;
        if (escapeName(b) != 0)
            t = ByteText{{'\\', escapeName(b)}, 2};
        else if (b >= 0x20 && b < 0x7f)
            t = ByteText{{static_cast<char>(b)}, 1};
        else if (b >= 0xc2 && b <= 0xf4)
            t.size = 0;
    }
    return table;
}();

// Input bytes escaped per round at most. A round of n bytes needs room for
// 4 * (n + 3) bytes of text: no character's text is longer than four bytes
// per byte of it, and the last character may reach three bytes past the
// round.
constexpr size_t kQuotedRound = 4096;

// Writes \u and four or \U and eight lower-case hex digits at `w`; returns
// the end.
char * writeCodePointEscape(uint32_t cp, char * w)
{
    const int digits = cp < 0x10000 ? 4 : 8;
    w[0] = '\\';
    w[1] = digits == 4 ? 'u' : 'U';
    for (int k = digits - 1; k >= 0; --k, cp >>= 4)
        w[2 + k] = kHexDigits[cp & 15];
    return w + 2 + digits;
}

// Writes the text of the character that starts with the lead byte at p, p <
// end, at `w`: as it is when printable, else its code point escaped; when the
// bytes are not UTF-8, the lead byte as \xHH alone. Returns where the next
// character starts; `w` is moved past the text.
[[gnu::always_inline]] inline const unsigned char * writeCharacter(const unsigned char * p, const unsigned char * end,
                                                                   const BmpPrintable & isShown, char *& w)
{
    uint32_t cp = 0;
    const size_t width = decodeUtf8(p, static_cast<size_t>(end - p), cp);
    if (width == 0)
    {
        std::memcpy(w, kByteTexts[*p].text.data(), 4);
        w += 4;
        return p + 1;
    }
    if (!isShown(cp))
    {
        w = writeCodePointEscape(cp, w);
        return p + width;
    }
    // As it is: four bytes copied at once where the value has them (the
    // room holds four bytes per byte of the character).
    if (end - p >= 4)
        std::memcpy(w, p, 4);
    else
        std::memcpy(w, p, width);
    w += width;
    return p + width;
}

// Whether all eight bytes of `word` are plain ASCII (printable, not a quote
// or a backslash). Each test sets the top bit of some byte when any byte of
// the word matches.
[[gnu::always_inline]] inline bool allPlainAscii(uint64_t word)
{
    constexpr uint64_t kOnes = 0x0101010101010101ULL, kTops = 0x8080808080808080ULL;
    const uint64_t quotes = word ^ (kOnes * '"'), backslashes = word ^ (kOnes * '\\');
    const uint64_t control = (word - kOnes * 0x20) & ~word; // below 0x20
    const uint64_t high = (word + kOnes) | word;            // 0x7f and above
    const uint64_t quote = (quotes - kOnes) & ~quotes;
    const uint64_t backslash = (backslashes - kOnes) & ~backslashes;
    return ((control | high | quote | backslash) & kTops) == 0;
}

// Whether the eight bytes at p are all plain ASCII.
[[gnu::always_inline]] inline bool plainWordAt(const unsigned char * p)
{
    uint64_t word;
    std::memcpy(&word, p, 8);
    return allPlainAscii(word);
}

// The number of plain ASCII bytes at the front of p[0, size): eight at a
// time, then one at a time.
size_t plainPrefix(const unsigned char * p, size_t size)
{
    size_t n = 0;
    while (size - n >= 8 && plainWordAt(p + n))
        n += 8;
    while (n < size && kByteTexts[p[n]].size == 1)
        ++n;
    return n;
}

// Writes the text of p[0, stop) at `w` (the last character may run on to
// `end`); returns where the next character starts; `w` is moved past the
// text. Eight plain ASCII bytes are copied at once; other bytes take their
// text from kByteTexts, without a branch on what they are, so binary values
// cost no mispredictions but for the bytes that may start a character.
const unsigned char * writeQuotedRound(const unsigned char * p, const unsigned char * stop, const unsigned char * end,
                                       const BmpPrintable & isShown, char *& w)
{
    while (p < stop)
    {
        if (stop - p >= 8 && plainWordAt(p))
        {
            std::memcpy(w, p, 8);
            w += 8;
            p += 8;
            continue;
        }
        for (const unsigned char * eight = std::min(p + 8, stop); p < eight;)
        {
            const ByteText & t = kByteTexts[*p];
            if (t.size == 0)
            {
                p = writeCharacter(p, end, isShown, w);
                continue;
            }
            std::memcpy(w, t.text.data(), 4);
            w += t.size;
            ++p;
        }
    }
    return p;
}

template <typename Int>
void appendDecimal(Int value, std::string & out)
{
    char buf[24];
    std::to_chars_result res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, static_cast<size_t>(res.ptr - buf)); // (pointer, length): the plain copy
}

// The shortest digits that read back to a finite value, and the power of
// ten of the first digit.
struct FloatDigits
{
    bool negative = false;
    char digits[24];
    size_t count = 0;
    int exponent = 0;
};

// Every power of ten up to 1e22 is exact in a double.
constexpr double kExactPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// 10^k for k in [-5, 15] at kPow10From1eMinus5[k + 5] (the negative ones rounded).
constexpr double kPow10From1eMinus5[21] = {1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,  1e1,  1e2,  1e3,  1e4, 1e5,
                                           1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Takes the trailing zeros off m (not zero) and returns how many there were:
// eight, four, two and one at a time, each a division by a constant.
int stripTrailingZeros(uint64_t & m)
{
    int zeros = 0;
    while (m % 100000000 == 0)
    {
        m /= 100000000;
        zeros += 8;
    }
    if (m % 10000 == 0)
    {
        m /= 10000;
        zeros += 4;
    }
    if (m % 100 == 0)
    {
        m /= 100;
        zeros += 2;
    }
    if (m % 10 == 0)
    {
        m /= 10;
        zeros += 1;
    }
    return zeros;
}

// The quick way for the usual double: the nearest double to a decimal of at
// most 15 significant digits. No other decimal of at most 15 digits reads
// back to the same double (15 digits always survive the round trip), so that
// decimal is the shortest text. Its digits come from scaling the value to 15
// digits; one exactly rounded division or product checks them. False when
// the value is not such a double or lies outside [1e-5, 1e15).
bool shortDecimalDigits(double magnitude, FloatDigits & out)
{
    if (!(magnitude >= 1e-5 && magnitude < 1e15))
        return false;
    // The power of ten of the first digit: from the binary exponent times
    // log10(2), one too small or right. A miss by one at a boundary (the
    // negative powers are rounded) only makes the check below fail.
    const int binaryExponent = static_cast<int>((std::bit_cast<uint64_t>(magnitude) >> 52) & 0x7ff) - 1023;
    int first = (binaryExponent * 78913) >> 18; // floor(binaryExponent * log10(2))
    if (first < 14 && magnitude >= kPow10From1eMinus5[first + 6])
        ++first;
    int scale = 14 - first; // value * 10^scale has 15 digits before the point
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): under 2^52 adding 0.5 is exact: rounds half up like lround
    uint64_t m = static_cast<uint64_t>(magnitude * kExactPow10[scale] + 0.5);
    if (m == 0)
        return false;
    scale -= stripTrailingZeros(m);
    if (m >= 1000000000000000ULL)
        return false;
    const double back
        = scale >= 0 ? static_cast<double>(m) / kExactPow10[scale] : static_cast<double>(m) * kExactPow10[-scale];
    if (back != magnitude)
        return false;
    out.count = static_cast<size_t>(std::to_chars(out.digits, out.digits + sizeof out.digits, m).ptr - out.digits);
    out.exponent = static_cast<int>(out.count) - 1 - scale;
    return true;
}

// The digits from the standard shortest scientific form, [-]d[.ddd]e[+-]xx.
void scientificDigits(double value, int bits, FloatDigits & out)
{
    char sci[64];
    char * const end = bits == 32
        ? std::to_chars(sci, sci + sizeof sci, static_cast<float>(value), std::chars_format::scientific).ptr
        : std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
    const char * p = sci;
    if (*p == '-')
        ++p;
    out.count = 0;
    for (; *p != 'e'; ++p)
        if (*p != '.')
            out.digits[out.count++] = *p;
    const bool negativeExponent = p[1] == '-';
    out.exponent = 0;
    for (const char * q = p + 2; q < end; ++q)
        out.exponent = out.exponent * 10 + (*q - '0');
    if (negativeExponent)
        out.exponent = -out.exponent;
}

// Exponent form ("1.5e-07", at least two exponent digits) when the exponent
// is below -4 or at least 6, else plain decimals.
void appendFloatDigits(const FloatDigits & f, std::string & out)
{
    char text[48];
    char * t = text;
    if (f.negative)
        *t++ = '-';
    const char * digits = f.digits;
    if (f.exponent < -4 || f.exponent >= 6)
    {
        // NOLINTNEXTLINE(clang-analyzer-core.uninitialized.Assign): the scientific form always has a first digit
        *t++ = digits[0];
        if (f.count > 1)
        {
            *t++ = '.';
            t = std::copy(digits + 1, digits + f.count, t);
        }
        *t++ = 'e';
        *t++ = f.exponent < 0 ? '-' : '+';
        const int magnitude = std::abs(f.exponent);
        if (magnitude < 10)
            *t++ = '0';
        t = std::to_chars(t, text + sizeof text, magnitude).ptr;
    }
    else if (f.exponent < 0)
    {
        *t++ = '0';
        *t++ = '.';
        t = std::fill_n(t, -f.exponent - 1, '0');
        t = std::copy(digits, digits + f.count, t);
    }
    else if (const size_t point = size_t(f.exponent) + 1; point >= f.count)
    {
        t = std::copy(digits, digits + f.count, t);
        t = std::fill_n(t, point - f.count, '0');
    }
    else
    {
        t = std::copy(digits, digits + point, t);
        *t++ = '.';
        t = std::copy(digits + point, digits + f.count, t);
    }
    out.append(text, static_cast<size_t>(t - text));
}

} // namespace

void AppendFloatText(double value, int bits, std::string & out)
{
    if (std::isnan(value))
    {
        out += "NaN";
        return;
    }
    if (std::isinf(value))
    {
        out += value > 0 ? "+Inf" : "-Inf";
        return;
    }
    FloatDigits f;
    f.negative = std::signbit(bits == 32 ? static_cast<float>(value) : value);
    if (value == 0)
    {
        f.digits[0] = '0';
        f.count = 1;
    }
    else if (bits == 32 || !shortDecimalDigits(std::fabs(value), f))
    {
        scientificDigits(value, bits, f);
    }
    appendFloatDigits(f, out);
}

std::string FloatText(double value, int bits)
{
    std::string out;
    AppendFloatText(value, bits, out);
    return out;
}

void AppendQuoted(std::string_view bytes, std::string & out)
{
    out += '"';
    const BmpPrintable & isShown = printable();
    auto * p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto * end = p + bytes.size();
    // Plain text, the common case, is copied as it is; the rest is written
    // in place, a round at a time, into room that is then cut to what was
    // written.
    const size_t plain = plainPrefix(p, bytes.size());
    out.append(bytes.data(), plain);
    p += plain;
    while (p < end)
    {
        const size_t round = std::min(kQuotedRound, static_cast<size_t>(end - p));
        const size_t at = out.size();
        out.resize(at + 4 * (round + 3));
        char * w = out.data() + at;
        p = writeQuotedRound(p, p + round, end, isShown, w);
        out.resize(static_cast<size_t>(w - out.data()));
    }
    out += '"';
}

bool IsBlobType(uint32_t typeCode)
{
    return typeCode >= kTypeTinyBlob && typeCode <= kTypeBlob;
}

void AppendValueText(const RowValue & value, uint32_t typeCode, bool hexBlob, std::string & out)
{
    switch (value.kind)
    {
        case ValueKind::Null:
            out += "<nil>";
            return;
        case ValueKind::Signed:
            appendDecimal(value.i, out);
            return;
        case ValueKind::Unsigned:
            appendDecimal(value.u, out);
            return;
        case ValueKind::Float:
            AppendFloatText(value.d, 32, out);
            return;
        case ValueKind::Double:
            AppendFloatText(value.d, 64, out);
            return;
        case ValueKind::Text:
            break;
    }
    if (hexBlob && IsBlobType(typeCode))
    {
        const size_t at = out.size();
        out.resize(at + 2 + 2 * value.text.size());
        char * p = out.data() + at;
        *p++ = '0';
        *p++ = 'x';
        for (unsigned char c : value.text)
        {
            *p++ = kHexDigits[c >> 4];
            *p++ = kHexDigits[c & 15];
        }
        return;
    }
    AppendQuoted(value.text, out);
}

std::string RowImageText(const RowImage & image, const std::vector<uint8_t> & typeCodes,
                         const std::vector<std::string> & names, bool hexBlob)
{
    std::string out;
    AppendRowImageText(image, typeCodes, names, hexBlob, out);
    return out;
}

void AppendRowImageText(const RowImage & image, const std::vector<uint8_t> & typeCodes,
                        const std::vector<std::string> & names, bool hexBlob, std::string & out)
{
    for (size_t j = 0; j < image.size(); ++j)
    {
        if (j > 0)
            out += ", ";
        if (j < names.size() && !names[j].empty())
        {
            out += names[j];
            out += '=';
        }
        AppendValueText(image[j], j < typeCodes.size() ? typeCodes[j] : 0, hexBlob, out);
    }
}

} // namespace dump
