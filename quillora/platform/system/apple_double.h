// SPDX-License-Identifier: Apache-2.0
// AppleDouble: the desktop's container for a file's metadata where the file
// system has no place for it, as the side file `._NAME` beside the file, as
// the `__MACOSX/` entries of its ZIP archives, and in netatalk's and Samba's
// `user.org.netatalk.Metadata` attribute.
//
//   AppleDouble ad;
//   ad.setEntry(AppleDouble::kFinderInfo, finderInfoBytes);
//   ad.setAttribute("xdg.comment", "for the printer");
//   std::optional<Data> bytes = serializeAppleDouble(ad);
//
//   AppleDoubleParse read = parseAppleDouble(*bytes);
//   if (read.value) if (const Data* fork = read.value->entry(AppleDouble::kResourceFork)) ...
//
// Layout (big-endian): magic 0x00051607, version, 16 filler bytes, the entry
// count, then per entry its ID, offset and length. The desktop extends the
// Finder-info entry (ID 9) past its 32 bytes with its extended attributes:
// two bytes of padding, an 'ATTR' header (size of the whole file, start and
// length of the attribute data, the count) and one record per attribute
// (offset, length, flags, name with its terminating zero, padded to four
// bytes); offsets count from the start of the file. `attributes` holds
// those; `entry(kFinderInfo)` then is the 32 bytes alone. docs/files.md has
// the details.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/platform/text/pasteboard_types.h"

namespace quillora {

// One entry of the container: its ID (AppleDouble::kResourceFork, ...) and its bytes.
struct QUILLORA_API AppleDoubleEntry {
  // The entry ID and the entry's bytes.
  std::uint32_t id = 0;
  Data data;

  // Same ID and bytes.
  friend bool operator==(const AppleDoubleEntry&, const AppleDoubleEntry&) = default;
};

// An extended attribute kept in the Finder-info entry.
struct QUILLORA_API ExtendedAttribute {
  std::string name;  // without the "user." of Linux; never empty, no zero byte, at most 254 bytes
  // The attribute's bytes, and the flags stored with it (0 for one added by setAttribute).
  Data value;
  std::uint16_t flags = 0;

  // Same name, value and flags.
  friend bool operator==(const ExtendedAttribute&, const ExtendedAttribute&) = default;
};

// An AppleDouble container: its header fields, entries and extended attributes, as parsed and as written.
struct QUILLORA_API AppleDouble {
  // Entry IDs.
  static constexpr std::uint32_t kDataFork = 1;
  static constexpr std::uint32_t kResourceFork = 2;
  static constexpr std::uint32_t kRealName = 3;
  static constexpr std::uint32_t kComment = 4;
  static constexpr std::uint32_t kFileDates = 8;
  static constexpr std::uint32_t kFinderInfo = 9;
  static constexpr std::uint32_t kAFPFileInfo = 14;

  // The header's magic number and the two versions read (version 2 is written).
  static constexpr std::uint32_t kMagic = 0x00051607;
  static constexpr std::uint32_t kVersion2 = 0x00020000;
  static constexpr std::uint32_t kVersion1 = 0x00010000;

  // The header's version field.
  std::uint32_t version = kVersion2;
  std::string filler = std::string("Mac OS X        ");  // 16 bytes; the desktop's own mark
  std::vector<AppleDoubleEntry> entries;               // in the order of the file
  std::vector<ExtendedAttribute> attributes;           // those held in the Finder-info entry

  // The data of the first entry with that ID, or null.
  [[nodiscard]] const Data* entry(std::uint32_t id) const;
  // Replaces the data of the entry with that ID, or adds the entry.
  void setEntry(std::uint32_t id, Data data);
  // Removes every entry with that ID; false when there was none.
  bool removeEntry(std::uint32_t id);

  // The attribute `name`, or null; sets it, replacing the value of one that exists; removes it, false when there was none.
  [[nodiscard]] const ExtendedAttribute* attribute(std::string_view name) const;
  void setAttribute(std::string_view name, Data value);
  bool removeAttribute(std::string_view name);

  // No entries and no attributes: nothing worth a file.
  [[nodiscard]] bool empty() const { return entries.empty() && attributes.empty(); }

  // Same header, entries and attributes in the same order.
  friend bool operator==(const AppleDouble&, const AppleDouble&) = default;
};

// What parseAppleDouble found: the container, or the offset of the first
// field that does not fit and why.
struct QUILLORA_API AppleDoubleParse {
  // The container, or none on failure; then the byte offset of the field at fault.
  std::optional<AppleDouble> value;
  std::size_t errorOffset = 0;
  std::string_view error;  // empty on success
};

// Reads AppleDouble version 1 or 2. Every offset and length is checked
// against the buffer; nothing outside `bytes` is read, and attribute values
// that together claim more bytes than the file holds are refused, so the
// result is never larger than the input. A Finder-info entry without an
// 'ATTR' block is kept whole. Linear in the input.
[[nodiscard]] QUILLORA_API AppleDoubleParse parseAppleDouble(std::string_view bytes);

// The container's bytes: the Finder-info entry first (made, all zero, when
// there are attributes but no Finder info), then the others in their order,
// the resource fork last, as the desktop writes them. None when something
// does not fit the format (an attribute name that is empty, holds a zero byte
// or is longer than 254 bytes; more than 65,535 entries or attributes; over
// 4 GiB in all).
[[nodiscard]] QUILLORA_API std::optional<Data> serializeAppleDouble(const AppleDouble& container);

}  // namespace quillora
