// Small text helpers shared by the simulator.
#include "simulator/core/Text.h"

#include <cctype>
#include <charconv>

namespace sim {

namespace {

// The same blanks as the INI reader's, so that an edit finds every key the reader finds.
bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Gives -1 for anything that is not a hexadecimal digit, which decodeEscapes tests before using
// the value.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Returns a copy, so the result stays valid when the argument does not. Text made only of blanks
// becomes empty.
std::string trim(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string lower(std::string_view text) {
  std::string out(text);
  // std::tolower is undefined for negative values other than EOF, and a plain char above 0x7F may
  // be negative, hence the cast.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The sign comes before the prefix, so "-0x10" is -16.
std::optional<int64_t> parseInteger(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  // A bare "0x" is not taken as hexadecimal; it is read as decimal, stops at the x and is refused.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  // The limit excludes sign and prefix but counts leading zeros. Sixteen hexadecimal digits just
  // fill 64 bits.
  if (text.empty() || text.size() > 16) return std::nullopt;
  uint64_t magnitude = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  // from_chars stops without an error at the first character it cannot use, so "12a" is caught
  // only by comparing end.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // Keeps the cast and the negation well inside int64_t.
  if (magnitude > (uint64_t{1} << 62)) return std::nullopt;
  const auto value = static_cast<int64_t>(magnitude);
  return negative ? -value : value;
}

// Separators may repeat, so "1,,2" gives 1 and 2. Empty text gives an empty list rather than
// nullopt, so callers must check the count.
std::optional<std::vector<int64_t>> parseIntegerList(std::string_view text) {
  std::vector<int64_t> values;
  size_t pos = 0;
  while (pos < text.size()) {
    if (isBlank(text[pos]) || text[pos] == ',') {
      ++pos;
      continue;
    }
    size_t end = pos;
    while (end < text.size() && !isBlank(text[end]) && text[end] != ',') ++end;
    const auto value = parseInteger(text.substr(pos, end - pos));
    if (!value) return std::nullopt;
    values.push_back(*value);
    pos = end;
  }
  return values;
}

std::optional<std::string> decodeEscapes(std::string_view text, std::string* error) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '\\') {
      out += '\\';
      ++i;
    } else if (i + 3 < text.size() && text[i + 1] == 'x' && hexDigit(text[i + 2]) >= 0 &&
               hexDigit(text[i + 3]) >= 0) {
      out += static_cast<char>(hexDigit(text[i + 2]) * 16 + hexDigit(text[i + 3]));
      // Together with the loop's own step this passes the four characters of the escape: "\x41"
      // yields 4 * 16 + 1 = 65, the letter A.
      i += 3;
    } else {
      if (error)
        *error = "bad escape at \"" + std::string(text.substr(i, 4)) + "\" (use \\xNN or \\\\)";
      return std::nullopt;
    }
  }
  return out;
}

// The result decodes back to the same bytes through decodeEscapes. A semicolon is escaped because
// inih can take one after a blank as the start of a comment.
std::string escapeBytes(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (byte >= 0x21 && byte < 0x7F && c != ';') {
      out += c;
    } else if (c == ' ') {
      out += ' ';
    } else {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  // Blanks at either end would be stripped when the value is read back.
  if (!out.empty() && out.front() == ' ') out.replace(0, 1, "\\x20");
  // A single blank is not escaped twice: the first replacement leaves "\x20", which ends in '0'.
  if (!out.empty() && out.back() == ' ') out.replace(out.size() - 1, 1, "\\x20");
  return out;
}

// The result is a view of the same bytes, so it lives no longer than they do.
std::string_view untilZero(std::string_view bytes) {
  const size_t zero = bytes.find('\0');
  return zero == std::string_view::npos ? bytes : bytes.substr(0, zero);
}

std::string unixPath(std::string_view path) {
  std::string out(path);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

}  // namespace sim
