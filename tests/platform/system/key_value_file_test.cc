// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/system/key_value_file.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

using Kind = KeyValueLine::Kind;

// Parses key-value text and checks the lines, values, sections and problems that come out, then
// the way back from value to line. parseKeyValueText keeps every line with its kind and number, so
// lookups, problem reports and the rebuilt text come from one object. forEachKeyValueLine hands
// over the same fields one line at a time. formatKeyValueEntry and isValidKeyValueKey are held to
// the parser's rules: what they produce or accept has to read back as one entry.
TEST(KeyValueFile, ReadsEntriesCommentsAndBlanks) {
  const KeyValueFile f = parseKeyValueText(
      "\xEF\xBB\xBF# comment\n"
      "CFBundleName = Quillora\n"
      "\n"
      "   \t\n"
      "  Padded\t=   some value  \r\n"
      "Empty =\n"
      "Equals = a = b\n"
      "Hash = C# and more\n"
      "  # indented comment\n"
      "Name = caf\xC3\xA9\n"
      "CFBundleName = Last Wins");
  EXPECT_TRUE(f.problems().empty());
  // The last line has no terminator and still counts, which makes 11.
  ASSERT_EQ(f.lines().size(), 11u);
  const Kind kinds[] = {Kind::comment, Kind::entry, Kind::blank, Kind::blank, Kind::entry, Kind::entry,
                        Kind::entry,   Kind::entry, Kind::comment, Kind::entry, Kind::entry};
  for (std::size_t i = 0; i < f.lines().size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(f.lines()[i].kind, kinds[i]);
    // Line numbers start at 1, and blank and comment lines count too.
    EXPECT_EQ(f.lines()[i].number, i + 1);
  }
  EXPECT_EQ(f.value("CFBundleName"), u"Last Wins");
  // Blanks and tabs around key and value go, and so does the carriage return before the line feed.
  EXPECT_EQ(f.value("Padded"), u"some value");
  EXPECT_EQ(f.value("Empty"), u"");
  // The first '=' divides the line; later ones belong to the value.
  EXPECT_EQ(f.value("Equals"), u"a = b");
  EXPECT_EQ(f.value("Hash"), u"C# and more");
  EXPECT_EQ(f.value("Name"), u"caf\u00E9");
  // A missing key gives nullopt, while a key with nothing after '=' gives an empty string.
  EXPECT_EQ(f.value("Missing"), std::nullopt);
}

TEST(KeyValueFile, SectionsScopeTheirEntries) {
  const KeyValueFile f = parseKeyValueText(
      "Top = 1\n"
      "[doUpperService]\n"
      "NSMenuItem = Quillora/Upper Case\n"
      "[ doLowerService ]\n"
      "NSMenuItem = Quillora/Lower Case\n"
      "Top = 2\n",
      {.sections = true});
  EXPECT_TRUE(f.problems().empty());
  EXPECT_EQ(f.sectionNames(), (std::vector<std::string>{"doUpperService", "doLowerService"}));
  // Without a section name the lookup sees the entries before the first header, so the later Top =
  // 2 does not replace this value.
  EXPECT_EQ(f.value("Top"), u"1");
  EXPECT_EQ(f.value("Top", "doLowerService"), u"2");
  EXPECT_EQ(f.value("NSMenuItem", "doUpperService"), u"Quillora/Upper Case");
  EXPECT_EQ(f.value("NSMenuItem"), std::nullopt);
}

// The visitor sees one line object, refilled line by line: nothing of an
// entry may linger into the comment, section or malformed line after it.
TEST(KeyValueFile, EachLineVisitedHoldsOnlyItsOwnFields) {
  struct Seen {
    Kind kind;
    std::string text, key, type, section, problem;
    std::u16string value;
  };
  std::vector<Seen> seen;
  // The first name and value are long and the later ones short or empty, so that leftover text
  // from a reused string would show.
  forEachKeyValueLine(
      "[long section name past the short-string size]\n"
      "Key = a value long enough to need the heap\n"
      "# comment\n"
      "[s]\n"
      "no equals sign here\n"
      "\n"
      "K = v\n",
      {.sections = true}, [&](const KeyValueLine& l) {
        // The fields are copied out here because the visitor's line object is refilled for the
        // next line.
        seen.push_back({l.kind, l.text, l.key, l.type, l.section, l.problem, l.value});
      });
  const std::string longSection = "long section name past the short-string size";
  // A header carries its name in key and leaves section empty; an entry carries the section it
  // stands in. The malformed and blank lines after [s] show an empty section, yet K = v still gets
  // "s", so the current section outlives the lines between.
  const Seen want[] = {
      {Kind::section, "[" + longSection + "]", longSection, "", "", "", u""},
      {Kind::entry, "Key = a value long enough to need the heap", "Key", "", longSection, "",
       u"a value long enough to need the heap"},
      {Kind::comment, "# comment", "", "", "", "", u""},
      {Kind::section, "[s]", "s", "", "", "", u""},
      {Kind::malformed, "no equals sign here", "", "", "", "no '=' between key and value", u""},
      {Kind::blank, "", "", "", "", "", u""},
      {Kind::entry, "K = v", "K", "", "s", "", u"v"},
  };
  ASSERT_EQ(seen.size(), std::size(want));
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].kind, want[i].kind);
    EXPECT_EQ(seen[i].text, want[i].text);
    EXPECT_EQ(seen[i].key, want[i].key);
    EXPECT_EQ(seen[i].type, want[i].type);
    EXPECT_EQ(seen[i].section, want[i].section);
    EXPECT_EQ(seen[i].problem, want[i].problem);
    EXPECT_EQ(seen[i].value, want[i].value);
  }
}

TEST(KeyValueFile, ReportsMalformedLinesWithTheirNumbers) {
  struct Case {
    const char* line;
    bool sections;
    const char* reason;  // a part of the message
  } cases[] = {
      {"no equals sign", false, "no '='"},
      {"= value", false, "no key"},
      {"[section]", false, "no sections"},
      {"[open", true, "closing"},
      {"[]", true, "without a name"},
      {"[a]b]", true, "bracket"},
      {"Key = bad \xC3 byte", false, "not valid UTF-8 (at byte 11)"},
      {"K\xFF = v", false, "key"},
      {"Ctl\x01 = v", false, "key"},
  };
  // The bad line is put between two good ones, so its number must be 2 and reading must go on
  // after it. In "Key = bad \xC3 byte" the broken byte is the 11th of the line, counted from 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string text = std::string("Good = 1\n") + c.line + "\nAlso = 2\n";
    const KeyValueFile f = parseKeyValueText(text, {.sections = c.sections});
    const auto problems = f.problems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].line, 2u);
    EXPECT_NE(problems[0].message.find(c.reason), std::string::npos) << problems[0].message;
    // The lines around it are read, and the bad one is kept as written.
    EXPECT_EQ(f.value("Good"), u"1");
    EXPECT_EQ(f.value("Also"), u"2");
    EXPECT_EQ(f.lines()[1].text, c.line);
    EXPECT_EQ(f.text(), text);
  }
}

TEST(KeyValueFile, TextGivesBackEveryLineAsWritten) {
  // Mixed line ends, spacing around '=' and the malformed line "junk" must all come back, so the
  // text cannot be rebuilt from the parsed entries alone.
  const std::string text = "# c\r\nA = 1\r\n\njunk\nB=2\n";
  EXPECT_EQ(parseKeyValueText(text).text(), text);
  // A last line without its terminator gets one; nothing else changes.
  EXPECT_EQ(parseKeyValueText("A = 1\nB = 2").text(), "A = 1\nB = 2\n");
  // No lines means no terminator is added either.
  EXPECT_EQ(parseKeyValueText("").text(), "");
}

TEST(KeyValueFile, EntriesReadBackUnchanged) {
  // Outer blanks would be trimmed and line breaks would end the entry, so these values need
  // escaping. The value with a backslash and an n must not come back as a line break, so
  // backslashes need care too.
  const std::u16string values[] = {
      u"4",          u"",           u" leading",      u"trailing ",  u"  both  ", u" ",
      u"line\nbreak", u"cr\rlf\r\n", u"tab\tinside",   u"\tedge\t",   u"back\\slash", u"\\n is not a break",
      u"a = b",      u"# not a comment", u"[not a section]", u"caf\u00E9 \U0001F600",
  };
  for (const std::u16string& v : values) {
    const std::string line = formatKeyValueEntry("Key", v);
    SCOPED_TRACE(line);
    // A raw break in the entry would make the parser see two lines. The entry comes without its
    // own terminator, which is added below.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(line.find('\r'), std::string::npos);
    const KeyValueFile f = parseKeyValueText(line + "\n");
    EXPECT_TRUE(f.problems().empty());
    EXPECT_EQ(f.value("Key"), v);
  }
}

TEST(KeyValueFile, UnknownEscapesStandAsWritten) {
  // Neither \d nor \x is an escape, and the final backslash has nothing after it; each stays in
  // the value.
  EXPECT_EQ(parseKeyValueText("Path = C:\\dir\\x\\").value("Path"), u"C:\\dir\\x\\");
}

TEST(KeyValueFile, ValidKeys) {
  // The refused keys are those a line could not give back: '=' would end the key early, outer
  // blanks would be trimmed, a leading '#' or '[' would change the kind of line, and a leading
  // byte order mark could be dropped at the start of the text. Blanks inside a key are fine.
  struct Case {
    std::string_view key;
    bool valid;
  } cases[] = {
      {"TabulatorWidth", true}, {"Additional Plain Text", true}, {"caf\xC3\xA9", true},
      {"", false},             {"a=b", false},                   {" lead", false},
      {"trail\t", false},      {"#comment", false},              {"[section", false},
      {"line\nbreak", false},  {"cr\r", false},                  {"bad\xFF", false},
      {std::string_view("nul\0", 4), false},   {"\xEF\xBB\xBF" "B", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key));
    EXPECT_EQ(isValidKeyValueKey(c.key), c.valid);
  }
}

}  // namespace
}  // namespace quillora
