/*
 * Turns a literal's bytes into what the secret-word matcher sees. While units_ is Bytes,
 * LiteralWords feeds each byte straight to words_. Between beginText() and endText() of a wider
 * text, it builds code units once for each possible count of leading zero bytes and encodes each
 * finished unit as UTF-8 into that count's matcher. At endText(), the text's length settles which
 * matcher is kept. DecodeHexDigits and DecodeBitDigits give a value's bytes, which
 * ValueHoldsSecret reads as one text.
 */
#include "sqlmask/literal_words.h"

#include "sqlmask/ascii.h"

namespace sqlmask
{
namespace
{

unsigned widthOf(CodeUnits units)
{
    return units == CodeUnits::Utf32 ? 4 : units == CodeUnits::Bytes ? 1 : 2;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    const char u = AsciiUpper(c);
    return u >= 'A' && u <= 'F' ? u - 'A' + 10 : -1;
}

} // namespace

CodeUnits CodeUnitsOfIntroducer(std::string_view word)
{
    // Every word named below has at least five bytes and starts with "_u" in either case, so
    // anything else is Bytes without comparing.
    if (word.size() < 5 || word[0] != '_' || (word[1] | 0x20) != 'u')
        return CodeUnits::Bytes;
    if (EqualsIgnoreCase(word, "_ucs2") || EqualsIgnoreCase(word, "_utf16"))
        return CodeUnits::Utf16;
    if (EqualsIgnoreCase(word, "_utf16le"))
        return CodeUnits::Utf16le;
    if (EqualsIgnoreCase(word, "_utf32"))
        return CodeUnits::Utf32;
    return CodeUnits::Bytes;
}

void LiteralWords::beginText(CodeUnits units)
{
    // Two byte texts in a row leave words_ and others_ as they are, so matching goes on across
    // them.
    if (units == CodeUnits::Bytes && units_ == CodeUnits::Bytes)
        return;
    units_ = units;
    fed_ = 0;
    unit_ = {};
    // For wider units each phase starts as a copy of words_, carrying on from the text before.
    others_.fill(units == CodeUnits::Bytes ? WordMatcher(HighBytes::LetterPerCharacter) : words_);
}

// One byte of a text of wider code units, for each count of zero bytes that
// may come before the text: a unit ends with it in one of them.
void LiteralWords::feedUnitByte(unsigned char c)
{
    const unsigned width = widthOf(units_);
    const bool bigEndian = units_ != CodeUnits::Utf16le;
    for (unsigned zeros = 0; zeros < width; ++zeros)
    {
        // With `zeros` zero bytes in front, the fed byte sits at this place; with zeros 1 in
        // UTF-16 the first byte fed ends a unit whose high byte is the zero cleared by
        // beginText().
        const unsigned place = (fed_ + zeros) % width;
        std::uint32_t & unit = unit_[zeros];
        if (place == 0)
            unit = 0;
        unit = bigEndian ? unit << 8 | c : unit | std::uint32_t{c} << (8 * place);
        if (place == width - 1)
            feedCodePoint(phase(zeros), unit);
    }
    // Counting modulo 4 serves both widths, since 2 and 4 divide it.
    fed_ = static_cast<std::uint8_t>((fed_ + 1) % 4);
}

// A code point of a text of wider code units, as the bytes of a text in
// UTF-8 (an ASCII one is its letter, a combining mark goes on the letter
// before it); one that UTF-8 has no bytes for is a character above 0x7F.
void LiteralWords::feedCodePoint(WordMatcher & words, std::uint32_t point)
{
    if (point < 0x80)
    {
        words.feed(static_cast<char>(point));
        return;
    }
    if (point > 0x10FFFF)
    {
        words.feed(kNoLetter);
        return;
    }
    const unsigned more = point < 0x800 ? 1 : point < 0x10000 ? 2 : 3;
    static constexpr std::array<std::uint8_t, 4> kLead = {0, 0xC0, 0xE0, 0xF0};
    // E.g. 0xE9: more is 1, lead 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    words.feed(static_cast<char>(kLead[more] | point >> (6 * more)));
    for (unsigned i = more; i-- > 0;)
        words.feed(static_cast<char>(0x80 | ((point >> (6 * i)) & 0x3F)));
}

void LiteralWords::endText()
{
    if (units_ == CodeUnits::Bytes)
        return;
    const unsigned width = widthOf(units_);
    // 3 bytes fed in UTF-16 give fed_ 3 and zeros 1, so others_[0] becomes the result.
    const unsigned zeros = (width - fed_ % width) % width;
    if (zeros != 0)
        words_ = phase(zeros);
    beginText(CodeUnits::Bytes);
}

bool LiteralWords::found() const
{
    if (words_.found())
        return true;
    if (units_ == CodeUnits::Bytes)
        return false;
    // Before endText() any phase may still turn out to be the real one.
    for (const WordMatcher & other : others_)
        if (other.found())
            return true;
    return false;
}

std::string DecodeHexDigits(std::string_view digits)
{
    size_t count = 0;
    while (count < digits.size() && hexValue(digits[count]) >= 0)
        ++count;
    std::string out;
    out.reserve(count / 2 + 1);
    // An odd count pairs the first digit with an implied zero: "ABC" gives 0x0A, 0xBC.
    int high = count % 2 == 1 ? 0 : -1;
    for (char c : digits.substr(0, count))
    {
        if (high < 0)
        {
            high = hexValue(c);
            continue;
        }
        out += static_cast<char>(high * 16 + hexValue(c));
        high = -1;
    }
    return out;
}

std::string DecodeBitDigits(std::string_view digits)
{
    size_t count = 0;
    while (count < digits.size() && (digits[count] == '0' || digits[count] == '1'))
        ++count;
    std::string out;
    out.reserve(count / 8 + 1);
    unsigned byte = 0;
    // Counting starts past the implied zero bits: "101" starts at 5 and yields 0x05.
    size_t bits = (8 - count % 8) % 8;
    for (char c : digits.substr(0, count))
    {
        byte = byte * 2 + static_cast<unsigned>(c - '0');
        if (++bits == 8)
        {
            out += static_cast<char>(byte);
            byte = 0;
            bits = 0;
        }
    }
    return out;
}

bool ValueHoldsSecret(std::string_view bytes, CodeUnits units)
{
    LiteralWords words;
    words.beginText(units);
    for (char c : bytes)
        words.feed(c);
    words.endText();
    return words.found();
}

} // namespace sqlmask
