// SPDX-License-Identifier: Apache-2.0
// Any bytes as a defaults-file literal and as a defaults file: reading never
// crashes; a literal that reads is written back as one that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "quillora/platform/system/defaults_syntax.h"
#include "quillora/platform/system/key_value_file.h"
#include "quillora/platform/text/utf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const quillora::DefaultsLiteralResult r = quillora::parseDefaultsValue(bytes);
  if (r.ok() == !r.error.empty()) std::abort();
  if (r.ok()) {
    const auto literal = quillora::defaultsLiteral(r.value);
    // Only dates beyond the year 9999 have no literal, and none reads as one.
    if (!literal) std::abort();
    const quillora::DefaultsLiteralResult again = quillora::parseDefaultsValue(*literal);
    if (!again.ok() || again.value.type() != r.value.type() || !(again.value == r.value)) std::abort();
  }
  // As a whole file: every typed entry's literal is read as its tag says.
  const quillora::KeyValueFile file = quillora::parseKeyValueText(bytes, {.typedEntries = true});
  for (const quillora::KeyValueLine& line : file.lines()) {
    if (line.kind != quillora::KeyValueLine::Kind::entry || line.type.empty()) continue;
    if (const auto type = quillora::defaultsTypeNamed(line.type)) {
      (void)quillora::parseDefaultsLiteral(quillora::utf8FromUtf16(line.value), *type);
    }
  }
  return 0;
}
