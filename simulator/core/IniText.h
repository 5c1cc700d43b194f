// INI text as the simulator reads it (through inih) and edits it (line by line, so that
// comments and layout survive a change).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct IniEntry {
  std::string key;  // lower case
  std::string value;
};

struct IniSection {
  std::string name;
  std::vector<IniEntry> entries;
  const std::string* find(std::string_view key) const;
};

struct IniDocument {
  std::vector<IniSection> sections;  // in file order
  const IniSection* find(std::string_view name) const;
};

// Longest line inih reads whole; longer lines would be split silently, so they are refused.
constexpr size_t kMaxIniLine = 196;
// Longest section name inih passes on whole; a longer one would be cut, so it is refused.
constexpr size_t kMaxIniSection = 49;

// Parses INI text. Refused as malformed, with a message in error: a line inih cannot parse,
// a key outside any section, a key given twice in a section (an indented line continues the
// previous value and so counts as a repeat), a section reopened after another one, a line
// longer than kMaxIniLine, a section name longer than kMaxIniSection, a NUL byte.
std::optional<IniDocument> parseIni(const std::string& text, std::string* error);

// The text with key set to value in section: the key's line is replaced (a comment at its end
// is dropped), or a line is added after the section's last key. nullopt if there is no such
// section or the value holds a line break.
std::optional<std::string> setIniValue(const std::string& text, std::string_view section,
                                       std::string_view key, std::string_view value);

}  // namespace sim
