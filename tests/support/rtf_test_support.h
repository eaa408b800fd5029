// SPDX-License-Identifier: Apache-2.0
// Helpers of the RTF and RTFD tests: fixture files, and styled texts built
// the way the reader builds them (every character with a font and a
// paragraph style), so that a round trip can be compared with ==.
//
//   AttributedText t = styled({{u"plain "}, {u"bold", bold()}});
//   const Attributes& a = attributesOver(t, u"bold");  // fails unless one run covers it
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "quillora/platform/text/attributed_text.h"
#include "quillora/platform/text/utf.h"

namespace quillora::testing {

inline std::filesystem::path rtfFixture(const std::string& name) {
  return std::filesystem::path(QUILLORA_TEST_FIXTURES) / "rtf" / name;
}

inline std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline Font helvetica(double size = 12) { return Font{u"Helvetica", size}; }

// The attributes the reader gives text with no formatting of its own.
inline Attributes plainAttributes() {
  return Attributes{{std::string(NSFontAttributeName), helvetica()},
                    {std::string(NSParagraphStyleAttributeName), ParagraphStyle{}}};
}

// plainAttributes() with some entries replaced or added.
inline Attributes with(std::initializer_list<Attributes::Entry> changes, Attributes base = plainAttributes()) {
  for (const auto& [name, value] : changes) base.set(name, value);
  return base;
}

struct Piece {
  std::u16string text;
  Attributes attributes = plainAttributes();
};

inline AttributedText styled(std::initializer_list<Piece> pieces) {
  AttributedText t;
  for (const Piece& p : pieces) t.append(p.text, p.attributes);
  return t;
}

// The attributes over the first occurrence of `needle`, which must lie within
// one run of equal attributes.
inline Attributes attributesOver(const AttributedText& text, std::u16string_view needle) {
  std::size_t at = text.string().find(needle);
  if (at == std::u16string::npos) {
    ADD_FAILURE() << "text lacks \"" << utf8FromUtf16(needle) << "\"";
    return {};
  }
  Range run;
  const Attributes& a = text.attributesAtIndex(at, &run);
  EXPECT_GE(run.end(), at + needle.size()) << "\"" << utf8FromUtf16(needle) << "\" spans several runs";
  return a;
}

// A readable dump of the runs, for failure messages.
inline std::string describeRuns(const AttributedText& text) {
  std::string out;
  for (std::size_t i = 0; i < text.runCount(); ++i) {
    AttributedText::Run r = text.run(i);
    out += "[" + utf8FromUtf16(text.string().substr(r.range.location, r.range.length)) + "]";
    for (const auto& entry : *r.attributes) out += " " + entry.first;
    out += "\n";
  }
  return out;
}

}  // namespace quillora::testing
