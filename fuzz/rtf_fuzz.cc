// SPDX-License-Identifier: Apache-2.0
// Fuzz target for the RTF reader and the RTFD container.
//
// Beyond "no crash, no hang, no unbounded memory", it checks what the codec
// promises: whatever the reader makes, the writer can write (it never
// raises), writing is deterministic, the written text reads back with the
// same characters (paragraph ends as LINE FEED), and a second trip changes
// nothing more.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/platform/text/exception.h"
#include "quillora/platform/rich/rich_text.h"
#include "quillora/platform/rich/rtf_reader.h"
#include "quillora/platform/rich/rtf_writer.h"
#include "quillora/platform/rich/rtfd.h"

namespace {

using namespace quillora;

[[noreturn]] void broken(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// The characters as they come back from RTF: CR LF and CR end a paragraph.
std::u16string asWritten(const std::u16string& s) {
  std::u16string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'\r') {
      if (i + 1 < s.size() && s[i + 1] == u'\n') ++i;
      out.push_back(u'\n');
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

Data rtfd(const AttributedText& t) {
  try {
    auto data = RTFDFromRange(t, {0, t.length()});
    if (!data) broken("no RTFD for read text");
    return *data;
  } catch (const PlatformException& e) {
    std::fprintf(stderr, "%s\n", e.what());
    broken("the writer refused what the reader made");
  }
}

void checkTrip(const AttributedText& first) {
  Data once = rtfd(first);
  if (rtfd(first) != once) broken("writing is not deterministic");
  auto second = initWithRTFD(once);
  if (!second) broken("written RTFD does not read back");
  if (second->string() != asWritten(first.string())) broken("characters changed on the way");
  Data twice = rtfd(*second);
  auto third = initWithRTFD(twice);
  if (!third || rtfd(*third) != twice) broken("a second trip changed the text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  if (auto text = readRTF(in)) checkTrip(*text);
  if (auto package = decodeRTFD(in)) {
    // What decodes encodes to the same bytes.
    if (encodeRTFD(*package) != in) broken("RTFD container does not re-encode alike");
    if (auto text = initWithRTFD(in)) checkTrip(*text);
  }
  return 0;
}
