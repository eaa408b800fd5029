// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/system/key_value_file.h"

#include "quillora/platform/text/utf.h"

namespace quillora {

namespace {

// Reads key = value text into classified lines and writes entries in a form that reads back.
// forEachKeyValueLine cuts the bytes at LF, carries the current section from line to line and lets
// parseLine classify each one. parseKeyValueText stores copies of those lines in a KeyValueFile,
// whose queries scan them in order or from the end. Values are trimmed before they are unescaped,
// so a blank written as an escape by formatKeyValueEntry survives.
constexpr std::string_view kBlanks = " \t";

std::string_view trim(std::string_view s) {
  const std::size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = s.find_last_not_of(kBlanks);
  return s.substr(first, last - first + 1);
}

// Undoes formatKeyValueEntry's escapes; an unknown escape stands as written.
std::string unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as it is.
    if (s[i] != '\\' || i + 1 == s.size()) {
      out.push_back(s[i]);
      continue;
    }
    switch (s[i + 1]) {
      case '\\': out.push_back('\\'); break;
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case 's': out.push_back(' '); break;
      default: out.append(s.substr(i, 2)); break;
    }
    // Steps over the second character of the pair, so that in \\n the second backslash is used up
    // and the n stays a plain letter.
    ++i;
  }
  return out;
}

// Fills `line` from `raw`. Every field is set, and the strings keep their
// capacity, so that a caller reusing one line allocates next to nothing.
void parseLine(std::string_view raw, std::size_t number, const KeyValueOptions& options, std::string_view section,
               KeyValueLine& line) {
  line.kind = KeyValueLine::Kind::blank;
  line.number = number;
  line.text.assign(raw);
  line.key.clear();
  line.value.clear();
  line.type.clear();
  line.section.clear();
  line.problem.clear();
  std::string_view s = raw;
  // CR is not among the blanks, so it has to go before trimming. line.text was taken from the raw
  // line and still holds it, which lets text() give back CR LF.
  if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
  if (number == 1 && s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
  s = trim(s);
  auto malformed = [&](std::string_view why) {
    line.kind = KeyValueLine::Kind::malformed;
    line.problem.assign(why);
  };
  if (s.empty()) return;
  if (s.front() == '#') {
    line.kind = KeyValueLine::Kind::comment;
    return;
  }
  std::string_view type;
  // Tested before the section branch: with typedEntries set, a line starting with '[' is never a
  // section header, even when sections is set too.
  if (s.front() == '[' && options.typedEntries) {
    // "[type] key = literal": the literal stays as written, for the caller.
    const std::size_t close = s.find(']');
    if (close == std::string_view::npos) return malformed("a type tag without its closing ']'");
    // For "[int] a = 1" the bracket closes at 4, so three characters from 1 give "int".
    type = s.substr(1, close - 1);
    if (type.empty() || type.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string_view::npos)
      return malformed("a type tag that is not a word in lower case");
    s = trim(s.substr(close + 1));
    if (s.empty()) return malformed("a type tag without an entry");
  } else if (s.front() == '[') {
    if (!options.sections) return malformed("a section header, but this file has no sections");
    if (s.back() != ']') return malformed("a section header without its closing ']'");
    const std::string_view name = trim(s.substr(1, s.size() - 2));
    if (name.empty()) return malformed("a section header without a name");
    if (name.find_first_of("[]") != std::string_view::npos) return malformed("a bracket inside a section name");
    if (firstInvalidUtf8(name)) return malformed("a section name that is not valid UTF-8");
    line.kind = KeyValueLine::Kind::section;
    line.key.assign(name);
    return;
  }
  // The first '=' divides the line, so a value may contain more of them but a key cannot.
  const std::size_t eq = s.find('=');
  if (eq == std::string_view::npos) return malformed("no '=' between key and value");
  const std::string_view key = trim(s.substr(0, eq));
  if (key.empty()) return malformed("no key before '='");
  if (!isValidKeyValueKey(key)) return malformed("a key that is not valid UTF-8 or holds a control character");
  const std::string_view rawValue = trim(s.substr(eq + 1));
  if (const auto bad = firstInvalidUtf8(rawValue)) {
    // rawValue is a view into raw, so the pointer difference is its offset in the line. A bad byte
    // right after "a = " has offset 4 + 0 and is reported as byte 5; leading blanks and a
    // byte-order mark count too.
    const auto column = static_cast<std::size_t>(rawValue.data() - raw.data()) + *bad + 1;
    return malformed("a value that is not valid UTF-8 (at byte " + std::to_string(column) + ")");
  }
  // Most values hold no escape: decoded straight from the line.
  const bool escaped = type.empty() && rawValue.find('\\') != std::string_view::npos;
  // The UTF-8 check above still holds after unescaping, since the escapes only put in ASCII
  // characters. A typed literal keeps its backslashes.
  line.value = escaped ? utf16FromUtf8(unescape(rawValue)) : utf16FromUtf8(rawValue);
  line.kind = KeyValueLine::Kind::entry;
  line.key.assign(key);
  line.type.assign(type);
  line.section.assign(section);
}

}  // namespace

void forEachKeyValueLine(std::string_view bytes, KeyValueOptions options,
                         const std::function<void(const KeyValueLine&)>& visit,
                         std::optional<std::string_view> onlySection) {
  KeyValueLine line;
  std::string section;
  std::size_t start = 0;
  std::size_t number = 1;
  // A final LF ends the last line and does not start an empty one: "a\n" is one line, "a\n\n" is
  // two.
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view raw = bytes.substr(start, end - start);
    // Only a line whose first non-blank character is '[' can change the
    // section (line 1 may start with a byte-order mark).
    const std::size_t first = raw.find_first_not_of(kBlanks);
    // An empty onlySection selects the lines before the first header, as section starts out empty.
    // Headers of other sections are still visited, so a visitor has to check the line's kind and
    // section.
    if (onlySection && section != *onlySection && number != 1 &&
        (first == std::string_view::npos || raw[first] != '[')) {
      start = end + 1;
      ++number;
      continue;
    }
    parseLine(raw, number, options, section, line);
    // Copied, because line is overwritten by the next parse. A malformed header changes nothing
    // here: the entries after it still count to the section before.
    if (line.kind == KeyValueLine::Kind::section) section = line.key;
    visit(line);
    start = end + 1;
    ++number;
  }
}

KeyValueFile parseKeyValueText(std::string_view bytes, KeyValueOptions options) {
  std::vector<KeyValueLine> lines;
  // The bundle's catalogues run to hundreds of lines: one allocation, no moves.
  std::size_t count = 1;
  // One more than the number of LFs, which is enough whether or not the last line is terminated.
  for (std::size_t at = bytes.find('\n'); at != std::string_view::npos; at = bytes.find('\n', at + 1)) ++count;
  lines.reserve(count);
  forEachKeyValueLine(bytes, options, [&](const KeyValueLine& line) { lines.push_back(line); });
  return KeyValueFile(std::move(lines));
}

std::vector<KeyValueProblem> KeyValueFile::problems() const {
  std::vector<KeyValueProblem> out;
  for (const KeyValueLine& l : lines_) {
    if (l.kind == KeyValueLine::Kind::malformed) out.push_back({l.number, l.problem});
  }
  return out;
}

std::optional<std::u16string> KeyValueFile::value(std::string_view key, std::string_view section) const {
  // Searched from the end so that the last of several entries for a key wins, also when its
  // section is opened more than once.
  for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
    if (it->kind == KeyValueLine::Kind::entry && it->key == key && it->section == section) return it->value;
  }
  return std::nullopt;
}

std::vector<std::string> KeyValueFile::sectionNames() const {
  std::vector<std::string> out;
  for (const KeyValueLine& l : lines_) {
    if (l.kind != KeyValueLine::Kind::section) continue;
    bool seen = false;
    for (const std::string& s : out) seen = seen || s == l.key;
    if (!seen) out.push_back(l.key);
  }
  return out;
}

std::string KeyValueFile::text() const {
  std::string out;
  // Only the text field is written. Whoever edits a line through lines() must update text as well,
  // since a changed key or value alone does not show up here. A last line read without its LF
  // gains one.
  for (const KeyValueLine& l : lines_) {
    out += l.text;
    out += '\n';
  }
  return out;
}

bool isValidKeyValueKey(std::string_view key) {
  // At the start of a line these two would make it a comment or a bracketed line instead of an
  // entry.
  if (key.empty() || key.front() == '#' || key.front() == '[') return false;
  // A byte-order mark would be taken for the file's own on the first line.
  if (key.starts_with("\xEF\xBB\xBF")) return false;
  if (kBlanks.find(key.front()) != std::string_view::npos || kBlanks.find(key.back()) != std::string_view::npos) {
    return false;
  }
  for (const char c : key) {
    // The bytes of non-ASCII characters are negative where char is signed and would pass for
    // control characters without this cast.
    const auto u = static_cast<unsigned char>(c);
    if (c == '=' || u < 0x20 || u == 0x7F) return false;
  }
  return !firstInvalidUtf8(key);
}

std::string formatKeyValueEntry(std::string_view key, std::u16string_view value) {
  const std::string bytes = utf8FromUtf16(value);
  std::string out(key);
  out += " = ";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    // The value " a b" becomes "\sa b": the space at the start is escaped, the inner one is not.
    // Tabs are escaped everywhere, so none is left at an end to be trimmed. The result has no line
    // terminator.
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case ' ':
        // Inner spaces read back as they are; only the ends would be trimmed.
        out += (i == 0 || i + 1 == bytes.size()) ? "\\s" : " ";
        break;
      default: out.push_back(c); break;
    }
  }
  return out;
}

}  // namespace quillora
