#pragma once
// The text of one column value as it travels in a row message and as
// standalone mode prints it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dump/decode/row_decoder.h"

namespace dump
{

// Shortest text that reads back to the same value; exponent form ("1e+06",
// "1.5e-07") when the decimal exponent is below -4 or at least 6. `bits` is
// 32 for FLOAT and 64 for DOUBLE.
std::string FloatText(double value, int bits);
// The same text appended to `out`.
void AppendFloatText(double value, int bits, std::string & out);

// Appends `bytes` between double quotes: printable Unicode as it is, quote and
// backslash escaped, control characters as \a \b \f \n \r \t \v or \xHH,
// bytes that are not UTF-8 as \xHH, other unprintable characters as \uHHHH or
// \UHHHHHHHH.
void AppendQuoted(std::string_view bytes, std::string & out);

// Whether a column type code names a blob type (hex output applies).
bool IsBlobType(uint32_t typeCode);

// Appends the text of one value: "<nil>" for null, numbers in decimal,
// strings, decimals, dates and times quoted; with `hexBlob` a non-null value
// of a blob column becomes "0x" and two lower-case hex digits per byte.
void AppendValueText(const RowValue & value, uint32_t typeCode, bool hexBlob, std::string & out);

// One row image as a line of text for standalone output:
// "name=value, name=value" (names may be empty: then only the values).
std::string RowImageText(const RowImage & image, const std::vector<uint8_t> & typeCodes,
                         const std::vector<std::string> & names, bool hexBlob);
// The same line appended to `out`.
void AppendRowImageText(const RowImage & image, const std::vector<uint8_t> & typeCodes,
                        const std::vector<std::string> & names, bool hexBlob, std::string & out);

} // namespace dump
