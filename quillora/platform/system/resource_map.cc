// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/system/resource_map.h"

#include <algorithm>

#include "quillora/platform/system/big_endian.h"

namespace quillora {

namespace {

using big_endian::fits;
using big_endian::read16;
using big_endian::read24;
using big_endian::read32;

// Turns the bytes of a resource fork into a flat list of resources and back, and looks up or edits
// entries of that list. Parsing walks type list, reference list, data and name, checks each stored
// offset before following it, and copies out what it finds. Serializing regroups the list by type,
// builds type list, references, names and data as separate strings, and joins them once their
// sizes fix the offsets. The lookups scan the same vector that add and remove change, so a pointer
// they return holds only until the next change.
constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kMapHeaderSize = 28;  // header copy, 8 in-memory bytes, attributes, two offsets
constexpr std::size_t kTypeEntrySize = 8;
constexpr std::size_t kReferenceSize = 12;
constexpr std::uint32_t kDataStart = 256;    // header, then the reserved system and application areas
constexpr std::uint32_t kMaxDataOffset = 0xFFFFFF;  // references hold 24 bits
// Also the upper bound for offsets written by serialize, so a real name offset can't be mistaken
// for this mark.
constexpr std::uint16_t kNoName = 0xFFFF;

// `offset` counts from the start of the fork, so callers working inside the map or data area add
// that area's own offset first.
ResourceMapParse failure(std::size_t offset, std::string_view why) {
  return big_endian::failedAt<ResourceMapParse>(offset, why);
}

}  // namespace

ResourceMapParse ResourceMap::parse(std::string_view fork) {
  const std::uint64_t size = fork.size();
  if (size < kHeaderSize) return failure(0, "shorter than the fork header");
  const std::uint32_t dataOffset = read32(fork, 0), mapOffset = read32(fork, 4);
  const std::uint32_t dataLength = read32(fork, 8), mapLength = read32(fork, 12);
  if (!fits(dataOffset, dataLength, size)) return failure(0, "data area past the end");
  if (!fits(mapOffset, mapLength, size)) return failure(4, "map past the end");
  if (mapLength < kMapHeaderSize) return failure(12, "map shorter than its header");
  const std::string_view map = fork.substr(mapOffset, mapLength);
  const std::string_view data = fork.substr(dataOffset, dataLength);

  ResourceMap result;
  result.attributes_ = read16(map, 22);
  const std::uint32_t typeList = read16(map, 24), nameList = read16(map, 26);
  if (!fits(typeList, 2, mapLength)) return failure(mapOffset + 24, "type list past the map");
  if (nameList > mapLength) return failure(mapOffset + 26, "name list past the map");
  // The mask turns a stored 0xFFFF into 0 types, which is how an empty map is written.
  const std::uint32_t typeCount = (read16(map, typeList) + 1u) & 0xFFFF;  // stored as count - 1
  if (!fits(typeList + 2, std::uint64_t{typeCount} * kTypeEntrySize, mapLength))
    return failure(mapOffset + typeList, "type list past the map");

  // References and data that several entries share could make the result
  // far larger than the fork; real forks never share them.
  std::uint64_t references = 0, bytes = 0;
  for (std::uint32_t t = 0; t < typeCount; ++t) {
    const std::size_t entry = typeList + 2 + t * kTypeEntrySize;
    const FourCharCode type = read32(map, entry);
    // Not masked, unlike the type count: a stored 0xFFFF means 65536 references, and a listed type
    // has at least one.
    const std::uint32_t count = read16(map, entry + 4) + 1u;
    // Reference lists are located from the start of the type list, not of the map.
    const std::uint32_t list = typeList + read16(map, entry + 6);
    if (!fits(list, std::uint64_t{count} * kReferenceSize, mapLength))
      return failure(mapOffset + entry + 6, "reference list past the map");
    // Each list may fit the map by itself while several entries point at the same one. In a
    // 100-byte map, two types sharing a list of 5 references need 10 * 12 = 120 bytes and are
    // refused, before the second list is copied.
    references += count;
    if (references * kReferenceSize > mapLength) return failure(mapOffset + entry + 4, "reference lists overlap");
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::size_t ref = list + i * kReferenceSize;
      Resource r;
      r.type = type;
      r.id = static_cast<std::int16_t>(read16(map, ref));
      const std::uint16_t nameOffset = read16(map, ref + 2);
      r.attributes = static_cast<std::uint8_t>(map[ref + 4]);
      const std::uint32_t at = read24(map, ref + 5);
      // Four bytes for the length that precedes the resource's bytes; only then can the length be
      // read and checked in turn.
      if (!fits(at, 4, dataLength)) return failure(mapOffset + ref + 5, "resource data past the data area");
      const std::uint32_t length = read32(data, at);
      if (!fits(std::uint64_t{at} + 4, length, dataLength))
        return failure(dataOffset + at, "resource length past the data area");
      // Summed before the copy, so the copied data never exceeds the data area: two references to
      // one 60-byte resource in a 100-byte area stop at 120.
      bytes += length;
      if (bytes > dataLength) return failure(dataOffset + at, "resource data overlap");
      r.data.assign(data.substr(at + 4, length));
      if (nameOffset != kNoName) {
        const std::uint64_t name = std::uint64_t{nameList} + nameOffset;
        if (!fits(name, 1, mapLength)) return failure(mapOffset + ref + 2, "name past the map");
        // Unsigned, so that a length of 128 to 255 doesn't turn negative. A length of 0 gives an
        // empty name, which is distinct from no name.
        const std::uint8_t n = static_cast<std::uint8_t>(map[name]);
        if (!fits(name + 1, n, mapLength)) return failure(mapOffset + name, "name past the map");
        r.name.emplace(map.substr(name + 1, n));
      }
      result.resources_.push_back(std::move(r));
    }
  }
  ResourceMapParse r;
  r.map = std::move(result);
  return r;
}

std::optional<Data> ResourceMap::serialize() const {
  std::vector<FourCharCode> types;
  for (const Resource& r : resources_)
    if (std::find(types.begin(), types.end(), r.type) == types.end()) types.push_back(r.type);
  if (types.size() > 0xFFFE) return std::nullopt;

  std::string data, names, typeList, references;
  big_endian::append16(typeList, static_cast<std::uint32_t>(types.size()) - 1u);  // 0xFFFF for none
  // The type list's size follows from the number of types, so list offsets are known before its
  // entries are complete. With 2 types the first list starts at 2 + 16 = 18; if it holds 3
  // references, the second starts at 18 + 36 = 54.
  const std::size_t listsStart = 2 + types.size() * kTypeEntrySize;  // from the type list
  for (FourCharCode type : types) {
    const std::size_t firstReference = references.size();
    std::uint32_t count = 0;
    for (const Resource& r : resources_) {
      // One pass per type gathers its resources even when they stand apart in the vector.
      if (r.type != type) continue;
      // Limits where a resource starts, not where it ends, since only the start goes into the
      // 24-bit field.
      if (data.size() > kMaxDataOffset) return std::nullopt;
      big_endian::append16(references, static_cast<std::uint16_t>(r.id));
      if (r.name) {
        if (r.name->size() > 255 || names.size() >= kNoName) return std::nullopt;
        big_endian::append16(references, static_cast<std::uint32_t>(names.size()));
        names += static_cast<char>(r.name->size());
        names += *r.name;
      } else {
        big_endian::append16(references, kNoName);
      }
      references += static_cast<char>(r.attributes);
      big_endian::append24(references, static_cast<std::uint32_t>(data.size()));
      big_endian::append32(references, 0);  // the in-memory handle
      if (r.data.size() > 0xFFFFFFFFu) return std::nullopt;
      big_endian::append32(data, static_cast<std::uint32_t>(r.data.size()));
      data += r.data;
      ++count;
    }
    const std::size_t list = listsStart + firstReference;
    // `count` is at least 1, because each type was taken from a resource, so count - 1 can't wrap.
    if (list > 0xFFFF || count > 0x10000) return std::nullopt;
    big_endian::append32(typeList, type);
    big_endian::append16(typeList, count - 1);
    big_endian::append16(typeList, static_cast<std::uint32_t>(list));
  }
  // Counted from the start of the map. One type with one unnamed resource gives 28 + 10 + 12 = 50;
  // with a single type, the 16-bit limit allows 5458 references.
  const std::size_t nameList = kMapHeaderSize + typeList.size() + references.size();
  if (nameList > 0xFFFF) return std::nullopt;
  const std::uint64_t mapLength = nameList + names.size();
  const std::uint64_t mapOffset = kDataStart + std::uint64_t{data.size()};
  if (mapOffset + mapLength > 0xFFFFFFFFu) return std::nullopt;

  std::string header;
  big_endian::append32(header, kDataStart);
  big_endian::append32(header, static_cast<std::uint32_t>(mapOffset));
  big_endian::append32(header, static_cast<std::uint32_t>(data.size()));
  big_endian::append32(header, static_cast<std::uint32_t>(mapLength));

  Data out;
  out.reserve(mapOffset + mapLength);
  out += header;
  // Pads the 16 header bytes with zeros up to the data area, so this must come before the data is
  // appended.
  out.resize(kDataStart, '\0');
  out += data;
  out += header;
  // These end at byte 22 of the map, where parse reads the attributes.
  out.append(6, '\0');  // next map and file reference: the resource manager's, in memory
  big_endian::append16(out, attributes_);
  big_endian::append16(out, static_cast<std::uint32_t>(kMapHeaderSize));
  big_endian::append16(out, static_cast<std::uint32_t>(nameList));
  out += typeList;
  out += references;
  out += names;
  return out;
}

const Resource* ResourceMap::find(FourCharCode type, std::int16_t id) const {
  for (const Resource& r : resources_)
    if (r.type == type && r.id == id) return &r;
  return nullptr;
}

const Resource* ResourceMap::indexed(FourCharCode type, std::size_t index) const {
  // Counting down from 0 would wrap around.
  if (index == 0) return nullptr;
  for (const Resource& r : resources_)
    if (r.type == type && --index == 0) return &r;
  return nullptr;
}

std::size_t ResourceMap::count(FourCharCode type) const {
  return static_cast<std::size_t>(
      std::count_if(resources_.begin(), resources_.end(), [&](const Resource& r) { return r.type == type; }));
}

// Taken by value, so passing an element of this same map is fine: it is copied before remove
// erases the original. A replacement moves to the end of its type: adding ID 1 again to 1, 2, 3
// gives 2, 3, 1.
void ResourceMap::add(Resource resource) {
  remove(resource.type, resource.id);
  // Keep the resources of one type together, as the map lists them.
  auto last = std::find_if(resources_.rbegin(), resources_.rend(),
                           [&](const Resource& r) { return r.type == resource.type; });
  // The reverse search finds the last resource of the type, and base() is the position just after
  // it. Adding an A to A A B inserts at index 2, giving A A A B.
  if (last == resources_.rend()) resources_.push_back(std::move(resource));
  else resources_.insert(last.base(), std::move(resource));
}

bool ResourceMap::remove(FourCharCode type, std::int16_t id) {
  auto it = std::find_if(resources_.begin(), resources_.end(),
                         [&](const Resource& r) { return r.type == type && r.id == id; });
  if (it == resources_.end()) return false;
  resources_.erase(it);
  return true;
}

}  // namespace quillora
