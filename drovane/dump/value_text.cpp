/*
 * Turns decoded row values into text: integers in decimal, floating values as their shortest
 * round-trip digits in fixed or scientific form, blobs as 0x hex when asked, and other text as a
 * double-quoted string with escapes. AppendRowImageText walks a row image column by column,
 * pairing each value with its name and type code, and AppendValueText picks the form by the
 * value's kind. AppendQuoted copies plain ASCII eight bytes at a time and decodes the rest with
 * utf8proc. The Append functions only add to the caller's string, so one buffer can collect a
 * whole row; the string-returning functions wrap them.
 */
#include "dump/value_text.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>
#include <utf8proc.h>

namespace dump {

namespace {

// Lowercase, so both the escapes and blob text use a-f.
constexpr char kHexDigits[] = "0123456789abcdef";

// Besides the space, only utf8proc's letter, mark, number, punctuation and symbol categories
// count; other separators such as U+00A0, controls, format characters, private-use and unassigned
// code points get escaped.
bool isPrintable(utf8proc_int32_t cp) {
  if (cp == 0x20) return true;
  utf8proc_category_t cat = utf8proc_category(cp);
  return cat >= UTF8PROC_CATEGORY_LU && cat <= UTF8PROC_CATEGORY_SO;  // letters .. symbols
}

void appendHexByte(uint8_t byte, std::string& out) {
  out += "\\x";
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 15];
}

void appendEscaped(utf8proc_int32_t cp, uint8_t firstByte, std::string& out) {
  switch (cp) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\v': out += "\\v"; return;
    default: break;
  }
  if (cp < 0x20 || cp == 0x7f) {
    appendHexByte(firstByte, out);
  } else if (cp < 0x10000) {
    out += fmt::format("\\u{:04x}", cp);
  } else {
    out += fmt::format("\\U{:08x}", cp);
  }
}

// Whether an ASCII byte is written as it is (printable, not a quote or a
// backslash).
bool isPlainAscii(unsigned char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; }

// Whether all eight bytes of `word` are plain ASCII. Each test sets the top
// bit of some byte when any byte of the word matches.
bool allPlainAscii(uint64_t word) {
  // Each test below works on all eight bytes at once through a borrow or carry into a byte's top
  // bit.
  constexpr uint64_t kOnes = 0x0101010101010101ULL, kTops = 0x8080808080808080ULL;
  const uint64_t quotes = word ^ (kOnes * '"'), backslashes = word ^ (kOnes * '\\');
  const uint64_t control = (word - kOnes * 0x20) & ~word;  // below 0x20
  const uint64_t high = (word + kOnes) | word;              // 0x7f and above
  // For a byte 0x22, quotes holds 0x00 there; 0x00 - 0x01 borrows to 0xff and ~0x00 keeps it, so
  // that byte's top bit is set.
  const uint64_t quote = (quotes - kOnes) & ~quotes;
  const uint64_t backslash = (backslashes - kOnes) & ~backslashes;
  return ((control | high | quote | backslash) & kTops) == 0;
}

// The number of plain ASCII bytes at the front of p[0, size).
size_t plainRun(const unsigned char* p, size_t size) {
  size_t n = 0;
  for (uint64_t word; n + 8 <= size; n += 8) {
    // memcpy loads the word without any alignment need; byte order does not matter because every
    // byte is tested. Once a word fails, the byte loop below finds where inside it the run ends.
    std::memcpy(&word, p + n, 8);
    if (!allPlainAscii(word)) break;
  }
  while (n < size && isPlainAscii(p[n])) ++n;
  return n;
}

template <typename Int>
void appendDecimal(Int value, std::string& out) {
  // Any 64-bit integer needs at most 20 characters, so to_chars always has room here.
  char buf[24];
  std::to_chars_result res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, res.ptr);
}

}  // namespace

void AppendFloatText(double value, int bits, std::string& out) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value > 0 ? "+Inf" : "-Inf";
    return;
  }
  char sci[64];  // [-]d[.ddd]e[+-]xx, the exponent at least two digits
  // With no precision, to_chars writes the shortest digits that read back to the same value; at 32
  // bits the value is narrowed first, so a float holding 0.1 prints as 0.1, not the double's
  // longer expansion.
  char* const sciEnd = bits == 32
      ? std::to_chars(sci, sci + sizeof sci, static_cast<float>(value), std::chars_format::scientific).ptr
      : std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
  const char* p = sci;
  const bool negative = *p == '-';
  if (negative) ++p;
  char digits[24];
  size_t count = 0;
  // The mantissa without its point: "1.2345e+02" gives digits "12345", count 5.
  for (; *p != 'e'; ++p)
    if (*p != '.') digits[count++] = *p;
  const bool negativeExponent = p[1] == '-';
  int exponent = 0;
  // to_chars always writes a sign after 'e', so the digits start two characters on.
  for (const char* q = p + 2; q < sciEnd; ++q) exponent = exponent * 10 + (*q - '0');
  if (negativeExponent) exponent = -exponent;

  // 1234567 stays "1.234567e+06" and 0.00001 stays "1e-05".
  if (exponent < -4 || exponent >= 6) {  // the scientific form is the text
    out.append(sci, sciEnd);
    return;
  }
  // At most a sign, "0.000" and 17 digits, which fits.
  char text[32];
  char* t = text;
  if (negative) *t++ = '-';
  const size_t point = size_t(exponent + 1);  // digits before the point
  if (exponent < 0) {
    *t++ = '0';
    *t++ = '.';
    // 0.00123 is "1.23e-03": "0.", then zeros for k = -2 and -1, then "123", giving "0.00123".
    for (int k = exponent + 1; k < 0; ++k) *t++ = '0';
    t = std::copy(digits, digits + count, t);
  } else if (point >= count) {
    // 100 is "1e+02": point 3 is at least count 1, so "1" gets two zeros; zero itself gives "0".
    t = std::copy(digits, digits + count, t);
    t = std::fill_n(t, point - count, '0');
  } else {
    // 123.45: point 3, so "123", ".", "45".
    t = std::copy(digits, digits + point, t);
    *t++ = '.';
    t = std::copy(digits + point, digits + count, t);
  }
  out.append(text, t);
}

std::string FloatText(double value, int bits) {
  std::string out;
  AppendFloatText(value, bits, out);
  return out;
}

// Empty input gives just the two quotes.
void AppendQuoted(std::string_view bytes, std::string& out) {
  out += '"';
  auto* p = reinterpret_cast<const utf8proc_uint8_t*>(bytes.data());
  size_t left = bytes.size();
  while (left > 0) {
    // Runs of plain ASCII, the common case, are copied at once.
    const size_t plain = plainRun(p, left);
    if (plain > 0) {
      out.append(reinterpret_cast<const char*>(p), plain);
      p += plain;
      left -= plain;
      if (left == 0) break;
    }
    utf8proc_int32_t cp = -1;
    // A width of zero or less is utf8proc's error for bytes that are not valid UTF-8.
    utf8proc_ssize_t width = utf8proc_iterate(p, static_cast<utf8proc_ssize_t>(left), &cp);
    // Stepping one byte lets decoding pick up again right after, so a lone 0xff becomes "\xff" and
    // the text after it is read normally.
    if (width <= 0 || cp < 0) {  // not UTF-8: one byte at a time
      appendHexByte(*p, out);
      ++p;
      --left;
      continue;
    }
    // ASCII control bytes also reach here, since plainRun stops on them; a tab becomes "\t".
    if (cp == '"' || cp == '\\') {
      out += '\\';
      out += static_cast<char>(cp);
    } else if (isPrintable(cp)) {
      // The original bytes are copied, so the output stays UTF-8.
      out.append(reinterpret_cast<const char*>(p), size_t(width));
    } else {
      appendEscaped(cp, *p, out);
    }
    p += width;
    left -= size_t(width);
  }
  out += '"';
}

bool IsBlobType(uint32_t typeCode) {
  return typeCode >= kTypeTinyBlob && typeCode <= kTypeBlob;
}

void AppendValueText(const RowValue& value, uint32_t typeCode, bool hexBlob, std::string& out) {
  switch (value.kind) {
    case ValueKind::Null: out += "<nil>"; return;
    case ValueKind::Signed: appendDecimal(value.i, out); return;
    case ValueKind::Unsigned: appendDecimal(value.u, out); return;
    // Stored as a double, but printed with a float's shortest digits.
    case ValueKind::Float: AppendFloatText(value.d, 32, out); return;
    case ValueKind::Double: AppendFloatText(value.d, 64, out); return;
    case ValueKind::Text: break;
  }
  // Bytes 0x01 0xab give "0x01ab"; an empty blob gives "0x". The string is resized once and filled
  // in place.
  if (hexBlob && IsBlobType(typeCode)) {
    const size_t at = out.size();
    out.resize(at + 2 + 2 * value.text.size());
    char* p = out.data() + at;
    *p++ = '0';
    *p++ = 'x';
    for (unsigned char c : value.text) {
      *p++ = kHexDigits[c >> 4];
      *p++ = kHexDigits[c & 15];
    }
    return;
  }
  AppendQuoted(value.text, out);
}

std::string RowImageText(const RowImage& image, const std::vector<uint8_t>& typeCodes,
                         const std::vector<std::string>& names, bool hexBlob) {
  std::string out;
  AppendRowImageText(image, typeCodes, names, hexBlob, out);
  return out;
}

void AppendRowImageText(const RowImage& image, const std::vector<uint8_t>& typeCodes,
                        const std::vector<std::string>& names, bool hexBlob, std::string& out) {
  for (size_t j = 0; j < image.size(); ++j) {
    if (j > 0) out += ", ";
    // Names {"a", ""} with values 1 and "x" give a=1, "x".
    if (j < names.size() && !names[j].empty()) {
      out += names[j];
      out += '=';
    }
    // A column past the end of typeCodes is given type code 0.
    AppendValueText(image[j], j < typeCodes.size() ? typeCodes[j] : 0, hexBlob, out);
  }
}

}  // namespace dump
