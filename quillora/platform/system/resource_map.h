// SPDX-License-Identifier: Apache-2.0
// Resource forks in the classic resource-map format: the typed, numbered
// resources of a file's second data stream, as the desktop's resource tools
// read and write them.
//
//   ResourceMap fork;
//   fork.add({fourCharCode("TEXT"), 256, "https://example.org"});
//   std::optional<Data> bytes = fork.serialize();     // what goes into the fork
//
//   ResourceMapParse read = ResourceMap::parse(*bytes);
//   if (read.map) if (const Resource* r = read.map->first(fourCharCode("TEXT"))) use(r->data);
//
// Layout (all integers big-endian): a 16-byte header (data offset, map
// offset, data length, map length); the data area, each resource a 32-bit
// length and its bytes; the map: a copy of the header, 8 bytes the resource
// manager uses in memory, the fork attributes, the offsets of the type list
// and of the name list; the type list (count - 1, then per type its code,
// its resource count - 1 and the offset of its reference list); 12-byte
// references (ID, name offset or 0xFFFF, attributes, 24-bit data offset, 4
// bytes of handle); the names as Pascal strings. docs/files.md has the
// details.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/platform/system/four_char_code.h"
#include "quillora/platform/text/pasteboard_types.h"

namespace quillora {

// One resource of a fork: type, ID, bytes, and its name and attributes when it has them.
struct QUILLORA_API Resource {
  // The resource's type, its ID and its bytes.
  FourCharCode type = 0;
  std::int16_t id = 0;
  Data data;
  std::optional<std::string> name;  // at most 255 bytes; none for an unnamed resource
  std::uint8_t attributes = 0;      // the resource manager's attribute bits, kept as read

  // Same type, ID, bytes, name and attributes.
  friend bool operator==(const Resource&, const Resource&) = default;
};

struct ResourceMapParse;

// The resources of a resource fork, in the order of the fork, and its map's attributes; read from fork bytes and written back as such.
class QUILLORA_API ResourceMap {
 public:
  ResourceMap() = default;

  // Reads a whole fork. Every offset and length is checked against the
  // buffer; nothing outside `fork` is read. A fork whose references overlap
  // so that it would hand out more resources or bytes than it holds (a map
  // that lists the same data many times over) is refused, so the result is
  // never larger than the input. An empty input is an error (a file without
  // a fork has no bytes at all, not an empty map). Linear in the input.
  [[nodiscard]] static ResourceMapParse parse(std::string_view fork);

  // The fork's bytes, with the data area at offset 256 as the desktop's
  // tools place it. Types appear in the order of their first resource,
  // resources of a type in their order here. None when the resources do not
  // fit the format: more than 16 MiB of data before the last one, a name
  // over 255 bytes, or so many resources that the map's 16-bit offsets
  // overflow (about 5,000).
  [[nodiscard]] std::optional<Data> serialize() const;

  // The resources in map order (by type in order of first appearance, then
  // as listed).
  [[nodiscard]] const std::vector<Resource>& resources() const { return resources_; }
  [[nodiscard]] bool empty() const { return resources_.empty(); }

  // The resource of that type and ID, or null.
  [[nodiscard]] const Resource* find(FourCharCode type, std::int16_t id) const;
  // The index-th resource of a type, counting from 1 as the resource
  // manager's indexed lookup does; null past the end.
  [[nodiscard]] const Resource* indexed(FourCharCode type, std::size_t index) const;
  [[nodiscard]] const Resource* first(FourCharCode type) const { return indexed(type, 1); }
  [[nodiscard]] std::size_t count(FourCharCode type) const;

  // Adds `resource`, replacing one of the same type and ID. A new resource
  // goes after the others of its type.
  void add(Resource resource);
  // Removes the resource of that type and ID; false when there was none.
  bool remove(FourCharCode type, std::int16_t id);

  // The attribute bits of the fork as a whole.
  [[nodiscard]] std::uint16_t attributes() const { return attributes_; }
  void setAttributes(std::uint16_t attributes) { attributes_ = attributes; }

  // Same resources in the same order, same attributes.
  friend bool operator==(const ResourceMap&, const ResourceMap&) = default;

 private:
  std::vector<Resource> resources_;
  std::uint16_t attributes_ = 0;
};

// What ResourceMap::parse found: the map, or the offset of the first field
// that does not fit and why.
struct QUILLORA_API ResourceMapParse {
  std::optional<ResourceMap> map;  // set on success
  // On failure, the byte offset of the field at fault.
  std::size_t errorOffset = 0;
  std::string_view error;  // empty on success
};

}  // namespace quillora
