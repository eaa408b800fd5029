// SPDX-License-Identifier: Apache-2.0
// The small key = value text files of the bundle (`Info`, `Services`) and of
// the user defaults.
//
//   # a comment
//   CFBundleName = Quillora
//   [doUpperService]
//   NSMenuItem = Quillora/Upper Case
//
//   KeyValueFile f = parseKeyValueText(bytes, {.sections = true});
//   for (const KeyValueProblem& p : f.problems()) report(p.line, p.message);
//   std::optional<std::u16string> name = f.value("CFBundleName");
//
// Lines end with LF or CR LF. A line whose first non-blank character is '#' is
// a comment; blank lines are ignored. Keys and values are trimmed of spaces and
// tabs; a value is UTF-8 and may use the escapes \\ \n \r \t and \s (a space,
// to keep a leading or trailing one). Parsing never throws: a line it cannot
// read is kept with its number and the reason, so a writer can keep it as it
// stands.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/platform/base/export.h"

namespace quillora {

// One line of a key = value file, classified, with what it holds.
struct QUILLORA_API KeyValueLine {
  // What the line is.
  enum class Kind { blank, comment, section, entry, malformed };
  Kind kind = Kind::blank;
  std::size_t number = 0;  // 1-based
  std::string text;        // the line as it stands, without its terminator
  std::string key;         // entry: the key; section: its name
  std::u16string value;    // entry: the value, trimmed and unescaped (typed: the literal as written)
  std::string type;        // typed entry: the word of its "[type]" tag; empty otherwise
  std::string section;     // entry: the section it is in ("" before any)
  std::string problem;     // malformed: why
};

// A malformed line: its number (1-based) and why.
struct QUILLORA_API KeyValueProblem {
  // The line's number and what is wrong with it.
  std::size_t line;
  std::string message;
};

// What the parser accepts beyond plain key = value lines.
struct QUILLORA_API KeyValueOptions {
  bool sections = false;  // whether "[name]" lines start sections
  // Whether "[word] key = literal" lines are typed entries (the user
  // defaults, defaults_syntax.h); without it they are malformed, as every
  // line starting with '[' is in a file without sections.
  bool typedEntries = false;
};

// A parsed key = value file: every line kept as read, so that it can be written back unchanged.
class QUILLORA_API KeyValueFile {
 public:
  KeyValueFile() = default;
  // A file of these lines.
  explicit KeyValueFile(std::vector<KeyValueLine> lines) : lines_(std::move(lines)) {}

  // The lines, to read or edit; the malformed ones, with their numbers and problems.
  [[nodiscard]] const std::vector<KeyValueLine>& lines() const { return lines_; }
  [[nodiscard]] std::vector<KeyValueLine>& lines() { return lines_; }
  [[nodiscard]] std::vector<KeyValueProblem> problems() const;
  // The last value given to `key` in `section`, or none.
  [[nodiscard]] std::optional<std::u16string> value(std::string_view key, std::string_view section = {}) const;
  // The names of the sections in the order they first appear.
  [[nodiscard]] std::vector<std::string> sectionNames() const;
  // The file's bytes: every line's text joined with LF, ending with LF.
  [[nodiscard]] std::string text() const;

 private:
  std::vector<KeyValueLine> lines_;
};

// The lines of `bytes`, classified; no line is refused: a bad one is malformed and listed by problems().
[[nodiscard]] QUILLORA_API KeyValueFile parseKeyValueText(std::string_view bytes, KeyValueOptions options = {});

// The lines of `bytes` one at a time, parsed as parseKeyValueText parses
// them, without keeping them: for a reader that wants a few values of a
// large file. The line handed to `visit` is reused for the next one. With
// `onlySection`, only the lines that could start a section and the lines of
// that section are parsed and visited; the others are only scanned for their
// ends.
QUILLORA_API void forEachKeyValueLine(std::string_view bytes, KeyValueOptions options,
                         const std::function<void(const KeyValueLine&)>& visit,
                         std::optional<std::string_view> onlySection = std::nullopt);

// True when `key` can be written as a key: not empty, valid UTF-8, no '=', no
// line terminator or control character, no surrounding blanks, and not
// starting with '#', '[' or a byte-order mark.
[[nodiscard]] QUILLORA_API bool isValidKeyValueKey(std::string_view key);

// The line "key = value" with the value escaped so that it reads back
// unchanged. `key` must satisfy isValidKeyValueKey.
[[nodiscard]] QUILLORA_API std::string formatKeyValueEntry(std::string_view key, std::u16string_view value);

}  // namespace quillora
