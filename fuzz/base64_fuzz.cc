// SPDX-License-Identifier: Apache-2.0
// Every Base64 kernel must give exactly the scalar result: the input's bytes
// are encoded, and read as UTF-16 units (little-endian pairs) they are decoded
// to data and to text, by each kernel the processor runs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "quillora/files/base64.h"
#include "quillora/platform/base/detail/base64.h"

namespace {

using quillora::base64_internal::Kernel;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace b = quillora::base64_internal;
  std::vector<char16_t> units(size / 2);
  for (std::size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
  const std::size_t groups = (size + 2) / 3 * 4, room = (units.size() + 3) / 4 * 3 + 32;
  std::vector<char16_t> encoded(groups), encodedBy(groups);
  std::vector<unsigned char> bytes(room), bytesBy(room);
  b::encodeScalar(data, size, encoded.data());
  const std::size_t dataSize = b::decodeDataScalar(units.data(), units.size(), bytes.data());
  std::vector<unsigned char> dataBytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(dataSize));
  const std::size_t textSize = b::decodeTextScalar(units.data(), units.size(), bytes.data());
  for (Kernel k : {Kernel::Sse41, Kernel::Avx2}) {
    if (!b::kernelSupported(k)) continue;
    b::encodeWith(k, data, size, encodedBy.data());
    check(encodedBy == encoded);
    check(b::decodeDataWith(k, units.data(), units.size(), bytesBy.data()) == dataSize);
    check(std::equal(dataBytes.begin(), dataBytes.end(), bytesBy.begin()));
    check(b::decodeTextWith(k, units.data(), units.size(), bytesBy.data()) == textSize);
    check(std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(textSize), bytesBy.begin()));
  }
  // The padded form reads back to the bytes.
  if (size > 0) {
    const std::string in(reinterpret_cast<const char*>(data), size);
    check(quillora::decodedBase64Data(*quillora::encodedBase64Data(in)) == in);
  }
  return 0;
}
