// Small text helpers shared by the simulator: trimming, number lists, byte escapes and
// the maker's backslash paths.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

std::string trim(std::string_view text);
std::string lower(std::string_view text);

// A decimal or 0x-prefixed hexadecimal integer with optional sign, nothing else around it.
std::optional<int64_t> parseInteger(std::string_view text);

// Integers separated by blanks and/or commas; nullopt if any item is not an integer.
std::optional<std::vector<int64_t>> parseIntegerList(std::string_view text);

// Decodes \xNN and \\ escapes; every other byte stands for itself. Sets error on a bad escape.
std::optional<std::string> decodeEscapes(std::string_view text, std::string* error);

// The reverse, for display: printable ASCII but ";" and "\\" as is, the rest escaped.
std::string escapeBytes(std::string_view bytes);

// The bytes before the first zero byte.
std::string_view untilZero(std::string_view bytes);

// Turns the maker's "folder\file.ini" into "folder/file.ini".
std::string unixPath(std::string_view path);

}  // namespace sim
