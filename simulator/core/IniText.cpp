// INI parsing through inih, and a line-based editor that mirrors how inih reads lines.
#include "simulator/core/IniText.h"

#include <ini.h>

#include <unordered_set>

#include "simulator/core/Text.h"

namespace sim {

namespace {

// Turns INI text into sections and entries, and changes single values while leaving the other
// lines as they are. Parsing first checks the raw lines against the length limits, then lets inih
// call onEntry for each key, which fills a ParseState. Editing walks the same kind of lines itself
// and does not call inih, so its idea of headers, comments, separators and blanks must stay in
// step with inih's, or an edit would miss a key that parsing finds.
struct ParseState {
  IniDocument document;
  std::string error;  // the first problem the handler found
  // Looked up per entry, so that a bench of thousands of sections parses in linear time.
  std::unordered_set<std::string> sectionNames;
  std::unordered_set<std::string> keysOfCurrentSection;
};

// inih takes 0 as failure and 1 as success. By default it carries on after a failure, so fail
// keeps the first message and ignores later ones.
int onEntry(void* user, const char* section, const char* name, const char* value) {
  auto& state = *static_cast<ParseState*>(user);
  auto fail = [&](std::string message) {
    if (state.error.empty()) state.error = std::move(message);
    return 0;
  };
  // Keys ahead of the first header arrive with an empty section name, as do keys under a bare [].
  if (*section == '\0') return fail("key '" + std::string(name) + "' is outside any [section]");
  auto& sections = state.document.sections;
  // A section is noticed when its first key arrives, so a header without keys leaves no trace in
  // the document. Two adjacent [a] blocks merge into one, but [a], [b], [a] fails at the third,
  // because "a" is already in sectionNames.
  if (sections.empty() || sections.back().name != section) {
    if (!state.sectionNames.insert(section).second)
      return fail("section [" + std::string(section) + "] appears twice");
    sections.push_back({section, {}});
    state.keysOfCurrentSection.clear();
  }
  IniSection& current = sections.back();
  // Lowered before the check, so "Port" and "port" in one section count as a repeat.
  const std::string key = lower(name);
  if (!state.keysOfCurrentSection.insert(key).second)
    return fail("key '" + key + "' appears twice in [" + current.name +
                "] (an indented line continues the previous value)");
  current.entries.push_back({key, value});
  return 1;
}

struct Line {
  std::string_view body;  // without the line ending
  std::string_view end;   // "\n", "\r\n" or "" for a last line without one
};

// The views point into text, which must outlive the result. Joining each body and end again gives
// the exact input, which setIniValue relies on. "a\n" yields one line, not a second empty one.
std::vector<Line> splitLines(std::string_view text) {
  std::vector<Line> lines;
  while (!text.empty()) {
    const size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    Line entry{line, newline == std::string_view::npos ? "" : "\n"};
    // A carriage return belongs to the ending only when a newline follows; at the very end of the
    // text it stays in the body.
    if (!entry.body.empty() && entry.body.back() == '\r' && !entry.end.empty()) {
      entry.body.remove_suffix(1);
      entry.end = "\r\n";
    }
    lines.push_back(entry);
  }
  return lines;
}

}  // namespace

// Compares exactly, so the key must be given in lower case. The pointer refers into entries and
// lasts only until they change.
const std::string* IniSection::find(std::string_view key) const {
  for (const auto& entry : entries)
    if (entry.key == key) return &entry.value;
  return nullptr;
}

const IniSection* IniDocument::find(std::string_view name) const {
  for (const auto& section : sections)
    if (section.name == name) return &section;
  return nullptr;
}

std::optional<IniDocument> parseIni(const std::string& text, std::string* error) {
  // inih receives a C string and would stop at the first NUL, silently ignoring the rest.
  if (text.find('\0') != std::string::npos) {
    if (error) *error = "holds a NUL byte";
    return std::nullopt;
  }
  const auto lines = splitLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string problem;
    if (lines[i].body.size() > kMaxIniLine) {
      problem = "is longer than " + std::to_string(kMaxIniLine) + " characters";
    } else {
      // inih would cut a longer section name silently, so that editing could not find it.
      const std::string line = trim(lines[i].body);
      const size_t close = line.find(']');
      // For "[abc]" close is 4, so close - 1 is the name's length, 3. As the line starts with '[',
      // close is at least 1 and the subtraction cannot wrap.
      if (line.starts_with('[') && close != std::string::npos && close - 1 > kMaxIniSection)
        problem = "names a section longer than " + std::to_string(kMaxIniSection) + " characters";
    }
    if (!problem.empty()) {
      if (error) *error = "line " + std::to_string(i + 1) + " " + problem;
      return std::nullopt;
    }
  }
  ParseState state;
  const int result = ini_parse_string(text.c_str(), onEntry, &state);
  if (result == 0) return std::move(state.document);
  if (error) {
    if (!state.error.empty())
      *error = state.error;
    else
      *error = "line " + std::to_string(result) + " is neither [section] nor key = value";
  }
  return std::nullopt;
}

std::optional<std::string> setIniValue(const std::string& text, std::string_view section,
                                       std::string_view key, std::string_view value) {
  // A line break in the value would add lines of its own to the file.
  if (value.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
  const auto lines = splitLines(text);
  const std::string wantedKey = lower(key);
  std::optional<size_t> insertAfter;  // the header or last key line of the section's first block
  bool inSection = false;
  int blocksSeen = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view body = lines[i].body;
    // The byte order mark would hide a header on the first line. Only this view loses it; the
    // output is built from the untouched body.
    if (i == 0 && body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
    const std::string stripped = trim(body);
    if (stripped.empty() || stripped[0] == ';' || stripped[0] == '#') continue;
    if (stripped[0] == '[') {
      const size_t close = stripped.find(']');
      inSection = close != std::string::npos && stripped.substr(1, close - 1) == section;
      // A new key goes into the first block of that name, right under the header if the block has
      // no keys.
      if (inSection && ++blocksSeen == 1) insertAfter = i;
      continue;
    }
    const size_t separator = stripped.find_first_of("=:");
    if (!inSection || separator == std::string::npos) continue;
    const std::string lineKey = trim(stripped.substr(0, separator));
    if (lower(lineKey) == wantedKey) {
      std::string out;
      for (size_t j = 0; j < lines.size(); ++j) {
        // The key keeps its spelling in the file but loses any indentation, which inih could take
        // for a continuation of the line before.
        if (j == i)
          out.append(lineKey).append(value.empty() ? " =" : " = ").append(value);
        else
          out.append(lines[j].body);
        out.append(lines[j].end);
      }
      return out;
    }
    // Comments and blank lines do not move this mark, so a new key lands before the blank lines
    // that separate the section from the next.
    if (blocksSeen == 1) insertAfter = i;
  }
  if (!insertAfter) return std::nullopt;
  const std::string_view newline = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  std::string out;
  for (size_t j = 0; j < lines.size(); ++j) {
    out.append(lines[j].body).append(lines[j].end);
    if (j == *insertAfter) {
      // The last line may lack an ending; without this the new key would be glued onto it.
      if (lines[j].end.empty()) out.append(newline);
      out.append(key).append(value.empty() ? " =" : " = ").append(value).append(newline);
    }
  }
  return out;
}

}  // namespace sim
