// SPDX-License-Identifier: Apache-2.0
// Fuzz target for the text-clipping reader: the property list of the newer
// clippings and the resource fork of the older ones.
//
// The input is a 4-byte little-endian length n, then n bytes of resource
// fork, then the data of the file. Beyond "no crash, no hang, no unbounded
// memory", it checks what the reader promises: an answer carries its
// document type, and styled answers can be written as RTF again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "quillora/documents/attributed_documents.h"
#include "quillora/platform/text/exception.h"

namespace {

using namespace quillora;

[[noreturn]] void broken(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::size_t forkSize = std::min<std::size_t>(
      size - 4, static_cast<std::size_t>(data[0]) | static_cast<std::size_t>(data[1]) << 8 |
                    static_cast<std::size_t>(data[2]) << 16 | static_cast<std::size_t>(data[3]) << 24);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 4), size - 4);
  const std::string_view fork = bytes.substr(0, forkSize);
  const std::string_view contents = bytes.substr(forkSize);
  std::optional<DocumentAttributes> info = DocumentAttributes{{"stale", "yes"}};
  auto text = initWithTextClippingContents(contents, forkSize ? std::optional(fork) : std::nullopt,
                                           NSMacOSRomanStringEncoding, &info);
  if (!text) {
    if (info) broken("document attributes without a text");
    return 0;
  }
  if (!info || info->count("DocumentType") != 1 || info->count("stale")) broken("document attributes");
  try {
    const Range all{0, text->length()};
    if (!(text->containsAttachments() ? RTFDFromRange(*text, all) : RTFFromRange(*text, all)))
      broken("no RTF for a clipping's text");
  } catch (const PlatformException&) {
    broken("the RTF writer refused a clipping's text");
  }
  return 0;
}
