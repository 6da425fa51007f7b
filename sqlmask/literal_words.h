#pragma once
// A literal's text as the server takes it, for the secret-word test: the
// bytes of a quoted text (escapes decoded by the reading), of a hexadecimal
// or bit value, in the character set its introducer names.
//
// Under _ucs2, _utf16, _utf16le and _utf32 the bytes are that set's code
// units as the client sent them (two or four bytes; the server puts zero
// bytes in front of a text whose length is not a whole number of units).
// A unit that is an ASCII code point stands for its letter; any other is a
// character above 0x7F, as in a UTF-8 text (a combining mark goes on the
// letter before it). Texts the server joins after the first one are
// converted from the client's character set, so their bytes count as they
// are. Any other introducer (_utf8mb4, _latin1, _binary, N) keeps the bytes
// as they are.

#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "sqlmask/word_matcher.h"

namespace sqlmask
{

// How a literal's bytes make characters.
enum class CodeUnits : std::uint8_t
{
    Bytes,   // as they are
    Utf16,   // two bytes, big-endian (_ucs2, _utf16)
    Utf16le, // two bytes, little-endian (_utf16le)
    Utf32    // four bytes, big-endian (_utf32)
};

// The code units an introducer word names (_ucs2, _utf16, _utf16le,
// _utf32, letter case aside); Bytes for any other word.
CodeUnits CodeUnitsOfIntroducer(std::string_view word);

// The byte the server decodes a backslash and `c` to in a quoted text,
// unless it keeps both (ServerKeepsEscape).
constexpr char ServerEscape(char c)
{
    switch (c)
    {
        case '0':
            return '\0';
        case 'b':
            return '\b';
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        case 'Z':
            return '\x1A';
        default:
            return c;
    }
}

// Whether the server keeps a backslash and `c` as the two bytes ("\\%", "\\_").
constexpr bool ServerKeepsEscape(char c)
{
    return c == '%' || c == '_';
}

// Looks for the secret words and a credential URL in a literal's text fed
// one byte at a time (a character above 0x7F may stand for one letter of
// a word, as in a name: 'pässword' holds one).
// While a text of wider code units is fed, every place of its first unit is
// followed, since the zero bytes put in front are known only at its end.
class LiteralWords
{
public:
    // The bytes fed from here to endText() are one text in `units`.
    void beginText(CodeUnits units);
    void feed(char c)
    {
        if (units_ == CodeUnits::Bytes)
            words_.feed(c);
        else
            feedUnitByte(static_cast<unsigned char>(c));
    }
    // The text begun by beginText() ended with the last byte fed.
    void endText();
    // Whether a secret word or a credential URL has been fed (in a text of
    // wider code units not ended yet: for any count of zero bytes in front).
    bool found() const;

    auto operator<=>(const LiteralWords &) const = default;

private:
    static constexpr char kNoLetter = '\x80'; // a character UTF-8 has no bytes for

    WordMatcher & phase(unsigned zeros) { return zeros == 0 ? words_ : others_[zeros - 1]; }
    void feedUnitByte(unsigned char c);
    static void feedCodePoint(WordMatcher & words, std::uint32_t point);

    WordMatcher words_{HighBytes::LetterPerCharacter};
    // The text of wider code units read as if 1, 2 or 3 zero bytes came
    // before it; words_ reads it as if none did.
    std::array<WordMatcher, 3> others_{
        WordMatcher(HighBytes::LetterPerCharacter), WordMatcher(HighBytes::LetterPerCharacter),
        WordMatcher(HighBytes::LetterPerCharacter)}; // as they began while units_ is Bytes
    // For each count of zero bytes in front: the unit being fed, its bytes
    // so far.
    std::array<std::uint32_t, 4> unit_{};
    CodeUnits units_ = CodeUnits::Bytes;
    std::uint8_t fed_ = 0; // bytes of the text fed, modulo 4
};

// The bytes of hexadecimal digits, a zero digit put in front of an odd
// count of them; the digits end at the first other character.
std::string DecodeHexDigits(std::string_view digits);
// The bytes of binary digits, zero bits put in front to whole bytes; the
// digits end at the first other character.
std::string DecodeBitDigits(std::string_view digits);
// Whether the bytes of a hexadecimal or bit value, in `units`, hold a
// secret word or a credential URL.
bool ValueHoldsSecret(std::string_view bytes, CodeUnits units);

} // namespace sqlmask
