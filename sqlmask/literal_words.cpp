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
    if (units == CodeUnits::Bytes && units_ == CodeUnits::Bytes)
        return;
    units_ = units;
    fed_ = 0;
    unit_ = {};
    others_.fill(units == CodeUnits::Bytes ? WordMatcher(HighBytes::LetterPerCharacter) : words_);
}

// One byte of a text of wider code units, for each count of zero bytes that
// may come before the text: a unit ends with it in one of them. A unit is a
// letter when it is an ASCII code point: in big-endian units every byte
// but the last is zero, in little-endian ones every byte but the first.
void LiteralWords::feedUnitByte(unsigned char c)
{
    const unsigned width = widthOf(units_);
    const bool bigEndian = units_ != CodeUnits::Utf16le;
    for (unsigned zeros = 0; zeros < width; ++zeros)
    {
        const unsigned place = (fed_ + zeros) % width;
        const bool lowByte = bigEndian ? place == width - 1 : place == 0;
        std::uint8_t & unit = unit_[zeros];
        if (place == 0)
            unit = 0;
        if (lowByte)
            unit = unit == kNoLetter || c >= 0x80 ? kNoLetter : static_cast<std::uint8_t>(c);
        else if (c != 0)
            unit = kNoLetter;
        if (place == width - 1)
            phase(zeros).feed(static_cast<char>(unit));
    }
    fed_ = static_cast<std::uint8_t>((fed_ + 1) % 4);
}

void LiteralWords::endText()
{
    if (units_ == CodeUnits::Bytes)
        return;
    const unsigned width = widthOf(units_);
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
