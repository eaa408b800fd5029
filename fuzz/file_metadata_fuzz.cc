// SPDX-License-Identifier: Apache-2.0
// Any bytes as a resource fork and as an AppleDouble container: the readers
// never read outside the input, never hand out more than it holds, and what
// they read writes back to bytes that read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "quillora/platform/system/apple_double.h"
#include "quillora/platform/system/resource_map.h"

namespace {

void checkResourceMap(std::string_view bytes) {
  quillora::ResourceMapParse read = quillora::ResourceMap::parse(bytes);
  if (!read.map) {
    if (read.error.empty()) std::abort();
    return;
  }
  std::size_t total = 0;
  for (const quillora::Resource& r : read.map->resources()) total += r.data.size();
  if (total > bytes.size()) std::abort();
  std::optional<quillora::Data> written = read.map->serialize();
  if (!written) return;  // more than the format's offsets reach once laid out anew
  quillora::ResourceMapParse again = quillora::ResourceMap::parse(*written);
  if (!again.map || again.map->resources().size() != read.map->resources().size()) std::abort();
  if (again.map->serialize() != written) std::abort();
}

void checkAppleDouble(std::string_view bytes) {
  quillora::AppleDoubleParse read = quillora::parseAppleDouble(bytes);
  if (!read.value) {
    if (read.error.empty()) std::abort();
    return;
  }
  std::size_t total = 0;
  for (const quillora::AppleDoubleEntry& e : read.value->entries) total += e.data.size();
  for (const quillora::ExtendedAttribute& a : read.value->attributes) total += a.value.size();
  if (total > bytes.size()) std::abort();
  std::optional<quillora::Data> written = quillora::serializeAppleDouble(*read.value);
  if (!written) return;
  quillora::AppleDoubleParse again = quillora::parseAppleDouble(*written);
  if (!again.value || again.value->attributes != read.value->attributes) std::abort();
  if (quillora::serializeAppleDouble(*again.value) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  checkResourceMap(bytes);
  checkAppleDouble(bytes);
  return 0;
}
