// SPDX-License-Identifier: Apache-2.0
// A file's resource fork, opened for reading or writing: typed, numbered
// resources over the fork storage of host/platform/system/file_metadata.h
// (the `user.com.apple.ResourceFork` attribute, or the AppleDouble side file
// when the attribute cannot take the fork).
//
//   if (auto fork = ResourceFork::resourceForkForWritingAtPath(u"/home/ann/x.webloc")) {
//     fork->addData(utf8Address, fourCharCode("TEXT"), 256);
//   }
//   if (auto fork = ResourceFork::resourceForkForReadingAtPath(path))
//     if (std::optional<Data> text = fork->dataForType(fourCharCode("TEXT"), 256)) ...
//
// An open fork holds the whole map in memory; every change writes the map
// out at once, as the resource manager's update does, so nothing is pending
// when the object goes. Reading sees the fork as it was when it was opened.
// File references: on Linux a reference is the path with the device and
// inode it named when it was made; it goes stale when the entry is replaced.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/system/file_metadata.h"
#include "quillora/platform/system/resource_map.h"

namespace quillora {

// The platform's reference to an existing file.
struct QUILLORA_API FSRef {
  // The path given, and the device and inode of what was there when the reference was made.
  std::u16string path;
  dev_t device = 0;
  ino_t inode = 0;
};

// Makes a reference to the entry at path (a link is followed, as file
// references do). False, with `ref` untouched, for no reference, an empty
// path or nothing there.
QUILLORA_API bool getFSRef(FSRef* ref, std::u16string_view path);
// The path of a reference; none when the entry there is no longer the one
// it was made for (removed or replaced).
[[nodiscard]] QUILLORA_API std::optional<std::u16string> getPathFromFSRef(const FSRef& ref);

// A file's resource fork, read whole, edited as a resource map and written back.
class QUILLORA_API ResourceFork {
 public:
  // The fork of the file at path: none when nothing is there, the file has
  // no fork, or its fork is not a resource map.
  [[nodiscard]] static std::optional<ResourceFork> initForReadingAtPath(std::u16string_view path);
  // The fork of the file at path, made (with the file, empty, if that is
  // missing) when there is none. None when the folder is missing, the last
  // component has 256 or more code units, the entry is not a regular file,
  // its fork is not a resource map (it is kept, not overwritten), or nothing
  // could be written.
  [[nodiscard]] static std::optional<ResourceFork> initForWritingAtPath(std::u16string_view path);
  // The class-level factories of the same.
  [[nodiscard]] static std::optional<ResourceFork> resourceForkForReadingAtPath(std::u16string_view path) {
    return initForReadingAtPath(path);
  }
  [[nodiscard]] static std::optional<ResourceFork> resourceForkForWritingAtPath(std::u16string_view path) {
    return initForWritingAtPath(path);
  }

  // Adds the bytes as the resource of that type and ID, replacing one that
  // is there, and writes the fork. False (the fork unchanged) when opened for
  // reading, or when the fork could not be written or would not fit the
  // format.
  bool addData(std::string_view bytes, FourCharCode type, std::int16_t id);
  // The bytes of the resource of that type and ID, or none.
  [[nodiscard]] std::optional<Data> dataForType(FourCharCode type, std::int16_t id) const;
  // The bytes of the index-th resource of a type (from 1, the resource
  // manager's indexed lookup), whatever its ID; none past the end.
  [[nodiscard]] std::optional<Data> dataForTypeAtIndex(FourCharCode type, std::size_t index = 1) const;
  // Adds the text as a Pascal string: a length byte (the number of code
  // units) and one ASCII byte per code unit, '?' for anything else. False for
  // text of more than 255 code units; otherwise as addData.
  bool addString(std::u16string_view text, FourCharCode type, std::int16_t id);
  // Removes the resource of that type and ID and writes the fork; true when
  // there was none.
  bool removeType(FourCharCode type, std::int16_t id);

  // The resources as they stand, edits included.
  [[nodiscard]] const ResourceMap& map() const { return map_; }

  // A fork for reading from bytes already read (finderInfoAndForkAtPath);
  // none when they are not a resource map.
  [[nodiscard]] static std::optional<ResourceFork> forkForReadingFromData(std::u16string_view path,
                                                                          std::string_view bytes);

 private:
  ResourceFork(std::u16string path, ResourceMap map, bool writable)
      : path_(std::move(path)), map_(std::move(map)), writable_(writable) {}
  bool write(const ResourceMap& map);

  std::u16string path_;
  ResourceMap map_;
  bool writable_ = false;
};

}  // namespace quillora
