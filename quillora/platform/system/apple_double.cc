// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/system/apple_double.h"

#include <algorithm>

#include "quillora/platform/system/big_endian.h"

namespace quillora {

namespace {

using big_endian::fits;
using big_endian::read16;
using big_endian::read32;

// 4 + 4 + 16 + 2 bytes; the first entry descriptor follows directly.
constexpr std::size_t kHeaderSize = 26;  // magic, version, filler, count
constexpr std::size_t kDescriptorSize = 12;
constexpr std::size_t kFinderInfoSize = 32;
constexpr std::size_t kAttributesAt = kFinderInfoSize + 2;  // after the Finder info and two bytes of padding
constexpr std::size_t kAttributeHeaderSize = 36;
constexpr std::size_t kAttributeRecordSize = 11;  // offset, length, flags, name length
constexpr std::uint32_t kAttributeMagic = 0x41545452;  // 'ATTR'

// Rounds up to a multiple of four: 121 becomes 124, and 124 stays as it is.
constexpr std::size_t align4(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

AppleDoubleParse failure(std::size_t offset, std::string_view why) {
  return big_endian::failedAt<AppleDoubleParse>(offset, why);
}

// The first element of `list` that `matches`; null when none does.
template <class List, class Matches>
auto* firstIn(List& list, Matches matches) {
  // The result points into the list itself, so it is valid only until the vector is changed in a
  // way that moves its elements.
  const auto it = std::find_if(list.begin(), list.end(), matches);
  return it == list.end() ? nullptr : &*it;
}

}  // namespace

const Data* AppleDouble::entry(std::uint32_t id) const {
  const AppleDoubleEntry* e = firstIn(entries, [&](const AppleDoubleEntry& x) { return x.id == id; });
  return e ? &e->data : nullptr;
}

// Only the first entry with the ID is replaced, the one entry() finds. Parsed data may hold
// several with the same ID, and the later ones stay.
void AppleDouble::setEntry(std::uint32_t id, Data data) {
  if (AppleDoubleEntry* e = firstIn(entries, [&](const AppleDoubleEntry& x) { return x.id == id; }))
    e->data = std::move(data);
  else
    entries.push_back({id, std::move(data)});
}

bool AppleDouble::removeEntry(std::uint32_t id) {
  return std::erase_if(entries, [&](const AppleDoubleEntry& e) { return e.id == id; }) > 0;
}

const ExtendedAttribute* AppleDouble::attribute(std::string_view name) const {
  return firstIn(attributes, [&](const ExtendedAttribute& a) { return a.name == name; });
}

// An existing attribute keeps its flags and its place in the order; only the value changes.
void AppleDouble::setAttribute(std::string_view name, Data value) {
  if (ExtendedAttribute* a = firstIn(attributes, [&](const ExtendedAttribute& x) { return x.name == name; }))
    a->value = std::move(value);
  else
    attributes.push_back({std::string(name), std::move(value), 0});
}

bool AppleDouble::removeAttribute(std::string_view name) {
  return std::erase_if(attributes, [&](const ExtendedAttribute& a) { return a.name == name; }) > 0;
}

AppleDoubleParse parseAppleDouble(std::string_view bytes) {
  const std::uint64_t size = bytes.size();
  if (size < kHeaderSize) return failure(0, "shorter than the header");
  // Reading the fixed fields needs no further checks, because the header is known to be complete.
  if (read32(bytes, 0) != AppleDouble::kMagic) return failure(0, "not AppleDouble");
  AppleDouble ad;
  ad.version = read32(bytes, 4);
  if (ad.version != AppleDouble::kVersion2 && ad.version != AppleDouble::kVersion1)
    return failure(4, "unknown version");
  ad.filler.assign(bytes.substr(8, 16));
  const std::uint32_t count = read16(bytes, 24);
  if (!fits(kHeaderSize, std::uint64_t{count} * kDescriptorSize, size))
    return failure(24, "entry descriptors past the end");

  // Each piece added is at most `size`, and the sum is compared after each addition, so the 64-bit
  // total cannot wrap. In a 100-byte file, two entries that share the same 60 bytes claim 120 and
  // are refused.
  std::uint64_t claimed = 0;  // bytes handed out, against entries or values that overlap
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t at = kHeaderSize + i * kDescriptorSize;
    AppleDoubleEntry e;
    e.id = read32(bytes, at);
    const std::uint32_t offset = read32(bytes, at + 4), length = read32(bytes, at + 8);
    if (!fits(offset, length, size)) return failure(at + 4, "entry past the end");
    std::string_view data = bytes.substr(offset, length);
    // The block needs at least 34 + 36 = 70 bytes. The length is tested before the magic is read,
    // since a plain 32-byte Finder info has nothing at that place.
    if (e.id == AppleDouble::kFinderInfo && length >= kAttributesAt + kAttributeHeaderSize &&
        read32(data, kAttributesAt) == kAttributeMagic) {
      const std::size_t header = kAttributesAt;
      // The attribute count is the last two bytes of the 36-byte header. It is not trusted for a
      // reservation; each record is checked as it is reached.
      const std::uint32_t attributes = read16(data, header + 34);
      // `record` counts from the start of the entry. With the entry at file offset 50, a record at
      // 70 with a 12-byte name ends at 50 + 70 + 11 + 12 = 143; that is rounded up to 144 in the
      // file, so the next record is at 94.
      std::size_t record = header + kAttributeHeaderSize;
      for (std::uint32_t a = 0; a < attributes; ++a) {
        if (!fits(record, kAttributeRecordSize, length)) return failure(offset + record, "attribute past the entry");
        // valueAt counts from the start of the file, unlike `record`, so it is checked against
        // `size` and used on `bytes`, not on `data`.
        const std::uint32_t valueAt = read32(data, record), valueLength = read32(data, record + 4);
        const std::uint16_t flags = read16(data, record + 8);
        // The cast keeps lengths above 127 from turning negative. The length includes the
        // terminating zero, so the name "a" is stored with length 2.
        const std::uint8_t nameLength = static_cast<std::uint8_t>(data[record + 10]);
        if (!fits(record + kAttributeRecordSize, nameLength, length))
          return failure(offset + record + 10, "attribute name past the entry");
        std::string_view name = data.substr(record + kAttributeRecordSize, nameLength);
        if (name.empty() || name.back() != '\0') return failure(offset + record + 10, "attribute name not terminated");
        name.remove_suffix(1);
        // The terminator is gone by now, so a zero found here lies inside the name.
        // serializeAppleDouble refuses such names too.
        if (name.empty() || name.find('\0') != std::string_view::npos)
          return failure(offset + record + 11, "attribute name empty or broken");
        if (!fits(valueAt, valueLength, size)) return failure(offset + record, "attribute value past the end");
        claimed += valueLength;
        if (claimed > size) return failure(offset + record, "attribute values overlap");
        ad.attributes.push_back({std::string(name), Data(bytes.substr(valueAt, valueLength)), flags});
        // Records are aligned to four bytes in the file, not in the entry.
        record = align4(offset + record + kAttributeRecordSize + nameLength) - offset;
      }
      // The attributes now live in ad.attributes, so the entry keeps its first 32 bytes. Only
      // those are claimed, since the values were already counted one by one.
      data = data.substr(0, kFinderInfoSize);
      claimed += kFinderInfoSize;
      if (claimed > size) return failure(at + 8, "entries overlap");
    } else {
      claimed += length;
      if (claimed > size) return failure(at + 8, "entries overlap");
    }
    e.data.assign(data);
    ad.entries.push_back(std::move(e));
  }
  AppleDoubleParse r;
  r.value = std::move(ad);
  return r;
}

std::optional<Data> serializeAppleDouble(const AppleDouble& container) {
  // Finder info first, since the attributes grow out of it; the fork last.
  std::vector<const AppleDoubleEntry*> order;
  // Declared at function level because `order` and `finderInfo` may point to it until the output
  // is written.
  AppleDoubleEntry madeFinderInfo{AppleDouble::kFinderInfo, Data(kFinderInfoSize, '\0')};
  const AppleDoubleEntry* finderInfo = nullptr;
  // Only the first Finder-info entry can carry the attributes; another with the same ID is written
  // unchanged among the other entries.
  for (const AppleDoubleEntry& e : container.entries)
    if (e.id == AppleDouble::kFinderInfo && !finderInfo) finderInfo = &e;
  if (!finderInfo && !container.attributes.empty()) finderInfo = &madeFinderInfo;
  if (finderInfo) order.push_back(finderInfo);
  for (const AppleDoubleEntry& e : container.entries)
    if (&e != finderInfo && e.id != AppleDouble::kResourceFork) order.push_back(&e);
  for (const AppleDoubleEntry& e : container.entries)
    if (e.id == AppleDouble::kResourceFork) order.push_back(&e);
  // Both counts are stored in two bytes. Checked after a made Finder info has joined the list,
  // since it takes a descriptor too.
  if (order.size() > 0xFFFF || container.attributes.size() > 0xFFFF) return std::nullopt;
  // The stored length is one byte and includes the terminating zero, which leaves 254 for the
  // name.
  for (const ExtendedAttribute& a : container.attributes)
    if (a.name.empty() || a.name.size() > 254 || a.name.find('\0') != std::string::npos) return std::nullopt;

  // The Finder-info entry with its attribute block, offsets from the file start.
  const std::size_t dataStart = kHeaderSize + order.size() * kDescriptorSize;
  std::string first;
  if (finderInfo) {
    first = finderInfo->data;
    // Without attributes the Finder info is written whole, whatever its length. With them it is
    // cut or padded to 32 bytes, so that the attribute header starts at byte 34.
    if (!container.attributes.empty()) {
      first.resize(kFinderInfoSize, '\0');
      first.append(2, '\0');
      const std::size_t header = first.size();
      first.append(kAttributeHeaderSize, '\0');
      // Records are aligned to four bytes in the file, not in the entry.
      std::size_t recordsEnd = dataStart + first.size();
      // The records come before the values but hold their offsets, so the space for all records is
      // measured first. With one entry, dataStart is 38 and the records begin at 38 + 70 = 108; a
      // single attribute "a" ends at 121, so its value starts at 124.
      for (const ExtendedAttribute& a : container.attributes)
        recordsEnd = align4(recordsEnd + kAttributeRecordSize + a.name.size() + 1);
      std::uint64_t valueAt = recordsEnd;
      const std::uint64_t valuesStart = valueAt;
      for (const ExtendedAttribute& a : container.attributes) {
        // Checked before the narrowing below, as offsets and lengths are stored in 32 bits.
        if (valueAt + a.value.size() > 0xFFFFFFFFu) return std::nullopt;
        big_endian::append32(first, static_cast<std::uint32_t>(valueAt));
        big_endian::append32(first, static_cast<std::uint32_t>(a.value.size()));
        big_endian::append16(first, a.flags);
        first += static_cast<char>(a.name.size() + 1);
        first += a.name;
        first += '\0';
        // Must round exactly as the measuring loop above does, or the stored offsets would miss
        // the values. In that example `first` grows from 83 to 86 bytes, which is 124 in the file.
        first.resize(align4(dataStart + first.size()) - dataStart, '\0');
        valueAt += a.value.size();
      }
      // Values follow one another without padding, in the same order and spacing that valueAt
      // assumed.
      for (const ExtendedAttribute& a : container.attributes) first += a.value;
      big_endian::put32(first, header, kAttributeMagic);
      // header + 8: the total size, filled in below
      big_endian::put32(first, header + 12, static_cast<std::uint32_t>(valuesStart));
      big_endian::put32(first, header + 16, static_cast<std::uint32_t>(valueAt - valuesStart));
      // The count in big-endian order, at the place where parseAppleDouble reads it.
      first[header + 34] = static_cast<char>(container.attributes.size() >> 8);
      first[header + 35] = static_cast<char>(container.attributes.size() & 0xFF);
    }
  }

  Data out;
  big_endian::append32(out, AppleDouble::kMagic);
  big_endian::append32(out, container.version);
  std::string filler = container.filler;
  // Shorter filler is padded with spaces and longer filler cut, because the entry count must stand
  // at byte 24.
  filler.resize(16, ' ');
  out += filler;
  big_endian::append16(out, static_cast<std::uint32_t>(order.size()));
  // Descriptors are written before the data, so each offset is computed from the lengths so far,
  // starting right after the descriptor table.
  std::uint64_t offset = dataStart;
  for (const AppleDoubleEntry* e : order) {
    // The Finder info is measured in its rebuilt form, attributes included, not by the data in the
    // container.
    const std::uint64_t length = e == finderInfo ? first.size() : e->data.size();
    if (offset + length > 0xFFFFFFFFu) return std::nullopt;
    big_endian::append32(out, e->id);
    big_endian::append32(out, static_cast<std::uint32_t>(offset));
    big_endian::append32(out, static_cast<std::uint32_t>(length));
    offset += length;
  }
  // Must follow the same order and choose the same bytes as the descriptor loop, or the offsets
  // would point at the wrong data.
  for (const AppleDoubleEntry* e : order) out += e == finderInfo ? first : e->data;
  // The total size is known only now. The Finder info is always first in `order`, so its data
  // starts at dataStart; with one entry the field is at 38 + 34 + 8 = 80.
  if (finderInfo && !container.attributes.empty())
    big_endian::put32(out, dataStart + kAttributesAt + 8, static_cast<std::uint32_t>(out.size()));
  return out;
}

}  // namespace quillora
