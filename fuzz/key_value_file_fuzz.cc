// SPDX-License-Identifier: Apache-2.0
// Any bytes as a key = value file: parsing never throws, keeps every line as
// it stands, and every entry written back reads back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "quillora/platform/system/key_value_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const quillora::KeyValueFile file = quillora::parseKeyValueText(bytes, {.sections = true});
  std::string expected(bytes);
  if (!expected.empty() && expected.back() != '\n') expected.push_back('\n');
  if (file.text() != expected) std::abort();
  for (const quillora::KeyValueLine& line : file.lines()) {
    if (line.kind != quillora::KeyValueLine::Kind::entry) continue;
    const std::string again = quillora::formatKeyValueEntry(line.key, line.value);
    const auto reread = quillora::parseKeyValueText(again).value(line.key);
    if (!reread || *reread != line.value) std::abort();
  }
  return 0;
}
