// SPDX-License-Identifier: Apache-2.0
// Fuzz target for the HTML import.
//
// Beyond "no crash, no hang, no unbounded memory", it checks what the import
// promises: the text is well-formed UTF-16 whatever the bytes were, it holds
// no CR (line ends are LF, U+2028 for <br>), only U+FFFC characters carry an
// attachment, and the result can always be written as RTF, or as RTFD when
// it holds attachments (RTF itself holds only real PNG and JPEG pictures). The first byte
// picks the caller's options, so that declared and given encodings and link
// resolution are fuzzed too; no file is read (the base URL is on the web).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "quillora/platform/rich/html_reader.h"
#include "quillora/platform/rich/rich_text.h"
#include "quillora/platform/text/exception.h"
#include "quillora/platform/text/utf.h"

namespace {

using namespace quillora;

[[noreturn]] void broken(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned char choice = data[0];
  const std::string_view html(reinterpret_cast<const char*>(data + 1), size - 1);
  HTMLImportOptions options;
  if (choice & 1) options.baseURL = "https://example.org/a/b/page.html";
  static constexpr const char* kEncodings[] = {"windows-1251", "shift_jis", "utf-16be", "latin1"};
  if (choice & 2) options.textEncodingName = kEncodings[(choice >> 2) & 3];
  DocumentAttributes info;
  auto text = initWithHTML(html, options, &info);
  if (!text) {
    if (!options.textEncodingName) broken("no text without an unknown encoding");
    return 0;
  }
  const std::u16string& s = text->string();
  if (!isWellFormedUtf16(s)) broken("ill-formed UTF-16");
  if (s.find(u'\r') != std::u16string::npos) broken("a CR in the text");
  for (std::size_t i = 0; i < text->runCount(); ++i) {
    const AttributedText::Run run = text->run(i);
    if (run.attributes->contains(NSAttachmentAttributeName))
      for (std::size_t j = run.range.location; j < run.range.end(); ++j)
        if (s[j] != u'\uFFFC') broken("an attachment on another character");
  }
  if (info["DocumentType"] != "NSHTML" || info["CharacterEncoding"].empty()) broken("document attributes");
  try {
    const Range all{0, text->length()};
    if (!(text->containsAttachments() ? RTFDFromRange(*text, all) : RTFFromRange(*text, all)))
      broken("no RTF for imported text");
  } catch (const PlatformException&) {
    broken("the RTF writer refused imported text");
  }
  return 0;
}
