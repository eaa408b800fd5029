// SPDX-License-Identifier: Apache-2.0
// Any format with a fixed mix of arguments: formatString must neither read out
// of bounds nor fail, whatever the directives ask for.
#include <cstddef>
#include <cstdint>
#include <string>

#include "quillora/platform/text/format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string format;
  for (std::size_t i = 0; i + 1 < size; i += 2) format.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  const std::u16string text = u"t\U0001F600xt";
  (void)quillora::formatString(format, {42, -1.5, text, "utf8 \xC3\xA9", INT64_MIN, 0x1F600});
  return 0;
}
