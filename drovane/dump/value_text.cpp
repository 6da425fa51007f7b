#include "dump/value_text.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>
#include <utf8proc.h>

namespace dump {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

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

template <typename Int>
void appendDecimal(Int value, std::string& out) {
  char buf[24];
  std::to_chars_result res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, res.ptr);
}

}  // namespace

std::string FloatText(double value, int bits) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  char buf[64];
  std::to_chars_result res = bits == 32
      ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(value), std::chars_format::scientific)
      : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view sci(buf, res.ptr - buf);  // [-]d[.ddd]e[+-]xx
  bool negative = !sci.empty() && sci[0] == '-';
  if (negative) sci.remove_prefix(1);
  size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits += c;
  int exponent = 0;
  std::string_view expText = sci.substr(e + 1);
  if (!expText.empty() && expText[0] == '+') expText.remove_prefix(1);
  std::from_chars(expText.data(), expText.data() + expText.size(), exponent);

  std::string out = negative ? "-" : "";
  if (exponent < -4 || exponent >= 6) {
    out += digits[0];
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += fmt::format("e{}{:02d}", exponent < 0 ? '-' : '+', std::abs(exponent));
  } else if (exponent < 0) {
    out += "0." + std::string(size_t(-exponent - 1), '0') + digits;
  } else if (size_t(exponent) + 1 >= digits.size()) {
    out += digits + std::string(size_t(exponent) + 1 - digits.size(), '0');
  } else {
    out += digits.substr(0, size_t(exponent) + 1) + "." + digits.substr(size_t(exponent) + 1);
  }
  return out;
}

// Whether an ASCII byte is written as it is (printable, not a quote or a
// backslash).
bool isPlainAscii(unsigned char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; }

void AppendQuoted(std::string_view bytes, std::string& out) {
  out += '"';
  auto* p = reinterpret_cast<const utf8proc_uint8_t*>(bytes.data());
  size_t left = bytes.size();
  while (left > 0) {
    // Runs of plain ASCII, the common case, are copied at once.
    size_t plain = 0;
    while (plain < left && isPlainAscii(p[plain])) ++plain;
    if (plain > 0) {
      out.append(reinterpret_cast<const char*>(p), plain);
      p += plain;
      left -= plain;
      continue;
    }
    utf8proc_int32_t cp = -1;
    utf8proc_ssize_t width = utf8proc_iterate(p, static_cast<utf8proc_ssize_t>(left), &cp);
    if (width <= 0 || cp < 0) {  // not UTF-8: one byte at a time
      appendHexByte(*p, out);
      ++p;
      --left;
      continue;
    }
    if (cp == '"' || cp == '\\') {
      out += '\\';
      out += static_cast<char>(cp);
    } else if (isPrintable(cp)) {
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
    case ValueKind::Float: out += FloatText(value.d, 32); return;
    case ValueKind::Double: out += FloatText(value.d, 64); return;
    case ValueKind::Text: break;
  }
  if (hexBlob && IsBlobType(typeCode)) {
    out += "0x";
    for (unsigned char c : value.text) {
      out += kHexDigits[c >> 4];
      out += kHexDigits[c & 15];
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
    if (j < names.size() && !names[j].empty()) {
      out += names[j];
      out += '=';
    }
    AppendValueText(image[j], j < typeCodes.size() ? typeCodes[j] : 0, hexBlob, out);
  }
}

}  // namespace dump
