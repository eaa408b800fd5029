// SPDX-License-Identifier: Apache-2.0
// The desktop's file metadata on Linux: type and creator codes, Finder flags,
// resource forks, comments, colour labels and tags, and any other extended
// attribute, each kept where Linux file managers and the desktop's own tools
// find it.
//
//   setTypeCodeAtPath(fourCharCode("ilht"), u"/home/ann/x.webloc");
//   setLabelAtPath(6, u"/home/ann/report.txt");          // red: FinderInfo bits and "Red" in the tags
//   setCommentAtPath(u"for the printer", u"/home/ann/report.txt");
//   std::optional<Data> fork = resourceForkAtPath(u"/home/ann/x.webloc");
//
// Where each piece lives (docs/files.md has the table):
//   - FinderInfo (type, creator, Finder flags, the custom-icon and colour
//     bits): the 32-byte record in `user.com.apple.FinderInfo`.
//   - Resource fork: the classic resource-map bytes in
//     `user.com.apple.ResourceFork`.
//   - Comment: `user.xdg.comment`, the freedesktop attribute.
//   - Tags: `user.xdg.tags`, a comma-separated list; a label is mirrored
//     there as its colour's name.
//   - Anything else: `user.NAME`.
// When the file system refuses a user attribute (tmpfs of old kernels, FAT,
// NFS, a symbolic link) or one value is too big for it (ext4 takes about one
// block, 4 KiB), that attribute goes into the AppleDouble side file `._NAME`
// beside the file instead, the desktop's own form on volumes without
// attributes: FinderInfo and fork as its entries, the others in its
// attribute block. Readers look at the attribute first, then at what
// netatalk and Samba keep for the desktop's clients
// (`user.org.netatalk.Metadata`, `user.org.netatalk.ResourceFork`), then at
// the side file. So a file from a Samba share or a volume the desktop wrote
// keeps its type code, label and fork. Comments and tags the desktop wrote
// in its own attributes (`com.apple.metadata:kMDItemFinderComment`, a text,
// and `com.apple.metadata:_kMDItemUserTags`, texts such as "Red\n6", both
// binary property lists) are read when ours are absent; writing ours removes
// them, so there is one of each.
//
// Names. Attribute names here are the desktop's, without the "user." that
// Linux puts before them ("com.apple.FinderInfo", "xdg.comment"). Paths are
// plain text; the file system sees their UTF-8 form. A path holding U+0000
// names nothing.
//
// Links. The metadata of a path is that of the entry itself: a symbolic link
// is not followed (Linux takes no user attribute on a link, so a link's
// metadata is in its side file). Side files are written whole (temporary
// file, fsync, rename), and an existing side file that is a link, not a
// regular file, or not AppleDouble is never replaced: the write fails.
//
// Every call is a handful of system calls; nothing is cached, so another
// program's change shows at once. Not for concurrent writers of one file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/platform/system/apple_double.h"
#include "quillora/platform/system/four_char_code.h"
#include "quillora/platform/text/pasteboard_types.h"

namespace quillora {

// Finder flags (FinderInfo bytes 8-9).
inline constexpr std::uint16_t kIsOnDesk = 0x0001;
inline constexpr std::uint16_t kColor = 0x000E;  // the label, shifted left by one
inline constexpr std::uint16_t kIsShared = 0x0040;
inline constexpr std::uint16_t kHasNoINITs = 0x0080;
inline constexpr std::uint16_t kHasBeenInited = 0x0100;
inline constexpr std::uint16_t kHasCustomIcon = 0x0400;
inline constexpr std::uint16_t kIsStationery = 0x0800;
inline constexpr std::uint16_t kNameLocked = 0x1000;
inline constexpr std::uint16_t kHasBundle = 0x2000;
inline constexpr std::uint16_t kIsInvisible = 0x4000;
inline constexpr std::uint16_t kIsAlias = 0x8000;

// The 32-byte FinderInfo record. For a file: type (bytes 0-3), creator (4-7),
// Finder flags (8-9), icon position and folder (10-15), extended info
// (16-31). A folder has its window rectangle where a file has type and
// creator; the flags are at the same place. Big-endian, as stored.
class QUILLORA_API FinderInfo {
 public:
  // The record's size in bytes.
  static constexpr std::size_t kSize = 32;

  FinderInfo() = default;  // all zero: no type, no flags, no label
  // The first 32 bytes of `bytes`; none when there are fewer.
  [[nodiscard]] static std::optional<FinderInfo> fromBytes(std::string_view bytes);

  // The 32 bytes; the file type (bytes 0-3) and creator (4-7) codes, read and set; the Finder flags (8-9), read and set.
  [[nodiscard]] std::string_view bytes() const { return {bytes_.data(), kSize}; }
  [[nodiscard]] FourCharCode type() const { return read32(0); }
  void setType(FourCharCode code) { write32(0, code); }
  [[nodiscard]] FourCharCode creator() const { return read32(4); }
  void setCreator(FourCharCode code) { write32(4, code); }
  [[nodiscard]] std::uint16_t flags() const;
  void setFlags(std::uint16_t flags);
  // The colour label in the flags, 0 (none) to 7.
  [[nodiscard]] int label() const { return flags() >> 1 & 7; }
  // Keeps the other flags; a label outside 0-7 is taken modulo 8.
  void setLabel(int label);
  // All zero: the desktop removes such a record rather than keep it.
  [[nodiscard]] bool isEmpty() const;

  // Same 32 bytes.
  friend bool operator==(const FinderInfo&, const FinderInfo&) = default;

 private:
  [[nodiscard]] FourCharCode read32(std::size_t at) const;
  void write32(std::size_t at, FourCharCode v);
  std::array<char, kSize> bytes_{};
};

// Labels: 0 none, 1 grey, 2 green, 3 purple, 4 blue, 5 yellow, 6 red,
// 7 orange. The one table of label numbers and tag names.
inline constexpr int kMaximumLabel = 7;
// The tag of a label: "Gray", "Green", "Purple", "Blue", "Yellow", "Red",
// "Orange", the names the desktop gives its own colour tags. None for 0 and
// for numbers outside 1-7.
[[nodiscard]] QUILLORA_API std::optional<std::u16string_view> labelColorName(int label);
// The label a tag names, ignoring letter case and surrounding blanks;
// "Grey" counts as "Gray". None for any other tag.
[[nodiscard]] QUILLORA_API std::optional<int> labelForColorName(std::u16string_view tag);

// The desktop's attribute names.
inline constexpr std::string_view kFinderInfoAttribute = "com.apple.FinderInfo";
inline constexpr std::string_view kResourceForkAttribute = "com.apple.ResourceFork";
inline constexpr std::string_view kCommentAttribute = "xdg.comment";
inline constexpr std::string_view kTagsAttribute = "xdg.tags";

// The side file of a path: "dir/._name". Empty for a path without a last
// component ("", "/", "dir/").
[[nodiscard]] QUILLORA_API std::u16string appleDoublePathForPath(std::u16string_view path);
// Whether a name is a side file's ("._x"). Listings and archives skip them.
[[nodiscard]] QUILLORA_API bool isAppleDoubleName(std::u16string_view name);

// ---- FinderInfo --------------------------------------------------------

// The record of the entry at path, from the first place that has one; none
// when nothing is at path or no place has a record.
[[nodiscard]] QUILLORA_API std::optional<FinderInfo> finderInfoAtPath(std::u16string_view path);
// Stores the record; an all-zero record removes it. False when nothing is at
// path or neither the attribute nor the side file could be written.
QUILLORA_API bool setFinderInfoAtPath(const FinderInfo& info, std::u16string_view path);

// The type code, 0 when there is none.
[[nodiscard]] QUILLORA_API FourCharCode typeCodeAtPath(std::u16string_view path);
// Sets the type code, keeping the rest of the record; code 0 clears it.
QUILLORA_API bool setTypeCodeAtPath(FourCharCode code, std::u16string_view path);
[[nodiscard]] QUILLORA_API FourCharCode creatorCodeAtPath(std::u16string_view path);
QUILLORA_API bool setCreatorCodeAtPath(FourCharCode code, std::u16string_view path);
// The Finder flags, 0 when there is no record.
[[nodiscard]] QUILLORA_API std::uint16_t finderFlagsAtPath(std::u16string_view path);
// Sets the flags under `mask` to those of `flags`, keeping the others:
// setFinderFlagsAtPath(kHasCustomIcon, kHasCustomIcon, p) sets one bit.
QUILLORA_API bool setFinderFlagsAtPath(std::uint16_t flags, std::uint16_t mask, std::u16string_view path);

// ---- Resource fork -----------------------------------------------------

// The fork's bytes (a resource map, ResourceMap::parse reads it); none when
// there is no fork or it is empty.
[[nodiscard]] QUILLORA_API std::optional<Data> resourceForkAtPath(std::u16string_view path);
// Stores the fork in the attribute, or in the side file when the attribute
// cannot take it; empty bytes remove it. A stale copy in the other place is
// removed, so the readers' order cannot bring an old fork back.
QUILLORA_API bool setResourceForkAtPath(std::string_view fork, std::u16string_view path);

// The FinderInfo and the fork of one entry, read together with as few system
// calls as can be (two when both are attributes), for callers that look at
// many files such as resolving location files: the same answers as
// finderInfoAtPath and resourceForkAtPath.
struct QUILLORA_API FinderInfoAndFork {
  bool exists = false;  // something is at the path
  // The FinderInfo, and the resource fork, when the entry has them.
  std::optional<FinderInfo> finderInfo;
  std::optional<Data> resourceFork;
};
[[nodiscard]] QUILLORA_API FinderInfoAndFork finderInfoAndForkAtPath(std::u16string_view path);

// ---- Comments, labels, tags -------------------------------------------

// The comment, none when there is none (or it is empty). Bytes that are not
// UTF-8 read as Mac OS Roman, the desktop's encoding of old comments.
[[nodiscard]] QUILLORA_API std::optional<std::u16string> commentAtPath(std::u16string_view path);
// Stores the comment as UTF-8; none or empty removes it. False for text that
// is not well-formed UTF-16.
QUILLORA_API bool setCommentAtPath(std::optional<std::u16string_view> comment, std::u16string_view path);

// The label: the FinderInfo colour bits when they are not 0, else the first
// colour tag (so a file tagged "Red" by a Linux file manager reads 6), else
// 0.
[[nodiscard]] QUILLORA_API int labelAtPath(std::u16string_view path);
// Sets the colour bits (a record is made when needed) and mirrors the label
// in the tags: every colour tag is removed, then the new colour's name
// appended; other tags stay as they are. Label 0 leaves no colour tag. False
// for a label outside 0-7 (nothing changed) or when either write fails.
QUILLORA_API bool setLabelAtPath(int label, std::u16string_view path);

// The tags in their order; empty when there are none.
[[nodiscard]] QUILLORA_API std::vector<std::u16string> tagsAtPath(std::u16string_view path);
// Stores the tags as one comma-separated list; an empty list removes it.
// False for a tag that is empty or holds a comma or a line break (the list
// could not tell it apart), nothing changed.
QUILLORA_API bool setTagsAtPath(const std::vector<std::u16string>& tags, std::u16string_view path);

// ---- Any attribute -----------------------------------------------------

// The value of one attribute by its desktop name ("com.apple.FinderInfo",
// "xdg.comment", "org.example.rating"), from the attribute or the side file;
// none when absent. The FinderInfo and the fork are also found where netatalk
// keeps them.
[[nodiscard]] QUILLORA_API std::optional<Data> metadataAttributeAtPath(std::string_view name, std::u16string_view path);
// Stores one attribute, falling back to the side file as above; a stale copy
// in the other place is removed. False for an empty name or one holding a zero
// byte, or when nothing is at path.
QUILLORA_API bool setMetadataAttributeAtPath(std::string_view name, std::string_view value, std::u16string_view path);
// Removes an attribute from both places; true when it is gone (also when it
// was never there), false when nothing is at path or a removal failed.
QUILLORA_API bool removeMetadataAttributeAtPath(std::string_view name, std::u16string_view path);

// Every attribute of the entry, by desktop name, the side file's after the
// attribute's (one value per name; the attribute wins). netatalk's records
// come translated: its FinderInfo and fork as the desktop's two attributes,
// its comment as "xdg.comment", unless those are present already. Empty when
// nothing is at path.
[[nodiscard]] QUILLORA_API std::vector<ExtendedAttribute> metadataAttributesAtPath(std::u16string_view path);

// The entry's metadata as the desktop writes it into an AppleDouble side
// file or a `__MACOSX/` archive entry: FinderInfo and fork as entries, the
// other attributes in the attribute block. The comment also goes in the
// desktop's own comment attribute, so the desktop shows it. None when the
// entry has no metadata at all.
[[nodiscard]] QUILLORA_API std::optional<AppleDouble> appleDoubleForPath(std::u16string_view path);
// Gives the entry the metadata of an AppleDouble container (the desktop's
// comment attribute becomes "xdg.comment", its tags "xdg.tags", a label in
// the FinderInfo is mirrored in the tags). Existing attributes of the same
// names are replaced; others stay. False when something could not be stored;
// what could be is kept.
QUILLORA_API bool applyAppleDoubleToPath(const AppleDouble& container, std::u16string_view path);

}  // namespace quillora
